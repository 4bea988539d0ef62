/*
 * Turns a button press into evolution points for the shown item, paid in shards or gems.
 * SetUpgradableItem binds the item and its listeners, then PredictUpgradeLevel works out
 * upgradeCost and predictedLevel and pushes them to the buttons and the stats display. Both
 * payment methods read that stored upgradeCost, so it has to be current when a press arrives; they
 * end in AfterPayment, which runs the prediction again for the next press. Missing currencies
 * count as a balance of 0, and missing widgets are skipped.
 */
#include "meta/items/ItemUpgrader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "meta/items/NumberText.h"
#include "services/analytics/AnalyticsManager.h"

using engine::Mathf;

// The link and the item can outlive this panel, so their events must let go of it before it is
// destroyed.
ItemUpgrader::~ItemUpgrader() { StopListening(); }

void ItemUpgrader::Start() {
    // A filled listenedLink_ means SetUpgradableItem already ran for an item before the first
    // frame, so binding it again is skipped.
    if (UpgradableItemData* item = upgradableItemData.Get(); item && !listenedLink_.Get()) SetUpgradableItem(item);
}

void ItemUpgrader::OnEnable() {
    // The listener ids are kept so that OnDisable can remove exactly these listeners; without that
    // pairing, each disable and enable would add another one and a single press would pay several
    // times.
    if (engine::Button* b = UpgradeBtn.Get()) upgradeClick_ = b->onClick.AddListener(this, &ItemUpgrader::UpgradeItem);
    if (engine::Button* b = upgradeWithGemsBtn.Get()) gemsClick_ = b->onClick.AddListener(this, &ItemUpgrader::UpgradeItemWithGems);
}

void ItemUpgrader::OnDisable() {
    if (engine::Button* b = UpgradeBtn.Get()) b->onClick.RemoveListener(upgradeClick_);
    if (engine::Button* b = upgradeWithGemsBtn.Get()) b->onClick.RemoveListener(gemsClick_);
    upgradeClick_ = gemsClick_ = 0;
}

// Resolving through handles skips a link or item that is already gone. Clearing the handles and
// ids afterwards makes a second call do nothing, so both the destructor and SetUpgradableItem can
// call it at any time.
void ItemUpgrader::StopListening() {
    if (ScriptableFloatsEquationLink* link = listenedLink_.Get()) link->OnLevelUp.RemoveListener(levelUpListener_);
    if (UpgradableItemData* item = listenedUnlock_.Get()) item->OnUnlocked.RemoveListener(unlockListener_);
    listenedLink_ = {};
    listenedUnlock_ = {};
    levelUpListener_ = unlockListener_ = 0;
}

float ItemUpgrader::Held(const engine::Handle<NorvoKit::ScriptableFloat>& sf) const {
    NorvoKit::ScriptableFloat* s = sf.Get();
    return s ? s->GetValue() : 0;
}

void ItemUpgrader::SetUpgradableItem(UpgradableItemData* item) {
    // Must come before the new item is stored and bound: otherwise a level-up of the previous item
    // would still play this panel's effect. Passing null therefore unbinds the panel, though the
    // widgets keep their last content.
    StopListening();
    upgradableItemData = engine::Handle<UpgradableItemData>(item);
    if (!item) return;
    // A locked item is still displayed, but nothing can be bought for it; the panel waits for its
    // unlock event to bring the buttons back.
    if (!item->IsUnlocked()) {
        listenedUnlock_ = upgradableItemData;
        unlockListener_ = item->OnUnlocked.AddListener(this, &ItemUpgrader::OnItemUnlocked);
        upgradeCost = 0;
    }
    if (ScriptableFloatsEquationLink* link = item->PointsToLevelEquationLink()) {
        listenedLink_ = engine::Handle<ScriptableFloatsEquationLink>(link);
        levelUpListener_ = link->OnLevelUp.AddListener(this, &ItemUpgrader::OnItemLevelUp);
    }
    if (ItemStatsDisplayer* stats = itemStatsDisplayer.Get()) {
        stats->DisplayItemInfo(item);
        stats->RefreshItemPropertiesUI(item);
        stats->RefreshLevelTxt(item);
    }
    RefreshUpgradeBtnState();
    // Last, because it needs the rows bound by DisplayItemInfo, and because the plain refreshes
    // above would hide the predictions it shows.
    PredictUpgradeLevel();
}

// Sets upgradeCost to the points one press buys, or to 0 without an item or link, at the maximum
// level, or while locked. Example with the default share of 0.2 and a next level needing 100: at
// 30 points, 70 are missing and the press costs 20; at 90 points only 10 are missing, so it costs
// 10; holding just 7 shards lowers either to 7.
void ItemUpgrader::CalculateUpgradeCost() {
    UpgradableItemData* item = upgradableItemData.Get();
    ScriptableFloatsEquationLink* link = item ? item->PointsToLevelEquationLink() : nullptr;
    if (!item || !link || item->IsReachedMaxLevel() || !item->IsUnlocked()) {
        upgradeCost = 0;
    } else {
        const float level = item->EvolutionLevelSF() ? item->EvolutionLevelSF()->GetValue() : 0;
        const int required = link->GetRequiredExpAt(Mathf::RoundHalfEven(level + 1));
        const float missing = static_cast<float>(required) - (item->EvolutionPointsSF() ? item->EvolutionPointsSF()->GetValue() : 0);
        // This mode asks for the whole remainder even when the player holds less, so it is
        // UpgradeItem that turns down a press the balance cannot cover.
        if (oneClickLevelUp) {
            upgradeCost = Mathf::RoundHalfEven(missing);
        } else {
            // The upper bound is raised to at least 0 because std::clamp requires its low bound
            // not to exceed its high one, and the missing amount is negative once the points pass
            // the requirement.
            upgradeCost = std::clamp(Mathf::FloorToInt(upgradeCostPercentage * static_cast<float>(required)), 0,
                                     std::max(Mathf::RoundHalfEven(missing), 0));
            if (Held(shardSF) < static_cast<float>(upgradeCost)) upgradeCost = Mathf::RoundHalfEven(Held(shardSF));
        }
    }
    RefreshUpgradeBtnState();
}

void ItemUpgrader::PredictUpgradeLevel() {
    UpgradableItemData* item = upgradableItemData.Get();
    if (!item) return;
    CalculateUpgradeCost();
    // Stays 0 when there is nothing to buy, which RefreshPredictedUpgradeUI treats as no
    // prediction, since no level is below it.
    predictedLevel = 0;
    ScriptableFloatsEquationLink* link = item->PointsToLevelEquationLink();
    if (link && upgradeCost >= 1)
        predictedLevel = link->PredictLevel((item->EvolutionPointsSF() ? item->EvolutionPointsSF()->GetValue() : 0) +
                                            static_cast<float>(upgradeCost));
    const int cap = item->LevelCap();
    // When the press would reach the cap, the share-based mode takes the cost from the link's
    // figure for the cap, again limited by the shards held, and holds the prediction at the cap.
    // One-click mode keeps its cost and its prediction.
    if (link && cap != -1 && predictedLevel >= cap) {
        if (!oneClickLevelUp) {
            upgradeCost = link->GetRequiredExpTo(cap);
            if (Held(shardSF) < static_cast<float>(upgradeCost)) upgradeCost = Mathf::RoundHalfEven(Held(shardSF));
            predictedLevel = cap;
        }
        // CalculateUpgradeCost already drew the buttons with the earlier cost, so the labels and
        // the gem price are redrawn after a change here.
        RefreshUpgradeBtnState();
    }
    RefreshPredictedUpgradeUI();
}

void ItemUpgrader::RefreshPredictedUpgradeUI() {
    UpgradableItemData* item = upgradableItemData.Get();
    ItemStatsDisplayer* stats = itemStatsDisplayer.Get();
    if (!item || !stats) return;
    stats->RefreshItemPropertiesPredicationUI(item, predictedLevel);
    const float level = item->EvolutionLevelSF() ? item->EvolutionLevelSF()->GetValue() : 0;
    // The line above may have shown predictions for a level at or below the current one, such as
    // the 0 used for nothing to buy; the plain refresh hides them again, so this order matters.
    if (level >= static_cast<float>(predictedLevel)) stats->RefreshItemPropertiesUI(item);
    stats->RefreshLevelPredicationUI(item, predictedLevel, upgradeCost);
}

int ItemUpgrader::GemPrice() const {
    // The cost is cast to float so that the division keeps its fraction for the rounding: at the
    // default rate of 5, a cost of 12 gives 2.4 and a price of 2, while 13 gives 2.6 and a price
    // of 3.
    return Mathf::RoundHalfEven(static_cast<float>(upgradeCost) / gemToShardAmount);
}

// Redraws from the stored upgradeCost without recalculating it, so callers that change the cost
// call this afterwards. The container disappears for a locked or fully upgraded item; inside it, a
// cost of 0 only disables the buttons.
void ItemUpgrader::RefreshUpgradeBtnState() {
    UpgradableItemData* item = upgradableItemData.Get();
    const bool open = item && item->IsUnlocked() && !item->IsReachedMaxLevel();
    if (engine::GameObject* c = upgradeBtnContainer.Get()) c->SetActive(open);
    if (engine::Button* b = UpgradeBtn.Get()) b->interactable = upgradeCost > 0;
    if (engine::Text* t = pointsToAddTxt.Get())
        t->SetText("<size=125%>" + items::SpriteTag(iconSpriteName) + "</size> " + std::to_string(upgradeCost));
    // Stopping is followed by an explicit return to the normal state, so a button is not left at
    // whatever size the pulse had reached.
    auto pulse = [](const engine::Handle<NorvoKit::ScaleToScaleMotion>& h, bool on) {
        NorvoKit::ScaleToScaleMotion* m = h.Get();
        if (!m) return;
        if (on) {
            m->Play();
        } else {
            m->Stop();
            m->GoToNormalState();
        }
    };
    pulse(shardPurchaseSTSMotion, Held(shardSF) >= static_cast<float>(upgradeCost));
    if (engine::Button* g = upgradeWithGemsBtn.Get()) {
        g->interactable = upgradeCost > 0;
        const int price = GemPrice();
        if (engine::Text* t = gemsCostTxt.Get())
            t->SetText("<size=125%>" + items::SpriteTag(gemIconSpriteName) + "</size> " + std::to_string(price));
        pulse(gemsPurchaseSTSMotion, Held(gemsSF) >= static_cast<float>(price));
    }
}

void ItemUpgrader::ShowPopup(const std::string& message) {
    // Without a popup instance the message is dropped, but the caller still refuses the payment.
    if (InfoPopup* popup = InfoPopup::Instance()) popup->Display("", message, "Ok", {}, "Cancel", {});
}

// Shared end of both payments. It must run after the points are added and the currency deducted,
// because the next cost depends on the new points and the remaining balance, and the analytics
// event reports the level after the purchase. An item without item data is reported by its asset
// name.
void ItemUpgrader::AfterPayment(const std::string& currencyName) {
    UpgradableItemData* item = upgradableItemData.Get();
    if (!item) return;
    if (ItemStatsDisplayer* stats = itemStatsDisplayer.Get()) {
        stats->RefreshLevelTxt(item);
        stats->RefreshItemPropertiesUI(item);
    }
    RefreshUpgradeBtnState();
    PredictUpgradeLevel();
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) {
        ItemData* data = item->GetItemData();
        const float level = item->EvolutionLevelSF() ? item->EvolutionLevelSF()->GetValue() : 0;
        analytics->ItemUpgraded(data ? data->GetItemName() : item->Name(), Mathf::RoundHalfEven(level), currencyName);
    }
}

void ItemUpgrader::UpgradeItem() {
    UpgradableItemData* item = upgradableItemData.Get();
    if (!item) return;
    if (item->IsReachedMaxLevel()) {
        ShowPopup(maxReachedMessage.GetLocalizedString());
        return;
    }
    // Reached mainly in one-click mode, where the cost is not limited to the balance, or when
    // shards were spent elsewhere since the cost was worked out.
    if (Held(shardSF) < static_cast<float>(upgradeCost)) {
        ItemData* data = shardItemData.Get();
        ShowPopup(insufficiencyMessage.GetLocalizedString() + " " + (data ? data->GetItemName() : std::string()) + ".");
        return;
    }
    // Points and payment both use the same upgradeCost, so neither may move past AfterPayment,
    // which replaces it with the cost of the next press.
    item->AddEvolutionPoints(static_cast<float>(upgradeCost));
    if (NorvoKit::ScriptableFloat* shards = shardSF.Get()) shards->Deduct(static_cast<float>(upgradeCost), false);
    AfterPayment(shardSF.Get() ? shardSF->Name() : std::string());
}

void ItemUpgrader::UpgradeItemWithGems() {
    UpgradableItemData* item = upgradableItemData.Get();
    if (!item) return;
    if (item->IsReachedMaxLevel()) {
        ShowPopup(maxReachedMessage.GetLocalizedString());
        return;
    }
    // Fixed once before anything changes, so the amount checked is also the amount deducted. The
    // points granted equal those of a shard press; only the payment differs.
    const int price = GemPrice();
    if (Held(gemsSF) < static_cast<float>(price)) {
        ItemData* data = gemsItemData.Get();
        ShowPopup(insufficiencyMessage.GetLocalizedString() + " " + (data ? data->GetItemName() : std::string()) + ".");
        if (NorvoKit::HighlighterCellChain* bar = navigationBar.Get()) bar->HighlightCell(navigationBarShopIndex);
        return;
    }
    item->AddEvolutionPoints(static_cast<float>(upgradeCost));
    if (NorvoKit::ScriptableFloat* gems = gemsSF.Get()) gems->Deduct(static_cast<float>(price), false);
    AfterPayment(gemsSF.Get() ? gemsSF->Name() : std::string());
}

void ItemUpgrader::OnItemLevelUp() {
    if (!enableVFXOnLevelUP) return;
    if (engine::ParticleSystem* vfx = levelUpVFX.Get()) {
        // An effect still running from an earlier level-up is stopped first, so that quick
        // successive level-ups each restart it.
        if (vfx->IsPlaying()) vfx->Stop();
        vfx->Play();
    }
}

void ItemUpgrader::OnItemUnlocked(UpgradableItemData*) {
    RefreshUpgradeBtnState();
    // One unlock is enough: the listener is dropped and its handle and id cleared, so
    // StopListening later finds nothing left to remove.
    if (UpgradableItemData* item = listenedUnlock_.Get()) item->OnUnlocked.RemoveListener(unlockListener_);
    listenedUnlock_ = {};
    unlockListener_ = 0;
}

// upgradeCost and predictedLevel are not registered; PredictUpgradeLevel derives them from the
// item and the balances.
ENGINE_REGISTER(ItemUpgrader) {
    using T = ItemUpgrader;
    type.Name("ItemUpgrader")
        .Base<engine::Component>()
        .Field("shardSF", &T::shardSF, "the panel's upgrade currency")
        .Field("shardItemData", &T::shardItemData, "its name for the shortage message")
        .Field("gemsSF", &T::gemsSF, "the gems")
        .Field("gemsItemData", &T::gemsItemData, "their name for the shortage message")
        .Field("gemToShardAmount", &T::gemToShardAmount, "upgrade-currency units one gem replaces")
        .Field("itemStatsDisplayer", &T::itemStatsDisplayer, "the name, level and property display")
        .Field("oneClickLevelUp", &T::oneClickLevelUp, "one press buys the rest of the level")
        .Field("upgradeCostPercentage", &T::upgradeCostPercentage, "share of the next level's need one press buys")
        .Field("navigationBar", &T::navigationBar, "the home's navigation bar")
        .Field("navigationBarShopIndex", &T::navigationBarShopIndex, "the shop's cell")
        .Field("upgradeBtnContainer", &T::upgradeBtnContainer, "holder of the buttons")
        .Field("pointsToAddTxt", &T::pointsToAddTxt, "the upgrade button's label")
        .Field("UpgradeBtn", &T::UpgradeBtn, "the upgrade-currency button")
        .Field("iconSpriteName", &T::iconSpriteName, "the upgrade currency's inline sprite")
        .Field("gemsCostTxt", &T::gemsCostTxt, "the gem button's label")
        .Field("upgradeWithGemsBtn", &T::upgradeWithGemsBtn, "optional gem button")
        .Field("gemIconSpriteName", &T::gemIconSpriteName, "the gem's inline sprite")
        .Field("shardPurchaseSTSMotion", &T::shardPurchaseSTSMotion, "pulse while affordable")
        .Field("gemsPurchaseSTSMotion", &T::gemsPurchaseSTSMotion, "pulse while affordable")
        .Field("enableVFXOnLevelUP", &T::enableVFXOnLevelUP, "play the effect on a level-up")
        .Field("levelUpVFX", &T::levelUpVFX, "the level-up effect")
        .Field("maxReachedMessage", &T::maxReachedMessage, "the cap popup")
        .Field("insufficiencyMessage", &T::insufficiencyMessage, "the shortage popup, before the currency's name")
        .Field("upgradableItemData", &T::upgradableItemData, "the item shown")
        .Method("UpgradeItem", &T::UpgradeItem)
        .Method("UpgradeItemWithGems", &T::UpgradeItemWithGems)
        .Method("CalculateUpgradeCost", &T::CalculateUpgradeCost)
        .Method("PredictUpgradeLevel", &T::PredictUpgradeLevel);
}

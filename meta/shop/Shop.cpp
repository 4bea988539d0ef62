/*
 * Runs the currency shop: its tabs, the currency bars it borrows while shown, and the buying of
 * bundles. The shop group's show and hide events drive the bars, so the listeners live only
 * between OnEnable and OnDisable, and what one handler fetches the other abandons under the same
 * controller id. A purchase normally enters at PurchaseItem, which tests the price and may ask
 * first, then continues in Purchase, which pays, grants and reports. Rewards are saved before
 * their flight starts, so the presentation never decides what the player owns.
 */
#include "meta/shop/Shop.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/loc/Localization.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "meta/items/NumberText.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "services/analytics/AnalyticsManager.h"

// Writes the closed state directly instead of calling SetTab(false): tabOpened starts false, so
// SetTab would return early and leave the title unwritten. The page and the header highlight are
// not touched here.
void Shop::ShopTab::InitializeTab() {
    tabOpened = false;
    if (engine::Text* t = tabTitleText.Get()) {
        t->SetText(inacativeTabSpriteIconId + tabTitle.GetLocalizedString());
        t->color = tabTitleTextInactiveColor;
    }
}

void Shop::ShopTab::SetTab(bool active) {
    if (active == tabOpened) return;
    tabOpened = active;
    if (engine::Text* t = tabTitleText.Get()) {
        t->SetText((active ? acativeTabSpriteIconId : inacativeTabSpriteIconId) + tabTitle.GetLocalizedString());
        t->color = active ? tabTitleTextActiveColor : tabTitleTextInactiveColor;
    }
    // Page and highlight are each optional; a missing one is skipped and the other still follows
    // the tab.
    for (engine::UIElement* e : {tabUIE.Get(), tabHeaderUIE.Get()})
        if (e) active ? e->Show(false) : e->Hide(false);
}

void Shop::Awake() {
    for (ShopTab& tab : shopTabs) tab.InitializeTab();
}

// The ids returned here are the only means OnDisable has to remove these listeners, so each enable
// must be paired with one disable.
void Shop::OnEnable() {
    if (engine::UIElementGroup* group = shopUIEG.Get()) {
        shownListener_ = group->OnShowStarted.AddListener(this, &Shop::OnShopShown);
        hiddenListener_ = group->OnHideStarted.AddListener(this, &Shop::OnShopHidden);
    }
}

void Shop::OnDisable() {
    if (engine::UIElementGroup* group = shopUIEG.Get()) {
        group->OnShowStarted.RemoveListener(shownListener_);
        group->OnHideStarted.RemoveListener(hiddenListener_);
    }
    shownListener_ = hiddenListener_ = 0;
}

void Shop::OpenTab(int tabIndex) {
    // A bad index leaves the open tab and activeTabIndex as they were. The cast keeps the
    // comparison signed.
    if (tabIndex < 0 || tabIndex >= static_cast<int>(shopTabs.size())) {
        engine::Log::Error("tabIndex out of range, make sure of the tabs length in Shop", GetGameObject());
        return;
    }
    // Every tab is told its state, and SetTab ignores those already in it. With tab 0 open,
    // OpenTab(2) closes 0, passes over 1 and opens 2.
    for (size_t i = 0; i < shopTabs.size(); ++i) shopTabs[i].SetTab(static_cast<int>(i) == tabIndex);
    activeTabIndex = tabIndex;
}

void Shop::CloseOpenedTab() {
    // activeTabIndex keeps its value after closing, so OpenTab with the same index opens that tab
    // again. The bounds test covers an empty tab list, where the default index 0 points at
    // nothing.
    if (activeTabIndex >= 0 && activeTabIndex < static_cast<int>(shopTabs.size())) shopTabs[static_cast<size_t>(activeTabIndex)].SetTab(false);
}

void Shop::OnShopShown() {
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get()) {
        // The answer is kept for OnShopHidden, which must abandon the gem bar only if it was
        // fetched here, rather than ask about the scene a second time.
        heldGems_ = NorvoKit::ProgressManager::IsCurrentSceneALevel();
        if (heldGems_) bars->FetchBar(kControllerId, gemSF.Get());
        bars->FetchBar(kControllerId, heroShardSF.Get());
        bars->FetchBar(kControllerId, scrapSF.Get());
    }
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->OnShopEntered("Shop", "IAP");
}

void Shop::OnShopHidden() {
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get()) {
        if (heldGems_) bars->AbandonBar(kControllerId, gemSF.Get());
        bars->AbandonBar(kControllerId, heroShardSF.Get());
        bars->AbandonBar(kControllerId, scrapSF.Get());
    }
    // Cleared even without a bar fetcher, so the next hide cannot abandon a gem bar that its own
    // show did not fetch.
    heldGems_ = false;
}

// Labels are written once, from the same GetChangeAmount(false) call that Purchase pays and grants
// with. An amount changed later does not reach them by itself.
void ShopItem::Awake() {
    for (RewardItem& r : rewards)
        if (engine::Text* t = r.rewardAmountText.Get()) t->SetText(items::NumberText(r.reward.GetChangeAmount(false)));
    if (engine::Text* t = priceText.Get())
        t->SetText("<size=125%>" + items::SpriteTag(priceSpriteName) + "</size> " + items::NumberText(price.GetChangeAmount(false)));
}

std::string ShopItem::ConfirmationPriceText() const {
    return items::SpriteTag(priceSpriteName) + " " + items::NumberText(price.GetChangeAmount(false));
}

void ShopItem::PurchaseItem() {
    InfoPopup* popup = InfoPopup::Instance();
    // Affordability comes before the confirmation, so a player who is short sees the shortage
    // message and is never asked to confirm. Without a popup the refusal is silent.
    if (!price.IsAffordable()) {
        if (popup)
            popup->Display("", insufficientText.GetLocalizedString() + " " + insufficientCurrency.GetLocalizedString() + ".", "Ok",
                           {}, "Cancel", {});
        return;
    }
    // With no popup to ask through, a bundle that wants confirmation is bought directly.
    if (!confirmPurchase || !popup) {
        Purchase();
        return;
    }
    const std::string message = engine::Localization::Substitute(confirmationMessage.GetLocalizedString(),
                                                                 engine::LocArguments().Set("Price", ConfirmationPriceText()));
    // The popup keeps the callback until the player answers, and the item may be destroyed by
    // then. The handle is resolved at that moment, where a captured this could dangle.
    engine::Handle<ShopItem> self(this);
    popup->Display("", message, "Ok", [self] {
        if (ShopItem* item = self.Get()) item->Purchase();
    }, "Cancel", [] {});
}

// Tests neither the price nor the confirmation; PurchaseItem does both before coming here.
void ShopItem::Purchase() {
    if (NorvoKit::ScriptableFloat* currency = price.GetFloat()) currency->Deduct(price.GetChangeAmount(false), false);
    ConsumableAnimationHandler* flights = ConsumableAnimationHandler::Instance.Get();
    for (RewardItem& r : rewards) {
        NorvoKit::ScriptableFloat* currency = r.reward.GetFloat();
        if (!currency) continue;
        const float amount = r.reward.GetChangeAmount(false);
        // Added hidden so that the bar does not jump ahead of the flight. With 200 saved and a
        // reward of 50, the number becomes 250 at once while the bar still shows 200, and Play
        // receives the 50 to fly.
        currency->Add(amount, true);
        if (flights) flights->Play(currency, amount);
        else currency->Set(currency->GetValue(), false);  // no presentation: the bars show the new value at once
    }
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->ItemPurchased(itemId);
}

ENGINE_REGISTER(Shop::ShopTab) {
    using T = Shop::ShopTab;
    type.Name("Shop.ShopTab")
        .Field("tabUIE", &T::tabUIE, "the tab's page")
        .Field("tabHeaderUIE", &T::tabHeaderUIE, "the tab header's highlight")
        .Field("tabTitle", &T::tabTitle, "the tab's title")
        .Field("tabTitleText", &T::tabTitleText, "where the title is written")
        .Field("acativeTabSpriteIconId", &T::acativeTabSpriteIconId, "rich text before the title while open")
        .Field("inacativeTabSpriteIconId", &T::inacativeTabSpriteIconId, "rich text before the title while closed")
        .Field("tabTitleTextActiveColor", &T::tabTitleTextActiveColor, "title colour while open")
        .Field("tabTitleTextInactiveColor", &T::tabTitleTextInactiveColor, "title colour while closed");
}

ENGINE_REGISTER(Shop) {
    using T = Shop;
    type.Name("Shop")
        .Base<engine::Component>()
        .Field("shopUIEG", &T::shopUIEG, "the shop's panel group; its show and hide drive the bars")
        .Field("gemSF", &T::gemSF, "gems")
        .Field("heroShardSF", &T::heroShardSF, "hero shards")
        .Field("scrapSF", &T::scrapSF, "scrap")
        .Field("shopTabs", &T::shopTabs, "the tabs")
        .Field("activeTabIndex", &T::activeTabIndex, "the open tab")
        .Method("OpenTab", &T::OpenTab)
        .Method("CloseOpenedTab", &T::CloseOpenedTab);
}

ENGINE_REGISTER(ShopItem::RewardItem) {
    using T = ShopItem::RewardItem;
    type.Name("ShopItem.RewardItem")
        .Field("reward", &T::reward, "a currency and an amount")
        .Field("rewardAmountText", &T::rewardAmountText, "where the amount is written");
}

// Both methods are callable by name, but a buy button belongs on PurchaseItem, since Purchase goes
// straight to paying.
ENGINE_REGISTER(ShopItem) {
    using T = ShopItem;
    type.Name("ShopItem")
        .Base<engine::Component>()
        .Field("confirmPurchase", &T::confirmPurchase, "ask before buying")
        .Field("itemId", &T::itemId, "the bundle's id for analytics")
        .Field("price", &T::price, "currency and amount paid")
        .Field("priceSpriteName", &T::priceSpriteName, "the price currency's inline sprite")
        .Field("priceText", &T::priceText, "the price label")
        .Field("rewards", &T::rewards, "what the bundle grants")
        .Field("insufficientText", &T::insufficientText, "the shortage message")
        .Field("insufficientCurrency", &T::insufficientCurrency, "the currency's name in it")
        .Field("confirmationMessage", &T::confirmationMessage, "the confirmation, with {Price}")
        .Method("PurchaseItem", &T::PurchaseItem)
        .Method("Purchase", &T::Purchase);
}

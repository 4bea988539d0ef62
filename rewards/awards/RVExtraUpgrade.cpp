/*
 * Offers a bonus card for an ad on the back of normal picks. OnReward counts the manager's
 * notified rewards and, once its thresholds are met, picks a card from the pool, pauses the game
 * and opens the panel. From there either the cancel button or a completed ad leads to HideUIEG,
 * which lifts the pause. curUpgradeBetweenOffersCount spaces the offers, and holdsPause_ tells
 * both whether an offer is open and whether OnDisable has a pause to lift.
 */
#include "rewards/awards/RVExtraUpgrade.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "kit/core/TimeMachine.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/analytics/AnalyticsManager.h"

void RVExtraUpgrade::Start() {
    // Read once at the start: when off, nothing is bound, so switching it on later has no effect
    // on this instance.
    if (!activate) return;
    AwardsManager* manager = GetComponent<AwardsManager>();
    // The manager on the same object is preferred; the search through the world is the fallback.
    if (!manager)
        if (engine::World* world = engine::World::Current()) manager = world->FindObjectOfType<AwardsManager>();
    awardsManager = manager;
    if (manager) rewardListener_ = manager->OnReward.AddListener(this, &RVExtraUpgrade::OnReward);
    if (AwardSlot* slot = awardSlot.Get())
        if (NorvoKit::UI::QButton* button = slot->GetButton())
            slotListener_ = button->m_OnClick.AddListener(this, &RVExtraUpgrade::ShowAd);
    if (NorvoKit::UI::QButton* button = rvBtn.Get()) rvListener_ = button->m_OnClick.AddListener(this, &RVExtraUpgrade::ShowAd);
    if (NorvoKit::UI::QButton* button = cancelBtn.Get())
        cancelListener_ = button->m_OnClick.AddListener(this, &RVExtraUpgrade::HideUIEG);
    // Starting at minUpgradesCount keeps the spacing from delaying the first offer with the
    // defaults: the third reward finds the counter at 6 against a spacing of 3, so the total taken
    // decides alone.
    curUpgradeBetweenOffersCount = minUpgradesCount;
    // A pool card may not have been initialised by the manager; one that has been is left as it
    // is.
    for (const engine::Handle<Award>& a : awardsPool)
        if (Award* award = a.Get(); award && !award->IsInitialized()) award->Init(nullptr);
}

void RVExtraUpgrade::OnDisable() {
    Unbind();
    if (holdsPause_) NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
}

void RVExtraUpgrade::Unbind() {
    if (AwardsManager* manager = awardsManager.Get(); manager && rewardListener_) manager->OnReward.RemoveListener(rewardListener_);
    if (AwardSlot* slot = awardSlot.Get(); slot && slotListener_)
        if (NorvoKit::UI::QButton* button = slot->GetButton()) button->m_OnClick.RemoveListener(slotListener_);
    if (NorvoKit::UI::QButton* button = rvBtn.Get(); button && rvListener_) button->m_OnClick.RemoveListener(rvListener_);
    if (NorvoKit::UI::QButton* button = cancelBtn.Get(); button && cancelListener_)
        button->m_OnClick.RemoveListener(cancelListener_);
    rewardListener_ = slotListener_ = rvListener_ = cancelListener_ = 0;
}

void RVExtraUpgrade::OnReward() {
    // Counted before the checks, so a reward that opens no offer still brings the next one closer.
    ++curUpgradeBetweenOffersCount;
    const float taken = upgradesCountSF.Get() ? upgradesCountSF->GetValue() : 0.0f;
    if (engine::Mathf::RoundToInt(taken) < minUpgradesCount) return;
    // After an offer has reset the counter to 0, a spacing of 3 turns away the first and second
    // rewards and lets the third through.
    if (static_cast<float>(curUpgradeBetweenOffersCount) < minUpgradesBetweenOffers) return;
    // The menu applies a card before it closes, and the queue is reduced at the close, so levels
    // still owed are visible here. The counter keeps its value, and a later reward can open the
    // offer.
    if (AwardsOnLevelUpGiver* giver = awardsOnLevelUpGiver.Get(); giver && giver->GetLevelsQueue() > 0) return;
    availableAwards.clear();
    for (const engine::Handle<Award>& a : awardsPool) {
        Award* award = a.Get();
        if (!award) continue;
        if (!award->IsInitialized()) award->Init(nullptr);
        // A card must be enabled, available, have charges left and be within its cap at this
        // moment; the list is rebuilt for each offer since picks change these.
        if (award->IsEnabled() && award->IsAvailable() && award->GetUsageCounter() != 0 && award->IsCapConditionMet())
            availableAwards.push_back(award);
    }
    if (availableAwards.empty()) return;
    currAward = availableAwards[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(availableAwards.size())))];
    if (AwardSlot* slot = awardSlot.Get()) slot->Populate(currAward);
    // This runs inside the card menu's pick, while that menu still holds its own pause. A separate
    // id keeps this pause in place when the menu removes its own 0.4 s later.
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    holdsPause_ = true;
    // The menu has already switched the shared raycaster off by the time it applies its card, so
    // it must be switched on again for these buttons.
    if (engine::Canvas* c = canvasRaycaster.Get()) c->SetRaycasterEnabled(true);
    if (engine::UIElementGroup* group = uieg.Get()) group->ShowAnimated();
    // Reset only when an offer is really shown; the early returns above leave the count running.
    curUpgradeBetweenOffersCount = 0;
}

void RVExtraUpgrade::ShowAd() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) return;
    // The ad outlasts this call, so its callbacks hold a handle and do nothing if the offer's
    // component is gone by then.
    engine::Handle<RVExtraUpgrade> self(this);
    auto failed = [self] {
        if (RVExtraUpgrade* offer = self.Get()) offer->OnRVFailed();
    };
    ads->ShowRewardedAd(
        kPlacement,
        [self] {
            if (RVExtraUpgrade* offer = self.Get()) offer->OnRVSuccess();
        },
        failed, failed, failed);
}

void RVExtraUpgrade::OnRVSuccess() {
    if (currAward) {
        // Passing false keeps the manager from raising OnReward, so the bonus card does not add to
        // the spacing counter either.
        if (AwardsManager* manager = awardsManager.Get()) manager->Reward(currAward, false);
        if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->ExtraUpgradeAd(currAward->Name());
    }
    HideUIEG();
}

void RVExtraUpgrade::HideUIEG() {
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
    AwardsSelector* menu = awardsSelector.Get();
    // The canvas is shared: while the card menu is open its raycaster must stay on, or its cards
    // could not be clicked.
    if (engine::Canvas* c = canvasRaycaster.Get(); c && !(menu && menu->IsVisible())) c->SetRaycasterEnabled(false);
    if (engine::UIElementGroup* group = uieg.Get()) group->HideAnimated();
}

ENGINE_REGISTER(RVExtraUpgrade) {
    using R = RVExtraUpgrade;
    type.Name("RVExtraUpgrade")
        .Base<engine::Component>()
        .Field("activate", &R::activate, "off: the offer never comes")
        .Field("awardsSelector", &R::awardsSelector)
        .Field("awardsOnLevelUpGiver", &R::awardsOnLevelUpGiver)
        .Field("canvasRaycaster", &R::canvasRaycaster, "shared with the card menu")
        .Field("uieg", &R::uieg, "the offer's panel group")
        .Field("awardSlot", &R::awardSlot, "shows the offered card")
        .Field("rvBtn", &R::rvBtn, "watch the ad")
        .Field("cancelBtn", &R::cancelBtn)
        .Field("awardsPool", &R::awardsPool, "the cards the offer may propose")
        .Field("upgradesCountSF", &R::upgradesCountSF, "the run's number of cards taken")
        .Field("minUpgradesCount", &R::minUpgradesCount, "cards taken before the first offer")
        .Field("minUpgradesBetweenOffers", &R::minUpgradesBetweenOffers, "rewards between two offers")
        .Method("ShowAd", &R::ShowAd)
        .Method("HideUIEG", &R::HideUIEG);
}

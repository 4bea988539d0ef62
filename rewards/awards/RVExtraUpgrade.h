#pragma once
// RVExtraUpgrade: now and then after the player has taken a card, one more random card for
// watching a rewarded ad. It counts the awards manager's notified rewards; once enough cards have
// been taken in the run and since its last offer, and no level-up offer is still owed, it stops
// game time under "rvExtraUpgradeMenu" and shows a card of its pool with a watch-ad and a cancel
// button. A completed ad applies the card through the manager without notifying (so the extra
// card opens no further offer) and reports it to analytics; a failed ad leaves the offer open.
// Switched off (its scene ending) it stops listening and lifts its pause.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/awards/AwardSlot.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/awards/AwardsOnLevelUpGiver.h"
#include "rewards/awards/AwardsSelector.h"

class RVExtraUpgrade : public engine::Component {
public:
    static constexpr const char* kTimeScaleId = "rvExtraUpgradeMenu";
    static constexpr const char* kPlacement = "extra_upgrade";

    bool activate = true;
    engine::Handle<AwardsSelector> awardsSelector;
    engine::Handle<AwardsOnLevelUpGiver> awardsOnLevelUpGiver;
    engine::Handle<engine::Canvas> canvasRaycaster;
    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<AwardSlot> awardSlot;
    engine::Handle<NorvoKit::UI::QButton> rvBtn;
    engine::Handle<NorvoKit::UI::QButton> cancelBtn;
    std::vector<engine::Handle<Award>> awardsPool;
    engine::Handle<NorvoKit::ScriptableFloat> upgradesCountSF;
    int minUpgradesCount = 3;
    float minUpgradesBetweenOffers = 3;

    int curUpgradeBetweenOffersCount = 0;
    engine::Handle<AwardsManager> awardsManager;
    Award* currAward = nullptr;
    std::vector<Award*> availableAwards;

    void Start() override;
    void OnDisable() override;

    // Bound to the manager's OnReward: counts, and offers when due.
    void OnReward();
    // Asks the ad service for the rewarded ad under "extra_upgrade".
    void ShowAd();
    void OnRVSuccess();
    void OnRVFailed() {}
    // Lifts the pause and hides the offer.
    void HideUIEG();
    bool IsOffering() const { return holdsPause_; }

private:
    void Unbind();
    engine::ListenerId rewardListener_ = 0, slotListener_ = 0, rvListener_ = 0, cancelListener_ = 0;
    bool holdsPause_ = false;
};

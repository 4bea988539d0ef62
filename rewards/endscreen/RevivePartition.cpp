/*
 * Runs the rewarded revive offer, from the test that claims the revive to the handlers that settle
 * it. Initialize finds the hero's reviver and hides the panel, and Playing only reveals the offer,
 * so control then passes to the two buttons. RequestRevive hands callbacks to the ad service,
 * which lead to Revive or OnReviveRVFailed; NoThanks concludes the run and completes the
 * partition. Both buttons are locked as soon as one is handled, and a failed ad or a new showing
 * unlocks them.
 */
#include "rewards/endscreen/RevivePartition.h"

#include "combat/health/PlayerReviver.h"
#include "engine/data/Registry.h"
#include "kit/progression/ProgressManager.h"
#include "level/run/LevelManager.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "services/ads/OrlumAdsManager.h"

// Bind drops its earlier listener first, so enabling again does not stack a second handler on a
// button.
void RevivePartition::OnEnable() {
    revive_.Bind(reviveBTN.Get(), this, &RevivePartition::RequestRevive);
    skip_.Bind(skipBTN.Get(), this, &RevivePartition::NoThanks);
}

void RevivePartition::OnDisable() {
    revive_.Unbind();
    skip_.Unbind();
}

// With no player motor the reviver stays null, and Revive then skips the hero but still closes the
// screen.
void RevivePartition::Initialize() {
    PlayerReviver* found = nullptr;
    if (NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor()) found = motor->GetComponent<PlayerReviver>();
    reviver = engine::Handle<PlayerReviver>(found);
    endscreen::Hide(myUIEG.Get(), true);
    endscreen::Hide(noThanksUIE.Get(), true);
}

bool RevivePartition::AreConditionsMet() {
    LevelManager* hub = LevelManager::Instance.Get();
    // ConsumeRevive must stay last: the short circuit keeps a won or quit run from spending a
    // revive.
    return hub && hub->GetRunState() == RunState::Lost && hub->ConsumeRevive();
}

// The buttons may still be locked from the choice made at an earlier showing.
void RevivePartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    endscreen::SetInteractable(reviveBTN.Get(), true);
    endscreen::SetInteractable(skipBTN.Get(), true);
}

engine::Routine RevivePartition::Playing() {
    if (NorvoKit::UI::RectToRect* mover = bannerRTR.Get()) mover->GoToRect(bannerPlacement.Get(), bannerMovementDuration);
    // The panel appears before the slide ends: with a duration of 1 and a delay of 2, the offer
    // shows at 0.75 s and the decline button at 2.75 s.
    co_await engine::WaitForSeconds(0.75f * bannerMovementDuration);
    endscreen::Show(myUIEG.Get());
    co_await engine::WaitForSeconds(noThanksDelay);
    endscreen::Show(noThanksUIE.Get());
}

void RevivePartition::FastForward() {
    endscreen::Show(myUIEG.Get());
    endscreen::Show(noThanksUIE.Get());
    if (NorvoKit::UI::RectToRect* mover = bannerRTR.Get()) mover->GoToRect(bannerPlacement.Get(), 0);
}

void RevivePartition::RequestRevive() {
    // Locked before the ad is requested, so a second tap cannot start another ad or decline while
    // this one is pending.
    endscreen::SetInteractable(reviveBTN.Get(), false);
    endscreen::SetInteractable(skipBTN.Get(), false);
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) {
        // No ad service in this scene: the offer stays, as for an ad that is not available.
        OnReviveRVFailed();
        return;
    }
    // The callbacks hold a handle instead of a raw pointer, because the ad may finish after this
    // partition is gone; they then do nothing.
    engine::Handle<RevivePartition> self(this);
    auto failed = [self] {
        if (RevivePartition* p = self.Get()) p->OnReviveRVFailed();
    };
    ads->ShowRewardedAd(
        kPlacement,
        [self] {
            if (RevivePartition* p = self.Get()) p->Revive();
        },
        failed, failed, failed);
}

void RevivePartition::OnReviveRVFailed() {
    endscreen::SetInteractable(reviveBTN.Get(), true);
    endscreen::SetInteractable(skipBTN.Get(), true);
}

void RevivePartition::Revive() {
    // The level's failure cleared the opened level; the run goes on in it.
    NorvoKit::ProgressManager::OpenedLevelNumber(NorvoKit::ProgressManager::LastOpenedLevelNumber());
    // The level is reopened before the hero is revived, and the screen closes last.
    if (PlayerReviver* r = reviver.Get()) r->Revive();
    if (LevelEndScreenNew* screen = levelEndScreen.Get()) screen->Close();
}

void RevivePartition::NoThanks() {
    endscreen::SetInteractable(reviveBTN.Get(), false);
    endscreen::SetInteractable(skipBTN.Get(), false);
    // The run is concluded before Complete, so whatever follows this partition finds it already
    // settled.
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->ConcludeLevel();
    Complete();
}

void RevivePartition::OnCompleted() {
    endscreen::Hide(myUIEG.Get());
    endscreen::Hide(noThanksUIE.Get());
}

// The reviver is not registered, being run-time state that Initialize refills.
ENGINE_REGISTER(RevivePartition) {
    using T = RevivePartition;
    type.Name("RevivePartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIEG", &T::myUIEG, "the offer's group")
        .Field("noThanksUIE", &T::noThanksUIE, "the decline button's element")
        .Field("noThanksDelay", &T::noThanksDelay, "seconds after the offer before the decline shows")
        .Field("levelEndScreen", &T::levelEndScreen, "the end screen")
        .Field("reviveBTN", &T::reviveBTN, "the revive button")
        .Field("skipBTN", &T::skipBTN, "the decline button")
        .Field("bannerRTR", &T::bannerRTR, "the banner's mover")
        .Field("bannerPlacement", &T::bannerPlacement, "where the banner stands during the offer")
        .Field("bannerMovementDuration", &T::bannerMovementDuration, "seconds of the banner's slide")
        .Method("RequestRevive", &T::RequestRevive)
        .Method("NoThanks", &T::NoThanks)
        .Method("Revive", &T::Revive)
        .Method("OnReviveRVFailed", &T::OnReviveRVFailed);
}

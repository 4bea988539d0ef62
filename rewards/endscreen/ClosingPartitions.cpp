#include "rewards/endscreen/ClosingPartitions.h"

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/progression/ProgressManager.h"
#include "kit/review/GameReviewPrompt.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "services/ads/OrlumAdsManager.h"

void ContinuePartition::OnEnable() { continue_.Bind(continueBTN.Get(), this, &ContinuePartition::Continue); }

void ContinuePartition::OnDisable() { continue_.Unbind(); }

void ContinuePartition::Initialize() { endscreen::Hide(myUIE.Get(), true); }

void ContinuePartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    endscreen::SetInteractable(continueBTN.Get(), true);
}

engine::Routine ContinuePartition::Playing() {
    endscreen::Show(myUIE.Get());
    co_await engine::WaitForSeconds(0.75f * endscreen::ShowTime(myUIE.Get()));
    Complete();
}

void ContinuePartition::FastForward() {
    if (!endscreen::Visible(myUIE.Get())) endscreen::Show(myUIE.Get());
}

void ContinuePartition::Continue() {
    NorvoKit::ProgressManager::GoToHome();
    endscreen::SetInteractable(continueBTN.Get(), false);
    if (LevelEndScreenNew* screen = levelEndScreen.Get()) screen->Close();
}

bool CrossPromoPartition::AreConditionsMet() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    return ads && ads->GetAllowInterstitials();
}

void CrossPromoPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->ShowCrossPromoAd(5, 85, 20, 20, -20);
    Complete();
}

void CrossPromoPartition::ContainerClosed() {
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->HideCrossPromoAd();
}

void ReviewPromptPartition::Initialize() {
    flameThrower = engine::Handle<FlameThrower>(engine::World::Current()->FindObjectOfType<FlameThrower>());
}

bool ReviewPromptPartition::AreConditionsMet() {
    // A run the flame thrower robot took part in asks for a review whatever its length.
    if (const FlameThrower* flame = flameThrower.Get(); flame && flame->IsUsedThisRound()) return true;
    // Without a timed director nobody measured the run: it counts as 0 seconds.
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    const float survived = timed ? timed->GetSurvivedTime() : 0;
    return survived >= showAfterSurvivalTime;
}

void ReviewPromptPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    NorvoKit::ReviewPrompt::GameReviewPrompt::ShowPrompt();
    Complete();
}

ENGINE_REGISTER(ContinuePartition) {
    using T = ContinuePartition;
    type.Name("ContinuePartition")
        .Base<AnimatedUIPartition>()
        .Field("levelEndScreen", &T::levelEndScreen, "the end screen")
        .Field("myUIE", &T::myUIE, "the button's element")
        .Field("continueBTN", &T::continueBTN, "the continue button")
        .Method("Continue", &T::Continue);
}

ENGINE_REGISTER(CrossPromoPartition) {
    type.Name("CrossPromoPartition").Base<AnimatedUIPartition>();
}

ENGINE_REGISTER(ReviewPromptPartition) {
    using T = ReviewPromptPartition;
    type.Name("ReviewPromptPartition")
        .Base<AnimatedUIPartition>()
        .Field("showAfterSurvivalTime", &T::showAfterSurvivalTime, "seconds survived before the prompt shows");
}

// The supply crate and the ad break over the ad stand-in: both presentations through a closed
// ad, a failed display and the fallback wait (one reward, one hiding, the immunity ids), the
// alert aborted while the crate falls, and the timed crates without interstitials with the hero's
// death and revive. Every path must end with the pause and the camera driver lifted.

#include "combat/health/Healthy.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "rewards/drops/CrateDropper.h"
#include "tests/game/rewards/drops/OffersFixture.h"

namespace {

class CrateTest : public offerstest::OffersTest {
protected:
    // `markerActive` false: the ad marker starts switched off, as the level's is, so it has not
    // set itself up until a reward for an ad first shows it.
    void Crate(const std::string& fields = "", bool markerActive = true) {
        Offer(R"({"name": "Crate", "components": [{"type": "Engine.ShapeRenderer", "shape": "Box"}]},
          {"name": "CrateCam", "active": false, "components": [{"type": "Engine.VirtualCamera", "priority": 50}]},
          {"name": "Marker", "active": )" + std::string(markerActive ? "true" : "false") + R"(, "components": [{"type": "NorvoKit.ScaleMotionControl"}]},
          {"name": "FadeCanvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
            {"name": "Fader", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false},
              {"type": "NorvoKit.SceneManagement.SceneTransitionUIEG", "myUIEG": "FadeCanvas/Fader"}]}]},
          {"name": "Drops", "components": [{"type": "LootDropper", "layersData": "Tests/TwoCoins"},
            {"type": "CrateDropper", "crateGO": "Crate", "crateCam": "CrateCam", "lootDropper": "Drops", "adReward": "Marker",
             "screenFader": "FadeCanvas/Fader", "dropDuration": 0.5, "preRewardDelay": 0.2, "CrateHideDelay": 1,
             "crateDropTimer": 3, "dropAnimationEasingType": {"Easing": "Linear"})" +
              fields + "}]}");
    }
    CrateDropper* Dropper() { return Find("Drops")->GetComponent<CrateDropper>(); }
    NorvoKit::Healthy* Hero() { return LevelManager::PlayerHealthy(); }
    // The state every path must end in.
    void ExpectLifted(CrateDropper* d) {
        EXPECT_FALSE(d->IsCrateOut());
        EXPECT_FALSE(d->crateCam->ActiveSelf());
        EXPECT_FALSE(Brain()->ignoreTimeScale);
        EXPECT_EQ(NorvoKit::TimeMachine::influenceReceiver().activeControllerId, "");
        EXPECT_EQ(engine::Time::TimeScale(), 1);
    }
};

struct AdBreakCase {
    const char* name;
    bool screenFade;
    const char* adSdk;      // AdSdkSettings members
    bool rewardAtClose;     // the reward comes as the ad goes (not after the fallback wait)
};

class CrateAdBreak : public CrateTest, public ::testing::WithParamInterface<AdBreakCase> {};

TEST_P(CrateAdBreak, RewardsOnceHidesOnceAndLiftsThePause) {
    const AdBreakCase& c = GetParam();
    Crate(c.screenFade ? R"(, "screenFadeBehaviour": true)" : "");
    // The next alert comes 20 s after this ad: none falls inside the test.
    Play({.interstitialStartTime = 0, .interstitialTimer = 20},
         {{"HeaderBiddingSettings", "\"neverInitializes\": true"}, {"AdSdkSettings", c.adSdk}});
    CrateDropper* d = Dropper();
    ASSERT_FALSE(d->IsCrateOut());
    ASSERT_TRUE(rt.RunUntil([&] { return d->IsCrateOut(); }, 1200)) << "the alert drops the crate";
    if (!c.screenFade) {
        ASSERT_TRUE(rt.RunUntil([&] { return engine::Time::TimeScale() == 0; }, 120)) << "paused once landed";
        EXPECT_TRUE(Brain()->ignoreTimeScale);
        EXPECT_TRUE(d->crateCam->ActiveSelf());
        EXPECT_EQ(d->RewardsGiven(), 0);
    }
    ASSERT_TRUE(rt.RunUntil([&] { return d->RewardsGiven() > 0; }, 600));
    if (c.rewardAtClose) {
        EXPECT_FALSE(Sdk()->FullScreenAd().showing) << "rewarded when the ad went";
    }
    rt.Frames(30);
    EXPECT_TRUE(Hero()->HasImmunityFrom(CrateDropper::kControllerId));
    ASSERT_TRUE(rt.RunUntil([&] { return !d->IsCrateOut() && !Sdk()->FullScreenAd().showing; }, 900));
    rt.Frames(300);  // past any fallback wait
    EXPECT_EQ(d->RewardsGiven(), 1);
    EXPECT_EQ(d->HidesStarted(), 1);
    EXPECT_EQ(Coins(), 2u) << "one throw of the crate's loot";
    ExpectLifted(d);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, CrateAdBreak,
    ::testing::Values(AdBreakCase{"InViewClosed", false, R"("testAdDuration": 0.5)", true},
                      AdBreakCase{"InViewFailedDisplay", false, R"("displayFails": true)", true},
                      AdBreakCase{"InViewFallbackWait", false, R"("testAdDuration": 6)", false},
                      AdBreakCase{"FadeClosed", true, R"("testAdDuration": 0.5)", false},
                      AdBreakCase{"FadeFailedDisplay", true, R"("displayFails": true)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrateTest, AnAlertAbortedWhileTheCrateFallsLiftsThePauseAndStillRewardsOnce) {
    Crate(R"(, "dropDuration": 3)");
    Play({.interstitialStartTime = 0, .interstitialTimer = 12});
    CrateDropper* d = Dropper();
    ASSERT_TRUE(rt.RunUntil([&] { return d->IsCrateOut(); }, 700));
    ads->ResetAlertedInterstitialTimer();  // the service aborts the fired alert
    ASSERT_TRUE(rt.RunUntil([&] { return d->RewardsGiven() > 0; }, 600)) << "the crate lands and opens";
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
    ASSERT_TRUE(rt.RunUntil([&] { return !d->IsCrateOut(); }, 600));
    rt.Frames(300);
    EXPECT_EQ(d->RewardsGiven(), 1);
    EXPECT_EQ(d->HidesStarted(), 1);
    ExpectLifted(d);
}

TEST_F(CrateTest, WithoutInterstitialsCratesComeOnTheTimerWhichTheHerosDeathStopsAndTheReviveRestarts) {
    // The marker never shown (no ad) is left alone at the hiding: the crate still sinks and the
    // next one comes.
    Crate("", false);
    Boot({.interstitialStartTime = 0, .interstitialTimer = 10}, {{"HeaderBiddingSettings", "\"neverInitializes\": true"}});
    ASSERT_TRUE(Ready());
    ads->SetAllowInterstitials(false, false);
    EnterLevel();
    CrateDropper* d = Dropper();
    rt.Frames(170);  // 2.8 s of the 3 s timer
    EXPECT_FALSE(d->IsCrateOut());
    ASSERT_TRUE(rt.RunUntil([&] { return d->IsCrateOut(); }, 30));
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "no pause without an ad";
    ASSERT_TRUE(rt.RunUntil([&] { return d->RewardsGiven() == 1; }, 120)) << "1 s after the landing";
    ASSERT_TRUE(rt.RunUntil([&] { return !d->IsCrateOut(); }, 300));
    ExpectLifted(d);

    // The next one is due 3 s after the sinking; the hero's death cancels it until the revive.
    rt.Frames(60);
    Hero()->RemoveImmunity(CrateDropper::kControllerId);
    Hero()->TakeDamage(100000, false, false);
    ASSERT_TRUE(Hero()->IsDead());
    rt.Frames(300);
    EXPECT_FALSE(d->IsCrateOut());
    EXPECT_EQ(d->RewardsGiven(), 1);
    LevelManager::Instance->OnPlayerRevived();
    Find("Hero")->GetComponent<NorvoKit::Healthy>()->OnRevive.Invoke();
    rt.Frames(170);
    EXPECT_FALSE(d->IsCrateOut()) << "the wait starts over at the revive";
    ASSERT_TRUE(rt.RunUntil([&] { return d->IsCrateOut(); }, 30));
}

TEST_F(CrateTest, ClosingARewardedAdMakesTheHeroImmuneUnderItsOwnId) {
    Crate();
    Play();
    ads->ShowRewardedAd("test");
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->FullScreenAd().showing; }));
    ASSERT_TRUE(rt.RunUntil([&] { return !Sdk()->FullScreenAd().showing; }));
    rt.Frames(2);
    EXPECT_TRUE(Hero()->HasImmunityFrom(CrateDropper::kRewardedControllerId));
    EXPECT_FALSE(Hero()->HasImmunityFrom(CrateDropper::kControllerId));
}

}  // namespace

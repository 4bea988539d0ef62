// The ad service's flows over the stand-ins: start-up in either order, the bidder after consent,
// rewarded requests (ready, not ready, display failure), the interstitial rules, the countdown
// and its alert in a level run, holds, the displayer mode, pacing outside levels, the ads
// setting, load retries, revenue records and the play time across launches.

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/platform/LocalHeaderBidding.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "tests/game/services/AdsFixture.h"

using adstest::AdsTest;
using adstest::RemoteValues;

namespace {

// Never-starting bidder: the direct ad paths.
const std::map<std::string, std::string> kNoBidder = {{"HeaderBiddingSettings", "\"neverInitializes\": true"}};

// Adds settings members to one asset and returns the new map. `base` is taken by value, so
// kNoBidder stays unchanged and calls can be nested, one per asset. A missing asset starts out
// empty and gets no leading comma; adding to kNoBidder's own entry gives "\"neverInitializes\":
// true, ...". A member that repeats a default stands later in the JSON object and is meant to
// replace it.
std::map<std::string, std::string> With(std::map<std::string, std::string> base, const std::string& asset,
                                        const std::string& members) {
    auto& slot = base[asset];
    slot += (slot.empty() ? "" : ", ") + members;
    return base;
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

struct StartCase {
    // Becomes the last part of the test's name, so it must be unique and consist of letters,
    // digits or underscores.
    const char* name;
    const char* adSdk;         // AdSdkSettings members
    const char* remoteConfig;  // RemoteConfigSettings members
};
class AdsStartUp : public AdsTest, public ::testing::WithParamInterface<StartCase> {};

// The formats start (the first loads go out) only once both the SDK and remote config are ready.
TEST_P(AdsStartUp, FormatsStartOnceBothAreReadyInEitherOrder) {
    // The delays are 0.05 s and 2 s, far enough apart for the test to observe the time when just
    // one of the two is ready.
    Boot({}, With(With(kNoBidder, "AdSdkSettings", GetParam().adSdk), "RemoteConfigSettings", GetParam().remoteConfig));
    ASSERT_TRUE(rt.RunUntil([&] { return ads->remoteConfigsInitialized || ads->adSdkInitialized; }));
    // For two bools, "not equal" means that exactly one is set. The next line then shows that the
    // first to arrive starts no load.
    EXPECT_NE(ads->remoteConfigsInitialized, ads->adSdkInitialized) << "one is ready well before the other";
    EXPECT_EQ(CountLines("AD TEST: Loading interstitial video!"), 0);
    ASSERT_TRUE(Ready());
    // Exactly one load: the second arrival starts the formats, and neither order starts them
    // twice.
    EXPECT_EQ(CountLines("AD TEST: Loading interstitial video!"), 1);
    EXPECT_TRUE(Sdk()->IsRewardedAdReady(adstest::kRewardedUnit));
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInterstitialReady(adstest::kInterUnit); }));
}

// Both orders run through the same test body; the lambda names them after StartCase::name in place
// of an index.
INSTANTIATE_TEST_SUITE_P(Ads, AdsStartUp,
                         ::testing::Values(StartCase{"SdkFirst", "\"initializeDelay\": 0.05", "\"fetchDelay\": 2"},
                                           StartCase{"RemoteConfigFirst", "\"initializeDelay\": 2", "\"fetchDelay\": 0.05"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, RemoteConfigStepSetsPacingByTheKindOfScene) {
    Boot({.interstitialStartTime = 170, .interstitialTimer = 60}, kNoBidder);
    ASSERT_TRUE(Ready());
    // The configured times are stored in any scene, but the countdown is armed just in a level.
    // The rest of the test enters a level and leaves it again to see the flag follow.
    EXPECT_FALSE(ads->alertedInterstitialActive) << "the splash is no level";
    EXPECT_FLOAT_EQ(ads->interstitialStartTime, 170);
    EXPECT_FLOAT_EQ(ads->interstitialTimer, 60);
    EXPECT_TRUE(ads->bannersEnabled);
    EnterLevel();
    EXPECT_TRUE(ads->alertedInterstitialActive);
    EXPECT_EQ(ads->levelManager.Get(), LevelManager::Instance.Get());
    EnterHome();
    EXPECT_FALSE(ads->alertedInterstitialActive);
}

TEST_F(AdsTest, RemoteConfigStepInALevelStartsTheCountdown) {
    // The 3 s fetch delay lets EnterLevel() finish first, so the remote config step itself has to
    // find the level and arm the countdown.
    Boot({.interstitialStartTime = 0, .interstitialTimer = 30}, With(kNoBidder, "RemoteConfigSettings", "\"fetchDelay\": 3"));
    EnterLevel();  // the level opens before remote config answers
    ASSERT_TRUE(rt.RunUntil([&] { return ads->remoteConfigsInitialized; }, 400));
    EXPECT_TRUE(ads->alertedInterstitialActive);
    // With start time 0 the distance to it is not positive, so the countdown is the plain 30 s
    // timer. The 0.1 allows for a few frames that have passed since.
    EXPECT_NEAR(ads->alertedInterstitialCountdown, 30, 0.1);
}

TEST_F(AdsTest, RemoteConfigWithInterstitialsOffTurnsAdsOffForTheLaunchOnly) {
    Boot({.interstitialsEnabled = false}, kNoBidder);
    ASSERT_TRUE(Ready());
    EXPECT_FALSE(ads->GetAllowInterstitials());
    // Without a stored key the next launch does not inherit the setting, unlike the one-argument
    // SetAllowInterstitials(false) further down, which leaves ads_state at 0.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ads_state"));
}

// Testing mode, logging and geo-location never start before the player's answer.
TEST_F(AdsTest, TheBidderStartsOnceConsentIsKnownWithTheConsentGiven) {
    // The bidder is left enabled here, and the dialog applies but is never answered by itself, so
    // the test decides when consent arrives.
    Boot({}, {{"ConsentSettings", "\"headlessAnswer\": \"LeaveOpen\""}, {"AdSdkSettings", "\"consentDialogState\": \"Applies\""}});
    auto& bidder = Services().HeaderBidding();
    // The ad formats become ready with the dialog still open; the bidder alone waits for the
    // answer.
    ASSERT_TRUE(Ready());
    rt.Frames(30);
    EXPECT_FALSE(bidder.IsInitialized()) << "the dialog is still open";
    engine::ConsentModule::Current()->Accept();
    rt.Frames(2);
    ASSERT_TRUE(bidder.IsInitialized());
    // Consent and the other start-up steps may each reach the bidder's start, yet it must be
    // initialized once.
    EXPECT_EQ(bidder.InitializeCalls(), 1);
    EXPECT_EQ(bidder.Config().appId, "bidder-app");
    EXPECT_TRUE(bidder.Config().geoLocation);
    EXPECT_TRUE(bidder.Config().hasUserConsent);
    EXPECT_FALSE(bidder.Config().testing) << "debug mode is off";
    EXPECT_FALSE(bidder.Config().logging);
    EXPECT_EQ(bidder.Config().richMediaVersions, (std::vector<std::string>{"1.0", "2.0", "3.0"}));
}

TEST_F(AdsTest, ADeclinedConsentStartsTheBidderWithoutGeoLocation) {
    // The refusal is given automatically. The bidder still starts, but both geo-location and the
    // consent flag carry the "no", while testing and logging depend on debug mode alone.
    Boot({}, {{"ConsentSettings", "\"headlessAnswer\": \"Decline\""}, {"HeaderBiddingSettings", "\"debugMode\": true"},
              {"AdSdkSettings", "\"consentDialogState\": \"Applies\""}});
    auto& bidder = Services().HeaderBidding();
    ASSERT_TRUE(rt.RunUntil([&] { return bidder.IsInitialized(); }));
    EXPECT_FALSE(bidder.Config().geoLocation);
    EXPECT_FALSE(bidder.Config().hasUserConsent);
    EXPECT_TRUE(bidder.Config().testing) << "debug mode turns testing and logging on";
    EXPECT_TRUE(bidder.Config().logging);
}

// ---- rewarded ------------------------------------------------------------------------------

TEST_F(AdsTest, ARewardedAdShownRewardsThenClosesWithTheGamePausedMeanwhile) {
    Boot({}, kNoBidder);
    ASSERT_TRUE(Ready());
    EnterLevel();
    // Each listener and callback adds one entry, with " paused" when the game is held at that
    // moment, so a single comparison checks both the order and the pause.
    std::vector<std::string> order;
    ads->OnAttemptingToDisplayRV.AddListener([&] { order.push_back("attempting"); });
    ads->OnFinishedAttemptingToDisplayRV.AddListener([&] { order.push_back(std::string("finished") + (Paused() ? " paused" : "")); });
    ads->RewardedAd.AddListener([&](std::string placement, std::string unit) { order.push_back("tracked " + placement + " " + unit); });
    ads->OnRVHidden.AddListener([&] { order.push_back(std::string("rv hidden") + (Paused() ? " paused" : "")); });
    ads->SetAllowInterstitials(false, false);  // rewarded ads show with ads off
    ads->ShowRewardedAd("revive_loseScreen", [&] { order.push_back(std::string("reward") + (Paused() ? " paused" : "")); },
                        [&] { order.push_back("failed"); }, [&] { order.push_back("hidden"); },
                        [&] { order.push_back("not available"); });
    EXPECT_TRUE(ads->IsAttemptingToDisplayRV());
    // The SDK gets the placement with a "rewarded-" prefix; the listeners and the publisher record
    // below get the bare name.
    EXPECT_EQ(Sdk()->FullScreenAd().placement, "rewarded-revive_loseScreen");
    // The wait ends on "rv hidden", the last event of the flow. The empty() test comes first
    // because back() on an empty vector is undefined.
    ASSERT_TRUE(rt.RunUntil([&] { return !order.empty() && order.back() == "rv hidden"; }));
    // "finished" comes twice: first before the pause begins, then when the ad closes. The reward
    // is given while the game is still paused, whereas the second "finished", "hidden" and "rv
    // hidden" come after the pause has been released, so code run on close sees a running game.
    EXPECT_EQ(order, (std::vector<std::string>{"attempting", "finished", "reward paused",
                                               "tracked revive_loseScreen " + adstest::kRewardedUnit, "finished", "hidden",
                                               "rv hidden"}));
    EXPECT_FALSE(Paused()) << "the ads request is released on close";
    EXPECT_FALSE(NotReadyPanel()->IsVisible());
    auto publisher = LinesWith("publisher.jsonl", "kind", "rewarded");
    // At least three, as the close may add records; the checks below fix just the first three:
    // show, start, collect.
    ASSERT_GE(publisher.size(), 3u);
    auto show = nlohmann::json::parse(publisher[0]);
    EXPECT_EQ(show["event"], "show");
    EXPECT_EQ(show["placement"], "revive_loseScreen");
    EXPECT_EQ(show["network"], "unknown");
    EXPECT_EQ(nlohmann::json::parse(publisher[1])["event"], "start");
    EXPECT_EQ(nlohmann::json::parse(publisher[2])["event"], "collect");
}

TEST_F(AdsTest, NoRewardedAdReadyShowsThePanelAndEndsAtOnce) {
    // With "fill" false the loads fail, so no rewarded ad is ever ready.
    Boot({}, With(kNoBidder, "AdSdkSettings", "\"fill\": false"));
    ASSERT_TRUE(Ready());
    std::vector<std::string> order;
    ads->OnAttemptingToDisplayRV.AddListener([&] { order.push_back("attempting"); });
    ads->OnFinishedAttemptingToDisplayRV.AddListener([&] { order.push_back("finished"); });
    ads->ShowRewardedAd("extra_drones", [&] { order.push_back("reward"); }, [&] { order.push_back("failed"); },
                        [&] { order.push_back("hidden"); }, [&] { order.push_back("not available"); });
    // Compared without running a frame: the whole refusal happens inside the call. "finished"
    // comes before "not available", so the attempt has ended by the time the caller hears of it.
    EXPECT_EQ(order, (std::vector<std::string>{"attempting", "finished", "not available"}));
    EXPECT_TRUE(NotReadyPanel()->IsVisible());
    EXPECT_FALSE(Paused());
    ads->ShowRewardedAd("extra_drones");  // absent callbacks are skipped
    auto publisher = LinesWith("publisher.jsonl", "kind", "rewarded");
    // One record for each of the two calls, and no start or collect.
    ASSERT_EQ(publisher.size(), 2u) << "the show report goes out even with no ad";
    EXPECT_EQ(nlohmann::json::parse(publisher[0])["placement"], "extra_drones");
}

TEST_F(AdsTest, ARewardedDisplayFailureCallsOnFailedAndShowsThePanel) {
    // The ad loads and counts as ready, then fails when it is displayed. That is why "failed" is
    // called and not "not available".
    Boot({}, With(kNoBidder, "AdSdkSettings", "\"displayFails\": true"));
    ASSERT_TRUE(Ready());
    std::vector<std::string> order;
    ads->ShowRewardedAd("collect_all_loot", [&] { order.push_back("reward"); }, [&] { order.push_back("failed"); },
                        [&] { order.push_back("hidden"); }, [&] { order.push_back("not available"); });
    ASSERT_TRUE(rt.RunUntil([&] { return !order.empty(); }));
    // No reward and no "hidden" come with a failure, so a caller has to resume its own flow from
    // the failed callback.
    EXPECT_EQ(order, std::vector<std::string>{"failed"});
    EXPECT_TRUE(NotReadyPanel()->IsVisible());
    EXPECT_FALSE(ads->IsAttemptingToDisplayRV());
    EXPECT_FALSE(Paused());
}

// ---- interstitial rules ---------------------------------------------------------------------

TEST_F(AdsTest, EverySourceButAlertedIsRefusedWithoutACallback) {
    Boot({.interstitialStartTime = 0}, kNoBidder);
    ASSERT_TRUE(Ready());
    // An interstitial is loaded and the calls pass ignoreConditions, so the refusal can come from
    // nothing but the source name.
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInterstitialReady(adstest::kInterUnit); }));
    // One counter serves all four callbacks; zero at the end means that none of them ran for any
    // source.
    int calls = 0;
    for (const char* source : {"afterUpgrade", "waveComplete", "XP", "test"})
        EXPECT_FALSE(ads->ShowInterstitialAd(source, true, [&] { ++calls; }, [&] { ++calls; }, [&] { ++calls; },
                                             [&] { ++calls; }))
            << source;
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
}

// The start time counts total play time; ignoreConditions skips it; ads off refuses everything.
TEST_F(AdsTest, TheStartTimeRuleAndIgnoreConditions) {
    Boot({.interstitialStartTime = 170}, kNoBidder);
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInterstitialReady(adstest::kInterUnit); }));
    int notAvailable = 0;
    // Total play time is near 0 and below 170, so the call is refused and the caller is told
    // through the last callback.
    EXPECT_FALSE(ads->ShowInterstitialAd("alerted", false, {}, {}, {}, [&] { ++notAvailable; }));
    EXPECT_EQ(notAvailable, 1);
    // Set to exactly the start time, which is enough to pass the rule. Ads are then turned off, so
    // the next refusal comes from that setting.
    ads->totalTimeSinceFirstLaunch = 170;
    ads->SetAllowInterstitials(false, false);
    EXPECT_FALSE(ads->ShowInterstitialAd("alerted", false, {}, {}, {}, [&] { ++notAvailable; }));
    EXPECT_EQ(notAvailable, 1) << "ads off: refused silently";
    ads->SetAllowInterstitials(true, false);
    std::vector<std::string> order;
    ads->InterstitialAd.AddListener([&](std::string source, std::string) { order.push_back("tracked " + source); });
    EXPECT_TRUE(ads->ShowInterstitialAd("alerted", false, [&] { order.push_back(std::string("displayed") + (Paused() ? " paused" : "")); },
                                        {}, [&] { order.push_back(std::string("hidden") + (Paused() ? " paused" : "")); }));
    EXPECT_EQ(Sdk()->FullScreenAd().placement, "interstitial-alerted");
    ASSERT_TRUE(rt.RunUntil([&] { return order.size() == 3; }));
    // "displayed" finds the game paused and "hidden" finds it running again; the tracking event
    // lies between them.
    EXPECT_EQ(order, (std::vector<std::string>{"displayed paused", "tracked alerted", "hidden"}));
    // Puts the start time rule back in force, so that the last call can succeed only through
    // ignoreConditions. The wait below is for the next interstitial, as the first has been used
    // up.
    ads->totalTimeSinceFirstLaunch = 0;
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInterstitialReady(adstest::kInterUnit); }));
    EXPECT_TRUE(ads->ShowInterstitialAd("alerted", true)) << "ignoreConditions skips the start time";
}

// d = start time - total play time: the countdown is the timer when d < timer, else d + 1.
TEST_F(AdsTest, TheCountdownResetBeforeAtAndAfterTheStartTime) {
    Boot({.interstitialStartTime = 170, .interstitialTimer = 60}, kNoBidder);
    ASSERT_TRUE(Ready());
    struct Case {
        float total;
        // With start 170 and timer 60: total 100 gives d = 70, so 71; total 400 gives d = -230, so
        // 60. At 110, d is exactly 60, which is not less than the timer, so 61. 109 gives 61 + 1 =
        // 62, and 111 gives d = 59, so 60.
        float countdown;
    } cases[] = {{100, 71}, {400, 60}, {110, 61}, {109, 62}, {111, 60}};
    for (const Case& c : cases) {
        ads->totalTimeSinceFirstLaunch = c.total;
        // Marks the total as saved just now, so no play time since the last save is added and the
        // reset works with exactly c.total.
        ads->lastTotalTimeSavedTime = static_cast<float>(engine::Time::TimeAsDouble());
        ads->ResetAlertedInterstitialTimer();
        EXPECT_FLOAT_EQ(ads->alertedInterstitialCountdown, c.countdown) << "total " << c.total;
    }
}

// ---- the alert in a level run ---------------------------------------------------------------

TEST_F(AdsTest, InAnActiveRunTheAlertFiresBelowItsDurationAndTheInterstitialShowsPaused) {
    Boot({.interstitialStartTime = 0, .interstitialTimer = 10}, kNoBidder);
    ASSERT_TRUE(Ready());
    EnterLevel();
    // -1 stands for "no alert yet"; the wait below ends once a value of zero or more arrives.
    float carried = -1;
    int shown = 0, aborted = 0;
    ads->OnInterstitialAlert.AddListener([&](float left) { carried = left; });
    ads->OnAlertedInterstitialShown.AddListener([&] { ++shown; });
    ads->OnInterstitialAlertAborted.AddListener([&] { ++aborted; });
    // 700 frames are about 11.7 s, enough for the 10 s timer to fall below the 5 s alert mark.
    ASSERT_TRUE(rt.RunUntil([&] { return carried >= 0; }, 700));
    EXPECT_LT(carried, 5);
    // The lower bound is two frames at 60 per second, so an alert that fires late fails the test.
    EXPECT_GT(carried, 5 - 1.0f / 30) << "on the first frame below 5 s";
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->FullScreenAd().showing; }, 400));
    rt.Frames(1);  // the SDK reports the display on the next frame
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(aborted, 0);
    EXPECT_TRUE(Paused());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // The countdown is off while the ad is up and comes back after the close with the full 10 s,
    // not with what was left.
    EXPECT_FALSE(ads->alertedInterstitialActive);
    ASSERT_TRUE(rt.RunUntil([&] { return !Sdk()->FullScreenAd().showing; }));
    rt.Frames(1);
    EXPECT_FALSE(Paused());
    EXPECT_TRUE(ads->alertedInterstitialActive);
    EXPECT_NEAR(ads->alertedInterstitialCountdown, 10, 0.1);
}

TEST_F(AdsTest, WithNoInterstitialLoadedTheAlertIsPostponed) {
    // Timer 6 brings the countdown under the 5 s mark after about one second, and with no fill
    // there is nothing to show at that point.
    Boot({.interstitialStartTime = 0, .interstitialTimer = 6}, With(kNoBidder, "AdSdkSettings", "\"fill\": false"));
    ASSERT_TRUE(Ready());
    EnterLevel();
    int alerts = 0;
    ads->OnInterstitialAlert.AddListener([&](float) { ++alerts; });
    rt.Frames(120);  // 2 s: the countdown drops below 5 s once and is pushed back by 5 s
    EXPECT_EQ(alerts, 0);
    // Roughly 6 - 2 + 5 = 9 s are left. Without the postponement it would be about 4.
    EXPECT_GT(ads->alertedInterstitialCountdown, 5);
    EXPECT_EQ(CountLines("AD TEST: can't fire"), 0) << "diagnostics stay off without logDebugs";
    // Ten more seconds would use up those 9, so the countdown has to be postponed again, still
    // without an alert.
    rt.Frames(600);
    EXPECT_EQ(alerts, 0);
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
}

TEST_F(AdsTest, AFiredAlertRunsOutDuringAHoldAndTheDisplayNeedsAnActiveRun) {
    Boot({.interstitialStartTime = 0, .interstitialTimer = 10}, kNoBidder);
    ASSERT_TRUE(Ready());
    EnterLevel();
    bool fired = false;
    ads->OnInterstitialAlert.AddListener([&](float) { fired = true; });
    ASSERT_TRUE(rt.RunUntil([&] { return fired; }, 700));
    // The hold sets the paused flag, but an alert already fired keeps counting down, and the run
    // state is still Active, so the interstitial is displayed when due.
    LevelManager::Instance->HoldLevel();
    EXPECT_TRUE(ads->alertedInterstitialPaused);
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->FullScreenAd().showing; }, 400)) << "held but Active: shown when due";
    ASSERT_TRUE(rt.RunUntil([&] { return !Sdk()->FullScreenAd().showing; }));
    LevelManager::Instance->UnholdLevel();

    // The same in a run that has ended: the display is refused and the countdown restarts.
    fired = false;
    ASSERT_TRUE(rt.RunUntil([&] { return fired; }, 700));
    int aborted = 0;
    // Added after the second alert has fired, so it counts what happens to that alert alone.
    ads->OnInterstitialAlertAborted.AddListener([&] { ++aborted; });
    // The state changes before the hold, so when the countdown ends the run is no longer Active.
    // This is the one difference from the first half, and it turns the display into an abort.
    LevelManager::Instance->ChangeRunState(RunState::Won);
    LevelManager::Instance->HoldLevel();
    ASSERT_TRUE(rt.RunUntil([&] { return !ads->interstitialAlertFired; }, 400));
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(CountLines("AD TEST: Interstitial alert isn't fired, aborting."), 1);
    // The abort restarts the full timer; it does not leave the countdown at zero, where it would
    // try again every frame.
    EXPECT_NEAR(ads->alertedInterstitialCountdown, 10, 0.1);
}

TEST_F(AdsTest, WithADisplayerTheServiceWaitsForItsCall) {
    // The third argument is added to the ads component's JSON members, hence the leading comma.
    Boot({.interstitialStartTime = 0, .interstitialTimer = 6}, kNoBidder, R"(, "alertedInterstitialRequireDisplayer": true)");
    ASSERT_TRUE(Ready());
    EnterLevel();
    EXPECT_FALSE(ads->DisplayAlertedInterstitial()) << "no alert fired yet";
    bool fired = false;
    ads->OnInterstitialAlert.AddListener([&](float) { fired = true; });
    ASSERT_TRUE(rt.RunUntil([&] { return fired; }, 700));
    // Ten seconds against the 5 s left at the alert: the service lets the due time pass and does
    // not show the ad by itself.
    rt.Frames(600);
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
    EXPECT_LT(ads->alertedInterstitialCountdown, 0) << "the countdown keeps falling";
    // The fired alert stays valid after its time has run out, so a late call still succeeds, and
    // the ad is up without another frame.
    EXPECT_TRUE(ads->DisplayAlertedInterstitial());
    EXPECT_TRUE(Sdk()->FullScreenAd().showing);
}

// Closing a rewarded ad on the home screen must not start the pacing there.
TEST_F(AdsTest, PacingIsNotReArmedOutsideALevel) {
    Boot({.interstitialStartTime = 0, .interstitialTimer = 6}, kNoBidder);
    ASSERT_TRUE(Ready());
    // The level arms the pacing and the home screen disarms it; the rewarded close that follows is
    // what could arm it again.
    EnterLevel();
    EnterHome();
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsRewardedAdReady(adstest::kRewardedUnit); }));
    bool hidden = false;
    ads->ShowRewardedAd("tournament_double_rwards", {}, {}, [&] { hidden = true; });
    ASSERT_TRUE(rt.RunUntil([&] { return hidden; }));
    EXPECT_FALSE(ads->alertedInterstitialActive);
    int alerts = 0;
    ads->OnInterstitialAlert.AddListener([&](float) { ++alerts; });
    // 10 s is longer than the 6 s timer, so a countdown started by the close would have raised its
    // alert by now.
    rt.Frames(600);
    EXPECT_EQ(alerts, 0);
}

TEST_F(AdsTest, TurningAdsOffWhileAnAlertIsFiredAbortsItOnceAndHidesTheBanner) {
    Boot({.interstitialStartTime = 0, .interstitialTimer = 10}, kNoBidder);
    ASSERT_TRUE(Ready());
    EnterLevel();
    EXPECT_TRUE(Sdk()->Banner().visible) << "the level hub shows the banner";
    bool fired = false;
    int aborted = 0;
    ads->OnInterstitialAlert.AddListener([&](float) { fired = true; });
    ads->OnInterstitialAlertAborted.AddListener([&] { ++aborted; });
    ASSERT_TRUE(rt.RunUntil([&] { return fired; }, 700));
    // The one-argument form also stores the choice, as the ads_state check shows. GetInt's default
    // there is 1, so a 0 can come only from a stored value.
    ads->SetAllowInterstitials(false);
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(Sdk()->Banner().visible);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ads_state", 1), 0);
    // Runs well past the 5 s the alert had left, so a countdown that had survived would show the
    // ad or abort a second time.
    rt.Frames(600);
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
}

// ---- banner with header bidding, cross-promotion, ad break ----------------------------------

TEST_F(AdsTest, WithHeaderBiddingTheBannerShowsFromTheBidAnswer) {
    {
        Boot({});
        auto& bidder = Services().HeaderBidding();
        ASSERT_TRUE(rt.RunUntil([&] { return bidder.IsInitialized() && ads->remoteConfigsInitialized; }));
        ads->ShowBanner();
        // The bid takes 0.1 s by default, so right after the call the banner cannot be visible
        // yet.
        EXPECT_FALSE(Sdk()->Banner().visible) << "waits for the bid";
        ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->Banner().visible; }));
        // The bid answer reaches the ad SDK as a local parameter of the banner unit. Only the 9
        // characters of "test-bid:" are compared, as the rest may vary.
        EXPECT_EQ(Services().Ads().LocalExtraParameter(adstest::kBannerUnit, "local_bid_response").substr(0, 9), "test-bid:");
        // A hide while the bid is on its way keeps the banner hidden.
        ads->HideBanner();
        ads->ShowBanner();
        // Hides again before the answer arrives; 60 frames are far longer than the 0.1 s bid, so a
        // late answer that showed the banner would be seen.
        ads->HideBanner();
        rt.Frames(60);
        EXPECT_FALSE(Sdk()->Banner().visible);
        // One request for each of the two ShowBanner() calls: a hide neither sends a bid nor takes
        // one back.
        EXPECT_EQ(std::count(bidder.Requests().begin(), bidder.Requests().end(), "banner 320x50"), 2);
    }
}

TEST_F(AdsTest, OnATabletTheBannerBidIs728By90AndTheFirstInterstitialLoadIsBid) {
    Boot({}, {{"AdSdkSettings", "\"isTablet\": true"}});
    auto& bidder = Services().HeaderBidding();
    ASSERT_TRUE(rt.RunUntil([&] { return bidder.IsInitialized() && ads->remoteConfigsInitialized; }));
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInterstitialReady(adstest::kInterUnit); }));
    ads->ShowBanner();
    // The interstitial bid comes first because its load starts with the formats, before the banner
    // is asked for. Its size stays 320x480 on a tablet; just the banner changes.
    EXPECT_EQ(bidder.Requests(), (std::vector<std::string>{"interstitial 320x480", "banner 728x90"}));
    EXPECT_FALSE(Services().Ads().LocalExtraParameter(adstest::kInterUnit, "local_bid_response").empty());
}

TEST_F(AdsTest, CrossPromotionAndAdBreakFollowTheirCalls) {
    Boot({}, kNoBidder);
    engine::CrossPromoView* view = engine::CrossPromoView::Current();
    EXPECT_TRUE(view->IsStarted()) << "started at creation";
    ads->ShowCrossPromoAd(5, 10, 50, 20, 30);
    EXPECT_TRUE(view->View().visible);
    EXPECT_FLOAT_EQ(view->View().rotationDegrees, 30);
    // Turned off with the promo on screen, to show that HideCrossPromoAd() leaves the view alone
    // while ads are off and works again once they are on.
    ads->SetAllowInterstitials(false, false);
    ads->HideCrossPromoAd();
    EXPECT_TRUE(view->View().visible) << "with ads off the call does nothing";
    ads->SetAllowInterstitials(true, false);
    ads->HideCrossPromoAd();
    EXPECT_FALSE(view->View().visible);
    auto* adBreak = engine::World::Current()->Find("Startup/Canvas/AdBreak")->GetComponent<engine::UIElementGroup>();
    ads->SetAdBreakVisibility(true);
    EXPECT_TRUE(adBreak->IsVisible());
    ads->SetAdBreakVisibility(false);
    EXPECT_FALSE(adBreak->IsVisible());
}

// ---- loads, revenue, play time --------------------------------------------------------------

TEST_F(AdsTest, LoadRetriesWaitDoublingRealSecondsUpToTheCap) {
    // The delay doubles with each attempt, 2 to the power n, and stops growing at 64 s: attempt 6
    // gives 64, and so does attempt 7.
    EXPECT_EQ(OrlumAdsManager::RetryDelay(1), 2);
    EXPECT_EQ(OrlumAdsManager::RetryDelay(6), 64);
    EXPECT_EQ(OrlumAdsManager::RetryDelay(7), 64);
    // With no load delay a failure follows its request at once, so the measured times are
    // practically the retry waits alone.
    Boot({}, With(kNoBidder, "AdSdkSettings", "\"fill\": false, \"loadDelay\": 0"));
    ASSERT_TRUE(rt.RunUntil([&] { return ads->retryAttemptRewarded == 1; }));
    NorvoKit::TimeMachine::SetTimeScale("test", 0);  // reloads wait in real time
    std::vector<double> failures;
    // The first failure has already happened and marks the start of the clock, so the loop records
    // from the second one on.
    int last = 1;
    const double start = engine::Time::RealtimeAsDouble();
    // The result is not checked here; the size assertion after it reports a timeout. 60 * 40
    // frames are 40 s, beyond the 30 s needed.
    rt.RunUntil([&] {
        if (ads->retryAttemptRewarded != last) {
            last = ads->retryAttemptRewarded;
            failures.push_back(engine::Time::RealtimeAsDouble() - start);
        }
        return failures.size() == 4;
    }, 60 * 40);
    ASSERT_EQ(failures.size(), 4u);
    // Sums of the waits since the first failure: 2, 2 + 4 = 6, 6 + 8 = 14, 14 + 16 = 30.
    const double expected[] = {2, 6, 14, 30};  // 2, 4, 8, 16 s after each failure
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(failures[i], expected[i], 0.1) << i;
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
}

TEST_F(AdsTest, RevenueGoesToTheBackEndOnlyAfterItsCheckAndToAttribution) {
    Boot({}, With(kNoBidder, "AnalyticsSettings", "\"checkDelay\": 0.1"));
    ASSERT_TRUE(Ready());
    EnterLevel();  // the banner pays revenue once shown
    ASSERT_TRUE(rt.RunUntil([&] { return !LinesWith("analytics.jsonl", "event", "ad_impression").empty(); }));
    // ordered_json keeps the members in the order they were written. Plain json would sort them,
    // and the dump below could not match the exact text.
    auto record = nlohmann::ordered_json::parse(LinesWith("analytics.jsonl", "event", "ad_impression").back());
    EXPECT_EQ(record["event"], "ad_impression");
    EXPECT_EQ(record["parameters"].dump(),
              R"({"ad_platform":"Local Mediation","ad_source":"Test Network","ad_unit_name":"4123456789abcdef","ad_format":"BANNER","value":0.02,"currency":"USD"})");
    auto attribution = LinesWith("attribution.jsonl", "kind", "adRevenue");
    ASSERT_FALSE(attribution.empty());
    auto revenue = nlohmann::json::parse(attribution.back());
    EXPECT_EQ(revenue["kind"], "adRevenue");
    EXPECT_EQ(revenue["source"], "local_mediation");
    EXPECT_EQ(revenue["adUnit"], adstest::kBannerUnit);
}

TEST_F(AdsTest, RevenueBeforeTheCheckPassedIsDropped) {
    // The analytics check ends without success, so the back end never becomes ready for the
    // revenue the banner reports.
    Boot({}, With(kNoBidder, "AnalyticsSettings", "\"dependencyStatus\": \"UnavailableMissing\""));
    ASSERT_TRUE(Ready());
    EnterLevel();
    rt.Frames(30);
    // Makes sure that a banner really was shown, as otherwise the absence of revenue lines would
    // prove nothing.
    EXPECT_TRUE(Sdk()->Banner().visible);
    for (auto& line : LinesOf("analytics.jsonl")) EXPECT_EQ(line.find("ad_impression"), std::string::npos) << line;
}

// Paused time does not count; the total is saved and read by the next launch.
TEST_F(AdsTest, PlayTimeAddsUpAcrossLaunchesWithoutPausedTime) {
    // Stored before Boot, because the service reads the saved total when it starts.
    engine::PlayerPrefs::SetFloat("TotalTimeSinceFirstLaunch", 100);
    Boot({}, kNoBidder);
    EXPECT_FLOAT_EQ(ads->totalTimeSinceFirstLaunch, 100);
    // 60 frames, then 120 at time scale 0, then 60 more: 4 s of real time but 2 s of play, so 100
    // becomes 102.
    rt.Frames(60);
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(120);
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    rt.Frames(60);
    // Losing focus is what writes the total to the preferences; the check on the next line reads
    // the stored value, not the field.
    engine::Application::NotifyFocus(false);
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat("TotalTimeSinceFirstLaunch", 0), 102, 0.05);
    engine::Application::NotifyFocus(true);

    // The next launch: a fresh service reads the saved total.
    engine::World::Current()->Destroy(root);
    // Destruction takes effect with the frame. The old service must be gone, and Instance empty,
    // before the new one is created.
    rt.Frames(1);
    ASSERT_FALSE(OrlumAdsManager::Instance);
    engine::GameObject* next = engine::Instantiate(engine::Resources::LoadTemplate("Tests/Startup"));
    OrlumAdsManager* again = next->GetComponentInChildren<OrlumAdsManager>();
    EXPECT_EQ(OrlumAdsManager::Instance.Get(), again);
    // Read from the preferences by a new object, so the value has survived the end of the old
    // service.
    EXPECT_NEAR(again->totalTimeSinceFirstLaunch, 102, 0.05);
}

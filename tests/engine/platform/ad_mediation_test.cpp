// The ad mediation stand-in: start-up with its configuration, loads that fill or not, the
// full-screen test ad that counts down in real time (so it closes even at time scale 0), the
// reward only for an ad watched to its end, display failures, and the banner's state.

#include "PlatformFixture.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/LocalAdMediation.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/time/Time.h"

using namespace engine;
using platform_test::kBanner;
using platform_test::kInterstitial;
using platform_test::kRewarded;
using platform_test::PlatformTest;

namespace {

// Records every callback of one format, in order.
struct Recorder {
    // The words pushed below are what the tests compare whole lists against, so a missing,
    // repeated or misplaced callback fails the comparison just as a wrong one does.
    std::vector<std::string> calls;
    // Shared by load and display failures and overwritten by the newest, so check `calls` first to
    // know which failure it belongs to.
    AdError lastError;
    // The listeners hold `this`, so the recorder has to stay at the same address for as long as
    // the events can be raised. As members of AdTest the recorders do: TearDown resets the run
    // before the fixture's members are destroyed.
    void Attach(FullScreenAdEvents& e) {
        e.Loaded.AddListener([this](std::string, AdInfo) { calls.push_back("loaded"); });
        e.LoadFailed.AddListener([this](std::string, AdError err) {
            calls.push_back("load failed");
            lastError = err;
        });
        e.Displayed.AddListener([this](std::string, AdInfo) { calls.push_back("displayed"); });
        // An ad that earned nothing is recorded under another word, so a test expecting "revenue"
        // also checks that the amount is above zero.
        e.RevenuePaid.AddListener([this](std::string, AdInfo i) { calls.push_back(i.revenue > 0 ? "revenue" : "zero revenue"); });
        e.Clicked.AddListener([this](std::string, AdInfo) { calls.push_back("clicked"); });
        e.Hidden.AddListener([this](std::string, AdInfo) { calls.push_back("hidden"); });
        e.DisplayFailed.AddListener([this](std::string, AdError err, AdInfo) {
            calls.push_back("display failed");
            lastError = err;
        });
        e.ReceivedReward.AddListener([this](std::string, AdReward, AdInfo) { calls.push_back("reward"); });
    }
};

class AdTest : public PlatformTest {
protected:
    // Brings the SDK up to the point where loads may begin: settings written, ad units registered,
    // initialisation awaited. The recorders are attached last, so their lists start empty and hold
    // just what the test itself causes. Tests that look at initialisation itself call Start
    // directly instead.
    AdMediationSdk* StartSdk(const std::string& adExtra = {}) {
        Start(adExtra);
        AdMediationSdk* sdk = AdMediationSdk::Current();
        sdk->InitializeSdk({kRewarded, kInterstitial, kBanner});
        // ASSERT_TRUE needs a function returning void, so a start-up that times out is reported
        // here and the test still goes on.
        EXPECT_TRUE(RunUntil([&] { return sdk->IsInitialized(); }));
        rewarded.Attach(sdk->rewarded);
        interstitial.Attach(sdk->interstitial);
        return sdk;
    }
    Recorder rewarded, interstitial;
};

}  // namespace

TEST_F(AdTest, InitialisesWithTheConsentDialogStateOfItsSettings) {
    for (auto [setting, state] : {std::pair{"Undetermined", ConsentDialogState::Undetermined},
                                  std::pair{"Applies", ConsentDialogState::Applies},
                                  std::pair{"DoesNotApply", ConsentDialogState::DoesNotApply}}) {
        SCOPED_TRACE(setting);
        // The old run goes first. Assigning the new one directly would construct it while the
        // previous runtime was still alive, because make_unique runs before the assignment.
        run.reset();
        run = std::make_unique<test::TestRuntime>();
        Start(std::string("\"consentDialogState\": \"") + setting + "\"");
        AdMediationSdk* sdk = AdMediationSdk::Current();
        std::vector<ConsentDialogState> seen;
        // Attached before InitializeSdk so that the one announcement can't be missed.
        sdk->Initialized.AddListener([&](AdSdkConfiguration c) { seen.push_back(c.consentDialogState); });
        sdk->InitializeSdk({kRewarded});
        EXPECT_FALSE(sdk->IsInitialized());
        // 30 frames are half a second, well past the 0.1 s initializeDelay, so a second
        // announcement would have time to show up in `seen`.
        run->Frames(30);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], state);
        EXPECT_EQ(sdk->Configuration().consentDialogState, state);
    }
}

// StartSdk can't serve here, as it expects initialisation to finish. The 600 frames are ten
// seconds, a hundred times the configured initializeDelay.
TEST_F(AdTest, NeverInitialisingSdkStaysDown) {
    Start("\"neverInitializes\": true");
    AdMediationSdk* sdk = AdMediationSdk::Current();
    int raised = 0;
    sdk->Initialized.AddListener([&](AdSdkConfiguration) { ++raised; });
    sdk->InitializeSdk({kRewarded});
    run->Frames(600);
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_EQ(raised, 0);
}

TEST_F(AdTest, TestAdClosesItselfAfterItsRealTimeDurationAtTimeScaleZero) {
    AdMediationSdk* sdk = StartSdk();
    sdk->LoadRewardedAd(kRewarded);
    // This assertion can leave the test early, which is harmless here because the time scale has
    // not been changed yet.
    ASSERT_TRUE(RunUntil([&] { return sdk->IsRewardedAdReady(kRewarded); }));
    Time::SetTimeScale(0);  // the game pauses under the ad; the ad's countdown must not
    // Read after the scale is set to zero, so the exact comparison at the end proves that game
    // time stood still for the whole ad.
    const double gameTime = Time::TimeAsDouble();
    sdk->ShowRewardedAd(kRewarded, "rewarded-revive_loseScreen");
    // Showing uses up the loaded ad at once; another show would need another load.
    EXPECT_FALSE(sdk->IsRewardedAdReady(kRewarded));

    FullScreenAdView view = sdk->FullScreenAd();
    EXPECT_TRUE(view.showing);
    EXPECT_EQ(view.format, "REWARDED");
    EXPECT_EQ(view.placement, "rewarded-revive_loseScreen");
    EXPECT_FALSE(view.closeButtonVisible);
    run->Frames(30);  // half of its second
    view = sdk->FullScreenAd();
    EXPECT_TRUE(view.showing);
    // The range around 0.5 s leaves room for a few frames of difference in when the countdown
    // starts.
    EXPECT_GT(view.secondsLeft, 0.3);
    EXPECT_LT(view.secondsLeft, 0.7);
    // Revenue is paid on display, while the reward is still missing halfway through.
    EXPECT_EQ(rewarded.calls, (std::vector<std::string>{"loaded", "displayed", "revenue"}));

    // 30 + 40 frames make about 1.17 s, just past the one-second ad.
    run->Frames(40);
    EXPECT_FALSE(sdk->FullScreenAd().showing);
    // The reward comes before "hidden", so game code that reacts to the ad closing already knows
    // whether it was earned.
    EXPECT_EQ(rewarded.calls, (std::vector<std::string>{"loaded", "displayed", "revenue", "reward", "hidden"}));
    EXPECT_EQ(Time::TimeAsDouble(), gameTime);
    // The scale is set through a static function and the fixture's SetUp and TearDown don't set
    // it, so the test puts it back itself.
    Time::SetTimeScale(1);
}

TEST_F(AdTest, ClosedBeforeItsEndGivesNoReward) {
    AdMediationSdk* sdk = StartSdk();
    sdk->LoadRewardedAd(kRewarded);
    ASSERT_TRUE(RunUntil([&] { return sdk->IsRewardedAdReady(kRewarded); }));
    sdk->ShowRewardedAd(kRewarded, "rewarded-test");
    // About 0.17 s into a one-second ad, so closing it now is an early close.
    run->Frames(10);
    sdk->ClickFullScreenAd();
    sdk->CloseFullScreenAd();
    // Two more seconds carry the run past the moment the ad would have ended by itself. A
    // countdown still alive after the close would add a "reward" or a second "hidden".
    run->Frames(120);
    EXPECT_EQ(rewarded.calls, (std::vector<std::string>{"loaded", "displayed", "revenue", "clicked", "hidden"}));
}

TEST_F(AdTest, NoFillFailsEveryLoad) {
    AdMediationSdk* sdk = StartSdk("\"fill\": false");
    sdk->LoadRewardedAd(kRewarded);
    sdk->LoadInterstitial(kInterstitial);
    // Half a second against a 0.1 s loadDelay: a single "load failed" per format also shows that
    // the SDK does not retry by itself in that time.
    run->Frames(30);
    EXPECT_EQ(rewarded.calls, (std::vector<std::string>{"load failed"}));
    EXPECT_EQ(interstitial.calls, (std::vector<std::string>{"load failed"}));
    EXPECT_EQ(rewarded.lastError.code, 204);
    EXPECT_FALSE(sdk->IsRewardedAdReady(kRewarded));
    // Showing what is not loaded fails to display and shows nothing.
    sdk->ShowInterstitial(kInterstitial, "interstitial-alerted");
    EXPECT_FALSE(sdk->FullScreenAd().showing);
    // The failure is looked for after one more frame, which gives a queued callback time to
    // arrive.
    run->Frames(1);
    EXPECT_EQ(interstitial.calls, (std::vector<std::string>{"load failed", "display failed"}));
}

TEST_F(AdTest, AdFillSwitchOverridesTheSetting) {
    std::string error;
    // Applied before the platform starts. StartSdk gets no `fill` member, and the same settings do
    // fill in the other tests, so the failed load comes from the switch.
    ASSERT_TRUE(ApplyPlatformSwitches(PlatformSwitches{{}, "off", {}, {}}, error));
    AdMediationSdk* sdk = StartSdk();
    sdk->LoadInterstitial(kInterstitial);
    run->Frames(30);
    EXPECT_EQ(interstitial.calls, (std::vector<std::string>{"load failed"}));
}

TEST_F(AdTest, DisplayFailureUsesTheAdUp) {
    AdMediationSdk* sdk = StartSdk("\"displayFails\": true");
    sdk->LoadInterstitial(kInterstitial);
    ASSERT_TRUE(RunUntil([&] { return sdk->IsInterstitialReady(kInterstitial); }));
    sdk->ShowInterstitial(kInterstitial, "interstitial-alerted");
    run->Frames(1);
    // Neither "displayed" nor "revenue" appears: an ad that fails to display earns nothing, yet it
    // is used up and has to be loaded again.
    EXPECT_EQ(interstitial.calls, (std::vector<std::string>{"loaded", "display failed"}));
    EXPECT_EQ(interstitial.lastError.code, -5601);
    EXPECT_FALSE(sdk->IsInterstitialReady(kInterstitial));
    EXPECT_FALSE(sdk->FullScreenAd().showing);
}

TEST_F(AdTest, BannerIsStateAtTheBottomCentre) {
    AdMediationSdk* sdk = StartSdk();
    int revenue = 0;
    sdk->BannerRevenuePaid.AddListener([&](std::string, AdInfo) { ++revenue; });
    sdk->ShowBanner(kBanner);  // not created yet: nothing
    EXPECT_FALSE(sdk->Banner().visible);
    sdk->CreateBanner(kBanner, BannerPosition::BottomCenter);
    sdk->ShowBanner(kBanner);
    run->Frames(1);
    BannerView b = sdk->Banner();
    EXPECT_TRUE(b.created && b.visible);
    EXPECT_EQ(b.position, BannerPosition::BottomCenter);
    // Counted over both ShowBanner calls, so the one made before CreateBanner paid nothing and was
    // not replayed once the banner existed.
    EXPECT_EQ(revenue, 1);
    sdk->HideBanner(kBanner);
    EXPECT_FALSE(sdk->Banner().visible);
}

TEST_F(AdTest, RemoteVariablesComeFromTheSettings) {
    AdMediationSdk* sdk = StartSdk(R"("remoteVariables": [{"name": "promo", "value": "spring"}])");
    EXPECT_EQ(sdk->GetRemoteVariable("promo"), "spring");
    // An unknown name gives an empty string rather than an error, so callers need their own
    // default.
    EXPECT_EQ(sdk->GetRemoteVariable("absent"), "");
}

// Builds its own SDK and queue instead of calling Start, because it needs a windowed instance and
// passes the clock values in by hand. Nothing moves unless the test calls Drain or Tick.
TEST_F(PlatformTest, TestAdInTheWindowWaitsForItsCloseButton) {
    // Declared before the SDK that uses it, so it is destroyed after it.
    MainThreadQueue queue;
    auto settings = std::make_unique<AdSdkSettings>();
    // With both delays at zero, one Drain at the current time is enough to finish the
    // initialisation and, later, the load.
    settings->initializeDelay = 0;
    settings->loadDelay = 0;
    settings->testAdDuration = 2;
    settings->closeItselfInWindow = false;
    LocalAdMediation sdk(std::move(settings), queue, /*headless=*/false);
    Recorder calls;
    calls.Attach(sdk.interstitial);
    sdk.InitializeSdk({kInterstitial});
    queue.Drain(Time::RealtimeAsDouble());
    sdk.LoadInterstitial(kInterstitial);
    queue.Drain(Time::RealtimeAsDouble());
    ASSERT_TRUE(sdk.IsInterstitialReady(kInterstitial));
    // Every later time is counted from this value. No frame may run between this line and the
    // show, or the ad would start at another clock value and the 0.5 below would no longer match.
    double shown = Time::RealtimeAsDouble();
    sdk.ShowInterstitial(kInterstitial, "interstitial-alerted");
    // Delivers the callbacks queued by the show without moving the clock on.
    queue.Drain(shown);
    sdk.Tick(shown + 1.5);
    EXPECT_FALSE(sdk.FullScreenAd().closeButtonVisible);
    // 2 s of ad minus 1.5 s elapsed.
    EXPECT_DOUBLE_EQ(sdk.FullScreenAd().secondsLeft, 0.5);
    sdk.Tick(shown + 10);
    FullScreenAdView view = sdk.FullScreenAd();
    EXPECT_TRUE(view.showing);  // the countdown is over; the player closes it
    EXPECT_TRUE(view.closeButtonVisible);
    // Stops at zero: ten seconds into a two-second ad would otherwise give -8.
    EXPECT_EQ(view.secondsLeft, 0.0);
    sdk.CloseFullScreenAd();
    EXPECT_FALSE(sdk.FullScreenAd().showing);
    // "hidden" is recorded without another Drain, so it is raised within CloseFullScreenAd. No
    // "reward" is listed, although the countdown ran out, as this is an interstitial.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"loaded", "displayed", "revenue", "hidden"}));
}

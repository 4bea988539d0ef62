// Identifiers of the outside services never reach the log whole: the shortened form, and a full
// start-up of every stand-in with its key, ad unit ids, user id, app token and app id.

#include "PlatformFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformIds.h"
#include "engine/platform/SocialSdk.h"

using namespace engine;
using namespace platform_test;

TEST(PlatformIds, RedactedIdShowsAtMostItsLastFourCharacters) {
    struct Case {
        const char* id;
        const char* shown;
    };
    // The cases fit half the length, capped at four: one character shows none, four show two,
    // eight and sixteen show four. Short ids therefore never appear whole.
    for (const Case& c : {Case{"", "(none)"}, Case{"a", "…"}, Case{"abcd", "…cd"}, Case{"abcdefgh", "…efgh"},
                          Case{"0123456789abcdef", "…cdef"}}) {
        EXPECT_EQ(RedactId(c.id), c.shown) << c.id;
    }
}

TEST_F(PlatformTest, StartUpNeverLogsAnIdentifierWhole) {
    // Capturing begins before Start() so that messages from the start-up itself are searched too.
    LogCapture log;
    Start();
    AdMediationSdk* ads = AdMediationSdk::Current();
    const std::string userId = "install-7f3e9a1c42";
    ads->SetSdkKey(kSdkKey);
    ads->SetUserId(userId);
    ads->SetVerboseLogging(true);
    ads->InitializeSdk({kRewarded, kInterstitial, kBanner});
    ASSERT_TRUE(RunUntil([&] { return ads->IsInitialized(); }));
    ads->LoadRewardedAd(kRewarded);
    ads->LoadInterstitial(kInterstitial);
    ASSERT_TRUE(RunUntil([&] { return ads->IsRewardedAdReady(kRewarded); }));
    ads->ShowRewardedAd(kRewarded, "rewarded-test");
    // Waits for the ad to finish so that its closing messages are in the log as well.
    RunUntil([&] { return !ads->FullScreenAd().showing; });
    ads->CreateBanner(kBanner, BannerPosition::BottomCenter);
    ads->ShowBanner(kBanner);
    ads->HideBanner(kBanner);
    ads->ShowMediationDebugger();
    // This grants consent at once, which lets attribution start and handle the event token below
    // instead of dropping it.
    ConsentModule::Current()->Initialize(ConsentUserStatus::DoesNotApply);
    AttributionSdk* attribution = AttributionSdk::Current();
    attribution->Start(AttributionConfig{kAppToken});
    attribution->TrackEvent("tok123");
    bool social = false;
    SocialSdk::Current()->Initialize([&] { social = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return social; }));

    // Guards against an empty pass: with nothing logged, the search below would succeed without
    // proving anything.
    ASSERT_GT(log.Entries().size(), 10u);
    for (const std::string& id : {kSdkKey, kRewarded, kInterstitial, kBanner, userId, kAppToken, kSocialAppId,
                                  std::string("tok123")}) {
        for (const LogEntry& e : log.Entries()) EXPECT_EQ(e.message.find(id), std::string::npos) << e.message;
    }
    // The key's message must be present in its shortened form, not merely left out.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ad SDK: key set (…wxyz)"));
}

TEST(PlatformSwitchesTest, SwitchesAreCheckedBeforeTheyTakeEffect) {
    PlatformOverrides::Current() = {};
    std::string error;
    EXPECT_FALSE(ApplyPlatformSwitches(PlatformSwitches{"maybe", {}, {}, {}}, error));
    EXPECT_EQ(error, "--consent takes accept, decline or open");
    EXPECT_FALSE(ApplyPlatformSwitches(PlatformSwitches{{}, {}, "slow", {}}, error));
    EXPECT_FALSE(ApplyPlatformSwitches(PlatformSwitches{{}, {}, {}, "sometimes"}, error));
    // A rejected word leaves the override unset, so a failed call does not half apply.
    EXPECT_FALSE(PlatformOverrides::Current().consent.has_value());

    ASSERT_TRUE(ApplyPlatformSwitches(PlatformSwitches{"decline", "off", "timeout", "missing"}, error));
    const PlatformOverrides& o = PlatformOverrides::Current();
    EXPECT_EQ(o.consent, ConsentAnswer::Decline);
    EXPECT_EQ(o.adFill, false);
    EXPECT_EQ(o.remoteConfig, FetchMode::TimeOut);
    EXPECT_EQ(o.analytics, DependencyStatus::UnavailableMissing);
    // Left in place, the declined consent and the other overrides would carry into later tests in
    // the same process.
    PlatformOverrides::Current() = {};
}

// The ad service: the shared instance, the ads setting and the banner.

#include "ServicesFixture.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

using servicestest::ServicesTest;

namespace {

// The start-up objects the ad service stands among, with remote config's table defaults given.
std::string Startup(bool bannersEnabled) {
    // The raw string is cut in two so that the flag lands in the JSON as a bare true or false, not
    // as quoted text.
    return std::string(R"({"name": "Startup", "children": [
  {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
  {"name": "RemoteConfig", "components": [{"type": "RemoteConfigHandler",
    "boolConfigs": [{"key": "interstitialsEnabled", "defaultValue": true}, {"key": "bannersEnabled", "defaultValue": )") +
           (bannersEnabled ? "true" : "false") + R"(}],
    "floatConfigs": [{"key": "interstitialTimer", "defaultValue": 60}, {"key": "interstitialStartTime", "defaultValue": 170}]}]},
  {"name": "AdSdk", "components": [{"type": "AdSdkInitializer", "sdkKey": "KEY-abcdefghijklmnopqrstuvwxyz0123456789-abcdefghijklmnopqrstuvwxyz0123456789_ABCDEFGHIJ",
    "rewardedAdUnitAndroid": "0123456789abcdef", "rewardedAdUnitiOS": "1123456789abcdef",
    "interstitialAdUnitAndroid": "2123456789abcdef", "interstitialAdUnitiOS": "3123456789abcdef",
    "bannerAdUnitAndroid": "4123456789abcdef", "bannerAdUnitiOS": "5123456789abcdef"}]},
  {"name": "Ads", "components": [{"type": "OrlumAdsManager", "adSdkInitializer": "AdSdk"}]}]})";
}

class AdsManagerTest : public ServicesTest {
protected:
    // Preferences a test depends on must be saved before this call, so that the services find them
    // when they start. Both pointers below stay null until it has run.
    OrlumAdsManager* Launch(bool bannersEnabled = true) {
        Platform();
        engine::GameObject* root = Spawn("Startup", Startup(bannersEnabled));
        ads = root->GetComponentInChildren<OrlumAdsManager>();
        sdk = engine::AdMediationSdk::Current();
        return ads;
    }
    // Remote config and the ad SDK each raise their own flag; the banner tests wait for both
    // before they ask for a banner.
    bool Ready() {
        return RunUntil([&] { return ads->remoteConfigsInitialized && ads->adSdkInitialized; });
    }

    OrlumAdsManager* ads = nullptr;
    engine::AdMediationSdk* sdk = nullptr;
};

}  // namespace

TEST_F(AdsManagerTest, TheFirstInstanceStaysTheSharedOne) {
    Launch();
    ASSERT_EQ(OrlumAdsManager::Instance.Get(), ads);
    engine::GameObject* second = Spawn("Second", R"({"name": "Second", "components": [{"type": "OrlumAdsManager"}]})");
    EXPECT_EQ(OrlumAdsManager::Instance.Get(), ads);
    engine::World::Current()->Destroy(second);
    // A frame runs after Destroy so that the check below comes after the second object's teardown,
    // which must not clear the shared pointer.
    run->Frames(1);
    EXPECT_EQ(OrlumAdsManager::Instance.Get(), ads);
}

// The banner shows at the bottom centre only with ads on and banners enabled by remote config.
struct BannerCase {
    // Becomes the suffix of the test's name, so it has to be unique and free of spaces.
    const char* name;
    bool bannersEnabled;
    int savedAdsState;  // -1: never saved
    bool visible;
};
class BannerTest : public AdsManagerTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerTest, FollowsTheAdsSettingAndRemoteConfig) {
    const BannerCase& c = GetParam();
    // With -1 the key stays absent, so that case tests the default and not a stored 1.
    if (c.savedAdsState >= 0) engine::PlayerPrefs::SetInt("ads_state", c.savedAdsState);
    Launch(c.bannersEnabled);
    ASSERT_TRUE(Ready());
    ads->ShowBanner();
    EXPECT_EQ(sdk->Banner().visible, c.visible);
    if (c.visible) {
        EXPECT_EQ(sdk->Banner().position, engine::BannerPosition::BottomCenter);
        // Hiding is tried only where the banner was up; in the other cases the check would pass
        // without HideBanner doing anything.
        ads->HideBanner();
        EXPECT_FALSE(sdk->Banner().visible);
    }
}

// The last two cases each turn off one switch and leave the other on: saved 0 with banners
// enabled, then saved 1 with banners disabled. Either one alone must keep the banner hidden.
INSTANTIATE_TEST_SUITE_P(Ads, BannerTest,
                         ::testing::Values(BannerCase{"OnByDefault", true, -1, true}, BannerCase{"SavedOn", true, 1, true},
                                           BannerCase{"SavedOff", true, 0, false},
                                           BannerCase{"BannersDisabled", false, 1, false}),
                         [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, TurningAdsOffHidesTheBannerAndSavesOnlyWhenAsked) {
    Launch();
    ASSERT_TRUE(Ready());
    ads->ShowBanner();
    ASSERT_TRUE(sdk->Banner().visible);
    // With false as the second argument nothing is stored, yet the visible banner has to go at
    // once.
    ads->SetAllowInterstitials(false, false);
    EXPECT_FALSE(sdk->Banner().visible);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ads_state"));
    ads->SetAllowInterstitials(false);
    // The fallback is 1, so a missing key would fail here; a stored 0 is needed to pass.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ads_state", 1), 0);
    EXPECT_FALSE(ads->GetAllowInterstitials());
}

// The shipped ad content: the developer menu's ad buttons place the start-up objects on the first
// press when the menu is opened on its own, then request a rewarded ad under "test" and show and hide the
// ad-break panel (localized) and the cross-promotion view.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "services/ads/OrlumAdsManager.h"
#include "support/ShippedGame.h"

namespace {

void Press(const char* button) {
    engine::GameObject* o = engine::World::Current()->Find(std::string("Canvas/List/Content/") + button);
    ASSERT_NE(o, nullptr) << button;
    o->GetComponent<engine::Button>()->onClick.Invoke();
}

}  // namespace

TEST(ShippedAds, TheDeveloperMenuShowsEachAdPiece) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    ASSERT_TRUE(rt.Launch("scenes/DevMenu.scene.json"));
    rt.RunFrames(2);
    Press("HideAdBreak");  // the first press places the start-up objects
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    for (int i = 0; i < 600 && !(ads->remoteConfigsInitialized && ads->adSdkInitialized); ++i) rt.RunFrames(1);
    ASSERT_TRUE(ads->remoteConfigsInitialized && ads->adSdkInitialized);
    rt.RunFrames(60);

    Press("ShowAdBreak");
    rt.RunFrames(30);
    auto* adBreak = engine::World::Current()->Find("StartupServices/AdsCanvas/AdBreak")->GetComponent<engine::UIElementGroup>();
    EXPECT_TRUE(adBreak->IsVisible());
    EXPECT_EQ(engine::World::Current()->Find("StartupServices/AdsCanvas/AdBreak/Banner/Title")->GetComponent<engine::Text>()->text,
              "Ad break");
    Press("HideAdBreak");
    rt.RunFrames(30);
    EXPECT_FALSE(adBreak->IsVisible());

    Press("ShowCrossPromo");
    EXPECT_TRUE(engine::CrossPromoView::Current()->View().visible);
    Press("HideCrossPromo");
    EXPECT_FALSE(engine::CrossPromoView::Current()->View().visible);

    Press("RewardedTest");
    EXPECT_EQ(engine::AdMediationSdk::Current()->FullScreenAd().placement, "rewarded-test");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A headless run of the shipped game into level 1: with fill on the alerted interstitial shows
// once the total play time has passed the start time, through the supply crate's ad break, with
// the game stopped while it is on screen; with the ad fill off the alert is postponed again and again and nothing shows.
struct LevelRunCase {
    const char* name;
    bool fill;
};
class ShippedAdsLevelRun : public ::testing::TestWithParam<LevelRunCase> {
protected:
    ~ShippedAdsLevelRun() override { engine::PlatformOverrides::Current() = {}; }
};

TEST_P(ShippedAdsLevelRun, PacesTheAlertedInterstitial) {
    std::string error;
    engine::PlatformSwitches switches;
    switches.consent = "accept";
    switches.adFill = GetParam().fill ? "on" : "off";
    ASSERT_TRUE(engine::ApplyPlatformSwitches(switches, error)) << error;
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    // 150 s played before: the start time (170 s) passes 20 s into this run. The server keeps
    // the shipped start time and shortens the timer, so the countdown is d + 1 = 21 s.
    engine::PlayerPrefs::SetFloat("TotalTimeSinceFirstLaunch", 150);
    std::ofstream(std::filesystem::path(engine::Application::PersistentDataPath()) / "remote-config.json")
        << R"({"interstitialsEnabled": true, "interstitialStartTime": 170, "interstitialTimer": 8, "bannersEnabled": true})";
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->alertedInterstitialActive);
    int alerts = 0, shown = 0, pausedFrames = 0, showingFrames = 0;
    float totalWhenShown = -1;
    ads->OnInterstitialAlert.AddListener([&](float) { ++alerts; });
    ads->InterstitialAd.AddListener([&](std::string source, std::string) {
        EXPECT_EQ(source, "alerted");
        ++shown;
        totalWhenShown = ads->totalTimeSinceFirstLaunch;
    });
    for (int i = 0; i < 40 * 60 && shown == 0; ++i) rt.RunFrames(1);
    for (int i = 0; i < 20 * 60 && engine::AdMediationSdk::Current()->FullScreenAd().showing; ++i) {
        ++showingFrames;
        // Stopped under "ads", and under the crate's own request while its ad break lasts.
        pausedFrames += engine::Time::TimeScale() == 0 ? 1 : 0;
        rt.RunFrames(1);
    }
    if (GetParam().fill) {
        // The supply crate displays the ad about 3 s after the alert, before the countdown ends:
        // the first alert of this run falls just before the start time, its display is refused
        // (the crate rewards at once) and the next alert's ad shows.
        EXPECT_GE(alerts, 1) << "countdown " << ads->alertedInterstitialCountdown << " active " << ads->alertedInterstitialActive
                             << " paused " << ads->alertedInterstitialPaused << " total " << ads->totalTimeSinceFirstLaunch
                             << " allow " << ads->allowInterstitials << " scene " << engine::SceneManager::GetActiveScene().name
                             << " t " << engine::Time::TimeAsDouble();
        EXPECT_EQ(shown, 1);
        EXPECT_GE(totalWhenShown, 170);
        EXPECT_GT(showingFrames, 0);
        EXPECT_GE(pausedFrames, showingFrames - 1) << "paused from the frame the SDK reports the display";
        rt.RunFrames(2);
        EXPECT_NE(NorvoKit::TimeMachine::influenceReceiver().activeControllerId, "ads");
    } else {
        EXPECT_EQ(alerts, 0);
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(engine::AdMediationSdk::Current()->FullScreenAd().showing);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedAdsLevelRun,
                         ::testing::Values(LevelRunCase{"FillOn", true}, LevelRunCase{"FillOff", false}),
                         [](const auto& info) { return std::string(info.param.name); });

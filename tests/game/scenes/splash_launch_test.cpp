#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformOverlay.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/scenes/game/SplashScreen.h"
#include "engine/time/Time.h"
#include "tests/kit/core/KitFixture.h"

namespace fs = std::filesystem;

namespace {

// The shipped game launched headless from build index 0, as the app does, with a player who has
// no level held open (so the splash goes to the home scene).
class SplashLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        kittest::ResetKitState();
        NorvoKit::SceneManagement::NorvoSceneManager::Reset();
        engine::PlatformOverrides::Current() = {};
        engine::Screen::Reset();
    }
    void TearDown() override {
        runtime.reset();
        NorvoKit::SceneManagement::NorvoSceneManager::Reset();
        engine::PlatformOverrides::Current() = {};
        kittest::ResetKitState();
        engine::Screen::Reset();
    }
    void Launch(const std::string& dataDir) {
        engine::PlayerPrefs::SetInt(NorvoKit::ProgressManager::kOpenedLevelKey, -1);
        engine::RuntimeOptions o;
        o.dataDir = dataDir;
        o.saveDir = save.Path().string();
        runtime = std::make_unique<engine::Runtime>(o);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(dataDir));
        runtime->Launch("");
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Splash");
    }
    // Frames until the home scene is active, at most `limit`; -1 when it never was.
    int FramesUntilHome(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (engine::SceneManager::GetActiveScene().name == "Home") return i;
            runtime->RunFrames(1);
        }
        return -1;
    }

    test::TempDir save;
    std::unique_ptr<engine::Runtime> runtime;
    engine::LogCapture log;
};

}  // namespace

// Consent answered by the headless switch: the services start, the dialog answers, remote config
// arrives and the splash opens the home scene well inside the time-out.
TEST_F(SplashLaunch, ReachesHomeWithConsentAnswered) {
    std::string error;
    ASSERT_TRUE(engine::ApplyPlatformSwitches({"accept", "", "", ""}, error)) << error;
    Launch(ARENA_SOURCE_DATA_DIR);
    ASSERT_NE(engine::World::Current()->Find(engine::PlatformOverlay::kName), nullptr);
    int frames = FramesUntilHome(9 * 60);
    EXPECT_GE(frames, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Consent: the player accepted"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "Splash:"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLATFORM_CONSENT_ANSWER", -1), 1);
}

// An ad SDK that never finishes starting: the splash opens home after its ten seconds and says why.
TEST_F(SplashLaunch, ReachesHomeAfterTheTimeOutWhenTheAdSdkNeverStarts) {
    // The shipped data with the ad stand-in set never to start.
    test::TempDir data;
    fs::copy(ARENA_SOURCE_DATA_DIR, data.Path(), fs::copy_options::recursive);
    const fs::path ads = data.Path() / "resources/Platform/AdSdkSettings.asset.json";
    std::ifstream in(ads);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string from = "\"neverInitializes\": false";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"neverInitializes\": true");
    std::ofstream(ads) << text;

    Launch(data.Path().string());
    runtime->RunFrames(9 * 60);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Splash") << "inside the time-out";
    EXPECT_GE(FramesUntilHome(4 * 60), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Splash: the launch services were not ready after 10 s (the ad SDK has not started)"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A first launch with the dialog left open, as a player who reads it: the studio logo plays
// first, then the dialog opens over the loading panel, and the splash waits for the answer however
// long it takes, well past its ten-second time-out.
TEST_F(SplashLaunch, TheLogoPlaysBeforeTheConsentDialogAndNoTimeOutRunsWhileItWaits) {
    std::string error;
    ASSERT_TRUE(engine::ApplyPlatformSwitches({"open", "", "", ""}, error)) << error;
    Launch(ARENA_SOURCE_DATA_DIR);
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    double openedAt = -1;
    bool logoShownAtOpening = true;
    consent->Opened.AddListener([&] {
        openedAt = engine::Time::TimeAsDouble();
        engine::GameObject* logo = engine::World::Current()->Find("Canvas/Logo");
        logoShownAtOpening = logo && logo->ActiveInHierarchy();
    });
    runtime->RunFrames(60);
    EXPECT_TRUE(SplashScreen::IsLogoPlaying());
    EXPECT_FALSE(consent->IsActive()) << "the ad SDK is up after half a second, but the logo is on screen";
    for (int i = 0; i < 5 * 60 && !consent->IsActive(); ++i) runtime->RunFrames(1);
    ASSERT_TRUE(consent->IsActive());
    EXPECT_GE(openedAt, 1.5) << "the shipped logo lasts 1.5 s";
    EXPECT_FALSE(logoShownAtOpening) << "the dialog never covers the logo";

    runtime->RunFrames(20 * 60);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Splash") << "no time-out while the dialog waits";
    EXPECT_TRUE(consent->IsActive());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "Splash:"));

    consent->Accept();
    EXPECT_GE(FramesUntilHome(2 * 60), 0);
    EXPECT_FALSE(consent->IsActive()) << "the home scene opens without the dialog";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A runtime that ends while its logo plays switches nothing off: the next runtime in the process
// (tests, benchmarks) must not find the logo still holding its consent dialog back.
TEST_F(SplashLaunch, ARuntimeEndedMidLogoHoldsNoLaterDialogBack) {
    Launch(ARENA_SOURCE_DATA_DIR);
    runtime->RunFrames(30);
    ASSERT_TRUE(SplashScreen::IsLogoPlaying());
    runtime.reset();
    EXPECT_FALSE(SplashScreen::IsLogoPlaying());
}

// A dialog left open (as in the window): the overlay shows it above the splash, the splash waits
// for it, and a press on its accept button answers it and lets the game in.
TEST_F(SplashLaunch, TheConsentDialogIsDrawnAndItsAcceptButtonLetsTheGameIn) {
    std::string error;
    ASSERT_TRUE(engine::ApplyPlatformSwitches({"open", "", "", ""}, error)) << error;
    engine::ScriptedInput script;
    Launch(ARENA_SOURCE_DATA_DIR);
    runtime->AddFrameHook(engine::FramePhase::Input, [&] { script.ApplyFrame(runtime->FramesRun(), runtime->GetInput()); });
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    for (int i = 0; i < 5 * 60 && !consent->IsActive(); ++i) runtime->RunFrames(1);
    ASSERT_TRUE(consent->IsActive());
    runtime->RunFrames(1);
    engine::GameObject* dialog = engine::World::Current()->Find("PlatformOverlay/Consent/Panel");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ActiveInHierarchy());
    runtime->RunFrames(4 * 60);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Splash") << "the open dialog holds the splash";

    engine::ScheduleButtonPress(script, runtime->FramesRun(), "PlatformOverlay/Consent/Panel/Dialog/Accept", 1);
    runtime->RunFrames(4);
    EXPECT_FALSE(consent->IsActive());
    EXPECT_TRUE(consent->IsAdConsentGranted());
    EXPECT_FALSE(dialog->ActiveInHierarchy());
    EXPECT_GE(FramesUntilHome(60), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

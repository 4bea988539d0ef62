#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"

// Whole launches of the shipped game. They live with the game's tests because the shipped splash
// scene carries the game's splash and start-up services.

using NorvoKit::SceneManagement::NorvoSceneManager;
using NorvoKit::SceneManagement::SceneTransition;

// The shipped data: from the first scene to the home scene and into the first level, each time
// through the default fade transition.
TEST(ShippedScenes, SplashToHomeToALevelThroughTheDefaultTransition) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 0);
    SceneTransition* fade = NorvoSceneManager::GetActiveTransition();
    ASSERT_NE(fade, nullptr);
    int covers = 0;
    fade->OnInFinished.AddListener([&] { ++covers; });
    NorvoSceneManager::LoadScene(1);
    rt.RunFrames(5);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Splash") << "covered first";
    rt.RunFrames(60);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Home");
    NorvoKit::ProgressManager::LoadLevel(1);
    rt.RunFrames(60);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    EXPECT_EQ(covers, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A level quit answered from the paused popup reaches the home scene through the shipped fade
// transition, which waits on game time.
TEST(PausedQuit, ALevelQuitFromThePausedPopupReachesItsScene) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    engine::ScriptedInput& script = game.script;
    // A returning player who answered the consent dialog before: no dialog takes the press.
    engine::PlayerPrefs::SetInt("PLATFORM_CONSENT_ANSWER", 1);
    rt.Launch();
    ASSERT_NE(NorvoKit::SceneManagement::NorvoSceneManager::GetActiveTransition(), nullptr) << "the shipped fade";
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(2));  // Level1
    engine::GameObject* eventSystem = engine::GameObject::Create("EventSystem");
    eventSystem->AddComponent<engine::EventSystem>();
    engine::GameObject* root = engine::Instantiate(engine::Resources::LoadTemplate("Widgets/InfoPopup"));
    ASSERT_NE(root, nullptr);
    rt.RunFrames(2);
    InfoPopup::Instance()->Display("Leave the arena?", "", "Ok", [] {
        NorvoKit::ProgressManager::QuitCurrentLevel();
        NorvoKit::ProgressManager::GoToHome();
    }, "Cancel", [] {}, true);
    rt.RunFrames(40);
    ASSERT_EQ(engine::Time::TimeScale(), 0.0f);
    engine::ScheduleButtonPress(script, rt.FramesRun(), "InfoPopup/Window/Confirm", 1, 0);
    rt.RunFrames(90);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Home");
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    engine::PlayerPrefs::DeleteAll();
}

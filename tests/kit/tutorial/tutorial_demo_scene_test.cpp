#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "kit/tutorial/TutorialCycle.h"
#include "kit/ui/input/Joystick.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"
#include "tests/kit/core/KitFixture.h"

using namespace engine;

// The shipped tutorial demo, headless: the camera frames its view, the first step lifts the play
// button with its localized guide, the steps follow on their timers, and the joystick answers a
// scripted drag.
TEST(TutorialDemoScene, RunsHeadless) {
    kittest::ResetKitState();
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    engine::ScriptedInput& script = game.script;
    ASSERT_TRUE(SceneManager::LoadSceneFileNow("scenes/TutorialDemo.scene.json"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_NE(World::Current()->Find("Main Camera")->GetTransform()->Position().z, -9);

    rt.RunFrames(30);
    EXPECT_EQ(World::Current()->Find("TutorialScreen/GuideCanvas/Box/Label")->GetComponent<Text>()->text,
              "Tap Play to enter your first arena");
    EXPECT_NE(World::Current()->Find("Canvas/Play")->GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(World::Current()->Find("Canvas/Shop")->GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("demoIntroTutorial_step", -1), 0);

    rt.RunFrames(240);  // past the first step's four seconds
    EXPECT_EQ(World::Current()->Find("Canvas/Play")->GetComponent<Canvas>(), nullptr);
    EXPECT_NE(World::Current()->Find("Canvas/Shop")->GetComponent<Canvas>(), nullptr);

    // While the backdrop is up it takes the touch: the joystick stays closed.
    auto* joystick = World::Current()->Find("HUD")->GetComponent<NorvoKit::Joystick>();
    Vector3 last;
    joystick->OnValueChange.AddListener([&](Vector3 v) { last = v; });
    script.Drag(rt.FramesRun(), {100, 500}, {100, 900}, 10);
    rt.RunFrames(12);
    EXPECT_FALSE(joystick->BeingControlled());

    rt.RunFrames(900);  // the rest of the cycle; it may restart, so its keys are gone
    EXPECT_FALSE(PlayerPrefs::HasKey("demoIntroTutorial_step"));
    script.Drag(rt.FramesRun(), {100, 500}, {100, 900}, 10);
    rt.RunFrames(9);
    EXPECT_TRUE(joystick->BeingControlled());
    EXPECT_NEAR(last.y, 1, 1e-5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    Screen::Reset();
    kittest::ResetKitState();
}

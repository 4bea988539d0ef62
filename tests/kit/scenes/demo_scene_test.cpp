#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/audio/KitAudio.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"

using namespace engine;

// The shipped demo scene, launched headless with the shipped settings: its buttons work through the
// event system from scripted presses, as a player's taps would, with the menu music playing and a
// click sound on each press.
TEST(DemoScene, ButtonsHideAndShowThePanelHeadless) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    engine::ScriptedInput& script = game.script;
    rt.Launch("scenes/Demo.scene.json");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Demo");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    rt.RunFrames(2);
    AudioDevice& audio = NorvoKit::KitAudio::Current()->Device();
    EXPECT_EQ(audio.PlayingVoiceCount(), 1) << "the menu music";

    UIElement* panel = World::Current()->Find("Canvas/InfoPanel")->GetComponent<UIElement>();
    ASSERT_TRUE(panel->IsVisible());
    ScheduleButtonPress(script, rt.FramesRun(), "Canvas/InfoPanel/Close", 1, 0);
    rt.RunFrames(3);
    EXPECT_EQ(audio.PlayingVoiceCount(), 2) << "the music and the click";
    rt.RunFrames(37);
    EXPECT_EQ(panel->GetState(), UIElement::State::Hidden);
    ScheduleButtonPress(script, rt.FramesRun(), "Canvas/ShowPanel", 1, 0);
    rt.RunFrames(40);
    EXPECT_EQ(panel->GetState(), UIElement::State::Shown);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

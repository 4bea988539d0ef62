#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/present/Image.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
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

namespace {

// The screen-space box around a rect's four world corners (screen pixels on an overlay canvas).
Rect ScreenBox(const char* path) {
    auto* rt = World::Current()->Find(path)->GetComponent<RectTransform>();
    auto corners = rt->GetWorldCorners();
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

// The tutorial's pointer is an arrow beside each target: it never covers the label it points at
// and stays on the screen, on the play step and on the shop step at the bottom of the screen.
TEST(TutorialDemoScene, ThePointerPointsBesideItsTargetOnScreen) {
    kittest::ResetKitState();
    test::ShippedGame game;
    engine::LogCapture log;
    ASSERT_TRUE(SceneManager::LoadSceneFileNow("scenes/TutorialDemo.scene.json"));
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    for (auto [frame, label] : {std::pair{60, "Canvas/Play/Label"}, std::pair{330, "Canvas/Shop/Label"}}) {
        SCOPED_TRACE(label);
        game.Rt().RunFrames(frame - static_cast<int>(game.Rt().FramesRun()));
        ASSERT_TRUE(World::Current()->Find("TutorialScreen/HandCanvas/Hand/Arrow")->ActiveInHierarchy());
        const Rect arrow = ScreenBox("TutorialScreen/HandCanvas/Hand/Arrow");
        const Rect target = ScreenBox(label);
        // The label's text, not its whole stretched rect: a line of its font around its centre.
        const Rect text{target.x + target.width * 0.5f - 40, target.y + target.height * 0.5f - 14, 80, 28};
        EXPECT_FALSE(Overlap(arrow, text)) << "the arrow leaves the label readable";
        EXPECT_GE(arrow.x, screen.x);
        EXPECT_GE(arrow.y, screen.y);
        EXPECT_LE(arrow.x + arrow.width, screen.width);
        EXPECT_LE(arrow.y + arrow.height, screen.height);
        // It points at the target: the tip (the arrow's lowest point at these small angles) is
        // within a finger's width of the label's top.
        EXPECT_NEAR(arrow.y, target.y + target.height * 0.5f + 14, 24);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Screen::Reset();
    kittest::ResetKitState();
}

// Once the tutorial is over the stick is drawn as two discs where the finger went down, and the
// hero walks the way it is pushed. Set ARENA_SCREENSHOT_DIR to keep the PNG.
TEST(TutorialDemoScene, TheJoystickIsRoundAndTheHeroFollowsIt) {
    kittest::ResetKitState();
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    std::string reason;
    auto presenter = Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    ASSERT_TRUE(SceneManager::LoadSceneFileNow("scenes/TutorialDemo.scene.json"));
    rt.RunFrames(1200);  // the whole cycle
    Transform* hero = World::Current()->Find("Hero")->GetTransform();
    const Vector3 start = hero->Position();

    // A finger down at (140, 300) and pushed straight up by 40 pixels, held there.
    const Vector2 down{140, 300};
    const int64_t f = rt.FramesRun();
    game.script.Schedule(f, InputEvent::PointerDown(down));
    game.script.Schedule(f + 2, InputEvent::PointerMove({down.x, down.y + 40}));
    rt.RunFrames(62);
    EXPECT_GT(hero->Position().z, start.z + 3) << "a second of full stick up walks the hero away from the camera";
    EXPECT_NEAR(hero->Position().x, start.x, 1e-3f);

    presenter->Draw(rt.GetWorld());
    Image held;
    ASSERT_TRUE(presenter->ReadPixels(held));
    test::TempDir shots;
    std::string dir = std::getenv("ARENA_SCREENSHOT_DIR") ? std::getenv("ARENA_SCREENSHOT_DIR") : shots.Path().string();
    std::string error;
    ASSERT_TRUE(presenter->SaveScreenshot(dir + "/joystick.png", error)) << error;
    World::Current()->Find("HUD/Base")->SetActive(false);
    presenter->Draw(rt.GetWorld());
    Image without;
    ASSERT_TRUE(presenter->ReadPixels(without));

    // Image rows count from the top. The base's radius is half its side, an eighth of the width.
    const float r = Screen::Width() * 0.25f * 0.5f;
    const auto changed = [&](float dx, float dy) {
        const int x = static_cast<int>(down.x + dx), y = Screen::Height() - static_cast<int>(down.y + dy);
        const Rgba8 a = held.At(x, y), b = without.At(x, y);
        return a.r != b.r || a.g != b.g || a.b != b.b;
    };
    EXPECT_TRUE(changed(0.75f * r, 0)) << "inside the base";
    EXPECT_TRUE(changed(-0.75f * r, 0));
    EXPECT_TRUE(changed(0, -0.75f * r));
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) EXPECT_FALSE(changed(sx * 0.9f * r, sy * 0.9f * r)) << "a corner of its square";
    EXPECT_TRUE(changed(0, 40)) << "the stick, moved up with the finger";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Screen::Reset();
    kittest::ResetKitState();
}

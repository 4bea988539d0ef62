/*
 * Checks the level screens and two small demos on objects built from JSON text. A screen test
 * builds the screen, raises the static event it listens to and checks that its panel appears or
 * hides. The demo tests send key presses or move a target and compare the time scale, the title or
 * the camera position. Events and the opened level number are static, so they outlast a single
 * test.
 */
#include <string>

#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/GameManager.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/screens/KitDemos.h"
#include "kit/ui/screens/LevelScreens.h"
#include "tests/kit/widgets/WidgetFixture.h"

using NorvoKit::ProgressManager;

namespace {

class LevelScreens : public WidgetFixture {
protected:
    // A screen with its group and the buttons asked for.
    engine::GameObject* Make(const std::string& type, bool next, bool replay) {
        // The field list and the child list grow together, so each button path named in the
        // component has a matching child in the tree.
        std::string fields = R"("myUIEG": "Screen")";
        std::string buttons;
        if (next) {
            fields += R"(, "nextBTN": "Screen/Next")";
            buttons += R"({"name": "Next", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "UI.Button"}]})";
        }
        if (replay) {
            fields += R"(, "replayBTN": "Screen/Replay")";
            // The comma is needed only when the Next button stands before this one; without that
            // check, a screen with Replay alone would be invalid JSON.
            buttons += std::string(next ? "," : "") +
                       R"({"name": "Replay", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "UI.Button"}]})";
        }
        return Build(Canvas(R"([{"name": "Screen", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
            {"type": "UI.UIElement", "startVisible": false}, {"type": "UI.UIElementGroup", "startVisible": false},
            {"type": ")" + type + "\", " + fields + R"(}], "children": [)" + buttons + "]}]"));
    }
};

TEST_F(LevelScreens, EachShowsOnItsOwnEvent) {
    struct Case {
        const char* type;
        // Points at the static event itself, so the loop raises the same one the screen has
        // subscribed to.
        engine::Event<>* shownBy;
    };
    for (Case c : {Case{"NorvoKit.LevelWinScreen", &ProgressManager::OnLevelCompleted},
                   Case{"NorvoKit.LevelWonScreen", &GameManager::OnLevelWinDisplay},
                   Case{"NorvoKit.LevelLoseScreen", &ProgressManager::OnLevelFailed}}) {
        engine::GameObject* root = Make(c.type, false, true);
        auto* group = At<engine::UIElementGroup>(root, "Screen");
        EXPECT_FALSE(group->IsVisible()) << c.type;
        c.shownBy->Invoke();
        EXPECT_TRUE(group->IsVisible()) << c.type;
        engine::World::Current()->Destroy(root);
        // Lets the destruction take effect before the event is raised again.
        rt.Frames(1);
        c.shownBy->Invoke();  // a destroyed screen no longer listens
    }
}

TEST_F(LevelScreens, AWinScreenWithoutReplayShowsHidesAndLocksItsButton) {
    engine::GameObject* root = Make("NorvoKit.LevelWinScreen", true, false);
    auto* group = At<engine::UIElementGroup>(root, "Screen");
    auto* next = At<engine::Button>(root, "Screen/Next");
    // Locked beforehand, so the check below proves that the event unlocks the button rather than
    // finding it in its default state.
    next->SetInteractable(false);
    ProgressManager::OnLevelCompleted.Invoke();
    EXPECT_TRUE(next->interactable);
    EXPECT_TRUE(group->IsVisible());
    rt.Frames(30);  // the panel takes presses once shown
    next->Press();
    EXPECT_FALSE(next->interactable) << "a second press cannot load twice";
    EXPECT_FALSE(group->IsVisible());
    int clicks = 0;
    // Added after the first press, so it can count only the second one, which must not reach the
    // listeners.
    next->onClick.AddListener([&] { ++clicks; });
    next->Press();
    EXPECT_EQ(clicks, 0);
}

class Demos : public WidgetFixture {};

TEST_F(Demos, TimeScaleKeysRequestAndRemoveSlowMotion) {
    Build(R"({"name": "TM", "components": [{"type": "NorvoKit.Demos.TMDemo"}]})");
    // The key goes down on the next frame, and the second frame leaves time for the changed scale
    // to reach the engine.
    auto press = [&](engine::Key key) {
        script.PressKey(rt.Rt().FramesRun(), key);
        rt.Frames(2);
    };
    press(engine::Key::Digit1);
    press(engine::Key::Digit3);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.1f);
    press(engine::Key::F1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    press(engine::Key::Digit2);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.3f);
    press(engine::Key::Digit0);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(Demos, LevelTitleAndCameraFollow) {
    // Set before the build, because the title is checked right after it with no frame run. It is
    // static, so it is put back to -1 afterwards.
    ProgressManager::openedLevelNumber = 3;
    engine::GameObject* root = Build(Canvas(R"([{"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"},
        {"type": "NorvoKit.Demos.LevelManager", "levelTitle": "Title"}]}])"));
    EXPECT_EQ(At<engine::Text>(root, "Title")->text, "Level 3");
    ProgressManager::openedLevelNumber = -1;

    engine::GameObject* world = Build(R"({"name": "World", "children": [{"name": "Hero", "position": [1, 0, 2]},
        {"name": "Camera", "position": [1, 10, -4], "components": [{"type": "NorvoKit.Demos.CameraFollow", "target": "Hero"}]}]})");
    engine::Transform* hero = world->GetTransform()->Find("Hero");
    engine::Transform* camera = world->GetTransform()->Find("Camera");
    // Runs once before the hero moves, so the camera can take its offset from the starting places:
    // (1, 10, -4) - (1, 0, 2) = (0, 10, -6). Added to the hero's new place (5, 0, 7), this gives
    // the expected (5, 10, 1).
    rt.Frames(1);
    hero->SetPosition({5, 0, 7});
    rt.Frames(1);
    EXPECT_EQ(camera->Position(), (engine::Vector3{5, 10, 1}));
}

}  // namespace

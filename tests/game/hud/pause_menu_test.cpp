// The pause menu over a headless level: its "pauseMenu" time-scale request, the quit through the
// scene's confirm dialog, and its life across scene loads.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "level/hud/PauseMenu.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/game/services/ConfirmPopupFixture.h"

namespace {

using NorvoKit::TimeMachine;

// The menu as the shipped template builds it, without its art.
constexpr const char* kMenuTemplate = R"({"root": {"name": "PauseMenu", "components": [
  {"type": "UI.RectTransform"}, {"type": "UI.Canvas", "sortingOrder": 40},
  {"type": "UI.UIElementGroup", "startVisible": false},
  {"type": "PauseMenu", "uieg": "", "quitWarningMsg": {"table": "T", "key": "Quit?"}}],
  "children": [{"name": "Window", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
    {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true}]}]}})";

constexpr const char* kPopup = gametest::kConfirmPopup;

// Counts the entries under one id instead of just looking for one, so that a request added twice
// shows up as 2.
int Requests(const std::string& id) {
    const auto& all = TimeMachine::influenceReceiver().controllerInfluences;
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& p) { return p.first == id; }));
}

class PauseMenuTest : public gametest::LevelTest {
protected:
    // The menu is held statically and outlives a scene, so one left by an earlier test is dropped
    // first. The template has to be in place before Open runs the launch hook, which builds the
    // menu from it.
    PauseMenuTest() {
        PauseMenuController::Reset();
        rt.WriteResource("Screens/PauseMenu.template.json", kMenuTemplate);
    }
    ~PauseMenuTest() override { PauseMenuController::Reset(); }

    // Opens a level with the hub (or without it) and the dialog, then runs the launch hook.
    void Open(bool withHub = true) {
        // The level's objects are joined into one JSON list. The hub comes last and can be left
        // out, which gives a level with no run to quit.
        std::string objects = std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + kPopup;
        if (withHub) objects += "," + HubObject();
        OpenLevel(objects);
        PauseMenuController::Initialize();
        // A failed assertion here leaves this helper but not the test that called it, so the test
        // would go on without a menu.
        ASSERT_NE(Menu(), nullptr);
        // Drops whatever was recorded while the level started, so a test sees just the events it
        // causes itself.
        events.clear();
    }
    static PauseMenu* Menu() { return PauseMenuController::GetMenu(); }
    // Looks the button up in the current world at each call and gives null when the object or its
    // component is absent.
    static NorvoKit::UI::QButton* Button(const char* name) {
        engine::GameObject* o = engine::World::Current()->Find(std::string("Popup/Window/") + name);
        return o ? o->GetComponent<NorvoKit::UI::QButton>() : nullptr;
    }
};

TEST_F(PauseMenuTest, OpeningTwiceHoldsOneRequestThatOneCloseRemoves) {
    Open();
    PauseMenuController::Open();
    // The request is keyed by its id, so opening again must not stack a second entry: the single
    // close below would leave it behind and time would stay stopped.
    PauseMenuController::Open();
    rt.Frames(1);
    EXPECT_EQ(Requests("pauseMenu"), 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Menu()->IsOpened());
    EXPECT_TRUE(Menu()->uieg->IsVisible());

    PauseMenuController::Close();
    rt.Frames(1);
    EXPECT_EQ(Requests("pauseMenu"), 0);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(Menu()->IsOpened());
    EXPECT_FALSE(Menu()->uieg->IsVisible());
}

TEST_F(PauseMenuTest, AnotherPauseStillHoldsTimeAfterTheMenuCloses) {
    Open();
    // Both requests ask for 0. Closing the menu takes away its own and leaves this one, so time
    // returns to 1 when the last of them is removed.
    TimeMachine::SetTimeScale("ads", 0);
    PauseMenuController::Open();
    PauseMenuController::Close();
    rt.Frames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    TimeMachine::RemoveTimeScaleControl("ads");
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(PauseMenuTest, ConfirmedQuitEndsTheRunBeforeTheMenuClosesAndTimeReturns) {
    Open();
    bool openAtQuit = false;
    // Samples the state from inside the quit event, since after the press the menu is already
    // closed and the order could no longer be seen.
    Hub()->OnLevelQuit.AddListener([&] { openAtQuit = Menu()->IsOpened() && engine::Time::TimeScale() == 0; });
    PauseMenuController::Open();
    Menu()->QuitLevel();
    // Frames go on while game time stands at 0, and the dialog has to appear during them.
    rt.Frames(30);
    ASSERT_NE(InfoPopup::Instance(), nullptr);
    EXPECT_TRUE(InfoPopup::Instance()->uieg->IsVisible());
    EXPECT_TRUE(Button("Cancel")->GetGameObject()->ActiveSelf()) << "the quit dialog offers a way back";
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active);

    // The press does its work at once: the run state, the event and the closed menu are checked
    // with no frame in between, while the time scale is read after some frames.
    Button("Confirm")->Press();
    EXPECT_EQ(Hub()->GetRunState(), RunState::Quit);
    EXPECT_TRUE(openAtQuit);
    EXPECT_EQ(events, std::vector<std::string>({"quit"}));
    EXPECT_FALSE(Menu()->IsOpened());
    rt.Frames(30);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(PauseMenuTest, CancelledQuitLeavesTheMenuOpenAndTimeStopped) {
    Open();
    PauseMenuController::Open();
    Menu()->QuitLevel();
    rt.Frames(30);
    Button("Cancel")->Press();
    rt.Frames(30);
    EXPECT_FALSE(InfoPopup::Instance()->uieg->IsVisible());
    EXPECT_TRUE(Menu()->IsOpened());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // Asking to quit changes nothing by itself; the run ends on the confirm button, so a cancel
    // leaves it active with no event recorded.
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active);
    EXPECT_TRUE(events.empty());
}

TEST_F(PauseMenuTest, WithoutALevelHubConfirmingOnlyClosesTheMenu) {
    Open(false);
    // With no hub there is no run state to change, yet the confirm must still close the menu, or
    // time would stay at 0.
    PauseMenuController::Open();
    Menu()->QuitLevel();
    rt.Frames(30);
    Button("Confirm")->Press();
    EXPECT_FALSE(Menu()->IsOpened());
    EXPECT_TRUE(events.empty());
    rt.Frames(30);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(PauseMenuTest, ControllerCallsBeforeTheLaunchHookDoNothing) {
    // The fixture's Open is left out on purpose here, so no menu exists and both calls have to
    // cope with that.
    PauseMenuController::Open();
    PauseMenuController::Close();
    EXPECT_EQ(Requests("pauseMenu"), 0);
    EXPECT_EQ(PauseMenuController::GetMenu(), nullptr);
}

TEST_F(PauseMenuTest, ASceneLoadWhileOpenClosesTheMenuAndKeepsItForTheNextScene) {
    Open();
    PauseMenuController::Open();
    NorvoKit::ProgressManager::GoToHome();
    // The load takes several frames and the wait may give up, so the scene's name is asserted
    // again before the menu is examined.
    rt.RunUntil([] { return engine::SceneManager::GetActiveScene().name == "Home"; });
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Home");
    ASSERT_NE(Menu(), nullptr) << "the menu lives for the whole process";
    EXPECT_FALSE(Menu()->IsOpened());
    // The request must go with the scene it paused; since the menu lives on, a request left behind
    // would hold the next scene at time 0.
    EXPECT_EQ(Requests("pauseMenu"), 0);
    EXPECT_FALSE(Menu()->uieg->IsVisible());
}

}  // namespace

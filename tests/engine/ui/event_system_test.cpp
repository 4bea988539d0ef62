/*
 * Drives the UI with scripted pointer and key events and checks which objects hear them. A test
 * builds a scene whose root carries the event system and a UiProbe, schedules input for the coming
 * frame, runs that frame and then reads the probe's event list or the button's state. Buttons
 * report clicks through onClick entries wired in JSON, so data loading, raycasting and click
 * dispatch are exercised together. BuildScene must come before TapAt or Clicks, which read the
 * probe it finds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

// Records the clicks wired to it from data and every pointer event on its own object.
class UiProbe : public Component,
                public IPointerEnterHandler,
                public IPointerExitHandler,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler {
public:
    // Wired clicks and pointer events share one list, so a test can check their order as well as
    // their presence.
    std::vector<std::string> events;
    // The prefix differs from the "click L" of a pointer click on the probe's own object, which
    // lets Clicks() separate the two.
    void Clicked(std::string name) { events.push_back("clicked " + name); }
    static const char* ButtonName(PointerButton b) {
        return b == PointerButton::Left ? "L" : b == PointerButton::Right ? "R" : "M";
    }
    void OnPointerEnter(const PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(const PointerEventData&) override { events.push_back("exit"); }
    void OnPointerDown(const PointerEventData& e) override { events.push_back(std::string("down ") + ButtonName(e.button)); }
    void OnPointerUp(const PointerEventData& e) override { events.push_back(std::string("up ") + ButtonName(e.button)); }
    void OnPointerClick(const PointerEventData& e) override { events.push_back(std::string("click ") + ButtonName(e.button)); }
};

}  // namespace

// These strings are what the JSON refers to: "Tests.UiProbe" as a component type and "Clicked" as
// the method of an onClick entry.
ENGINE_REGISTER(UiProbe) { type.Name("Tests.UiProbe").Base<Component>().Method("Clicked", &UiProbe::Clicked); }

namespace {

// A 200 x 200 button at the screen centre whose click is reported to the root's probe.
std::string ButtonJson(const std::string& name, const std::string& extraComponents = "") {
    // `extraComponents` is pasted directly after the button component, so it must begin with a
    // comma when it is not empty. The name is inserted unescaped, both as the object's name and as
    // the argument the probe reports.
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform", "sizeDelta": [200, 200]},
        {"type": "UI.Image"}, {"type": "UI.Button", "onClick": [{"target": "", "method": "Clicked", "argument": ")" +
           name + R"("}]})" + extraComponents + "]}";
}

// `children` goes inside the array brackets as it is, so the caller puts commas between several
// objects.
std::string CanvasJson(const std::string& name, int order, const std::string& children) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas", "sortingOrder": )" + std::to_string(order) + R"(}], "children": [)" + children + "]}";
}

}  // namespace

class EventSystemTest : public UiFixture {
protected:
    // Objects without an anchored position lie here, so the test buttons stack over one another
    // and one tap point reaches them all.
    const Vector2 centre{270, 480};

    // Wraps the canvases in a root named "UI", which the scripted paths start with, and keeps its
    // probe for the helpers below.
    GameObject* BuildScene(const std::string& canvases) {
        GameObject* root = Build(R"({"name": "UI", "components": [{"type": "Tests.UiProbe"}, {"type": "UI.EventSystem"}],
            "children": [)" + canvases + "]}");
        probe = root->GetComponent<UiProbe>();
        return root;
    }
    // The clicks the root's probe heard (it also hears the pointer entering and leaving the tree).
    std::vector<std::string> Clicks() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        for (const std::string& e : probe->events)
            if (e.rfind("clicked ", 0) == 0) out.push_back(e);
        return out;
    }
    // Taps at a point on the next frame and returns the clicks it made.
    std::vector<std::string> TapAt(Vector2 p) {
        // Cleared first so the result holds this tap's clicks alone.
        probe->events.clear();
        // The fixture's input hook applies the events scheduled for the current FramesRun() value,
        // so an event scheduled at that value takes effect in the very next frame.
        script.Tap(rt.Rt().FramesRun(), p);
        rt.Frames(1);
        return Clicks();
    }
    // Uses a whole frame for one event, so hover and button states settle before the next Send.
    void Send(const InputEvent& e) {
        script.Schedule(rt.Rt().FramesRun(), e);
        rt.Frames(1);
    }
    // Null until BuildScene has run.
    UiProbe* probe = nullptr;
};

using Events = std::vector<std::string>;

// All three buttons cover the same 200 x 200 area. Every step takes the current winner out in a
// different way and expects the tap to land on the next one, so the steps depend on their order.
TEST_F(EventSystemTest, AClickGoesToTheTopMostButtonAcrossCanvasesAndGroups) {
    GameObject* root = BuildScene(CanvasJson("Back", 5, ButtonJson("Low")) + "," +
                                  CanvasJson("Front", 0, ButtonJson("High") + "," + ButtonJson("Top")));
    EXPECT_EQ(TapAt(centre), Events{"clicked Low"}) << "the higher sorting order is on top though earlier";

    At<Canvas>(root, "Back")->SetSortingOrder(-1);
    EXPECT_EQ(TapAt(centre), Events{"clicked Top"}) << "within a canvas the later sibling is on top";

    auto* group = root->GetTransform()->Find("Front/Top")->GetGameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(TapAt(centre), Events{"clicked High"}) << "a group that does not block lets the press through";

    auto* highGroup = root->GetTransform()->Find("Front/High")->GetGameObject()->AddComponent<CanvasGroup>();
    highGroup->interactable = false;
    EXPECT_EQ(TapAt(centre), Events{}) << "a non-interactable group still blocks; its button does not click";
    // The raycast still finds High, which shows that the missing click comes from the group's
    // interactable flag and not from the press passing through.
    EXPECT_EQ(EventSystem::Raycast(centre)->GetGameObject()->Name(), "High");

    At<Canvas>(root, "Front")->SetRaycasterEnabled(false);
    EXPECT_EQ(TapAt(centre), Events{"clicked Low"}) << "a canvas without its raycaster is passed through";

    At<Canvas>(root, "Back")->GetGameObject()->SetActive(false);
    EXPECT_EQ(TapAt(centre), Events{});
    // The buttons reach from 170 to 370 across and 380 to 580 up, so this corner lies outside
    // them.
    EXPECT_EQ(TapAt({10, 10}), Events{}) << "nothing under the pointer";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Popup comes before Sibling in the hierarchy, so its order of 10 counts for nothing until it
// overrides sorting; after that, 10 beats Main's 0.
TEST_F(EventSystemTest, NestedCanvasesSortInlineUnlessTheyOverrideSorting) {
    GameObject* root = BuildScene(CanvasJson("Main", 0,
        R"({"name": "Popup", "components": [{"type": "UI.RectTransform", "sizeDelta": [300, 300]},
            {"type": "UI.Canvas", "sortingOrder": 10}], "children": [)" + ButtonJson("Inner") + "]}," +
        ButtonJson("Sibling")));
    EXPECT_EQ(TapAt(centre), Events{"clicked Sibling"}) << "without override the nested canvas draws in hierarchy order";
    At<Canvas>(root, "Main/Popup")->SetOverrideSorting(true);
    EXPECT_EQ(TapAt(centre), Events{"clicked Inner"});
    EXPECT_EQ(At<Canvas>(root, "Main/Popup")->EffectiveSortingOrder(), 10);
}

TEST_F(EventSystemTest, PointerEventsCarryTheButtonAndAClickNeedsTheReleaseOverTheSameHandler) {
    GameObject* root = BuildScene(CanvasJson("C", 0,
        R"({"name": "Pad", "components": [{"type": "UI.RectTransform", "sizeDelta": [200, 200]}, {"type": "UI.Image"},
            {"type": "Tests.UiProbe"}], "children": [{"name": "Label", "components": [
                {"type": "UI.RectTransform", "sizeDelta": [50, 50]}, {"type": "UI.Image"}]}]})"));
    // A second probe, separate from the root's. The label on top of it has no handlers, so events
    // that hit the label are passed up to the pad.
    auto* pad = At<UiProbe>(root, "C/Pad");
    // Starts the mouse away from the pad so that the next move produces an enter.
    Send(InputEvent::PointerMove({0, 0}));
    Send(InputEvent::PointerMove(centre));  // over the label: the pad above it hears the enter
    Send(InputEvent::PointerDown(centre, 0, PointerButton::Right));
    Send(InputEvent::PointerUp(centre, 0, PointerButton::Right));
    EXPECT_EQ(pad->events, (Events{"enter", "down R", "up R", "click R"}));

    pad->events.clear();
    Send(InputEvent::PointerDown(centre));
    Send(InputEvent::PointerMove({10, 10}));
    Send(InputEvent::PointerUp({10, 10}));
    // The release still goes to the pad that took the press, although the pointer has left it, and
    // comes after the exit.
    EXPECT_EQ(pad->events, (Events{"down L", "exit", "up L"})) << "released elsewhere: no click";

    // A finger other than the mouse stops hovering when it lifts.
    pad->events.clear();
    // Finger 2 was not hovering anything, so its press produces the enter before the down. Its
    // lift ends with an exit, which the mouse's release above did not.
    Send(InputEvent::PointerDown(centre, 2));
    Send(InputEvent::PointerUp(centre, 2));
    EXPECT_EQ(pad->events, (Events{"enter", "down L", "up L", "click L", "exit"}));
    EXPECT_EQ(EventSystem::Current()->Hovered(2), nullptr);

    // A panel that opens under the resting mouse takes the hover without a move, and gives it back.
    Send(InputEvent::PointerMove(centre));
    pad->events.clear();
    // A separate tree whose canvas order of 1 puts it above the pad's canvas at 0.
    GameObject* cover = Build(R"({"name": "Cover", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas", "sortingOrder": 1}, {"type": "UI.Image"}]})");
    rt.Frames(1);
    // No input was sent in this frame, so the hover must be worked out again even when the pointer
    // rests.
    EXPECT_EQ(pad->events, (Events{"exit"}));
    EXPECT_EQ(EventSystem::Current()->Hovered(0), cover);
    World::Current()->Destroy(cover);
    rt.Frames(2);
    EXPECT_EQ(pad->events, (Events{"exit", "enter"}));
}

TEST_F(EventSystemTest, IsPointerOverUIForTheMouseAndForEachFinger) {
    GameObject* root = BuildScene(CanvasJson("C", 0, ButtonJson("B") + "," +
        R"({"name": "Glass", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 300]},
            {"type": "UI.Image", "raycastTarget": false}]})"));
    (void)root;
    Send(InputEvent::PointerMove(centre));
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    // Glass lies 300 above the centre, so (270, 780) is its middle.
    Send(InputEvent::PointerMove({270, 780}));
    EXPECT_FALSE(EventSystem::IsPointerOverUI()) << "a graphic that is not a raycast target does not count";
    Send(InputEvent::PointerMove({10, 10}));
    EXPECT_FALSE(EventSystem::IsPointerOverUI());

    Send(InputEvent::PointerDown(centre, 3));
    EXPECT_TRUE(EventSystem::IsPointerOverUI(3));
    EXPECT_FALSE(EventSystem::IsPointerOverUI(4)) << "a finger that is not down";
    // Without an argument the query is about the mouse, which was last sent to (10, 10); the
    // finger's press did not move it.
    EXPECT_FALSE(EventSystem::IsPointerOverUI()) << "the mouse stayed where it was";
    Send(InputEvent::PointerMove({10, 10}, 3));
    EXPECT_FALSE(EventSystem::IsPointerOverUI(3));
    // Brings the finger back over the button before lifting it, so the false result below comes
    // from the finger being gone and not from where it was.
    Send(InputEvent::PointerMove(centre, 3));
    Send(InputEvent::PointerUp(centre, 3));
    rt.Frames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverUI(3)) << "the lifted finger is gone";
}

// A button can meet several conditions at once, and the states rank them: a press held over it
// comes before highlighted, and highlighted before selected.
TEST_F(EventSystemTest, SelectableStatesFollowThePointerSelectionAndGroups) {
    GameObject* root = BuildScene(CanvasJson("C", 0, ButtonJson("B",
        R"(, {"type": "UI.CanvasGroup"})")) );
    auto* button = At<Button>(root, "C/B");
    auto* graphic = At<Graphic>(root, "C/B");
    rt.Frames(1);
    EXPECT_EQ(button->CurrentState(), SelectionState::Normal);
    Send(InputEvent::PointerMove(centre));
    EXPECT_EQ(button->CurrentState(), SelectionState::Highlighted);
    Send(InputEvent::PointerDown(centre));
    EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
    // Pressing also selects, and the selection outlives the release until something else is
    // pressed.
    EXPECT_EQ(EventSystem::Current()->CurrentSelected(), button->GetGameObject());
    Send(InputEvent::PointerMove({10, 10}));
    EXPECT_EQ(button->CurrentState(), SelectionState::Selected) << "held but outside: it keeps the selection";
    Send(InputEvent::PointerMove(centre));
    // The press is remembered while the pointer is outside, so coming back shows Pressed again
    // without a new down event.
    EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
    Send(InputEvent::PointerUp(centre));
    EXPECT_EQ(button->CurrentState(), SelectionState::Highlighted);
    Send(InputEvent::PointerMove({10, 10}));
    EXPECT_EQ(button->CurrentState(), SelectionState::Selected);
    // The selection is cleared by a press that hits nothing, unlike the plain move to the same
    // point above.
    Send(InputEvent::PointerDown({10, 10}));
    Send(InputEvent::PointerUp({10, 10}));
    EXPECT_EQ(button->CurrentState(), SelectionState::Normal) << "a press on nothing clears the selection";
    EXPECT_EQ(EventSystem::Current()->CurrentSelected(), nullptr);

    button->SetInteractable(false);
    EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);
    button->SetInteractable(true);
    // This is a plain field with no setter to notify the button. CurrentState reflects it at once,
    // but the tint follows only when a frame runs.
    At<CanvasGroup>(root, "C/B")->interactable = false;
    EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);
    rt.Frames(1);
    // TargetTint is the colour being faded towards, so this does not wait for the fade to finish.
    EXPECT_EQ(graphic->TargetTint(), button->colors.disabledColor) << "the group's change is picked up in Update";
    At<CanvasGroup>(root, "C/B")->interactable = true;
    rt.Frames(1);
    EXPECT_EQ(graphic->TargetTint(), button->colors.normalColor);
}

TEST_F(EventSystemTest, StateColoursFadeOverRealTimeEvenWhenTheGameIsPaused) {
    GameObject* root = BuildScene(CanvasJson("C", 0, ButtonJson("B")));
    auto* button = At<Button>(root, "C/B");
    auto* graphic = At<Graphic>(root, "C/B");
    button->colors.pressedColor = {0, 0, 0, 1};
    button->colors.fadeDuration = 0.1f;  // six frames of 1/60 s
    // With game time stopped, the fade can progress only on real time.
    Time::SetTimeScale(0);
    Send(InputEvent::PointerMove(centre));
    rt.Frames(6);  // the highlight fade ends
    Send(InputEvent::PointerDown(centre));
    EXPECT_EQ(graphic->TargetTint(), (Color{0, 0, 0, 1}));
    // Read after the frame that handled the press, when the fade has its new target but has not
    // yet moved from the old colour.
    float start = graphic->CurrentTint().r;
    EXPECT_NEAR(start, 0.96f, 1e-4) << "the fade starts from the highlighted colour";
    rt.Frames(3);
    EXPECT_NEAR(graphic->CurrentTint().r, 0.96f * 0.5f, 1e-3) << "half way after 0.05 s of real time";
    rt.Frames(3);
    EXPECT_NEAR(graphic->CurrentTint().r, 0, 1e-4);
    // The time scale is set through a static call, so the test puts it back itself.
    Time::SetTimeScale(1);

    button->colors.colorMultiplier = 0.5f;
    button->colors.normalColor = {1, 1, 1, 1};
    // Released away from the button, which stays selected; the press on nothing then clears the
    // selection. That change to Normal applies the new colours, and the multiplier halves alpha
    // along with the rest.
    Send(InputEvent::PointerUp({10, 10}));
    Send(InputEvent::PointerDown({10, 10}));
    EXPECT_EQ(graphic->TargetTint(), (Color{0.5f, 0.5f, 0.5f, 0.5f})) << "the multiplier scales the state colour";
}

// The swap overwrites image->sprite itself, so going back to "button_idle" requires the image's
// own name to be kept aside. A state with no sprite set, such as Highlighted here, falls back to
// that name.
TEST_F(EventSystemTest, ASpriteSwapShowsEachStatesSpriteAndFallsBackToTheImagesOwn) {
    GameObject* root = BuildScene(CanvasJson("C", 0, ButtonJson("B")));
    auto* button = At<Button>(root, "C/B");
    auto* image = At<UiImage>(root, "C/B");
    image->sprite = "button_idle";
    button->transition = SelectableTransition::SpriteSwap;
    button->spriteState.pressedSprite = "button_down";
    button->spriteState.disabledSprite = "button_off";
    rt.Frames(1);
    Send(InputEvent::PointerMove(centre));
    EXPECT_EQ(image->sprite, "button_idle") << "no highlighted sprite: the image keeps its own";
    Send(InputEvent::PointerDown(centre));
    EXPECT_EQ(image->sprite, "button_down");
    Send(InputEvent::PointerUp(centre));
    EXPECT_EQ(image->sprite, "button_idle");
    button->SetInteractable(false);
    // No frame runs after SetInteractable, so the swap has to happen within the call.
    EXPECT_EQ(image->sprite, "button_off");
}

// The panel is a 200-high strip along the bottom edge, which puts Play well away from the screen
// centre. The press is given by object path, so it must find the button's actual position.
TEST_F(EventSystemTest, AScriptedPressGoesThroughTheEventSystemToOnClick) {
    GameObject* root = BuildScene(CanvasJson("Menu", 0,
        R"({"name": "Panel", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
            "pivot": [0.5, 0], "sizeDelta": [0, 200]}], "children": [)" + ButtonJson("Play") + "]}"));
    At<RectTransform>(root, "Menu/Panel/Play")->sizeDelta = {100, 60};
    // Two frames ahead: Frames(2) runs the two before it without a click, and the third delivers
    // the press.
    int64_t frame = rt.Rt().FramesRun() + 2;
    ScheduleButtonPress(script, frame, "UI/Menu/Panel/Play");
    rt.Frames(2);
    EXPECT_EQ(Clicks(), Events{});
    rt.Frames(1);
    EXPECT_EQ(Clicks(), Events{"clicked Play"});

    // A button covered by another graphic: the cover takes the press, as it would a real click.
    probe->events.clear();
    GameObject* cover = Build(R"({"name": "Cover", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas", "sortingOrder": 1}, {"type": "UI.Image"}]})");
    ScheduleButtonPress(script, rt.Rt().FramesRun(), "UI/Menu/Panel/Play", 1);
    rt.Frames(2);
    EXPECT_EQ(Clicks(), Events{});
    World::Current()->Destroy(cover);

    // Two separate failures: a path with no object, and an object that exists but has no button.
    // They come last because Build expects a log without errors, so a tree built after them would
    // fail the test.
    ScheduleButtonPress(script, rt.Rt().FramesRun(), "UI/Menu/Nope");
    rt.Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scripted press: no active object at \"UI/Menu/Nope\"."));
    ScheduleButtonPress(script, rt.Rt().FramesRun(), "UI/Menu/Panel");
    rt.Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scripted press: no button on the object at \"UI/Menu/Panel\"."));
}

// The probe's list is not cleared between steps, so an unchanged single entry means that nothing
// more was clicked.
TEST_F(EventSystemTest, AShortcutKeyPressesItsButtonOnceWhenItGoesDown) {
    GameObject* root = BuildScene(CanvasJson("Menu", 0, R"({"name": "Back", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Image"}, {"type": "UI.Button", "shortcutKey": "Escape",
         "onClick": [{"target": "", "method": "Clicked", "argument": "Back"}]}]})"));
    Send(InputEvent::KeyDown(Key::Escape));
    EXPECT_EQ(Clicks(), Events{"clicked Back"});
    rt.Frames(3);
    EXPECT_EQ(Clicks(), Events{"clicked Back"}) << "a held key presses once";
    Send(InputEvent::KeyUp(Key::Escape));
    Send(InputEvent::KeyDown(Key::Enter));
    EXPECT_EQ(Clicks(), Events{"clicked Back"}) << "another key does nothing";
    At<Button>(root, "Menu/Back")->SetInteractable(false);
    // Escape was released earlier, so this is a fresh key press, and it is the disabled button
    // that keeps it from clicking.
    Send(InputEvent::KeyDown(Key::Escape));
    EXPECT_EQ(Clicks(), Events{"clicked Back"}) << "a button that cannot be pressed ignores its key";
}

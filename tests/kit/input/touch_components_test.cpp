#include <vector>

#include "engine/data/Registry.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/input/DragMove.h"
#include "kit/ui/input/JoystickTutorial.h"
#include "kit/ui/input/QPointerEventSystem3D.h"
#include "kit/ui/input/SwipeDetector.h"
#include "tests/kit/input/InputFixture.h"

using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;

namespace {

// Counts what the swipe events wired to it in data report.
class SwipeProbe : public engine::Component {
public:
    std::vector<std::string> heard;
    void Heard(std::string what) { heard.push_back(std::move(what)); }
};

// A world object that records hover.
class HoverProbe : public engine::Component, public NorvoKit::IQPointerEnter, public NorvoKit::IQPointerExit {
public:
    int enters = 0;
    int exits = 0;
    void OnQPointerEnter() override { ++enters; }
    void OnQPointerExit() override { ++exits; }
};

}  // namespace

ENGINE_REGISTER(SwipeProbe) { type.Name("KitTests.SwipeProbe").Base<engine::Component>().Method("Heard", &SwipeProbe::Heard); }
ENGINE_REGISTER(HoverProbe) { type.Name("KitTests.HoverProbe").Base<engine::Component>(); }

namespace {

std::string Wire(const char* event, const char* word) {
    return std::string("\"") + event + R"(": [{"target": "", "component": "KitTests.SwipeProbe", "method": "Heard", "argument": ")" +
           word + "\"}]";
}

}  // namespace

// Press and release on the element make a swipe in one of four directions within 30 degrees of
// its axis; diagonals, taps in place and disabled directions raise nothing.
TEST_F(KitInputTest, SwipesFromScriptedDrags) {
    engine::GameObject* root = Build(R"({"name": "Swipe", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas"}, {"type": "UI.EventSystem"}, {"type": "KitTests.SwipeProbe"}],
        "children": [{"name": "Pad", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0]}, {"type": "UI.Image"},
          {"type": "SwipeDetector", "enableSwipeUp": true, "enableSwipeDown": true, "enableSwipeLeft": true,
           "enableSwipeRight": false, )" + Wire("OnSwipedUp", "up") + ", " + Wire("OnSwipedDown", "down") + ", " +
                                     Wire("OnSwipedLeft", "left") + ", " + Wire("OnSwipedRight", "right") + "}]}]}");
    auto* probe = root->GetComponent<SwipeProbe>();
    struct Case {
        Vector2 delta;
        std::vector<std::string> heard;
    } cases[] = {
        {{0, 6}, {"up"}},         {{0, -120}, {"down"}},   {{-80, 20}, {"left"}},
        {{80, 0}, {}},            // right is not enabled
        {{50, 50}, {}},           // 45 degrees: neither axis
        {{0, 0}, {}},             // a press and release at one point
        {{20, 50}, {"up"}},       // about 22 degrees off vertical
    };
    for (const Case& c : cases) {
        probe->heard.clear();
        const Vector2 from{270, 480};
        script.Schedule(Frame(1), InputEvent::PointerDown(from));
        script.Schedule(Frame(2), InputEvent::PointerMove(from + c.delta));
        script.Schedule(Frame(3), InputEvent::PointerUp(from + c.delta));
        rt.Frames(3);
        EXPECT_EQ(probe->heard, c.heard) << c.delta.x << ", " << c.delta.y;
    }
}

// A drag over the playfield reports each frame's movement as a fraction of the screen times the
// sensitivity; presses on the interface and a switched-off reader report nothing.
TEST_F(KitInputTest, DragMoveReportsScreenFractions) {
    engine::GameObject* root = Build(R"({"name": "Drag", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas"}, {"type": "UI.EventSystem"}, {"type": "NorvoKit.DragMove", "sensitivity": 2}],
        "children": [{"name": "Button", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
          "pivot": [0, 0], "sizeDelta": [100, 100]}, {"type": "UI.Image"}]}]})");
    auto* drag = root->GetComponent<NorvoKit::DragMove>();
    std::vector<Vector3> values;
    drag->OnValueChange.AddListener([&](Vector3 v) { values.push_back(v); });
    drag->ChangeControlableState(true);
    EXPECT_EQ(drag->screenSize, (Vector2{540, 960}));

    script.Drag(Frame(1), {200, 300}, {308, 396}, 4);
    rt.Frames(6);
    ASSERT_EQ(values.size(), 4u);  // the press frame reports nothing
    Vector3 sum;
    for (const Vector3& v : values) {
        sum += v;
        EXPECT_EQ(v.z, 0);
    }
    EXPECT_NEAR(sum.x, 108.f / 540 * 2, 1e-5f);
    EXPECT_NEAR(sum.y, 96.f / 960 * 2, 1e-5f);
    EXPECT_FALSE(drag->active);

    values.clear();
    script.Drag(Frame(1), {50, 50}, {300, 300}, 3);  // starts on the interface
    rt.Frames(5);
    EXPECT_TRUE(values.empty());

    drag->ChangeControlableState(false);
    script.Drag(Frame(1), {200, 300}, {300, 300}, 3);
    rt.Frames(5);
    EXPECT_TRUE(values.empty());
}

// The hint shows with its animation when it first runs and hides at once in every held frame.
TEST_F(KitInputTest, JoystickHintHidesWhileHeld) {
    engine::GameObject* root = Build(R"({"name": "Hint", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas"}, {"type": "UI.UIElementGroup", "startVisible": false},
        {"type": "JoystickTutorial", "joystickUIEG": ""}],
        "children": [{"name": "Hand", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
          {"type": "UI.UIElement", "startVisible": false}]}]})");
    auto* hint = root->GetComponent<JoystickTutorial>();
    auto* group = root->GetComponent<engine::UIElementGroup>();
    int hides = 0;
    hint->OnHide.AddListener([&] { ++hides; });
    rt.Frames(1);
    EXPECT_TRUE(group->IsVisible());
    script.Schedule(Frame(1), InputEvent::PointerDown({10, 10}));
    script.Schedule(Frame(4), InputEvent::PointerUp({10, 10}));
    rt.Frames(5);
    EXPECT_FALSE(group->IsVisible());
    EXPECT_EQ(hides, 3);
}

namespace {

// Three boxes one behind the other in front of a camera at the origin looking along +z, and one
// off to the side.
class HoverTest : public KitInputTest {
protected:
    HoverTest() {
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        for (float z : {5.f, 10.f, 15.f}) probes.push_back(Box({0, 0, z}));
        side = Box({40, 0, 10});
        system = engine::GameObject::Create("Hover")->AddComponent<NorvoKit::QPointerEventSystem3D>();
    }
    HoverProbe* Box(Vector3 at) {
        engine::GameObject* o = engine::GameObject::Create("Box");
        o->GetTransform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>();
        return o->AddComponent<HoverProbe>();
    }
    void PointAt(Vector2 p) {
        script.Schedule(Frame(1), InputEvent::PointerMove(p));
        rt.Frames(2);
    }
    std::vector<HoverProbe*> probes;
    HoverProbe* side = nullptr;
    NorvoKit::QPointerEventSystem3D* system = nullptr;
};

}  // namespace

// With a buffer of two, a ray through three objects enters only the nearest two; moving off them
// exits both.
TEST_F(HoverTest, MultipleModeSeesAtMostTheBuffer) {
    PointAt({270, 480});
    EXPECT_EQ(probes[0]->enters, 1);
    EXPECT_EQ(probes[1]->enters, 1);
    EXPECT_EQ(probes[2]->enters, 0);
    EXPECT_EQ(system->curHoveredObjects.size(), 2u);
    rt.Frames(3);  // resting there enters nothing more
    EXPECT_EQ(probes[0]->enters, 1);

    PointAt({5, 5});
    EXPECT_EQ(probes[0]->exits, 1);
    EXPECT_EQ(probes[1]->exits, 1);
    EXPECT_TRUE(system->curHoveredObjects.empty());
}

// In single mode only the nearest hovers, and moving to another object exits the first.
TEST_F(HoverTest, SingleModeFollowsTheNearest) {
    system->detectMultipleObjects = false;
    PointAt({270, 480});
    EXPECT_EQ(probes[0]->enters, 1);
    EXPECT_EQ(probes[1]->enters, 0);
    EXPECT_EQ(system->curHoveredObject.Get(), probes[0]->GetGameObject());

    probes[0]->GetGameObject()->SetActive(false);
    rt.Frames(2);
    EXPECT_EQ(probes[0]->exits, 1);
    EXPECT_EQ(probes[1]->enters, 1);

    PointAt({5, 5});
    EXPECT_EQ(probes[1]->exits, 1);
    EXPECT_EQ(system->curHoveredObject.Get(), nullptr);
}

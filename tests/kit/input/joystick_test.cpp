#include <cmath>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/ui/Screen.h"
#include "kit/ui/input/Joystick.h"
#include "kit/ui/input/RectPlacement.h"
#include "tests/kit/input/InputFixture.h"

using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;
using NorvoKit::Joystick;

namespace {

// A 1080 x 1920 screen over a 540 x 960 reference: two pixels per canvas unit. The defaults give a
// base of 270 px, a stick of 135 px and a reach of 67.5 px.
class JoystickTest : public KitInputTest {
protected:
    void Make(const std::string& settings = "") {
        engine::Screen::SetSize(1080, 1920);
        root = Build(R"({"name": "HUD", "components": [{"type": "UI.RectTransform"},
            {"type": "UI.Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]},
            {"type": "UI.EventSystem"},
            {"type": "NorvoKit.Joystick", "myCanvas": "", "joystickRT": "Base", "stickRT": "Base/Stick")" +
                     settings + R"(}],
            "children": [
              {"name": "Pause", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                 "pivot": [0, 1], "sizeDelta": [100, 100]}, {"type": "UI.Image"}, {"type": "UI.Button"}]},
              {"name": "Base", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "raycastTarget": false}],
               "children": [{"name": "Stick", "components": [{"type": "UI.RectTransform"},
                  {"type": "UI.Image", "raycastTarget": false}]}]}]})");
        joystick = root->GetComponent<Joystick>();
        joystick->OnValueChange.AddListener([this](Vector3 v) { values.push_back(v); });
        base = At<engine::RectTransform>(root, "Base");
        stick = At<engine::RectTransform>(root, "Base/Stick");
        rt.Frames(1);  // set-up
    }
    Vector3 BaseCentre() { return NorvoKit::RectPlacement::WorldPosition(base); }
    Vector3 StickCentre() { return NorvoKit::RectPlacement::WorldPosition(stick); }

    engine::GameObject* root = nullptr;
    Joystick* joystick = nullptr;
    engine::RectTransform* base = nullptr;
    engine::RectTransform* stick = nullptr;
    std::vector<Vector3> values;
};

}  // namespace

// Set-up sizes the base and stick from the screen width; the stick opens where the finger lands,
// reports the clamped direction every held frame and exactly one zero on release.
TEST_F(JoystickTest, FloatingStickReportsClampedDirection) {
    Make();
    EXPECT_FLOAT_EQ(joystick->stickMaxDistance, 67.5f);
    EXPECT_FLOAT_EQ(base->sizeDelta.x, 135);
    EXPECT_FLOAT_EQ(stick->sizeDelta.x, 67.5f);
    EXPECT_FALSE(base->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(joystick->IsActive());

    const Vector2 press{600, 700};
    script.Schedule(Frame(1), InputEvent::PointerDown(press));
    script.Schedule(Frame(2), InputEvent::PointerMove({600 + 30, 700 + 40}));  // 50 px: inside the reach
    script.Schedule(Frame(3), InputEvent::PointerMove({600 + 300, 700 + 400}));  // 500 px: far outside
    script.Schedule(Frame(4), InputEvent::PointerMove({600 + 300, 700 + 400}));
    script.Schedule(Frame(5), InputEvent::PointerUp({600 + 300, 700 + 400}));
    rt.Frames(1);
    EXPECT_TRUE(joystick->BeingControlled());
    EXPECT_TRUE(base->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(values.empty());  // nothing in the opening frame
    EXPECT_NEAR(BaseCentre().x, press.x, 1e-3f);
    EXPECT_NEAR(BaseCentre().y, press.y, 1e-3f);

    rt.Frames(1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].x, 30 / 67.5f, 1e-5f);
    EXPECT_NEAR(values[0].y, 40 / 67.5f, 1e-5f);
    EXPECT_EQ(values[0].z, 0);
    EXPECT_NEAR(StickCentre().x, 630, 1e-3f);

    rt.Frames(2);  // held far outside, reported again though unchanged
    ASSERT_EQ(values.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NEAR(values[i].Magnitude(), 1, 1e-5f);
        EXPECT_NEAR(values[i].x, 0.6f, 1e-5f);
        EXPECT_NEAR(values[i].y, 0.8f, 1e-5f);
        EXPECT_EQ(values[i].z, 0);
    }
    EXPECT_NEAR(StickCentre().x, 600 + 0.6f * 67.5f, 1e-3f);
    EXPECT_NEAR(BaseCentre().x, press.x, 1e-3f);  // the base stays without following

    rt.Frames(1);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[3], Vector3::Zero());
    EXPECT_FALSE(joystick->BeingControlled());
    EXPECT_FALSE(base->GetGameObject()->ActiveSelf());
    rt.Frames(3);
    EXPECT_EQ(values.size(), 4u);
}

// Following the finger, the base trails it at exactly the reach.
TEST_F(JoystickTest, FollowInputPositionDragsTheBase) {
    Make(R"(, "followInputPosition": true)");
    script.Schedule(Frame(1), InputEvent::PointerDown({500, 500}));
    script.Schedule(Frame(2), InputEvent::PointerMove({500, 900}));
    script.Schedule(Frame(3), InputEvent::PointerMove({100, 900}));
    rt.Frames(3);
    const Vector3 finger{100, 900, 0};
    EXPECT_NEAR((finger - joystick->joystickStartPos).Magnitude(), 67.5f, 1e-3f);
    EXPECT_NEAR((finger - BaseCentre()).Magnitude(), 67.5f, 1e-2f);
    EXPECT_NEAR(StickCentre().x, 100, 1e-2f);
    EXPECT_NEAR(StickCentre().y, 900, 1e-2f);
    EXPECT_NEAR(values.back().Magnitude(), 1, 1e-5f);
}

// A press on a button with ignoreClicksOverObjects on neither opens the stick nor reports; with it
// off the same press opens it.
TEST_F(JoystickTest, PressOverInterfaceIsIgnored) {
    Make();
    const Vector2 onPause{100, 1820};  // the top-left 200 x 200 px button
    script.Schedule(Frame(1), InputEvent::PointerDown(onPause));
    script.Schedule(Frame(2), InputEvent::PointerMove({300, 1700}));
    rt.Frames(3);
    EXPECT_FALSE(joystick->BeingControlled());
    EXPECT_TRUE(values.empty());
    script.Schedule(Frame(1), InputEvent::PointerUp({300, 1700}));
    rt.Frames(1);

    joystick->ignoreClicksOverObjects = false;
    script.Schedule(Frame(1), InputEvent::PointerDown(onPause));
    rt.Frames(1);
    EXPECT_TRUE(joystick->BeingControlled());
}

// Deactivate while held lets go with one zero and stays off until Activate; while off it reports
// nothing and presses are ignored.
TEST_F(JoystickTest, DeactivateAndActivate) {
    Make();
    script.Schedule(Frame(1), InputEvent::PointerDown({500, 500}));
    script.Schedule(Frame(2), InputEvent::PointerMove({520, 500}));
    rt.Frames(2);
    ASSERT_EQ(values.size(), 1u);
    joystick->Deactivate();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], Vector3::Zero());
    EXPECT_FALSE(base->GetGameObject()->ActiveSelf());
    joystick->Deactivate();
    EXPECT_EQ(values.size(), 2u);
    rt.Frames(2);
    EXPECT_EQ(values.size(), 2u);

    // The level hub's refresh: off then on drops nothing further and leaves it on.
    joystick->Activate();
    script.Schedule(Frame(1), InputEvent::PointerUp({520, 500}));
    script.Schedule(Frame(2), InputEvent::PointerDown({400, 400}));
    script.Schedule(Frame(3), InputEvent::PointerMove({400, 420}));
    rt.Frames(3);
    EXPECT_TRUE(joystick->BeingControlled());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[2].y, 20 / 67.5f, 1e-5f);
}

// A tap that begins and ends within one frame does not leave the stick open.
TEST_F(JoystickTest, TapWithinOneFrameCloses) {
    Make();
    script.Tap(Frame(1), {500, 500});
    rt.Frames(2);
    EXPECT_FALSE(joystick->BeingControlled());
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], Vector3::Zero());
}

// A stick as large as its base has no reach: the load warns naming the object and the reach is
// clamped, so the reported direction stays finite and at most 1 long.
TEST_F(JoystickTest, ZeroReachIsClampedWithWarning) {
    Make(R"(, "stickSizeToJoystick": 1)");
    EXPECT_THAT(Messages(), testing::Contains(
        "Joystick \"HUD\": the stick has no reach (joystickSizeToScreenWidth 0.25, stickSizeToJoystick 1, "
        "stickOutDistance 0); its reach is clamped to 1 pixel"));
    EXPECT_FLOAT_EQ(joystick->stickMaxDistance, Joystick::kMinimumReach);
    script.Schedule(Frame(1), InputEvent::PointerDown({500, 500}));
    script.Schedule(Frame(2), InputEvent::PointerMove({500.5f, 500}));
    script.Schedule(Frame(3), InputEvent::PointerMove({800, 500}));
    rt.Frames(3);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0].x, 0.5f, 1e-5f);
    EXPECT_NEAR(values[1].x, 1, 1e-5f);
}

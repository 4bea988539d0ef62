/*
 * Checks how rect transforms turn anchors, pivots, offsets, scale and rotation into screen rects,
 * and how canvases scale with the screen. Most tests build a canvas from JSON, change fields, run
 * Canvas::UpdateAll and compare with hand-worked pixels. Others look at what happens without a
 * pass: rotation, scale factors, a plain transform being replaced by a rect, and elements being
 * switched on between passes. The screen's size and safe area are shared state set through static
 * calls, so the order of those calls matters within a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

using namespace engine;

namespace {

// The size is the anchor span times the parent's size, plus sizeDelta. The pivot point sits at the
// pivot's fraction of the anchor span, moved by anchoredPosition, and the rect extends around it.
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;  // screen pixels on the default 540 x 960 screen at scale 1
};

// Take the last row: the anchors span 0.5 of 540 and 0.25 of 960, so the size is 270 x 240. The
// middle of that span is (270, 840), the offset lowers it to 830, and the central pivot puts the
// lower-left corner at (135, 710). In the stretched row a negative sizeDelta acts as a margin,
// leaving 540 - 20 by 960 - 40.
const RectCase kRectCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {230, 475, 100, 50}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 520, 920}},
    {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {5, -5}, {5, 905, 100, 50}},
    {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {30, 30}, {-10, 10}, {500, 10, 30, 30}},
    {"horizontal band, pivot at its bottom", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {-100, 40}, {0, 0}, {50, 480, 440, 40}},
    {"pivot at the lower-left of a centred rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}, {270, 480, 100, 100}},
    {"anchors spanning the top quarter", {0.25f, 0.75f}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, -10}, {135, 710, 270, 240}},
};

}  // namespace

class RectLayout : public UiFixture {};

TEST_F(RectLayout, AnchorsPivotsAndOffsetsPlaceTheRectInsideTheCanvas) {
    GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [{"name": "E", "components": [{"type": "UI.RectTransform"}]}]})");
    auto* e = At<RectTransform>(root, "E");
    ASSERT_NE(e, nullptr);
    // One element serves all the cases, so each round must set all five fields or a value from the
    // row before would leak in.
    for (const RectCase& c : kRectCases) {
        e->anchorMin = c.anchorMin;
        e->anchorMax = c.anchorMax;
        e->pivot = c.pivot;
        e->sizeDelta = c.sizeDelta;
        e->anchoredPosition = c.anchoredPosition;
        Canvas::UpdateAll();
        EXPECT_TRUE(RectNear(e->ScreenRect(), c.expected)) << c.name;
        EXPECT_NEAR(e->Width(), c.expected.width, 1e-3) << c.name;
        EXPECT_NEAR(e->Height(), c.expected.height, 1e-3) << c.name;
        // For the top-left case this is (5 + 0, 905 + 50) = (5, 955), the canvas corner (0, 960)
        // moved by (5, -5).
        Vector2 pivotOnScreen{c.expected.x + c.expected.width * c.pivot.x, c.expected.y + c.expected.height * c.pivot.y};
        EXPECT_NEAR(e->Position().x, pivotOnScreen.x, 1e-3) << c.name << ": the local position follows the pivot";
        EXPECT_NEAR(e->Position().y, pivotOnScreen.y, 1e-3) << c.name;
    }
}

// The panel's scale must enlarge both its own 200 x 100 rect and the child's size, while the
// child's anchors still refer to the panel's unscaled rect.
TEST_F(RectLayout, NestedRectsInheritTheParentsRectScaleAndRotation) {
    GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [{"name": "Panel", "scale": [2, 2, 1],
                      "components": [{"type": "UI.RectTransform", "sizeDelta": [200, 100]}],
                      "children": [{"name": "Corner", "components": [{"type": "UI.RectTransform",
                          "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [20, 10]}]}]}]})");
    auto* panel = At<RectTransform>(root, "Panel");
    auto* corner = At<RectTransform>(root, "Panel/Corner");
    Canvas::UpdateAll();
    // The panel spans 400 x 200 pixels around the screen centre; its corner child is 40 x 20 in
    // the panel's upper-right corner.
    EXPECT_TRUE(RectNear(panel->ScreenRect(), {70, 380, 400, 200}));
    // The panel's upper-right corner is at (470, 580). The child's pivot is pinned there, so it
    // reaches 40 left and 20 down to (430, 560).
    EXPECT_TRUE(RectNear(corner->ScreenRect(), {430, 560, 40, 20}));

    // No layout pass follows, so the corners and the hit test must take the new rotation into
    // account when asked.
    panel->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Index 0 is the rect's own bottom-left and 2 its top-right, whichever way the rect is turned.
    // A quarter turn sends an offset (x, y) from the centre to (-y, x), so (200, 100) becomes
    // (-100, 200).
    auto corners = corner->GetWorldCorners();
    // Turned a quarter counter-clockwise about the screen centre (270, 480): the child's top-right
    // corner (470, 580) goes to (170, 680); corners stay in the rect's own order.
    EXPECT_NEAR(corners[2].x, 170, 1e-3);
    EXPECT_NEAR(corners[2].y, 680, 1e-3);
    EXPECT_NEAR(corners[0].x, 190, 1e-3);  // bottom-left (430, 560) -> (190, 640)
    EXPECT_NEAR(corners[0].y, 640, 1e-3);
    // The turned child covers x 170 to 190 and y 640 to 680. The second point is the middle of
    // where it stood before, so a test against the unrotated rect would get both answers wrong.
    EXPECT_TRUE(corner->ContainsScreenPoint({180, 670}));
    EXPECT_FALSE(corner->ContainsScreenPoint({450, 570})) << "the unrotated spot is empty now";
}

TEST_F(RectLayout, ScaleWithScreenSizeMatchesWidthHeightOrABlend) {
    GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]}],
        "children": [{"name": "TopLeft", "components": [{"type": "UI.RectTransform",
            "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 50]}]}]})");
    auto* canvas = At<Canvas>(root, "");
    auto* e = At<RectTransform>(root, "TopLeft");
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 540, 960})) << "the default screen is a 540 x 960 phone, all safe";
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1080, 1920})) << "an unset safe area follows the size";
    Screen::SetSafeArea({0, 60, 1080, 1800});
    // Setting the size once more shows that a safe area given explicitly is kept, unlike the
    // default one that followed the size above.
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 60, 1080, 1800}));
    Canvas::UpdateAll();
    // Both axes are twice the reference, so the factor is 2 whatever the width and height blend
    // is.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    EXPECT_NEAR(canvas->GetRectTransform()->Width(), 540, 1e-3) << "the canvas keeps its reference size";
    // 100 x 50 units become 200 x 100 pixels hanging from the screen's top edge at 1920. The safe
    // area ends at 1860 and does not move the element.
    EXPECT_TRUE(RectNear(e->ScreenRect(), {0, 1820, 200, 100}));

    // The width ratio is now 1080 / 540 = 2 and the height ratio 960 / 960 = 1, so the two ends of
    // the blend give different factors. They are read without a layout pass in between.
    Screen::SetSize(1080, 960);  // twice as wide, as tall
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1);
    canvas->matchWidthOrHeight = 0.5f;
    // Halfway between the logarithms of 2 and 1 lies 2 to the power 0.5, about 1.414. A plain
    // average would give 1.5.
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2.0f), 1e-5) << "a blend is logarithmic";

    // In this mode the reference resolution no longer matters: the set factor of 1.5 turns 100 x
    // 50 into 150 x 75 pixels.
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->scaleFactor = 1.5f;
    Canvas::UpdateAll();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.5f);
    EXPECT_TRUE(RectNear(e->ScreenRect(), {0, 960 - 75, 150, 75}));
}

TEST_F(RectLayout, ARectReplacesThePlainTransformKeepingPlacementAndFamily) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* o = GameObject::Create("Middle");
    GameObject* child = GameObject::Create("Child");
    GameObject* sibling = GameObject::Create("Sibling");
    // Middle is attached before Sibling, so it holds slot 0. A replacement that was simply
    // attached anew would end up in slot 1.
    o->GetTransform()->SetParent(parent->GetTransform(), false);
    sibling->GetTransform()->SetParent(parent->GetTransform(), false);
    child->GetTransform()->SetParent(o->GetTransform(), false);
    o->GetTransform()->SetLocalPosition({1, 2, 3});
    o->GetTransform()->SetLocalScale({2, 2, 2});
    // A handle can be asked whether its object still exists, which a raw pointer to the replaced
    // transform could not tell.
    Handle<Transform> old(o->GetTransform());

    // An object has one transform, so adding a rect swaps out the old one. The parent, children,
    // sibling slot and local values must all move over, and the component list must still begin
    // with the transform.
    auto* rect = o->AddComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(o->GetTransform(), rect);
    EXPECT_EQ(o->Components().front().get(), rect) << "the transform stays the first component";
    EXPECT_FALSE(old) << "handles to the replaced transform read null";
    EXPECT_EQ(rect->Parent(), parent->GetTransform());
    EXPECT_EQ(rect->SiblingIndex(), 0) << "the sibling slot is kept";
    EXPECT_EQ(child->GetTransform()->Parent(), rect);
    EXPECT_EQ(rect->LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(rect->LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(o->AddComponent<RectTransform>(), rect) << "adding it again gives the same rect";
    EXPECT_EQ(o->GetComponent<Transform>(), rect);

    // A live copy keeps the rect and its fields.
    rect->sizeDelta = {33, 44};
    // The size differs from a new rect's 100 x 100, so it can only have come from the original.
    // The child must be copied along too.
    GameObject* copy = Instantiate(o);
    ASSERT_NE(copy, nullptr);
    auto* copiedRect = dynamic_cast<RectTransform*>(copy->GetTransform());
    ASSERT_NE(copiedRect, nullptr);
    EXPECT_EQ(copiedRect->sizeDelta, (Vector2{33, 44}));
    EXPECT_EQ(copiedRect->ChildCount(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(RectLayout, UIComponentsOnAPlainObjectGiveItARectWhenTheyWake) {
    GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.Canvas"}],
        "children": [{"name": "Icon", "position": [5, 0, 0], "components": [{"type": "UI.Image"}],
                      "children": [{"name": "Badge"}]}]})");
    // The JSON gives the canvas no transform of its own kind, so this rect must have come from the
    // Canvas component.
    auto* canvasRect = dynamic_cast<RectTransform*>(root->GetTransform());
    ASSERT_NE(canvasRect, nullptr);
    // Looked up after the build, when the swap has already happened, so the pointer is to the new
    // rect and not to the replaced transform.
    GameObject* icon = root->GetTransform()->Find("Icon")->GetGameObject();
    auto* iconRect = dynamic_cast<RectTransform*>(icon->GetTransform());
    ASSERT_NE(iconRect, nullptr);
    EXPECT_EQ(iconRect->Parent(), canvasRect);
    // Badge has no UI component, yet it must stay attached when its parent's transform is
    // replaced.
    EXPECT_EQ(iconRect->GetChild(0)->GetGameObject()->Name(), "Badge");
    EXPECT_TRUE(iconRect->IsAwake());
    Canvas::UpdateAll();
    // The position of 5 in the JSON does not become an anchored offset: the layout centres the
    // rect, giving 270 - 50 and 480 - 50.
    EXPECT_TRUE(RectNear(iconRect->ScreenRect(), {220, 430, 100, 100})) << "a new rect is 100 x 100 at the centre";
}

namespace {
// Records, as its object is switched on, where a child of the object stands: a screen's own
// switch-on code that places things by its children's places.
class ChildPlaceProbe : public Component {
public:
    // Set after the component is added, so OnEnable has to cope with null and then records
    // nothing.
    Transform* child = nullptr;
    // The child's position as it was during the latest switch-on that had a child set.
    Vector3 seen;
    void OnEnable() override {
        if (child) seen = child->Position();
    }
};
}  // namespace

// The layout pass leaves switched-off elements alone, and every place game code can read is
// still the one the current layout gives: a switched-on element's at once (before the next
// pass, and to its object's own switch-on code), its children's as well, and a switched-off
// one's when its corners or centre are asked. Compared with a twin that stays on throughout.
TEST_F(RectLayout, ASwitchedOffElementTakesItsLayoutPlaceAsItIsSwitchedOnOrAskedWhereItIs) {
    // The panel's pivot lands at (10, 950). The badge hangs on its lower-right corner (210, 850)
    // and, moved by (-5, 5), stands at (205, 855).
    const std::string panel = R"({"type": "UI.RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "sizeDelta": [200, 100], "anchoredPosition": [10, -10]})";
    const std::string badge = R"([{"name": "Badge", "components": [{"type": "UI.RectTransform", "anchorMin": [1, 0],
        "anchorMax": [1, 0], "sizeDelta": [20, 20], "anchoredPosition": [-5, 5]}]}])";
    GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [{"name": "Off", "active": false, "components": [)" + panel + R"(], "children": )" + badge + R"(},
                     {"name": "On", "components": [)" + panel + R"(], "children": )" + badge + "}]}");
    auto* off = At<RectTransform>(root, "Off");
    auto* offBadge = At<RectTransform>(root, "Off/Badge");
    auto* on = At<RectTransform>(root, "On");
    auto* onBadge = At<RectTransform>(root, "On/Badge");
    // Added while the object is off and given its child before the first switch-on, so that
    // switch-on is the one recorded.
    auto* probe = off->GetGameObject()->AddComponent<ChildPlaceProbe>();
    probe->child = offBadge;
    Canvas::UpdateAll();
    // Exact comparison is meant: both twins have the same fields and parent, so their places
    // should agree to the last bit.
    const auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };

    // Never synced while off (it was built off), then switched on between passes.
    off->GetGameObject()->SetActive(true);
    EXPECT_TRUE(same(off->Position(), on->Position()));
    EXPECT_TRUE(same(offBadge->Position(), onBadge->Position()));
    EXPECT_TRUE(same(probe->seen, onBadge->Position())) << "the object's own switch-on code reads the child's place";

    // Moved while off: asked where it is, it answers with the new place; switched on, it stands there.
    off->GetGameObject()->SetActive(false);
    // Both twins get the same change, so On keeps showing where Off ought to be.
    for (RectTransform* r : {off, on}) r->anchoredPosition = {40, -30};
    Canvas::UpdateAll();
    // Off is still switched off here, so its centre must be worked out on request: (40 + 100, 930
    // - 50) = (140, 880).
    EXPECT_EQ(off->ScreenCenter().x, on->ScreenCenter().x);
    EXPECT_EQ(off->ScreenCenter().y, on->ScreenCenter().y);
    // A second move, so the switch-on below cannot lean on the place worked out for the question
    // above. The badges belong at (255, 815) now.
    for (RectTransform* r : {off, on}) r->anchoredPosition = {60, -50};
    Canvas::UpdateAll();
    off->GetGameObject()->SetActive(true);
    EXPECT_TRUE(same(off->Position(), on->Position()));
    EXPECT_TRUE(same(offBadge->Position(), onBadge->Position()));
    EXPECT_TRUE(same(probe->seen, onBadge->Position()));
    // A full pass after the switch-on must leave the badge where it was, without a further shift.
    Canvas::UpdateAll();
    EXPECT_TRUE(same(offBadge->Position(), onBadge->Position()));

    // A child switched on under a parent that stays on.
    offBadge->GetGameObject()->SetActive(false);
    for (RectTransform* r : {offBadge, onBadge}) r->sizeDelta = {30, 10};
    // Both anchors move to the panel's lower-left corner, so the badge belongs at (60 - 5, 810 +
    // 5) = (55, 815). A stale place would still read 255 across.
    for (RectTransform* r : {offBadge, onBadge}) r->anchorMin = r->anchorMax = {0, 0};
    Canvas::UpdateAll();
    // Here the parent was on throughout and already laid out, so the badge has to catch up by its
    // own switch-on and not through its parent's.
    offBadge->GetGameObject()->SetActive(true);
    EXPECT_TRUE(same(offBadge->Position(), onBadge->Position()));
}

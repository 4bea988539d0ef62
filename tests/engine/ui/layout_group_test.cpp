/*
 * Checks where layout groups put their children and what sizes they report. Each test builds a
 * canvas from JSON text, runs a layout pass through Canvas::UpdateAll, and compares the resulting
 * rects and sizes with values worked out by hand. When a test changes a field or switches a child
 * on, it runs another pass or a forced rebuild before reading rects again. Screen y grows upwards,
 * so stacking down from the group's top edge shows up as subtraction from 680.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

// BuildGroup fixes the group's size and leaves its anchors at their defaults, so a test that needs
// other anchors or more components on the group, as the content size fitter test does, calls Build
// itself.
class Layout : public UiFixture {
protected:
    // A 300 x 400 group centred on the default screen, so its top-left corner is (120, 680).
    GameObject* BuildGroup(const std::string& groupType, const std::string& groupFields, const std::string& children) {
        // groupFields is spliced in right after the type's closing quote, so it must start with
        // its own comma. children is a comma-separated run of objects without the surrounding
        // brackets, which are added here.
        return Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
            "children": [{"name": "Group", "components": [{"type": "UI.RectTransform", "sizeDelta": [300, 400]},
                {"type": ")" + groupType + R"(")" + groupFields + R"(}], "children": [)" + children + "]}]}");
    }
    // The path is relative to root, and the lookup result is dereferenced at once, so it must lead
    // to an object that has a RectTransform.
    Rect ScreenRectOf(GameObject* root, const char* path) { return At<RectTransform>(root, path)->ScreenRect(); }
};

TEST_F(Layout, AVerticalGroupStacksActiveChildrenAndSkipsInactiveAndIgnoredOnes) {
    GameObject* root = BuildGroup("UI.VerticalLayoutGroup",
        R"(, "padding": {"left": 10, "right": 20, "top": 5, "bottom": 0}, "spacing": 8)",
        R"({"name": "A", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 50]}]},
           {"name": "Hidden", "active": false, "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 70]}]},
           {"name": "Free", "components": [{"type": "UI.RectTransform", "sizeDelta": [10, 10]},
                                           {"type": "UI.LayoutElement", "ignoreLayout": true}]},
           {"name": "B", "components": [{"type": "UI.RectTransform", "sizeDelta": [60, 30]}]})");
    Canvas::UpdateAll();
    // Not controlling sizes: children keep theirs, stacked from the top-left inside the padding.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/A"), {130, 680 - 5 - 50, 100, 50}));
    // B's bottom edge comes to 587. Had Hidden counted, its 70 units and one more gap of 8 would
    // have pushed B down to 509, which is where it does land once Hidden is active.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/B"), {130, 680 - 5 - 50 - 8 - 30, 60, 30}))
        << "the inactive child takes no room";
    // Free stays centred in the group on (270, 480), so its 10 x 10 rect starts at (265, 475),
    // clear of the padding and the stacking.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/Free"), {265, 475, 10, 10})) << "ignoreLayout keeps its own rect";

    // CalculateSizes fills these three through references. Its first argument picks the axis: 0
    // for width, 1 for height.
    float min, pref, flex;
    root->GetTransform()->Find("Group")->GetGameObject()->GetComponent<LayoutGroup>()->CalculateSizes(1, min, pref, flex);
    // Top padding, A, one gap and B make 93. The bottom padding is 0, and neither Hidden nor Free
    // adds a height or a gap.
    EXPECT_FLOAT_EQ(pref, 5 + 50 + 8 + 30);

    // Activating the hidden child makes room for it at the next rebuild.
    GameObject* hidden = root->GetTransform()->Find("Group/Hidden")->GetGameObject();
    hidden->SetActive(true);
    // Rebuilds this one group at once, without a pass over all canvases.
    LayoutRebuilder::ForceRebuildLayoutImmediate(At<RectTransform>(root, "Group"));
    // A's bottom edge is at 625, so Hidden spans 547 to 617 after the gap of 8. B then hangs
    // another 8 below 547. Sibling order decides the stacking, so Hidden goes between A and B and
    // not at the end.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/Hidden"), {130, 625 - 8 - 70, 100, 70}));
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/B"), {130, 547 - 8 - 30, 60, 30}));
}

TEST_F(Layout, ChildAlignmentPlacesContentThatDoesNotFill) {
    GameObject* root = BuildGroup("UI.HorizontalLayoutGroup", R"(, "spacing": 10, "childAlignment": "MiddleCenter")",
        R"({"name": "A", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 50]}]},
           {"name": "B", "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 100]}]})");
    Canvas::UpdateAll();
    // Content is 150 wide in a 300 rect: it starts 75 in; each child is centred vertically.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/A"), {195, 455, 100, 50}));
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/B"), {305, 430, 40, 100}));

    // The content now ends at the group's right edge, 120 + 300 = 420, and rests on its bottom
    // edge, 680 - 400 = 280. B takes 380 to 420 and A, a gap of 10 to the left, takes 270 to 370.
    // The order from left to right does not change.
    At<LayoutGroup>(root, "Group")->childAlignment = TextAnchor::LowerRight;
    Canvas::UpdateAll();
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/B"), {380, 280, 40, 100}));
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/A"), {270, 280, 100, 50}));
}

TEST_F(Layout, ControlledSizesGoFromMinToPreferredThenShareTheRestByFlexibleSize) {
    GameObject* root = BuildGroup("UI.HorizontalLayoutGroup",
        R"(, "padding": {"left": 10, "right": 10}, "spacing": 20, "childControlWidth": true, "childControlHeight": true)",
        R"({"name": "A", "components": [{"type": "UI.RectTransform"},
              {"type": "UI.LayoutElement", "minWidth": 40, "preferredWidth": 100, "preferredHeight": 30}]},
           {"name": "B", "components": [{"type": "UI.RectTransform"},
              {"type": "UI.LayoutElement", "minWidth": 20, "preferredWidth": 60, "flexibleWidth": 1, "flexibleHeight": 1}]})");
    Canvas::UpdateAll();
    // Room for children: 300 - 20 padding - 20 spacing = 260; preferred total 160, so B (the only
    // flexible child) takes the other 100.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/A"), {130, 650, 100, 30}));
    // B starts at 130 + 100 + 20 = 250. It has no preferred height, but its flexible height
    // stretches it over all 400 units, while A has none and stops at its preferred 30.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/B"), {250, 280, 160, 400})) << "flexible height fills the group";

    // Between min and preferred: at width 120 the totals with padding and spacing are min 100 and
    // preferred 200, so every child sits 0.2 of the way from its min to its preferred width.
    At<RectTransform>(root, "Group")->sizeDelta.x = 120;
    Canvas::UpdateAll();
    // The fraction is (120 - 100) / (200 - 100) = 0.2, which gives A 52 and B 28. Together with 40
    // of padding and spacing they fill the 120 exactly.
    EXPECT_NEAR(At<RectTransform>(root, "Group/A")->Width(), 40 + 60 * 0.2f, 1e-3);
    EXPECT_NEAR(At<RectTransform>(root, "Group/B")->Width(), 20 + 40 * 0.2f, 1e-3);

    // Force expand: every child counts as flexible 1 and shares the surplus equally.
    At<RectTransform>(root, "Group")->sizeDelta.x = 300;
    // The width goes back to 300 first so that there is a surplus to share again. The 100 left
    // over is split 50 and 50, giving A 100 + 50 and B 60 + 50. Without the flag A had a flexible
    // width of 0 and got none of it.
    At<LayoutGroup>(root, "Group")->childForceExpandWidth = true;
    Canvas::UpdateAll();
    EXPECT_NEAR(At<RectTransform>(root, "Group/A")->Width(), 150, 1e-3);
    EXPECT_NEAR(At<RectTransform>(root, "Group/B")->Width(), 110, 1e-3);
}

// The list starts at 10 x 10, so any other size must come from the fitter. The switched-off row
// asks for 500 x 500 and would dominate both sums if it were counted.
TEST_F(Layout, AContentSizeFitterSizesAGroupToItsChildren) {
    GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [{"name": "List", "components": [
            {"type": "UI.RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [10, 10]},
            {"type": "UI.VerticalLayoutGroup", "padding": {"top": 4, "bottom": 6, "left": 2, "right": 2}, "spacing": 3,
             "childControlWidth": true, "childControlHeight": true},
            {"type": "UI.ContentSizeFitter", "horizontalFit": "PreferredSize", "verticalFit": "PreferredSize"}],
          "children": [
            {"name": "Row1", "components": [{"type": "UI.RectTransform"},
                {"type": "UI.LayoutElement", "preferredWidth": 80, "preferredHeight": 20}]},
            {"name": "Off", "active": false, "components": [{"type": "UI.RectTransform"},
                {"type": "UI.LayoutElement", "preferredWidth": 500, "preferredHeight": 500}]},
            {"name": "Label", "components": [{"type": "UI.RectTransform"},
                {"type": "UI.Text", "text": "Hello", "fontSize": 20}]}]}]})");
    Canvas::UpdateAll();
    auto* list = At<RectTransform>(root, "List");
    auto* label = At<Text>(root, "List/Label");
    // The label's size depends on the font, so it is measured here and used in the expected sums
    // instead of fixed numbers.
    float labelWidth = label->PreferredSize(0);
    float labelHeight = label->PreferredSize(1);
    // A label measuring zero would let the sums below hold without showing that its text was
    // counted, so the test stops here in that case.
    ASSERT_GT(labelWidth, 0);
    ASSERT_GT(labelHeight, 0);
    // Across the stacking axis the widest child decides the width; along it, heights and the
    // single gap add up.
    EXPECT_NEAR(list->Width(), 2 + std::max(80.0f, labelWidth) + 2, 1e-3);
    EXPECT_NEAR(list->Height(), 4 + 20 + 3 + labelHeight + 6, 1e-3);
    // With the pivot and anchors at the top-left corner, growth goes right and down, so the top
    // edge stays at 960.
    EXPECT_TRUE(RectNear(list->ScreenRect(), {0, 960 - list->Height(), list->Width(), list->Height()}))
        << "the fitter keeps the pivot in place";
    EXPECT_NEAR(At<RectTransform>(root, "List/Label")->Height(), labelHeight, 1e-3);
}

TEST_F(Layout, AGridWrapsItsCellsIntoRowsThatFitItsWidth) {
    std::string cells;
    // Five cells are one more than a row can hold, which forces a wrap. The comma goes before each
    // cell except the first, to keep the JSON list valid.
    for (int i = 0; i < 5; ++i)
        cells += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + R"(", "components": [{"type": "UI.RectTransform"}]})";
    cells += R"(, {"name": "Off", "active": false, "components": [{"type": "UI.RectTransform"}]})";
    GameObject* root = BuildGroup("UI.GridLayoutGroup", R"(, "cellSize": [64, 64], "spacing": 8)", cells);
    Canvas::UpdateAll();
    // 300 wide: four 64-unit cells with 8 between them fit (280), a fifth would not (352).
    struct Case {
        const char* path;
        int column, row;
    } cases[] = {{"Group/C0", 0, 0}, {"Group/C3", 3, 0}, {"Group/C4", 0, 1}};
    // A cell and its gap take 72 units, so C3 starts at 120 + 216 = 336, and C4 is back at 120
    // with its bottom at 680 - 72 - 64 = 544.
    for (const Case& c : cases)
        EXPECT_TRUE(RectNear(ScreenRectOf(root, c.path), {120.0f + 72 * c.column, 680.0f - 72 * c.row - 64, 64, 64}))
            << c.path;
    auto* grid = At<GridLayoutGroup>(root, "Group");
    float min, pref, flex;
    grid->CalculateSizes(1, min, pref, flex);
    EXPECT_FLOAT_EQ(pref, 64 + 8 + 64) << "two rows; the inactive child takes no cell";
    grid->CalculateSizes(0, min, pref, flex);
    // The preferred width of 352 ignores the group's actual 300, while the preferred height above
    // counts the rows that this width leads to.
    EXPECT_FLOAT_EQ(pref, 5 * 72 - 8) << "preferred: one row of every cell";

    // A column limit wraps sooner.
    grid->constraintCount = 2;
    Canvas::UpdateAll();
    // Two columns put C4, the fifth cell, alone in the third row, with its bottom at 680 - 144 -
    // 64 = 472. Three rows with two gaps are 208 high.
    EXPECT_TRUE(RectNear(ScreenRectOf(root, "Group/C4"), {120, 680 - 2 * 72 - 64, 64, 64}));
    grid->CalculateSizes(1, min, pref, flex);
    EXPECT_FLOAT_EQ(pref, 3 * 72 - 8);
}

/*
 * Checks the geometry and order of what the UI sends to be drawn. The radial fill test calls the
 * polygon builder directly and measures its area, while the canvas tests build a tree from JSON,
 * have AppendCanvasDraw fill a DrawList and inspect the commands by their variant type. Command
 * order matters throughout, since later commands are painted over earlier ones. Expected positions
 * are in screen pixels around the centre (270, 480).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "UiFixture.h"
#include "engine/present/DrawList.h"
#include "engine/present/Image.h"
#include "engine/present/SpriteLibrary.h"
#include "engine/ui/CanvasDraw.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiResources.h"

using namespace engine;

namespace {

// Shoelace formula: sums the cross products of neighbouring corners, with the modulo closing the
// loop from the last to the first. For the 100 x 100 square the sum is 20000, halved to 10000. The
// absolute value makes the winding irrelevant, so clockwise and counter-clockwise pies measure
// alike.
float PolygonArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) * 0.5f;
}

// Copies out the commands of one type in draw order; get_if gives null for the other types, which
// are skipped.
template <class T>
std::vector<T> CommandsOf(const DrawList& list) {
    std::vector<T> out;
    for (const DrawCommand& c : list.Commands())
        if (auto* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

}  // namespace

// The amounts in the table are ones at which the swept area of a square equals the fill amount,
// such as quarter turns about the centre or 45 degrees from a corner. Other amounts sweep an angle
// whose area is not proportional to it.
TEST(RadialFill, ThePieCoversTheRectInFillOrderFromItsOrigin) {
    const Rect square{0, 0, 100, 100};
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float areaFraction;
    };
    const Case cases[] = {
        {FillMethod::Radial360, 0, true, 1, 1},     {FillMethod::Radial360, 0, true, 0.5f, 0.5f},
        {FillMethod::Radial360, 2, false, 0.25f, 0.25f}, {FillMethod::Radial360, 1, true, 0.75f, 0.75f},
        {FillMethod::Radial180, 0, true, 1, 1},     {FillMethod::Radial180, 3, false, 0.5f, 0.5f},
        {FillMethod::Radial90, 0, true, 1, 1},      {FillMethod::Radial90, 2, false, 0.5f, 0.5f},
        {FillMethod::Radial360, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        auto poly = UiImage::RadialFillPolygon(square, c.method, c.origin, c.clockwise, c.amount);
        // A zero fill has no proper polygon, so fewer than three points count as no area.
        float area = poly.size() < 3 ? 0 : PolygonArea(poly);
        EXPECT_NEAR(area / 10000.0f, c.areaFraction, 1e-4)
            << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
    // From the bottom, clockwise, a quarter turn covers the lower-left quarter.
    for (Vector2 p : UiImage::RadialFillPolygon(square, FillMethod::Radial360, 0, true, 0.25f)) {
        // Area alone cannot tell which quarter is filled, so the corners are checked too. The
        // tolerance admits points lying on the centre lines.
        EXPECT_LE(p.x, 50 + 1e-3);
        EXPECT_LE(p.y, 50 + 1e-3);
    }
    // From the left corner at the bottom, counter-clockwise: the wedge hugs the bottom edge.
    for (Vector2 p : UiImage::RadialFillPolygon(square, FillMethod::Radial90, 0, false, 0.5f)) EXPECT_LE(p.y, p.x + 1e-3);
}

class CanvasDraw : public UiFixture {
protected:
    // The sprite library is reached through a static function, so "wide" would otherwise outlast
    // the test. This also runs after tests that did not create it, passing on whatever Find
    // returns for an unknown name.
    ~CanvasDraw() override { UiResources::Sprites().Destroy(UiResources::Sprites().Find("wide")); }
};

TEST_F(CanvasDraw, CanvasesDrawBySortingOrderThenHierarchyWithGroupAlpha) {
    // A 2:1 image makes preserveAspect visible: in a 100 x 100 rect the scale is the smaller of
    // 100/40 and 100/20, so it draws at 100 x 50.
    UiResources::Sprites().Create("wide", Image(40, 20, Rgba8{255, 255, 255, 255}));
    GameObject* root = Build(R"({"name": "UI", "children": [
        {"name": "Over", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas", "sortingOrder": 3}],
         "children": [{"name": "Red", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "color": "#FF0000"}]}]},
        {"name": "Under", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}, {"type": "UI.CanvasGroup", "alpha": 0.5}],
         "children": [
            {"name": "Green", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 100]},
                {"type": "UI.Image", "color": "#00FF00", "sprite": "wide", "preserveAspect": true}]},
            {"name": "Gone", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "UI.CanvasGroup", "alpha": 0}]},
            {"name": "Dial", "components": [{"type": "UI.RectTransform"},
                {"type": "UI.Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.3}]},
            {"name": "Bar", "components": [{"type": "UI.RectTransform", "sizeDelta": [200, 10]},
                {"type": "UI.Image", "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25}]},
            {"name": "Missing", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "sprite": "nope"}]}]}]})");
    ASSERT_NE(root, nullptr);
    DrawList list;
    AppendCanvasDraw(list);
    auto& cmds = list.Commands();
    // The five are Green, Dial, Bar, Missing and Red. ASSERT stops the test here because the code
    // below indexes them.
    ASSERT_EQ(cmds.size(), 5u) << "the fully transparent group adds nothing";
    // Under (order 0) first: the sprite fitted to 100 x 50 at half alpha, the dial, the bar, the
    // placeholder; then Over's red box on top.
    auto* green = std::get_if<draw::Sprite>(&cmds[0]);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->sprite, UiResources::Sprites().Find("wide"));
    EXPECT_EQ(green->size, (Vector2{100, 50}));
    EXPECT_EQ(green->center, (Vector2{270, 480}));
    // The image's own alpha of 1 is multiplied by the 0.5 of the group on its canvas.
    EXPECT_EQ(green->tint, (Color{0, 1, 0, 0.5f}));
    auto* dial = std::get_if<draw::Triangles>(&cmds[1]);
    ASSERT_NE(dial, nullptr);
    // The entries must form whole triangles, three to each.
    EXPECT_EQ(dial->count % 3, 0u);
    auto* bar = std::get_if<draw::Box>(&cmds[2]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size, (Vector2{50, 10}));
    // The full bar is 200 wide with its left edge at 170. A quarter of it is 50 wide and stays at
    // that edge, so its centre is 195.
    EXPECT_EQ(bar->center, (Vector2{270 - 100 + 25, 480}));
    auto* missing = std::get_if<draw::Sprite>(&cmds[3]);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->sprite.IsValid()) << "a missing sprite draws the placeholder";
    auto* red = std::get_if<draw::Box>(&cmds[4]);
    ASSERT_NE(red, nullptr);
    // Full alpha shows that the group on Under does not reach a different canvas.
    EXPECT_EQ(red->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the missing sprite is reported once";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "The sprite \"nope\" is missing"));
}

// The scale factor of 2 turns the 200-wide label into 400 pixels and font size 10 into 20. The
// markup splits the line into "Get ", "5", a space, the coin, a space and "now"; the two lone
// spaces take up room but give no command, while the space inside "Get " stays with its run.
TEST_F(CanvasDraw, RichTextDrawsOneTextCommandPerStyledStretchAndInlineSprites) {
    GameObject* root = Build(R"({"name": "C", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas", "scaleFactor": 2}],
        "children": [{"name": "Label", "components": [{"type": "UI.RectTransform", "sizeDelta": [200, 40]},
            {"type": "UI.Text", "fontSize": 10, "color": "#FFFFFF80",
             "text": "Get <b>5</b> <sprite name=coin> <color=yellow>now</color>"}]}]})");
    ASSERT_NE(root, nullptr);
    DrawList list;
    AppendCanvasDraw(list);
    auto texts = CommandsOf<draw::Text>(list);
    ASSERT_EQ(texts.size(), 3u) << "stretches of spaces only draw nothing";
    EXPECT_EQ(texts[0].text, "Get ");
    EXPECT_EQ(texts[1].text, "5");
    EXPECT_TRUE(texts[1].style.bold);
    EXPECT_FALSE(texts[0].style.bold);
    EXPECT_EQ(texts[2].text, "now");
    EXPECT_FLOAT_EQ(texts[0].style.size, 20) << "sizes scale with the canvas";
    EXPECT_NEAR(texts[0].style.color.a, 128 / 255.0f, 1e-4);
    // The yellow tag replaces red, green and blue but not the alpha, which is still 0x80, or 128
    // of 255, from the label's colour.
    EXPECT_NEAR(texts[2].style.color.a, 128 / 255.0f, 1e-4) << "a run's colour keeps the text's alpha";
    EXPECT_GT(texts[2].style.color.g, 0.5f);
    EXPECT_LT(texts[2].style.color.b, 0.5f) << "yellow";
    // Greater-or-equal rather than equal, since skipped spaces and the inline sprite leave gaps
    // between runs.
    for (size_t i = 1; i < texts.size(); ++i) {
        EXPECT_GE(texts[i].rect.x, texts[i - 1].rect.x + texts[i - 1].rect.width - 1e-3) << "runs go left to right";
        EXPECT_FLOAT_EQ(texts[i].rect.y, texts[0].rect.y) << "on one line";
    }
    auto sprites = CommandsOf<draw::Sprite>(list);
    // This test creates no sprite named "coin", yet its command is still expected, placed between
    // "5" and "now".
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_GT(sprites[0].center.x, texts[1].rect.x + texts[1].rect.width);
    EXPECT_LT(sprites[0].center.x, texts[2].rect.x);
    // Top-left aligned in the label's rect: the line starts at its left edge, 400 pixels wide.
    EXPECT_FLOAT_EQ(texts[0].rect.x, 270 - 200);
}

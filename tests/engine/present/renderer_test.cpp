/*
 * Draws small scenes into an offscreen target and checks chosen pixels, then tests fonts, sprites,
 * window creation and the draw list more directly. In the fixture a test fills the shared list,
 * and its first Pixel call draws that list and keeps the result in frame for later reads. A test
 * that changes the list or a sprite after that must empty frame before it reads again. The tests
 * outside the fixture build their own libraries, and some write to the test binary folder or read
 * the source data folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/present/DrawList.h"
#include "engine/present/FontLibrary.h"
#include "engine/present/Renderer.h"
#include "engine/present/SpriteLibrary.h"
#include "engine/present/Window.h"

namespace engine {
namespace {

// An offscreen 100 x 100 target over a black clear; Pixel reads with the game's bottom-left
// origin so expectations match the draw coordinates.
class OffscreenTest : public ::testing::Test {
protected:
    // gtest skips the test body after a fatal failure here, so the tests can use renderer without
    // checking it.
    void SetUp() override {
        std::string error;
        renderer = Renderer::CreateOffscreen(100, 100, sprites, fonts, error);
        ASSERT_TRUE(renderer) << error;
        list.Clear(Color::Black());
    }
    // Draws only while frame is empty, so commands added after the first call go unseen until
    // frame is reset. The y is flipped because image rows count from the top: in the 100-high
    // frame, y 5 reads row 94.
    Rgba8 Pixel(int x, int y) {
        if (frame.IsEmpty()) {
            renderer->Draw(list);
            // EXPECT rather than ASSERT, because gtest's fatal macros cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(renderer->ReadPixels(frame));
        }
        return frame.At(x, frame.Height() - 1 - y);
    }
    // The libraries come before renderer so that they outlive it: members are destroyed in reverse
    // order, and the renderer goes back to the sprites on later draws, as the replaced sprite test
    // shows.
    SpriteLibrary sprites;
    FontLibrary fonts;
    std::unique_ptr<Renderer> renderer;
    DrawList list;
    Image frame;
};

const Rgba8 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

TEST_F(OffscreenTest, ShapesLandWhereTheyWereDrawnFromTheBottomLeft) {
    list.FillRect({0, 0, 20, 10}, Color::Red());          // bottom-left corner
    list.Disc({70, 70}, 10, Color::Green());
    list.Line({0, 50}, {100, 50}, Color::Blue(), 3);
    list.Ring({30, 70}, 12, 3, Color::White());
    list.Capsule({10, 90}, {40, 90}, 4, Color::Red());
    list.FillBox({80, 20}, {20, 4}, Color::Green(), 90);  // turned upright
    list.Point({50, 20}, 3, Color::White());
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(5, 95), kBlack);  // the top is still empty
    EXPECT_EQ(Pixel(70, 70), kGreen);
    // 12 above the centre of a disc of radius 10.
    EXPECT_EQ(Pixel(70, 82), kBlack);
    EXPECT_EQ(Pixel(50, 50), kBlue);
    EXPECT_EQ(Pixel(30, 70), kBlack);  // the ring's hole
    EXPECT_EQ(Pixel(19, 70), kWhite);
    EXPECT_EQ(Pixel(7, 90), kRed);     // a round end past the segment
    EXPECT_EQ(Pixel(25, 93), kRed);
    EXPECT_EQ(Pixel(25, 96), kBlack);
    // Turned by 90 degrees, the 20 x 4 box covers x 78..82 and y 10..30, so (80, 27) is inside.
    // The next point, (87, 20), would be inside only if the box had not been turned.
    EXPECT_EQ(Pixel(80, 27), kGreen);
    EXPECT_EQ(Pixel(87, 20), kBlack);
    EXPECT_EQ(Pixel(50, 20), kWhite);
}

TEST_F(OffscreenTest, OutlinesSectorsPolygonsAndBlending) {
    list.OutlineRect({10, 10, 40, 40}, Color::White(), 2);
    const Vector2 triangle[] = {{60, 10}, {90, 10}, {75, 40}};
    list.Polygon(triangle, Color::Blue());
    list.Sector({75, 75}, 20, Color::Green(), 0, 90);  // the upper-right quarter
    list.FillRect({0, 60, 30, 30}, Color::White());
    list.FillRect({0, 60, 30, 30}, Color(0, 0, 0, 0.5f));
    EXPECT_EQ(Pixel(10, 30), kWhite);
    EXPECT_EQ(Pixel(30, 30), kBlack);  // inside the outline
    EXPECT_EQ(Pixel(75, 20), kBlue);
    // Inside the triangle's bounding box but outside the triangle: its left edge runs from (60,
    // 10) to (75, 40) and is at x 74 when y is 38.
    EXPECT_EQ(Pixel(62, 38), kBlack);
    EXPECT_EQ(Pixel(80, 80), kGreen);
    // About 7 from the centre, well within the radius of 20, so only the 0 to 90 degree range
    // keeps this point black.
    EXPECT_EQ(Pixel(70, 70), kBlack);
    Rgba8 grey = Pixel(15, 75);
    // Half-transparent black over white leaves 255 * 0.5, about 128; the tolerance allows for
    // rounding in the blend.
    EXPECT_NEAR(grey.r, 128, 2);
    EXPECT_EQ(grey.r, grey.b);
}

TEST_F(OffscreenTest, ClipRectsNestAndPop) {
    list.PushClip({0, 0, 50, 100});
    list.PushClip({25, 0, 50, 50});  // intersects to x 25..50, y 0..50
    list.FillRect({0, 0, 100, 100}, Color::Red());
    list.PopClip();
    // One pop brings back the outer clip instead of ending all clipping: the bar shows at x 10 but
    // is still cut off at x 60. Only after the second pop can the blue square appear at x 95.
    list.FillRect({0, 90, 100, 10}, Color::Green());
    list.PopClip();
    list.FillRect({90, 0, 10, 10}, Color::Blue());
    EXPECT_EQ(Pixel(30, 10), kRed);
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_EQ(Pixel(30, 60), kBlack);
    EXPECT_EQ(Pixel(10, 95), kGreen);
    EXPECT_EQ(Pixel(60, 95), kBlack);
    EXPECT_EQ(Pixel(95, 5), kBlue);
}

TEST_F(OffscreenTest, SpritesKeepTheirOrientationAndMissingOnesShowAPlaceholder) {
    // 8 x 8 sprite in quarters, rows top first: red green / blue white. (SDL's software
    // triangle filler is imprecise on textures of a pixel or two, so not smaller.)
    Image image(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) image.Set(x, y, y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite));
    }
    SpriteId sprite = sprites.Create("quad", image);
    EXPECT_EQ(sprites.Size(sprite), (Vector2{8, 8}));
    // Centred on (25, 25), the sprite covers 5..45 both ways, 5 pixels for each of its own, so the
    // four points read below fall near its corners, one in each quarter.
    list.Sprite(sprite, {25, 25}, {40, 40});
    list.Sprite(SpriteId{}, {75, 75}, {40, 40});
    EXPECT_EQ(Pixel(8, 42), kRed);    // top-left of the sprite
    EXPECT_EQ(Pixel(42, 42), kGreen);
    EXPECT_EQ(Pixel(8, 8), kBlue);
    EXPECT_EQ(Pixel(42, 8), kWhite);
    EXPECT_EQ(Pixel(75, 62), (Rgba8{255, 0, 255, 255}));
}

TEST_F(OffscreenTest, ReplacedSpriteIsUploadedAgain) {
    SpriteId sprite = sprites.Create("swatch", Image(4, 4, kRed));
    list.Sprite(sprite, {50, 50}, {20, 20});
    EXPECT_EQ(Pixel(50, 50), kRed);
    // Creating under a name already in use swaps the picture and keeps the id, so the sprite
    // command already in the list stays valid.
    EXPECT_EQ(sprites.Create("swatch", Image(4, 4, kBlue)), sprite);
    // Makes Pixel draw the unchanged list again; without it the red frame would be read a second
    // time.
    frame = Image();
    EXPECT_EQ(Pixel(50, 50), kBlue);
}

TEST_F(OffscreenTest, BackdropIsADimmedBlurOfWhatWasDrawn) {
    list.FillRect({0, 0, 50, 100}, Color::White());
    // The third argument is the generation: the last step of this test changes it alone, from 1 to
    // 2, to get a new blur. The 0.5 dims white from 255 to about 128.
    list.Backdrop({0, 0, 100, 100}, 1, 1, 0.5f, 4, 1);
    list.FillRect({40, 40, 20, 20}, Color::Red());  // the panel drawn over it
    // The first two points are 40 pixels from the white/black edge at x 50, out of the blur's
    // reach, so they show the dimming alone. The third lies on the edge.
    Rgba8 left = Pixel(10, 50), right = Pixel(90, 50), edge = Pixel(50, 10);
    EXPECT_NEAR(left.r, 128, 3);
    EXPECT_EQ(right.r, 0);
    EXPECT_GT(edge.r, 10);   // blurred across the white/black edge
    EXPECT_LT(edge.r, 120);
    EXPECT_EQ(Pixel(50, 50), kRed);

    // Same generation: the cached blur is reused even though the scene changed.
    list.Reset();
    // Reset empties the whole list, the clear from SetUp included, so it has to be added again.
    list.Clear(Color::Black());
    list.Backdrop({0, 0, 100, 100}, 1, 1, 0.5f, 4, 1);
    // Needed for the check to mean anything: the old frame also holds about 128 here, so without a
    // new draw the test would pass whether or not the blur was reused.
    frame = Image();
    EXPECT_NEAR(Pixel(10, 50).r, 128, 3);
    // A new generation renders a fresh blur of the (now black) scene.
    list.Reset();
    list.Clear(Color::Black());
    list.Backdrop({0, 0, 100, 100}, 1, 2, 0.5f, 4, 1);
    frame = Image();
    EXPECT_EQ(Pixel(10, 50).r, 0);
}

TEST_F(OffscreenTest, TextDrawsInsideItsRectWithAlignment) {
    TextStyle style;
    style.size = 20;
    style.color = Color::White();
    style.alignH = TextAlignH::Right;
    style.alignV = TextAlignV::Bottom;
    list.Text("IIII", {0, 0, 100, 50}, style);
    ASSERT_TRUE(renderer);
    // Draws and reads directly instead of through Pixel, because the loop below scans the whole
    // frame.
    renderer->Draw(list);
    ASSERT_TRUE(renderer->ReadPixels(frame));
    int lit = 0, litOutside = 0, litLeft = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // 99 - y makes y count from the bottom, as in the text's rect. The threshold leaves
            // out faint pixels at the glyph edges.
            bool on = frame.At(x, 99 - y).r > 100;
            if (!on) continue;
            ++lit;
            if (y >= 50) ++litOutside;
            if (x < 50) ++litLeft;
        }
    }
    // Guards the two zero counts below, which would also hold if no text were drawn.
    EXPECT_GT(lit, 40);
    EXPECT_EQ(litOutside, 0);
    EXPECT_EQ(litLeft, 0);  // right-aligned and short
}

TEST_F(OffscreenTest, ScreenshotWritesAPng) {
    list.Disc({50, 50}, 30, Color::Green());
    renderer->Draw(list);
    std::string path = std::string(ARENA_TEST_BINARY_DIR) + "/offscreen_shot.png";
    std::string error;
    ASSERT_TRUE(renderer->SaveScreenshot(path, error)) << error;
    // Opened at the end, so tellg gives the file size; if the file could not be opened it gives
    // -1, which fails the check as well.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_GT(static_cast<long>(in.tellg()), 100);
}

TEST(FontLibraryTest, MeasuresAndWrapsWithoutAWindow) {
    FontLibrary fonts;
    Vector2 size = fonts.MeasureText("Arena Heroes", 24);
    EXPECT_GT(size.x, 60);
    EXPECT_GT(size.y, 20);
    EXPECT_GT(fonts.MeasureText("Arena Heroes", 24, true).x, size.x);  // bold is wider
    // Twice the size should give about twice the width; 1.8 leaves room for rounding of glyph
    // widths.
    EXPECT_GT(fonts.MeasureText("Arena Heroes", 48).x, size.x * 1.8f);
    EXPECT_EQ(fonts.MeasureText("", 24).x, 0);
    EXPECT_TRUE(fonts.HasFace(false, true));  // italic comes from the upright face

    TextStyle style;
    style.size = 24;
    style.wrap = true;
    // The limit is the measured width of the 12 characters of "Arena Heroes", while this text has
    // 23, so it has to break at least once.
    TextLayout layout = fonts.Layout("one two three four five", style, size.x);
    EXPECT_GE(layout.lines.size(), 2u);
    for (const TextLine& line : layout.lines) EXPECT_LE(line.width, size.x);
    EXPECT_FLOAT_EQ(layout.size.y, layout.lineHeight * static_cast<float>(layout.lines.size()));
    style.wrap = false;
    // The final newline opens a third, empty line. With wrap off, the width of 10 breaks nothing.
    EXPECT_EQ(fonts.Layout("a\nb\n", style, 10).lines.size(), 3u);
}

TEST(FontLibraryTest, MissingFontWarnsOnceAndDrawsAPlaceholder) {
    // Created before the library so that a warning is caught whenever the font is first opened.
    LogCapture log;
    FontFiles files;
    files.regular = "/no/such/Font.ttf";
    files.bold = "/no/such/Font-Bold.ttf";
    FontLibrary fonts(files);
    Vector2 size = fonts.MeasureText("abcd", 20);
    EXPECT_GT(size.x, 0);  // an estimate keeps layout going
    // A second size must not repeat the warning, hence the count of exactly one below.
    fonts.MeasureText("abcd", 30);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Font: cannot open /no/such/Font.ttf"));

    SpriteLibrary sprites;
    std::string error;
    auto renderer = Renderer::CreateOffscreen(100, 40, sprites, fonts, error);
    ASSERT_TRUE(renderer) << error;
    DrawList list;
    list.Clear(Color::Black());
    list.Text("abcd", {0, 0, 100, 40}, TextStyle{});
    renderer->Draw(list);
    Image frame;
    ASSERT_TRUE(renderer->ReadPixels(frame));
    EXPECT_EQ(frame.At(0, 0), kWhite);  // the box's top-left corner, text is top-left aligned
}

TEST(SpriteLibraryTest, LoadsBmpAndWarnsOnAMissingFile) {
    // A 2 x 1, 24-bit BMP: blue pixel then red (stored as B, G, R, rows bottom first, padded).
    std::vector<uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0};
    std::string path = std::string(ARENA_TEST_BINARY_DIR) + "/two.bmp";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    SpriteLibrary sprites;
    SpriteId id = sprites.Load(path);
    ASSERT_TRUE(id.IsValid());
    // A second load of the same path gives back the existing sprite, so the one Destroy below ends
    // it for both callers.
    EXPECT_EQ(sprites.Load(path), id);
    EXPECT_EQ(sprites.GetImage(id)->At(0, 0), kBlue);
    EXPECT_EQ(sprites.GetImage(id)->At(1, 0), kRed);
    sprites.Destroy(id);
    EXPECT_FALSE(sprites.IsValid(id));

    LogCapture log;
    EXPECT_FALSE(sprites.Load("missing/hero.bmp").IsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sprite: cannot load missing/hero.bmp"));
}

// The shipped icons load by file name, with their transparency, and other files are ignored.
TEST(SpriteLibraryTest, LoadsAFolderOfIconsByName) {
    SpriteLibrary sprites;
    EXPECT_EQ(sprites.LoadFolder("missing/sprites"), 0);
    const std::string folder = std::string(ARENA_SOURCE_DATA_DIR) + "/sprites";
    // At least the nine icons named below; more may be added to the folder without changing this
    // test.
    EXPECT_GE(sprites.LoadFolder(folder), 9);
    for (const char* name : {"Coin", "Gem", "Skull", "RedSkull", "HeroMedal", "HeroShard", "ArenaKey", "Health", "Scrap"}) {
        SpriteId id = sprites.Find(name);
        // Fatal, because the image pointer fetched next is used without a check.
        ASSERT_TRUE(id.IsValid()) << name;
        const Image* icon = sprites.GetImage(id);
        EXPECT_EQ(icon->At(0, 0).a, 0) << name << ": the corners are transparent";
        EXPECT_EQ(icon->At(icon->Width() / 2, icon->Height() / 2).a, 255) << name << ": the middle is opaque";
    }
    EXPECT_FALSE(sprites.Find(folder + "/Coin.bmp").IsValid()) << "named by file name, not path";
}

TEST(WindowTest, NoDisplayFailsWithAReason) {
    // The failure can be provoked only where neither variable is set, so the test is skipped on a
    // desktop.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is available";
    SpriteLibrary sprites;
    FontLibrary fonts;
    std::string reason;
    EXPECT_EQ(Window::Create(DefaultWindowDef(), sprites, fonts, reason), nullptr);
    EXPECT_NE(reason.find("no display available"), std::string::npos) << reason;
}

TEST(DrawListTest, PointsShareACommandAndResetEmpties) {
    DrawList list;
    // Two points of equal size and colour are merged: one command with a count of 2, its positions
    // kept in the point pool, which Reset must empty too.
    list.Point({1, 1}, 2, Color::White());
    list.Point({2, 2}, 2, Color::White());
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(std::get<draw::Points>(list.Commands()[0]).count, 2u);
    list.Reset();
    EXPECT_TRUE(list.Commands().empty());
    EXPECT_TRUE(list.PointPool().empty());
    EXPECT_EQ(Rect::Intersect({0, 0, 10, 10}, {5, 5, 10, 10}), (Rect{5, 5, 5, 5}));
    // Rects that do not meet give width 0, not the 1 - 5 = -4 that plain subtraction of the edges
    // would leave.
    EXPECT_EQ(Rect::Intersect({0, 0, 1, 1}, {5, 5, 1, 1}).width, 0);
}

}  // namespace
}  // namespace engine

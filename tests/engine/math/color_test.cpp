/*
 * Checks how colours are parsed from text, converted to and from hue, saturation and value, and
 * blended. The parser returns whether it succeeded and writes its result through a reference, so
 * both halves are checked for good and bad text. The calls are static and keep no state between
 * cases.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/math/Vector.h"

using namespace engine;

TEST(ColorParse, HexAndNamesTable) {
    struct Case {
        std::string_view text;
        Color expected;
    };
    // A short form doubles each digit, so #F80 equals #FF8800. Without alpha digits alpha is 1,
    // and letter case does not matter in digits or names.
    const Case cases[] = {
        {"#FF0000", {1, 0, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#336699", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
        {"#aBcDeF12", {0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 0x12 / 255.0f}},
        {"#F80", {1, 0x88 / 255.0f, 0, 1}},
        {"#F808", {1, 0x88 / 255.0f, 0, 0x88 / 255.0f}},
        {"red", {1, 0, 0, 1}},
        {"White", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"ORANGE", {1, 0xa5 / 255.0f, 0, 1}},
        {"grey", {0x80 / 255.0f, 0x80 / 255.0f, 0x80 / 255.0f, 1}},
        {"lightblue", {0xad / 255.0f, 0xd8 / 255.0f, 0xe6 / 255.0f, 1}},
    };
    for (const Case& c : cases) {
        Color out;
        ASSERT_TRUE(Color::TryParseHtml(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ColorParse, BadInputIsRefusedAndLeavesTheColourAlone) {
    // Only 3, 4, 6 or 8 digits after the # are valid. The rest covers digits that are not hex, a
    // missing #, spaces, signs and a name with extra letters.
    const std::string_view bad[] = {"",        "#",         "#12",     "#12345",   "#1234567",
                                    "#123456789", "#GG0000", "FF0000",  "reddish",  " red",
                                    "#ff 000", "rgb(1,0,0)", "#-10000"};
    for (std::string_view text : bad) {
        // Starts from a colour that no entry describes, so even a partly written result would be
        // noticed.
        Color out{0.25f, 0.5f, 0.75f, 1};
        EXPECT_FALSE(Color::TryParseHtml(text, out)) << "'" << text << "'";
        EXPECT_EQ(out, Color(0.25f, 0.5f, 0.75f, 1)) << text;
    }
}

TEST(ColorHsv, RoundTripsAndKnownHues) {
    Color c = Color::HSVToRGB(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(c, Color(1, 0, 0, 1));
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1.0f, 1.0f), Color(1, 0, 0, 1));  // hue 1 wraps to red
    // A third of the hue circle is green. The fraction is not exact in a float, hence the
    // tolerance.
    Color green = Color::HSVToRGB(1.0f / 3.0f, 1.0f, 1.0f);
    EXPECT_NEAR(green.r, 0.0f, 1e-6f);
    EXPECT_NEAR(green.g, 1.0f, 1e-6f);
    EXPECT_EQ(Color::HSVToRGB(0.7f, 0.0f, 0.4f), Color(0.4f, 0.4f, 0.4f, 1));  // grey has no hue

    const Color samples[] = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.3f}, {0.5f, 0.5f, 0.1f},
                             {0.05f, 0.8f, 0.7f}, {0.3f, 0.3f, 0.3f}, {1, 0, 1}};
    for (Color s : samples) {
        float h, sat, v;
        Color::RGBToHSV(s, h, sat, v);
        EXPECT_GE(h, 0.0f);
        // Hue stays below 1 because 1 would be a second name for red. The samples include a grey,
        // which has no hue of its own but must still come back unchanged.
        EXPECT_LT(h, 1.0f);
        Color back = Color::HSVToRGB(h, sat, v);
        EXPECT_NEAR(back.r, s.r, 1e-5f);
        EXPECT_NEAR(back.g, s.g, 1e-5f);
        EXPECT_NEAR(back.b, s.b, 1e-5f);
    }
}

TEST(ColorBlend, LerpClampsIncludingAlpha) {
    Color a{0, 0, 0, 0};
    Color b{1, 0.5f, 0, 1};
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0, 0.5f));
    // A factor of 3 is cut to 1 and gives exactly b. The unclamped form below runs on past b, and
    // alpha goes with it up to 2.
    EXPECT_EQ(Color::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(Color::LerpUnclamped(a, b, 2.0f), Color(2, 1, 0, 2));
}

/*
 * Feeds markup strings to ParseRichText and checks the runs that come back. The first test passes
 * each run through Describe, so a table row can hold its expected result as short text and a
 * mismatch prints readably. That shorthand leaves out size 20 and white, so the table test has to
 * parse with exactly that base. The second test starts from a different base and reads the run
 * fields directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"

using namespace engine;

namespace {

// A compact picture of a run: flags, size and colour only where they differ from the base.
std::string Describe(const TextRun& r) {
    std::string s;
    // A sprite run is reduced to its name, so its style is not compared: the HeroShard row passes
    // whatever size the run carries.
    if (r.IsSprite()) return "[sprite " + r.sprite + "]";
    if (r.bold) s += "b ";
    if (r.italic) s += "i ";
    // With base 20, 150% gives 30 and prints as size30. 200% with 50% nested inside comes back to
    // 20 and prints nothing, which is how the table shows that nested percentages multiply.
    if (r.size != 20) s += "size" + std::to_string(static_cast<int>(r.size + 0.5f)) + " ";
    if (!(r.color == Color::White())) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X ", static_cast<int>(r.color.r * 255 + 0.5f),
                      static_cast<int>(r.color.g * 255 + 0.5f), static_cast<int>(r.color.b * 255 + 0.5f),
                      static_cast<int>(r.color.a * 255 + 0.5f));
        s += buf;
    }
    return s + "\"" + r.text + "\"";
}

struct ParseCase {
    const char* input;
    // Expected Describe strings in reading order, with marks in the order b, i, size, colour. An
    // empty list means no runs at all, not one run with empty text.
    std::vector<std::string> runs;
};

const ParseCase kCases[] = {
    {"plain", {"\"plain\""}},
    {"", {}},
    {"a <b>bold</b> word", {"\"a \"", "b \"bold\"", "\" word\""}},
    {"<i>lean</i>", {"i \"lean\""}},
    {"<b><i>both</i> b</b>", {"b i \"both\"", "b \" b\""}},
    {"<color=red>hot</color>", {"#FF0000FF \"hot\""}},
    {"<color=#00FF0080>half</color>", {"#00FF0080 \"half\""}},
    {"<color=\"#0000FF\">quoted</color>", {"#0000FFFF \"quoted\""}},
    {"<size=150%>big</size><size=50%>small</size>", {"size30 \"big\"", "size10 \"small\""}},
    {"<size=200%><size=50%>back</size></size>", {"\"back\""}},
    {"x <sprite name=coin> 5", {"\"x \"", "[sprite coin]", "\" 5\""}},
    {"<sprite name=\"gem\">", {"[sprite gem]"}},
    {"<b>run<sprite name=star>on</b>", {"b \"run\"", "[sprite star]", "b \"on\""}},
    {"<size=125%><sprite=\"HeroShard\" index=0></size> 20", {"[sprite HeroShard]", "\" 20\""}},
    {"<sprite=\"hero medal\" index=0>", {"[sprite hero medal]"}},
    {"<sprite=\"Gem\">3", {"[sprite Gem]", "\"3\""}},
    // Malformed: shown as written.
    {"<u>under</u>", {"\"<u>under</u>\""}},
    {"<b>never closed", {"\"<b>never closed\""}},
    {"closed</b> only", {"\"closed</b> only\""}},
    // A surplus close after its pair, with nothing open, is left out; a close of another kind shows.
    {"3<size=120%><sprite=\"Key\" index=0></size></size>", {"\"3\"", "[sprite Key]"}},
    {"<b>x</b></b> y</i>", {"b \"x\"", "\" y</i>\""}},
    {"<b>x</i></b>", {"b \"x</i>\""}},
    {"<color=nocolor>x</color>", {"\"<color=nocolor>x</color>\""}},
    {"<size=abc%>x</size>", {"\"<size=abc%>x</size>\""}},
    {"<size=20>x</size>", {"\"<size=20>x</size>\""}},
    {"<size=-10%>x</size>", {"\"<size=-10%>x</size>\""}},
    {"<sprite name=>", {"\"<sprite name=>\""}},
    {"<sprite=\"\" index=0>", {"\"<sprite=\"\" index=0>\""}},
    {"<sprite=\"Gem\" index=x>", {"\"<sprite=\"Gem\" index=x>\""}},
    {"<sprite=Gem index=0>", {"\"<sprite=Gem index=0>\""}},
    {"a < b > c", {"\"a < b > c\""}},
    {"1 < 2 <b>x</b>", {"\"1 < 2 \"", "b \"x\""}},
    {"<b unclosed", {"\"<b unclosed\""}},
    {"<b><i>crossed</b></i>", {"\"<b>\"", "i \"crossed</b>\""}},
    {"<B>upper</B>", {"\"<B>upper</B>\""}},
};

}  // namespace

TEST(RichText, ParsesTagsIntoStyledRunsAndKeepsMalformedTagsAsText) {
    RichTextStyle base{20, Color::White(), false, false};
    for (const ParseCase& c : kCases) {
        std::vector<std::string> got;
        for (const TextRun& r : ParseRichText(c.input, base)) got.push_back(Describe(r));
        EXPECT_EQ(got, c.runs) << "input: " << c.input;
    }
}

TEST(RichText, RunsStartFromTheBaseStyle) {
    RichTextStyle base{30, Color::Red(), true, false};
    auto runs = ParseRichText("a<i>b</i><color=blue>c</color>", base);
    // A wrong count has to end the test here, because the checks below index up to runs[2].
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].color, Color::Red());
    EXPECT_TRUE(runs[1].bold && runs[1].italic);
    EXPECT_FLOAT_EQ(runs[1].size, 30);
    // The colour tag replaces the red of the base, while the bold of the base stays on.
    EXPECT_EQ(runs[2].color, Color::Blue());
    EXPECT_TRUE(runs[2].bold);
}

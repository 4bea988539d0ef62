// The composite-format helper: tables of patterns in the invariant culture and in a device
// culture with a ',' decimal mark, and the error cases that must leave the pattern unchanged.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/Format.h"

using engine::Culture;
using engine::FormatArg;
using engine::FormatList;
using engine::LogCapture;
using engine::LogLevel;
using engine::NumberMarks;

namespace {

// One table row: `args` holds the values in index order, so {1} reads the second, and `expected`
// is the complete output.
struct Case {
    const char* pattern;
    std::vector<FormatArg> args;
    const char* expected;
};

// A failed FormatList returns its pattern, so a row such as "no items", whose output equals its
// pattern, needs the log check to tell success from failure. EXPECT lets the remaining rows run
// after a mismatch.
void ExpectTable(Culture culture, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Opened inside the loop so that an error logged by one row is not counted against the
        // next.
        LogCapture log;
        EXPECT_EQ(FormatList(culture, c.pattern, c.args), c.expected) << "pattern " << c.pattern;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "pattern " << c.pattern;
    }
}

// Restores the device culture after a test changes it.
class DeviceCultureTest : public ::testing::Test {
protected:
    // The device marks live outside the fixture, so they are copied before the test body and put
    // back even when an assertion ends the body early.
    void SetUp() override { saved = engine::CultureMarks(Culture::Device); }
    void TearDown() override { engine::SetDeviceCulture(saved); }
    NumberMarks saved;
};

// In "{{{0}}}" the outer pairs become literal braces and the inner item becomes 1. A positive
// width pads on the left, a negative one on the right, and a width shorter than the text cuts
// nothing. The first colon ends the item's head, so "{0:00:00}" has the format "00:00" and spreads
// 1234 around the second colon.
TEST(Format, ItemsEscapesAndAlignment) {
    ExpectTable(Culture::Invariant, {
        {"level_start_{0:00}", {7}, "level_start_07"},
        {"level_start_{0:00}", {123}, "level_start_123"},
        {"{1} of {0}", {10, 3}, "3 of 10"},
        {"{0}{0}", {"ab"}, "abab"},
        {"no items", {}, "no items"},
        {"", {}, ""},
        {"{{{0}}}", {1}, "{1}"},
        {"{{0}} }}{{", {}, "{0} }{"},
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,2}]", {12345}, "[12345]"},
        {"[{0,6:F1}]", {3.14159}, "[   3.1]"},
        {"[{0 , -4 :0}]", {7}, "[7   ]"},
        {"[{0,4}]", {"\xC3\xA9t\xC3\xA9"}, "[ \xC3\xA9t\xC3\xA9]"},  // widths count code points
        {"{0:00:00}", {1234}, "12:34"},
        {"{0}", {true}, "True"},
        {"{0}/{1}", {false, std::string("text")}, "False/text"},
        {"{0:F2}", {"text ignores formats"}, "text ignores formats"},
    });
}

// Without a format a number prints the shortest digits that identify it in its own type, which is
// why a third differs between float and double. The switch to an exponent also depends on the
// type: 1e16 is still plain as a double, while 1e9f is not. NaN and the infinities ignore the
// format given.
TEST(Format, DefaultTextOfNumbers) {
    ExpectTable(Culture::Invariant, {
        {"{0}", {12.0}, "12"},
        {"{0}", {1.5}, "1.5"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {1.0 / 3.0}, "0.3333333333333333"},
        {"{0}", {1.0f / 3.0f}, "0.33333334"},
        {"{0}", {-60.0}, "-60"},
        {"{0}", {100.0f}, "100"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0}", {1e-5}, "1E-05"},
        {"{0}", {1.25e-7f}, "1.25E-07"},
        {"{0}", {1e16}, "10000000000000000"},
        {"{0}", {1e17}, "1E+17"},
        {"{0}", {1e300}, "1E+300"},
        {"{0}", {5e-324}, "5E-324"},
        {"{0}", {100000000.0f}, "100000000"},
        {"{0}", {1e9f}, "1E+09"},
        {"{0}", {0.0}, "0"},
        {"{0}", {-0.0}, "0"},
        {"{0}", {std::numeric_limits<double>::quiet_NaN()}, "NaN"},
        {"{0:F2}", {std::numeric_limits<float>::infinity()}, "Infinity"},
        {"{0:0.0}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
        {"{0}", {-42}, "-42"},
        {"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        {"{0}", {size_t{7}}, "7"},
        {"{0:G}", {0.5}, "0.5"},
        {"{0:R}", {0.1}, "0.1"},
        {"{0:G3}", {12345.0}, "1.23E+04"},
        {"{0:G3}", {0.012345}, "0.0123"},
        {"{0:G2}", {12345}, "1.2E+04"},
    });
}

// These formats round the exact stored binary value, so 2.25, a true tie, goes up while 1.005,
// stored slightly lower, goes down. D counts digits without the sign: -42 with D5 is -00042. P
// multiplies by 100 first, and F, N and P default to two decimals.
TEST(Format, StandardNumberFormats) {
    ExpectTable(Culture::Invariant, {
        {"{0:F1}", {2.25}, "2.3"},    // an exact tie goes away from zero
        {"{0:F1}", {-2.25}, "-2.3"},
        {"{0:F0}", {2.5}, "3"},
        {"{0:F0}", {0.5f}, "1"},
        {"{0:F2}", {0.125}, "0.13"},
        {"{0:F2}", {1.005}, "1.00"},  // 1.005 is stored as 1.00499999999999989...
        {"{0:F2}", {2.675f}, "2.67"},  // and 2.675f as 2.67499995...
        {"{0:F1}", {9.96}, "10.0"},
        {"{0:F1}", {-0.01}, "0.0"},   // no sign on a number that reads zero
        {"{0:F}", {3}, "3.00"},
        {"{0:F3}", {12}, "12.000"},
        {"{0:f1}", {1.25f}, "1.3"},
        {"{0:F0}", {1e20}, "100000000000000000000"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N2}", {1234.5}, "1,234.50"},
        {"{0:N0}", {-999.5}, "-1,000"},
        {"{0:N0}", {0}, "0"},
        {"{0:N}", {0.5f}, "0.50"},
        {"{0:N0}", {std::numeric_limits<int64_t>::min()}, "-9,223,372,036,854,775,808"},
        {"{0:D3}", {7}, "007"},
        {"{0:D}", {-42}, "-42"},
        {"{0:D5}", {-42}, "-00042"},
        {"{0:D0}", {0}, "0"},
        {"{0:P0}", {0.25}, "25 %"},
        {"{0:P1}", {0.1234}, "12.3 %"},
        {"{0:P}", {1}, "100.00 %"},
    });
}

// Here the value is cut to its significant digits before rounding, so 2.675f becomes a tie and
// gives 2.68 where F2 gives 2.67. A 0 forces a digit and a # drops an insignificant one. Commas
// just before the point or the end divide by 1000 apiece: "0,,.0" turns 1234567 into 1.234567,
// then 1.2.
TEST(Format, CustomNumberFormats) {
    ExpectTable(Culture::Invariant, {
        {"{0:0.##}", {1.5}, "1.5"},
        {"{0:0.##}", {12.0}, "12"},
        {"{0:0.##}", {0.125}, "0.13"},
        {"{0:0.##}", {3.14159f}, "3.14"},
        {"{0:0.##}", {0.004}, "0"},
        {"{0:0.##}", {-0.004}, "0"},
        {"{0:0.00}", {2.675f}, "2.68"},   // a float is seen as 7 significant digits first
        {"{0:0.00}", {1.005}, "1.01"},    // a double as 15
        {"{0:00}", {3.7}, "04"},
        {"{0:00}", {-3}, "-03"},
        {"{0:00.0}", {5.25}, "05.3"},
        {"{0:000}", {1234}, "1234"},
        {"{0:#,##0}", {1234567}, "1,234,567"},
        {"{0:#,##0}", {0}, "0"},
        {"{0:#,##0}", {999}, "999"},
        {"{0:#,#}", {1000}, "1,000"},
        {"{0:#,##0.0}", {-1234.56}, "-1,234.6"},
        {"{0:#.##}", {0.5}, ".5"},
        {"{0:#}", {0}, ""},
        {"{0:#.0#}", {12.345}, "12.35"},
        {"{0:0%}", {0.5}, "50%"},
        {"{0:0.0%}", {0.1234f}, "12.3%"},
        {"{0:0,}", {12345}, "12"},
        {"{0:0,,.0}", {1234567.0}, "1.2"},
        {"{0:0.0,,}", {1234567.0}, "1234567.0"},  // commas after the point do nothing
        {"{0:x0 'pts'}", {5}, "x5 pts"},
        {"{0:0\\#}", {5}, "5#"},
    });
}

TEST_F(DeviceCultureTest, CommaDecimalMarkCulture) {
    engine::SetDeviceCulture({",", "."});
    ExpectTable(Culture::Device, {
        {"{0}", {1.5}, "1,5"},
        {"{0}", {12}, "12"},
        {"{0}", {1e-5}, "1E-05"},
        {"{0}", {2.5e-7}, "2,5E-07"},
        {"{0:F1}", {2.25}, "2,3"},
        {"{0:N0}", {1234567}, "1.234.567"},
        {"{0:N2}", {1234.5}, "1.234,50"},
        {"{0:P1}", {0.1234}, "12,3 %"},
        {"{0:0.##}", {1.5}, "1,5"},
        {"{0:#,##0}", {1234567}, "1.234.567"},
        {"{0:00}", {7}, "07"},
        {"{0}", {"1.5 stays text"}, "1.5 stays text"},
    });
    // The invariant culture is untouched by the device's.
    ExpectTable(Culture::Invariant, {{"{0:N1}", {1234.5}, "1,234.5"}});

    // A multi-byte group separator (French narrow no-break space); alignment counts it as one.
    engine::SetDeviceCulture({",", "\xE2\x80\xAF"});
    // The number has nine code points, so width 10 adds one space; counted in bytes it has
    // thirteen and would get none. The literal is split because a hex escape would otherwise
    // swallow the digits that follow it.
    ExpectTable(Culture::Device, {{"[{0,10:N0}]", {1234567}, "[ 1\xE2\x80\xAF" "234\xE2\x80\xAF" "567]"}});
    EXPECT_EQ(engine::Format(Culture::Device, "{0:F1}", 0.25f), "0,3");
}

TEST_F(DeviceCultureTest, DeviceCultureComesFromTheLocale) {
    // Starts from marks opposite to those of the C locale, so a reset that changed nothing would
    // fail the checks below.
    engine::SetDeviceCulture({",", "."});
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    engine::ResetDeviceCultureFromLocale();
    EXPECT_EQ(engine::CultureMarks(Culture::Device).decimalMark, ".");
    EXPECT_EQ(engine::CultureMarks(Culture::Device).groupSeparator, ",");
    // TearDown restores the marks but not the environment, so the variable is put back here. Unset
    // and empty are different states, hence the two branches.
    if (old) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST(Format, TemplateFrontEnd) {
    EXPECT_EQ(engine::Format("{0} {1} {2} {3} {4}", 1, 2LL, 0.5f, std::string("s"), true), "1 2 0.5 s True");
    EXPECT_EQ(engine::Format("plain"), "plain");
    EXPECT_EQ(engine::ToString(3.14159, "F2"), "3.14");
    EXPECT_EQ(engine::ToString(1.5f), "1.5");
    EXPECT_EQ(engine::ToString(42, "D4"), "0042");
}

// Positions are offsets into the pattern: "a {0:F1" reports the opening brace at 2, and "{0}}" the
// stray brace at 3. One bad item discards the whole result, so "{{{0}}}" comes back with its
// doubled braces intact. An index with too many digits counts as malformed, not as out of range.
TEST(Format, ErrorsLogAndReturnThePatternUnchanged) {
    struct ErrorCase {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* reason;
    };
    const std::vector<ErrorCase> cases = {
        {"{0", {1}, "unclosed item at 0"},
        {"a {0:F1", {1}, "unclosed item at 2"},
        {"{0:{1}}", {1, 2}, "unclosed item at 0"},
        {"}", {}, "unmatched '}' at 0"},
        {"{0}}", {1}, "unmatched '}' at 3"},
        {"{x}", {1}, "bad item index at 0"},
        {"{}", {1}, "bad item index at 0"},
        {"{-1}", {1}, "bad item index at 0"},
        {"{1234567}", {1}, "bad item index at 0"},
        {"{0,x}", {1}, "bad alignment at 0"},
        {"{1}", {5}, "index 1 out of range (1 values)"},
        {"{{{0}}}", {}, "index 0 out of range (0 values)"},
        {"{0:D2}", {1.5}, "format 'D2' does not apply to a number"},
        {"{0:X}", {5}, "format 'X' does not apply to an integer"},
        {"{0:R}", {5}, "format 'R' does not apply to an integer"},
        {"{0:F100}", {1.0}, "precision above 99 in format 'F100'"},
        {"{0:0.0;(0.0)}", {1.0}, "number format sections (';') are not supported"},
        {"{0:0.0E+0}", {1.0}, "exponents in custom number formats are not supported"},
        {"{0:'abc}", {1}, "unclosed quote in number format"},
    };
    for (const ErrorCase& c : cases) {
        LogCapture log;
        EXPECT_EQ(FormatList(Culture::Invariant, c.pattern, c.args), c.pattern);
        // ASSERT, because the next two lines read the first entry and must not run on an empty
        // log.
        ASSERT_EQ(log.Entries().size(), 1u) << c.pattern;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[0].message, std::string("Format: ") + c.reason + " in \"" + c.pattern + "\"");
    }
    LogCapture log;
    // ToString has no surrounding pattern to hand back, so a format that does not apply falls back
    // to the number's default text.
    EXPECT_EQ(engine::ToString(2.5, "D2"), "2.5");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Format: format 'D2' does not apply to a number"));
}

}  // namespace

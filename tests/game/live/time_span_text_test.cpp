// Time spans as text: the invariant saved form written and read back, the shorter spellings it
// accepts and the texts it refuses; the countdown's hours, minutes and seconds past a day and
// below zero.

#include <gtest/gtest.h>

#include "live/TimeSpanText.h"

namespace {

using TimeSpanText::Span;

TEST(TimeSpanText, TheInvariantFormRoundTrips) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},         {3, "00:00:03"},           {86400, "1.00:00:00"}, {93784, "1.02:03:04"},
        {-5, "-00:00:05"},       {-90061, "-1.01:01:01"},   {1.5, "00:00:01.5000000"},
        {12 * 86400 + 0.0000001, "12.00:00:00.0000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSpanText::WriteInvariant(Span(c.seconds)), c.text);
        auto back = TimeSpanText::ReadInvariant(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_NEAR(back->count(), c.seconds, 1e-7) << c.text;
    }
}

TEST(TimeSpanText, ShorterSpellingsReadAndOddTextsDoNot) {
    EXPECT_DOUBLE_EQ(TimeSpanText::ReadInvariant("2")->count(), 2 * 86400.0) << "a lone number is days";
    EXPECT_DOUBLE_EQ(TimeSpanText::ReadInvariant(" 02:03 ")->count(), 2 * 3600.0 + 180);
    EXPECT_DOUBLE_EQ(TimeSpanText::ReadInvariant("0:0:7.25")->count(), 7.25);
    for (const char* bad : {"", "tomorrow", "24:00:00", "00:60:00", "00:00:60", "1.2.3", "00:00:00.12345678", "--1", "1:", "1.02",
                            "00:00:05x"})
        EXPECT_FALSE(TimeSpanText::ReadInvariant(bad).has_value()) << bad;
}

TEST(TimeSpanText, TheCountdownShowsWholeHoursPastADayAndSignedParts) {
    EXPECT_EQ(TimeSpanText::HoursMinutesSeconds(Span(47 * 3600 + 5 * 60 + 9)), "47 : 05 : 09");
    EXPECT_EQ(TimeSpanText::HoursMinutesSeconds(Span(0)), "0 : 00 : 00");
    EXPECT_EQ(TimeSpanText::HoursMinutesSeconds(Span(59.9)), "0 : 00 : 59");
    EXPECT_EQ(TimeSpanText::HoursMinutesSeconds(Span(-65)), "0 : -01 : -05");
    EXPECT_EQ(TimeSpanText::HoursMinutesSeconds(Span(-26 * 3600 - 7)), "-26 : 00 : -07");
}

}  // namespace

// The live features' countdown texts and the saved span form: parts carry the span's sign, the
// custom forms show sizes with their padding and quoted literals, bad forms are reported and give
// nothing, and the saved form reads back to the same ticks and refuses what is not one.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "live/TimeSpanText.h"

using namespace TimeSpanText;

TEST(TimeSpanText, PartsOfASpan) {
    Parts p = Split(90061.5);  // 1 d 1 h 1 min 1.5 s
    EXPECT_EQ(p.days, 1);
    EXPECT_EQ(p.hours, 1);
    EXPECT_EQ(p.minutes, 1);
    EXPECT_EQ(p.seconds, 1);
    EXPECT_EQ(p.fraction, 5'000'000);
    EXPECT_EQ(p.TotalHours(), 25);
    p = Split(-90);
    EXPECT_EQ(p.minutes, -1);
    EXPECT_EQ(p.seconds, -30);
    EXPECT_EQ(Split(0.99999999).seconds, 0);  // cut toward zero, not rounded
    EXPECT_EQ(Split(std::nan("")).ticks, 0);
}

TEST(TimeSpanText, CustomForms) {
    struct Case {
        double seconds;
        const char* form;
        const char* text;
    };
    const Case cases[] = {
        {3725, "hh':'mm':'ss", "01:02:05"},
        {86400, "hh':'mm':'ss", "00:00:00"},  // whole days are not shown
        {86399.9, "hh':'mm':'ss", "23:59:59"},
        {-3725, "hh':'mm':'ss", "01:02:05"},  // no sign in a custom form
        {190925, "dd':'hh':'mm':'ss", "02:05:02:05"},
        {100 * 86400.0 + 5, "dd':'hh':'mm':'ss", "100:00:00:05"},
        {65, "m\\:ss", "1:05"},
        {1.25, "s\\.fff", "1.250"},
        {1.25, "s\\.FFF", "1.25"},
        {1, "s\"s\"FF", "1s"},
        {7, "%s", "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(Custom(c.seconds, c.form), c.text) << c.form << " " << c.seconds;
    EXPECT_EQ(HoursMinutesSeconds(45296), "12:34:56");
    EXPECT_EQ(DaysHoursMinutesSeconds(45296), "00:12:34:56");
}

TEST(TimeSpanText, BadFormsAreReportedAndGiveNothing) {
    engine::LogCapture log;
    for (const char* form : {"hh:mm", "hhh", "'open", "ss\\", "ddddddddd"}) EXPECT_EQ(Custom(10, form), "") << form;
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 5);
    EXPECT_EQ(log.Entries()[0].message, "Time span form \"hh:mm\": ':' is not a pattern; quote literal text");
}

TEST(TimeSpanText, SavedFormRoundTripsAndRefusesOtherText) {
    for (int64_t ticks : {int64_t{0}, int64_t{10'000'000}, -int64_t{36'610'000'000}, int64_t{5} * 86400 * 10'000'000 + 1,
                          -(int64_t{86400} * 10'000'000 + 1'234'567)})
        EXPECT_EQ(ReadConstant(WriteConstant(ticks)), ticks) << WriteConstant(ticks);
    EXPECT_EQ(WriteConstant(-(int64_t{86400} * 10'000'000 + 1'234'567)), "-1.00:00:00.1234567");
    EXPECT_EQ(WriteConstant(36'610'000'000), "01:01:01");
    EXPECT_EQ(ReadConstant(" 2.03:04:05.5 "), ((2 * 24 + 3) * 3600 + 4 * 60 + 5) * 10'000'000LL + 5'000'000);
    EXPECT_EQ(ReadConstant("03:04"), (3 * 3600 + 4 * 60) * 10'000'000LL);
    for (const char* bad : {"", "abc", "24:00:00", "1:60:00", "01:02:03x", "1.2.3", "-", "01:2:03", "123:00:00",
                            "99999999999999999.00:00:00"})
        EXPECT_FALSE(ReadConstant(bad).has_value()) << bad;
}

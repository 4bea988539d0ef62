// The launch clock across simulated restarts (the component destroyed and made again over the same
// preferences store): first launch, launch count, the saved pause time and the time away, a clock
// moved back, and saved times that do not read.

#include "ServicesFixture.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "services/clock/DateTimeManager.h"
#include "services/clock/UtcTimeText.h"

using namespace std::chrono;
using servicestest::ServicesTest;

namespace {

// Time stands still unless a test changes now, so the expected durations are exact and do not
// depend on how long the test runs.
class ClockTest : public ServicesTest {
protected:
    ClockTest() {
        now = UtcTimeText::Read("2026-03-01T10:00:00Z").value();
        // The clock is a static hook and the lambda holds this fixture's address, so the
        // destructor has to clear it; otherwise a later user of the clock would read a destroyed
        // fixture.
        DateTimeManager::clock = [this] { return now; };
    }
    ~ClockTest() override { DateTimeManager::clock = nullptr; }

    // A launch: the component is created (facts read) and its first frame runs.
    void Launch() {
        if (current) run->World().Destroy(current);
        // The frame between the destroy and the new object lets the old component go first, so
        // that two clocks do not share the preferences.
        run->Frames(1);
        current = Spawn("Clock", R"({"name": "Clock", "components": [{"type": "DateTimeManager"}]})");
        // The first frame matters: until it has run, the component does not record a pause.
        run->Frames(1);
    }
    void Quit() { engine::Application::NotifyQuitting(); }

    DateTimeManager::TimePoint now;
    engine::GameObject* current = nullptr;
};

}  // namespace

TEST_F(ClockTest, FirstLaunchThenRestartsCountLaunchesAndTimeAway) {
    Launch();
    EXPECT_TRUE(DateTimeManager::IsFirstLogin());
    EXPECT_EQ(DateTimeManager::LoginsCount(), 1);
    EXPECT_EQ(DateTimeManager::TimeSinceFirstLogin().count(), 0);
    EXPECT_EQ(DateTimeManager::PauseDuration().count(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("FirstLogin"), "2026-03-01T10:00:00.000Z");
    // The default of 1 makes a missing key fail here. The stored flag is already 0 for the next
    // launch while IsFirstLogin still answers true for this one.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsFirstLogin", 1), 0);

    now += minutes(5);
    Quit();
    EXPECT_EQ(engine::PlayerPrefs::GetString("PauseDateTime"), "2026-03-01T10:05:00.000Z");

    now += hours(2);
    Launch();
    EXPECT_FALSE(DateTimeManager::IsFirstLogin());
    EXPECT_EQ(DateTimeManager::LoginsCount(), 2);
    // The quit was saved at 10:05 and this launch is at 12:05, so the time away is 7200 seconds.
    // Counted from the first login at 10:00 it is 7500.
    EXPECT_DOUBLE_EQ(DateTimeManager::PauseDuration().count(), 2 * 3600.0);
    EXPECT_DOUBLE_EQ(DateTimeManager::TimeSinceFirstLogin().count(), 2 * 3600.0 + 300);
    EXPECT_EQ(DateTimeManager::FirstLoginDate(), UtcTimeText::Read("2026-03-01T10:00:00Z").value());
    EXPECT_EQ(DateTimeManager::LastLoginDate(), now);

    // A pause and resume inside the launch renew the time away.
    now += seconds(30);
    engine::Application::NotifyPause(true);
    EXPECT_EQ(DateTimeManager::PauseDateTime(), now);
    now += seconds(90);
    engine::Application::NotifyPause(false);
    // The pause ran from 12:05:30 to 12:07:00. The 90 seconds replace the 7200 found at launch and
    // are not added to them.
    EXPECT_DOUBLE_EQ(DateTimeManager::PauseDuration().count(), 90.0);

    // No quit comes before this launch, yet the count goes up: it depends on the component being
    // created, not on a clean exit.
    Launch();
    EXPECT_EQ(DateTimeManager::LoginsCount(), 3);
}

TEST_F(ClockTest, AClockMovedBackStillGivesAPositiveTimeAway) {
    Launch();
    Quit();
    now -= hours(3);  // the player set the device clock back
    Launch();
    // The saved time is 10:00 and the clock now says 07:00, a difference of minus three hours;
    // both durations are given by size, 10800 seconds, without the sign.
    EXPECT_DOUBLE_EQ(DateTimeManager::PauseDuration().count(), 3 * 3600.0);
    EXPECT_DOUBLE_EQ(DateTimeManager::TimeSinceFirstLogin().count(), 3 * 3600.0);
}

TEST_F(ClockTest, APauseBeforeTheFirstFrameIsNotRecorded) {
    // Launch is not used here because it would run the first frame, and the test needs the moment
    // before it.
    current = Spawn("Clock", R"({"name": "Clock", "components": [{"type": "DateTimeManager"}]})");
    engine::Application::NotifyPause(true);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PauseDateTime"));
    run->Frames(1);
    engine::Application::NotifyPause(true);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("PauseDateTime"));
}

TEST_F(ClockTest, UnreadableSavedTimesAreTreatedAsAbsent) {
    engine::PlayerPrefs::SetString("FirstLogin", "01/03/2026 10:00:00");  // a culture's text of an older build
    engine::PlayerPrefs::SetString("PauseDateTime", "garbage");
    engine::PlayerPrefs::SetInt("IsFirstLogin", 0);
    engine::PlayerPrefs::SetInt("LoginCount", 4);
    Launch();
    // The launch count is read on its own: unreadable times do not reset it, so 4 becomes 5.
    EXPECT_EQ(DateTimeManager::LoginsCount(), 5);
    EXPECT_EQ(DateTimeManager::PauseDuration().count(), 0);
    // An unreadable first login is replaced by the current time, so the span since then starts
    // again at zero.
    EXPECT_EQ(DateTimeManager::TimeSinceFirstLogin().count(), 0);
    EXPECT_EQ(DateTimeManager::FirstLoginDate(), now);
    EXPECT_EQ(engine::PlayerPrefs::GetString("FirstLogin"), "2026-03-01T10:00:00.000Z");  // renewed
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Launch clock: the saved time under \"PauseDateTime\""));
}

TEST(UtcTimeText, ReadsTheSavedFormAndTolerantVariants) {
    const auto base = UtcTimeText::Read("2026-03-01T10:00:00Z").value();
    struct Case {
        const char* text;
        double secondsFromBase;
    };
    // A space may stand for the T, surrounding white space is ignored, and a time without a zone
    // is read as UTC. An offset is subtracted to reach UTC: 12:00+02:00 and 09:30-00:30 are both
    // 10:00.
    const Case cases[] = {
        {"2026-03-01T10:00:00.000Z", 0},   {"2026-03-01 10:00:00", 0},       {" 2026-03-01T10:00:00Z\n", 0},
        {"2026-03-01T10:00:00.5Z", 0.5},   {"2026-03-01T12:00:00+02:00", 0}, {"2026-03-01T09:30:00-00:30", 0},
        {"2026-03-01T10:00:00.123456789Z", 0.123456789},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = UtcTimeText::Read(c.text);
        ASSERT_TRUE(t.has_value());
        // The tolerance of a microsecond leaves room for a clock whose tick is coarser than the
        // nine digits of the last case.
        EXPECT_NEAR(duration<double>(*t - base).count(), c.secondsFromBase, 1e-6);
    }
    EXPECT_TRUE(UtcTimeText::Read("2024-02-29T10:00:00Z").has_value());  // a leap day
    // The year limits apply after the offset: 1900-01-01T00:00:00+00:01 is 23:59 on the last day
    // of 1899 in UTC, and 2200-12-31T23:59:59-00:01 falls in 2201, so both are refused although
    // their written years are in range.
    for (const char* bad : {"", "garbage", "2026-13-01T10:00:00Z", "2025-02-29T10:00:00Z", "2026-03-01",
                            "2026-03-01T10:00:00Q", "2026-03-01T10:00:00.Z", "01/03/2026 10:00:00",
                            // outside the years the clock holds
                            "9999-12-31T23:59:59Z", "0000-01-01T00:00:00Z", "1899-12-31T23:59:59Z", "2201-01-01T00:00:00Z",
                            "1900-01-01T00:00:00+00:01", "2200-12-31T23:59:59-00:01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(UtcTimeText::Read(bad).has_value());
    }
    // This time is 0.75 seconds before 1970, a negative count. Writing it has to round down to
    // second 59 and keep 250 milliseconds; rounding toward zero would give the wrong second.
    EXPECT_EQ(UtcTimeText::Write(UtcTimeText::Read("1969-12-31T23:59:59.250Z").value()), "1969-12-31T23:59:59.250Z");
    for (const char* edge : {"1900-01-01T00:00:00.000Z", "2200-12-31T23:59:59.999Z"})
        EXPECT_EQ(UtcTimeText::Write(UtcTimeText::Read(edge).value()), edge);
    // A fraction under the millisecond before 1970 is cut to the earlier millisecond, as after it.
    EXPECT_EQ(UtcTimeText::Write(UtcTimeText::Read("1969-12-31T23:59:59.2505Z").value()), "1969-12-31T23:59:59.250Z");
    // 90061.7 seconds are one day (86400), one hour, one minute and 1.7 seconds. The fraction is
    // cut, and the day part is written only when there is one, as the next case shows.
    EXPECT_EQ(UtcTimeText::WriteSpan(duration<double>(90061.7)), "1.01:01:01");
    EXPECT_EQ(UtcTimeText::WriteSpan(duration<double>(59)), "00:00:59");
}

TEST_F(ClockTest, SavedValuesOutOfRangeAreTreatedAsAbsentOrSaturate) {
    // This local capture hides the fixture's member of the same name, so the checks below read
    // this one.
    engine::LogCapture log;
    engine::PlayerPrefs::SetString("FirstLogin", "9999-12-31T23:59:59.000Z");
    // One more launch would overflow the largest 32-bit value and turn the count negative; it has
    // to stay at the maximum, also on the second launch below.
    engine::PlayerPrefs::SetInt("LoginCount", std::numeric_limits<int32_t>::max());
    Launch();
    EXPECT_EQ(DateTimeManager::FirstLoginDate(), now);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Launch clock: the saved time under \"FirstLogin\" (\"9999-12-31T23:59:59.000Z\") does not "
                             "read as a time from 1900 to 2200; it is treated as absent."));
    EXPECT_EQ(DateTimeManager::LoginsCount(), std::numeric_limits<int32_t>::max());
    Launch();
    EXPECT_EQ(DateTimeManager::LoginsCount(), std::numeric_limits<int32_t>::max());

    // A negative count starts again from zero, so this launch is number 1 and not -4.
    engine::PlayerPrefs::SetInt("LoginCount", -5);
    Launch();
    EXPECT_EQ(DateTimeManager::LoginsCount(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Launch clock: the saved launch count (-5) is negative; it is treated as absent."));
}

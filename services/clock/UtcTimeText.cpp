/*
 * Turns moments into UTC text and back, and spans into short log text, using its own calendar
 * arithmetic so the device's time zone plays no part. Write splits a moment into whole days and a
 * time of day, then derives the date from the day count. Read walks the text with one position
 * that the small helpers advance, checks the ranges, rebuilds the day count and takes off any zone
 * offset. Nothing is kept between calls.
 */
#include "services/clock/UtcTimeText.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace UtcTimeText {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian), without the C library's time zone.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the very end and January and February
    // belong to the year before. For 2026-12-26 the era is 5, the year of era 26, the day of year
    // 300 and the day of era 9796, hence 5 * 146097 + 9796 - 719468 = 20813.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t count, int& out) {
    if (pos + count > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    // The position moves only on success; after a failure `out` may hold part of the number.
    pos += count;
    return true;
}

// A mismatch leaves the position alone, which lets Read try an optional colon and ignore the
// answer.
bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string Write(TimePoint time) {
    using namespace std::chrono;
    // Floored, so a moment before 1970 is not written a millisecond late.
    const auto ms = floor<milliseconds>(time.time_since_epoch()).count();
    int64_t secs = ms / 1000;
    int64_t milli = ms % 1000;
    // Division rounds towards zero, so a negative remainder borrows from the larger unit: -1 ms
    // becomes second -1 and 999 ms, then day -1 and second 86399, written as
    // 1969-12-31T23:59:59.999Z.
    if (milli < 0) {
        milli += 1000;
        secs -= 1;
    }
    int64_t days = secs / 86400;
    int64_t rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    // Civil date from days (inverse of DaysFromCivil).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365: day of era 9796 gives (9796 - 6) / 365 = 26,
    // then day of year 300, March-based month 9, and so December 26.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(y), m, d,
                  static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60),
                  static_cast<int>(milli));
    return buffer;
}

std::optional<TimePoint> Read(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    size_t pos = 0;
    int y, mo, d, h, mi, s;
    if (!Digits(text, pos, 4, y) || !Expect(text, pos, '-') || !Digits(text, pos, 2, mo) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, d))
        return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) return std::nullopt;
    ++pos;
    if (!Digits(text, pos, 2, h) || !Expect(text, pos, ':') || !Digits(text, pos, 2, mi) || !Expect(text, pos, ':') ||
        !Digits(text, pos, 2, s))
        return std::nullopt;
    // The month test must come before DaysInMonth, which relies on it. A second of 60 is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    int64_t nanos = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits past the ninth are consumed but dropped; a shorter fraction is scaled up
            // below, so ".25" becomes 25 and then 250000000.
            if (digits < 9) nanos = nanos * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        for (size_t i = digits; i < 9; ++i) nanos *= 10;
    }
    int64_t offsetSeconds = 0;
    if (pos < text.size()) {
        const char c = text[pos];
        if (c == 'Z' || c == 'z') {
            ++pos;
        } else if (c == '+' || c == '-') {
            ++pos;
            int oh, om;
            if (!Digits(text, pos, 2, oh)) return std::nullopt;
            // The colon is optional, so "+0200" reads like "+02:00".
            Expect(text, pos, ':');
            if (!Digits(text, pos, 2, om) || oh > 23 || om > 59) return std::nullopt;
            // The offset is subtracted later: 09:45 with "+02:00" (7200 s) is 07:45 UTC.
            offsetSeconds = (c == '+' ? 1 : -1) * (oh * 3600 + om * 60);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size()) return std::nullopt;
    using namespace std::chrono;
    const int64_t secs = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
                         mi * 60 + s - offsetSeconds;
    // The supported years are checked on the moment in UTC, so an offset cannot carry a time out.
    if (secs < DaysFromCivil(kFirstYear, 1, 1) * 86400 || secs >= DaysFromCivil(kLastYear + 1, 1, 1) * 86400)
        return std::nullopt;
    return TimePoint(duration_cast<system_clock::duration>(seconds(secs) + nanoseconds(nanos)));
}

std::string WriteSpan(std::chrono::duration<double> span) {
    double total = span.count();
    const bool negative = total < 0;
    // The size is cut to whole seconds and the sign is written apart: 93784 gives "1.02:03:04" and
    // -0.5 gives "-00:00:00".
    const int64_t whole = static_cast<int64_t>(std::floor(std::fabs(total)));
    const int64_t days = whole / 86400;
    char buffer[48];
    if (days > 0)
        std::snprintf(buffer, sizeof buffer, "%s%lld.%02d:%02d:%02d", negative ? "-" : "", static_cast<long long>(days),
                      static_cast<int>(whole / 3600 % 24), static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
    else
        std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d", negative ? "-" : "", static_cast<int>(whole / 3600 % 24),
                      static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
    return buffer;
}

}  // namespace UtcTimeText

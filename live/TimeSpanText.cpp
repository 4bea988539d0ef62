/*
 * Turns a number of seconds into display text, and a tick count into a saved text and back. The
 * work is done in ticks: Custom cuts seconds to ticks, splits them into signed parts and walks the
 * pattern from left to right, while WriteConstant splits a given count and ReadConstant rebuilds
 * one from its parts. The number writer drops signs, so only WriteConstant puts a minus in front.
 * No state is kept between calls.
 */
#include "live/TimeSpanText.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"

namespace TimeSpanText {

namespace {

constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

// Writes the size of the value without its sign. The digit count is a least width, not a limit: 5
// with 2 digits gives 05, but 123 with 2 digits stays 123.
std::string Padded(int64_t value, int digits) {
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

// How many times `c` repeats from `i`.
size_t Run(std::string_view form, size_t i, char c) {
    size_t n = 0;
    while (i + n < form.size() && form[i + n] == c) ++n;
    return n;
}

}  // namespace

int64_t ToTicks(double seconds) {
    if (std::isnan(seconds)) return 0;
    const double ticks = seconds * static_cast<double>(kTicksPerSecond);
    // Held inside what a tick count holds (and what a negation can take).
    constexpr double limit = 9.2e18;
    // Both infinities end on these two lines as well. Converting a double outside the int64 range
    // is undefined in C++, so the tests must come before the cast.
    if (ticks >= limit) return static_cast<int64_t>(limit);
    if (ticks <= -limit) return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(ticks);  // cut toward zero
}

// Each division counts whole units of the entire span, and the remainder drops what the next
// larger unit holds. C++ cuts both toward zero, so -900,000,000 ticks are -90 whole seconds, and
// -90 % 60 leaves -30.
Parts SplitTicks(int64_t ticks) {
    Parts p;
    p.ticks = ticks;
    p.days = ticks / kTicksPerDay;
    p.hours = static_cast<int>(ticks / kTicksPerHour % 24);
    p.minutes = static_cast<int>(ticks / kTicksPerMinute % 60);
    p.seconds = static_cast<int>(ticks / kTicksPerSecond % 60);
    p.fraction = ticks % kTicksPerSecond;
    return p;
}

Parts Split(double seconds) { return SplitTicks(ToTicks(seconds)); }

std::string Custom(double seconds, std::string_view form) {
    const Parts p = Split(seconds);
    std::string out;
    auto fail = [&](const std::string& why) {
        engine::Log::Error("Time span form \"" + std::string(form) + "\": " + why);
        return std::string();
    };
    // All seven digits are written first so that leading zeros count: 500,000 ticks become
    // 0500000, and "ff" then takes 05 from it.
    const std::string fraction = Padded(p.fraction, 7);
    size_t i = 0;
    // A "%" before a one-letter pattern lets it stand alone; it is otherwise not a pattern.
    if (form.size() == 2 && form[0] == '%') form.remove_prefix(1);
    while (i < form.size()) {
        const char c = form[i];
        switch (c) {
            case 'd': {
                const size_t n = Run(form, i, 'd');
                if (n > 8) return fail("more than eight 'd'");
                out += Padded(p.days, static_cast<int>(n));
                i += n;
                break;
            }
            case 'h':
            case 'm':
            case 's': {
                const size_t n = Run(form, i, c);
                if (n > 2) return fail(std::string("more than two '") + c + "'");
                const int value = c == 'h' ? p.hours : c == 'm' ? p.minutes : p.seconds;
                out += Padded(value, static_cast<int>(n));
                i += n;
                break;
            }
            case 'f':
            case 'F': {
                const size_t n = Run(form, i, c);
                if (n > 7) return fail(std::string("more than seven '") + c + "'");
                std::string digits = fraction.substr(0, n);
                if (c == 'F')
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                out += digits;
                i += n;
                break;
            }
            case '\'':
            case '"': {
                const size_t end = form.find(c, i + 1);
                if (end == std::string_view::npos) return fail("a quote is not closed");
                out += form.substr(i + 1, end - i - 1);
                i = end + 1;
                break;
            }
            case '\\':
                if (i + 1 >= form.size()) return fail("it ends with a lone '\\'");
                out += form[i + 1];
                i += 2;
                break;
            default:
                return fail(std::string("'") + c + "' is not a pattern; quote literal text");
        }
    }
    return out;
}

std::string HoursMinutesSeconds(double seconds) { return Custom(seconds, "hh':'mm':'ss"); }

std::string DaysHoursMinutesSeconds(double seconds) { return Custom(seconds, "dd':'hh':'mm':'ss"); }

std::string WriteConstant(int64_t ticks) {
    const Parts p = SplitTicks(ticks);
    // The sign is taken from the whole count because the first part written may be 0 in a negative
    // span: -900,000,000 ticks become -00:01:30.
    std::string out = ticks < 0 ? "-" : "";
    if (p.days != 0) out += Padded(p.days, 1) + ".";
    out += Padded(p.hours, 2) + ":" + Padded(p.minutes, 2) + ":" + Padded(p.seconds, 2);
    if (p.fraction != 0) out += "." + Padded(p.fraction, 7);
    return out;
}

// Reads from left to right with i as the one position, and gives nothing at the first piece that
// does not fit. The seconds may be absent, so 5:30 is five and a half hours.
std::optional<int64_t> ReadConstant(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    // Reads up to `maxDigits` digits (at least one) into `out`.
    auto number = [&](int maxDigits, int64_t& out, int& count) {
        out = 0;
        count = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && count < maxDigits) {
            out = out * 10 + (text[i] - '0');
            ++i, ++count;
        }
        return count > 0;
    };
    int64_t first = 0, days = 0, hours = 0, minutes = 0, secs = 0, fraction = 0;
    int n = 0;
    // The first number is days or hours, and only the character after it tells which: 5.04:00 has
    // 5 days and 4 hours, 5:04 has 5 hours and 4 minutes.
    if (!number(8, first, n)) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        days = first;
        ++i;
        if (!number(2, hours, n)) return std::nullopt;
    } else {
        if (n > 2) return std::nullopt;
        hours = first;
    }
    if (i >= text.size() || text[i] != ':') return std::nullopt;
    ++i;
    if (!number(2, minutes, n) || n != 2) return std::nullopt;
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!number(2, secs, n) || n != 2) return std::nullopt;
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (!number(7, fraction, n)) return std::nullopt;
            // Scales a short fraction up to ticks: ".5" leaves n at 1, is multiplied by ten six
            // times and becomes 5,000,000, half a second.
            for (; n < 7; ++n) fraction *= 10;
        }
    }
    if (i != text.size() || hours > 23 || minutes > 59 || secs > 59) return std::nullopt;
    // The highest day count accepted is 10,675,198, one less than the whole days an int64 can
    // hold, so the hours and smaller parts still fit in the sum.
    if (days > std::numeric_limits<int64_t>::max() / kTicksPerDay - 1) return std::nullopt;
    const int64_t ticks =
        days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute + secs * kTicksPerSecond + fraction;
    return negative ? -ticks : ticks;
}

}  // namespace TimeSpanText

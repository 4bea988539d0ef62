#include "live/TimeSpanText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace TimeSpanText {

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// About 29 000 years either way: far past any timer, and safe from overflow in the arithmetic.
constexpr double kMaxSeconds = 9.0e11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one run of digits (at most `maxDigits`) into `value`; false when there is none.
bool ReadNumber(std::string_view s, size_t& pos, int64_t& value, size_t maxDigits, size_t* digits = nullptr) {
    const size_t start = pos;
    value = 0;
    while (pos < s.size() && IsDigit(s[pos]) && pos - start < maxDigits) value = value * 10 + (s[pos++] - '0');
    if (pos < s.size() && IsDigit(s[pos])) return false;  // too many digits
    if (digits) *digits = pos - start;
    return pos > start;
}
}  // namespace

std::string WriteInvariant(Span span) {
    double seconds = span.count();
    if (!std::isfinite(seconds)) seconds = 0;
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    if (seconds < -kMaxSeconds) seconds = -kMaxSeconds;
    int64_t ticks = std::llround(seconds * static_cast<double>(kTicksPerSecond));
    const bool negative = ticks < 0;
    if (negative) ticks = -ticks;
    const int64_t days = ticks / kTicksPerDay;
    const int hours = static_cast<int>(ticks / kTicksPerHour % 24);
    const int minutes = static_cast<int>(ticks / kTicksPerMinute % 60);
    const int secs = static_cast<int>(ticks / kTicksPerSecond % 60);
    const int fraction = static_cast<int>(ticks % kTicksPerSecond);
    char buffer[64];
    int n = 0;
    if (days > 0)
        n = std::snprintf(buffer, sizeof buffer, "%s%lld.%02d:%02d:%02d", negative ? "-" : "", static_cast<long long>(days), hours,
                          minutes, secs);
    else
        n = std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d", negative ? "-" : "", hours, minutes, secs);
    if (fraction > 0 && n > 0) std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), ".%07d", fraction);
    return buffer;
}

std::optional<Span> ReadInvariant(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    const std::string_view s = text.substr(b, e - b);
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && s[pos] == '-') negative = true, ++pos;
    int64_t first = 0;
    if (!ReadNumber(s, pos, first, 8)) return std::nullopt;
    int64_t days = 0, hours = 0, minutes = 0, secs = 0, fraction = 0;
    if (pos == s.size()) {
        days = first;  // a lone number is days
    } else {
        if (s[pos] == '.') {
            days = first;
            ++pos;
            if (!ReadNumber(s, pos, hours, 2)) return std::nullopt;
        } else {
            hours = first;
        }
        if (pos >= s.size() || s[pos] != ':') return std::nullopt;
        ++pos;
        if (!ReadNumber(s, pos, minutes, 2)) return std::nullopt;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!ReadNumber(s, pos, secs, 2)) return std::nullopt;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                size_t digits = 0;
                if (!ReadNumber(s, pos, fraction, 7, &digits)) return std::nullopt;
                for (size_t i = digits; i < 7; ++i) fraction *= 10;
            }
        }
        if (pos != s.size()) return std::nullopt;
    }
    if (hours > 23 || minutes > 59 || secs > 59) return std::nullopt;
    const int64_t ticks = days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute + secs * kTicksPerSecond + fraction;
    const double seconds = static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
    return Span(negative ? -seconds : seconds);
}

std::string HoursMinutesSeconds(Span span) {
    double total = span.count();
    if (!std::isfinite(total)) total = 0;
    if (total > kMaxSeconds) total = kMaxSeconds;
    if (total < -kMaxSeconds) total = -kMaxSeconds;
    const int64_t whole = static_cast<int64_t>(total);  // toward zero, like each part below
    const int64_t hours = whole / 3600;
    const int minutes = static_cast<int>(whole / 60 % 60);
    const int seconds = static_cast<int>(whole % 60);
    auto twoDigits = [](int v, char* out, size_t size) {
        std::snprintf(out, size, v < 0 ? "-%02d" : "%02d", std::abs(v));
    };
    char m[8], sec[8], buffer[64];
    twoDigits(minutes, m, sizeof m);
    twoDigits(seconds, sec, sizeof sec);
    std::snprintf(buffer, sizeof buffer, "%lld : %s : %s", static_cast<long long>(hours), m, sec);
    return buffer;
}

}  // namespace TimeSpanText

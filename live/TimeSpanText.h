#pragma once
// The countdown texts of the live features (tournament clock and button, daily reward button,
// quests screen and button) and the saved form of a remaining time, in one place so every screen
// writes a span the same way.
//
// A span is a number of seconds, cut toward zero to ticks of 100 ns. Its parts are those of the
// span's whole value: days, hours 0-23, minutes 0-59, seconds 0-59 and the tick fraction, each
// carrying the span's sign, so -90 s has minutes -1 and seconds -30.
//
// Custom forms ("hh':'mm':'ss", "dd':'hh':'mm':'ss") follow the designers' time-span patterns:
//   d .. dddddddd   whole days, padded with zeros to that many digits
//   h, hh           hours of the day (hh: two digits); m, mm minutes; s, ss seconds
//   f .. fffffff    that many leading digits of the fraction; F .. FFFFFFF the same without
//                   trailing zeros (nothing at all when they are all zero)
//   'text', "text"  literal text; \c one literal character; %c a lone one-letter pattern
// Every other character is an error: the pattern is logged and the text is empty. The custom
// forms write no sign (parts are shown as their size), as the designers' tools do.
//
// The saved form ("constant" form) is "[-][d.]hh:mm:ss[.fffffff]": the days and their period only
// when there are any, the fraction only when it is not zero; it reads back to the same ticks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TimeSpanText {

inline constexpr int64_t kTicksPerSecond = 10'000'000;

struct Parts {
    int64_t ticks = 0;  // the whole span
    int64_t days = 0;
    int hours = 0, minutes = 0, seconds = 0;
    int64_t fraction = 0;  // ticks below a second, 0-9 999 999 in size
    // Whole hours of the span, days included (cut toward zero).
    int64_t TotalHours() const { return ticks / (3600 * kTicksPerSecond); }
};

// The span of `seconds` (NaN reads as 0; beyond about 29 000 years it is held at that limit).
int64_t ToTicks(double seconds);
Parts Split(double seconds);
Parts SplitTicks(int64_t ticks);

// `seconds` in the custom `form`; empty (and logged) when the form does not read.
std::string Custom(double seconds, std::string_view form);
// "hh':'mm':'ss": hours, minutes and seconds of the day, so 24 hours reads 00:00:00.
std::string HoursMinutesSeconds(double seconds);
// "dd':'hh':'mm':'ss".
std::string DaysHoursMinutesSeconds(double seconds);

// The saved form of a span, and back; a text that does not read gives nothing.
std::string WriteConstant(int64_t ticks);
std::optional<int64_t> ReadConstant(std::string_view text);

}  // namespace TimeSpanText

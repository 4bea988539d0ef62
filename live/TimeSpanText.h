#pragma once
// Time spans as text, shared by the live features' countdowns and saved timers.
//
// The saved form is the invariant one every platform reads back the same: an optional minus
// sign, optional days and a period, then hours, minutes and seconds joined by colons, then an
// optional seven-digit fraction ("1.02:03:04", "-00:00:05", "00:00:01.5000000"). Reading takes
// what that form and its shorter spellings hold ("5" is five days, "02:03" hours and minutes,
// one to seven fraction digits) with spaces around; anything else does not read.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace TimeSpanText {

using Span = std::chrono::duration<double>;  // seconds

// The invariant text of a span, to the 100-nanosecond tick.
std::string WriteInvariant(Span span);
// The span an invariant text stands for; empty when it does not read.
std::optional<Span> ReadInvariant(std::string_view text);

// "H : MM : SS": whole total hours (past a day too), then the minutes and seconds of the hour,
// two digits each. Each part carries the span's sign, so a negative span reads "0 : -01 : -05".
std::string HoursMinutesSeconds(Span span);

}  // namespace TimeSpanText

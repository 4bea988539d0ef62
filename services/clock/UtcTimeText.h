#pragma once
// The one text form the game saves moments of time in: UTC in the invariant ISO form
// "2026-12-26T07:45:03.250Z", the same whatever the device's language or time zone, so a saved
// time still reads after the player changes either. Reading is tolerant of what older saves and
// hand edits hold: a space in place of the "T", no fraction or up to nine digits of it, "Z",
// "+00:00", a numeric offset (applied) or no zone at all (taken as UTC), and spaces around.
// Anything else does not read, and callers treat the time as absent; so do moments outside the
// supported years (1900 to 2200 UTC), which the device clock cannot hold without overflowing.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace UtcTimeText {

using TimePoint = std::chrono::system_clock::time_point;

// The supported years, inclusive.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2200;

// The moment as saved text, to the millisecond.
std::string Write(TimePoint time);
// The moment a saved text stands for; empty when the text does not read as a time.
std::optional<TimePoint> Read(std::string_view text);
// A span as "[-][d.]hh:mm:ss" (whole seconds), for log lines.
std::string WriteSpan(std::chrono::duration<double> span);

}  // namespace UtcTimeText

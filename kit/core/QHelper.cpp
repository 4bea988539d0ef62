/*
 * Implements the toolbox's non-template helpers: number and list texts, pointer and screen tests,
 * distinct random picks, circle tangents and the device id. The helpers are static and independent
 * of one another; what they share is the small set of text and rounding functions at the top. The
 * device id alone outlasts a call, through the preferences store.
 */
#include "kit/core/QHelper.h"

#include <chrono>
#include <random>

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/present/Clipboard.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/text/Format.h"
#include "kit/core/NorvoDebugger.h"

namespace NorvoKit {
namespace {

// Whole hundredths of n / divisor, rounded down. In double precision n x 100 is exact (a float
// has 24 bits), and the quotient's rounding cannot carry it across a whole number unless the
// exact quotient is one, so the floor is the exact decimal floor: 1050 gives 105, not 104.
double FloorHundredths(float n, double divisor) { return std::floor(static_cast<double>(n) * 100.0 / divisor); }

// With 1234567 and a divisor of 1e6, the hundredths are floor(123.4567) = 123, which prints as
// "1.23M".
std::string Compact(float n, double divisor, const char* suffix) {
    return engine::Format("{0:0.##}{1}", FloorHundredths(n, divisor) / 100.0, suffix);
}

// The result is a view into the caller's text, so that text must outlive it. The casts matter
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A whole number with optional surrounding spaces and sign, as designers type them.
bool ParseInt(std::string_view piece, int& out) {
    piece = Trim(piece);
    // from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return false;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
    // Requiring the parse to reach the end rejects "12a"; a number too large for int fails through
    // ec.
    return ec == std::errc() && end == piece.data() + piece.size();
}

}  // namespace

std::string QHelper::CompactNumberString(float number) {
    // Negative numbers of any size also end here and are printed in full.
    if (number < 1000.0f) return engine::ToString(number, "0.##", engine::Culture::Device);
    if (number < 1000000.0f) return Compact(number, 1e3, "K");
    if (number < 1000000000.0f) return Compact(number, 1e6, "M");
    return Compact(number, 1e9, "B");
}

std::string QHelper::NumberToPosition(int number) {
    std::string text = engine::Format("{0}", number);
    // Returns before the remainder is taken, which for a negative number would be negative or zero
    // in C++.
    if (number < 0) return text;
    const int d = number % 10;
    if (d == 1) return text + (number == 11 ? "th" : "st");
    if (d == 2) return text + (number == 12 ? "th" : "nd");
    if (d == 3) return text + (number == 13 ? "th" : "rd");
    return text + "th";
}

bool QHelper::IsPointerOverSceneObject() {
    // Without a current event system there is no UI to test against, so the answer is false.
    if (!engine::EventSystem::Current()) return false;
    if (engine::EventSystem::IsPointerOverUI()) return true;
    const engine::Input* input = engine::EventSystem::GetInput();
    if (!input) return false;
    // The test above names no finger, so each touch that has just begun is tested by its own
    // finger id.
    for (const engine::Touch& t : input->Touches())
        if (t.phase == engine::TouchPhase::Began && engine::EventSystem::IsPointerOverUI(t.fingerId)) return true;
    return false;
}

bool QHelper::IsTablet() {
    const float dpi = engine::Screen::Dpi();
    // An unknown density reads as zero or less; returning here avoids dividing by it and reports
    // no tablet.
    if (dpi <= 0) return false;
    const float w = static_cast<float>(engine::Screen::Width()) / dpi;
    const float h = static_cast<float>(engine::Screen::Height()) / dpi;
    // Pythagoras on the sides in inches: 2048 x 1536 pixels at 264 dpi is about 7.8 x 5.8, a
    // diagonal near 9.7, so a tablet.
    return std::sqrt(w * w + h * h) > 6.5f;
}

std::vector<int> QHelper::RandomizeWithoutRepeat(int minNumber, int maxNumber, int outputCount) {
    std::vector<int> candidates;
    for (int i = minNumber; i < maxNumber; ++i) candidates.push_back(i);
    // A request for more numbers than the range holds is cut to the range's size: 5 out of [1, 4)
    // yields 3.
    const int count = outputCount == 0 ? static_cast<int>(candidates.size())
                                       : std::min(outputCount, static_cast<int>(candidates.size()));
    std::vector<int> result;
    // A negative outputCount leaves count negative; without the max, the cast would turn it into
    // an enormous reservation.
    result.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
        result.push_back(candidates[static_cast<size_t>(pick)]);
        // Removing the picked candidate is what prevents repeats, and it shrinks the range of the
        // next draw by one.
        candidates.erase(candidates.begin() + pick);
    }
    return result;
}

std::vector<int> QHelper::ConverStringToIntList(const std::string& s, const std::string& separator) {
    std::vector<std::string_view> pieces;
    std::string_view rest(s);
    // An empty separator would be found at position 0 for ever without consuming anything, so the
    // whole text is then treated as one number.
    if (!separator.empty()) {
        for (size_t at = rest.find(separator); at != std::string_view::npos; at = rest.find(separator)) {
            pieces.push_back(rest.substr(0, at));
            rest.remove_prefix(at + separator.size());
        }
    }
    std::vector<int> out;
    for (std::string_view piece : pieces) {
        int v = 0;
        if (ParseInt(piece, v)) out.push_back(v);
        else
            NorvoDebugger::Log("QHelper",
                               engine::Format("Skipped \"{0}\" in \"{1}\": it is not a whole number.", piece, s),
                               NorvoDebugger::LogType::Warning);
    }
    // The text after the last separator never entered pieces, so it is parsed here: in "1,2,3" the
    // loop handles 1 and 2, and this adds 3.
    int last = 0;
    if (ParseInt(rest, last)) out.push_back(last);
    return out;
}

std::string QHelper::ConvertIntListToString(const std::vector<int>& intList, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < intList.size(); ++i) {
        if (i > 0) out += separator;
        out += engine::Format("{0}", intList[i]);
    }
    return out;
}

void QHelper::TangentPointsToCircle(engine::Vector2 c, float r, engine::Vector2 p, engine::Vector2& a,
                                    engine::Vector2& b, bool& found) {
    const float d = engine::Vector2::Distance(p, c);
    // Also keeps the ratio passed to asin at 1 or below.
    if (r > d) {
        a = b = engine::Vector2{0, 0};
        found = false;
        return;
    }
    // alpha is the angle at p between the line to the centre and a tangent, beta the direction
    // from p to the centre. For c = (0, 0), r = 1 and p = (2, 0) they are 30 and 180 degrees,
    // giving a = (0.5, 0.87) and b = (0.5, -0.87).
    const float alpha = std::asin(r / d);
    const float beta = std::atan2(c.y - p.y, c.x - p.x);
    a = engine::Vector2{c.x + std::sin(beta - alpha) * r, c.y - std::cos(beta - alpha) * r};
    b = engine::Vector2{c.x - std::sin(alpha + beta) * r, c.y + std::cos(alpha + beta) * r};
    found = true;
}

void QHelper::CopyToClipboard(const std::string& s) { engine::Clipboard::SetText(s); }

std::string QHelper::GetDeviceId(bool dontUseSaved) {
    if (!dontUseSaved && engine::PlayerPrefs::HasKey(kDeviceIdKey)) return engine::PlayerPrefs::GetString(kDeviceIdKey);
    // No per-device identifier exists here: make a random 128-bit one, once per install. It draws
    // from its own stream seeded by the clock, so ids differ between installs and the game's
    // seeded sequence is not touched.
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device entropy;
    engine::RandomStream stream((static_cast<uint64_t>(entropy()) << 32) ^ static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string id;
    for (int i = 0; i < 4; ++i) {
        const uint32_t word = stream.NextUInt();
        // Takes the highest four bits first and keeps leading zeros, so each word adds exactly
        // eight digits and the id has 32.
        for (int shift = 28; shift >= 0; shift -= 4) id += kHex[(word >> shift) & 0xF];
    }
    engine::PlayerPrefs::SetString(kDeviceIdKey, id);
    return id;
}

}  // namespace NorvoKit

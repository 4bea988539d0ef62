#pragma once
// The one composite-format helper of the game: every text built from a pattern and values
// ("level_start_{0:00}", "{1} of {0}", "{0:F1}", "{0:N0}", "{0:0.##}") goes through Format.
//
// Patterns follow the composite format the designers know: `{index[,alignment][:format]}`, with
// "{{" and "}}" for literal braces. A positive alignment pads on the left (right-aligned text), a
// negative one on the right; widths count UTF-8 code points.
//
// Number formats:
//   - standard: "F<n>" fixed decimals, "N<n>" with group separators, "D<n>" integers padded with
//     zeros, "P<n>" percent ("12.5 %"), "G<n>" significant digits, "R" shortest round trip; n
//     from 0 to 99, F/N/P default to 2 decimals;
//   - custom: '0' (digit or zero), '#' (digit if any), '.', ',' (group separators between
//     placeholders, or divide by 1000 right before the point), '%' (times 100), other characters,
//     'quoted' text and \-escaped characters copied as they are. Sections (';') and exponents
//     ("0.0E+0") are not supported and are reported as errors.
//   - none ("{0}"): integers in full; float and double as the shortest text that reads back as the
//     same value at that precision (12 -> "12", 1.5 -> "1.5", 0.1f -> "0.1"), switching to an
//     exponent below 1E-04 or past 17 digits (9 for float): 1e-5 -> "1E-05"; bool as
//     "True"/"False"; text as it is. NaN and infinities read "NaN", "Infinity", "-Infinity".
//
// Rounding: a formatted number is rounded half away from zero on its exact value (2.5 -> "3" with
// "F0", 0.125 -> "0.13" with "F2"). Custom formats first round a double to 15 significant digits
// and a float to 7, as the designers' tools do, so 2.675f with "0.00" gives "2.68" while "F2" of
// the same float (exactly 2.67499995...) gives "2.67". This is display rounding only; the game's
// rule for rounding to an integer (half to even) lives in the maths module. A minus sign is
// written only when the formatted number is not zero (-0.001 with "F2" gives "0.00").
//
// Cultures: Invariant uses '.' and ','; Device takes the decimal mark and group separator from the
// user's locale (LC_ALL / LC_NUMERIC / LANG), and tests can set it.
//
// Errors never throw: a malformed pattern, an index out of range or a format that does not apply
// to the value logs an error and Format returns the pattern unchanged.

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class Culture { Invariant, Device };

// The marks a culture writes numbers with (UTF-8; a French group separator is a narrow space).
struct NumberMarks {
    std::string decimalMark = ".";
    std::string groupSeparator = ",";
};

// The marks of a culture; the device's are read from the locale on first use.
const NumberMarks& CultureMarks(Culture culture);
// Replaces the device culture's marks (tests, a language chosen in the settings).
void SetDeviceCulture(NumberMarks marks);
// Reads the device culture's marks again from the user's locale.
void ResetDeviceCultureFromLocale();

// One value given to Format. Built implicitly from bool, any integer type, float, double and
// text; text is viewed, not copied, so a FormatArg lives only as long as the call it is made for.
class FormatArg {
public:
    enum class Kind { Bool, Signed, Unsigned, Float, Double, Text };

    FormatArg(bool v) : kind_(Kind::Bool), b_(v) {}
    template <std::signed_integral T>
        requires(!std::same_as<T, char>)
    FormatArg(T v) : kind_(Kind::Signed), i_(v) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
                 !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    FormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(float v) : kind_(Kind::Float), f_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(v ? std::string_view(v) : std::string_view()) {}

    Kind GetKind() const { return kind_; }
    bool AsBool() const { return b_; }
    long long AsSigned() const { return i_; }
    unsigned long long AsUnsigned() const { return u_; }
    float AsFloat() const { return f_; }
    double AsDouble() const { return d_; }
    std::string_view AsText() const { return s_; }

private:
    Kind kind_;
    union {
        bool b_;
        long long i_;
        unsigned long long u_;
        float f_;
        double d_;
    };
    std::string_view s_;
};

// Format over an already built list of values.
std::string FormatList(Culture culture, std::string_view pattern, std::span<const FormatArg> args);

// Fills the pattern's items with the values, in the invariant culture.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(Culture::Invariant, pattern, list);
}

// Fills the pattern's items with the values, in the given culture.
template <class... Args>
std::string Format(Culture culture, std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(culture, pattern, list);
}

// One value with one number format ("F1", "0.##", empty for the default). A format that does not
// apply logs an error and gives the value's default text.
std::string ToString(const FormatArg& value, std::string_view format = {}, Culture culture = Culture::Invariant);

}  // namespace engine

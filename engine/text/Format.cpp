/*
 * Turns integers, floats, bools and text into strings, either alone (ToString) or inside a pattern
 * with {index,width:format} items (FormatList). Both go through FormatValue, which turns a number
 * into a Decimal, so that rounding, scaling and grouping work on decimal digits rather than in
 * floating point. The digits must be rounded before the sign is written, because a value that
 * rounds to zero loses its minus. The decimal mark and group separator come from the invariant set
 * or from one shared device set, read from the locale on first use and replaceable later. A format
 * that does not apply returns nullopt with a reason, which the public functions log before falling
 * back to the raw pattern or the default format.
 */
#include "engine/text/Format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A number as decimal digits: value = 0.d1d2d3... x 10^scale. No leading or trailing zeros in
// `digits`; zero has no digits and scale 0.
struct Decimal {
    // May be true for a zero too (-0.0, or a small negative rounded away); AppendSign is what
    // keeps the minus from showing.
    bool negative = false;
    std::string digits;
    // Where the decimal point falls relative to the first digit: 12.345 is "12345" with scale 2,
    // 1200 is "12" with scale 4, and 0.05 is "5" with scale -1. Multiplying by a power of ten only
    // changes this number.
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
};

// Restores the Decimal rule after digits were set or cut. Dropping trailing zeros leaves the scale
// alone, since the point is counted from the front: "1200" with scale 4 becomes "12" with scale 4,
// still 1200. If nothing remains, the scale goes back to 0, which the writers rely on for zero.
void Trim(Decimal& d) {
    size_t end = d.digits.find_last_not_of('0');
    d.digits.resize(end == std::string::npos ? 0 : end + 1);
    if (d.digits.empty()) d.scale = 0;
}

Decimal FromUnsigned(unsigned long long magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    d.digits.assign(buf, r.ptr);
    // Taken before Trim, while the digit count still equals the number of integer places.
    d.scale = static_cast<int>(d.digits.size());
    if (magnitude == 0) d.digits.clear();
    Trim(d);
    return d;
}

// Reads "123.4500" or "1.2345e+01" (as written by to_chars) into digits and scale.
Decimal Parse(const char* first, const char* last, bool negative) {
    Decimal d;
    d.negative = negative;
    // The point's position is the number of digits read before it. "1.2345e+01" gives point 1 and
    // exponent 1, so scale 2: 0.12345 x 10^2 = 12.345.
    int pointPos = -1, exponent = 0;
    for (const char* p = first; p < last; ++p) {
        if (*p == '.') pointPos = static_cast<int>(d.digits.size());
        else if (*p == 'e') {
            // from_chars does not accept a leading '+', so it is stepped over; a '-' is left for
            // it to read.
            std::from_chars(p + 1 + (p[1] == '+'), last, exponent);
            break;
        } else d.digits += *p;
    }
    if (pointPos < 0) pointPos = static_cast<int>(d.digits.size());
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) return Decimal{negative, {}, 0};
    d.digits.erase(0, lead);
    // Each leading zero removed moves the first digit one place closer to the point, or past it:
    // "0.05" is read as "005" with the point at 1, loses two zeros and ends as "5" with scale -1.
    d.scale = pointPos - static_cast<int>(lead) + exponent;
    Trim(d);
    return d;
}

// Every digit of the binary value, with no rounding at all.
template <class T>
Decimal ExactDigits(T value) {
    const bool negative = std::signbit(value);
    const double v = std::fabs(static_cast<double>(value));
    if (v == 0) return Decimal{negative, {}, 0};
    int exponent = 0;
    std::frexp(v, &exponent);
    // The lowest bit of the significand sits at 2^(exponent - bits); that many decimal places
    // hold it exactly.
    const int bits = std::is_same_v<T, float> ? 24 : 53;
    // For 0.1f, frexp gives exponent -3, so 24 + 3 = 27 places, and 0.100000001490116119384765625
    // has just that many. Large values need no decimal places, hence the floor at 0.
    const int places = std::max(0, bits - exponent);
    // Sized for the extremes: the smallest double needs 53 + 1073 = 1126 decimal places, the
    // largest has 309 integer digits.
    char buf[1600];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    return Parse(buf, r.ptr, negative);
}

// The fewest digits that read back as the same value of type T.
template <class T>
Decimal ShortestDigits(T value) {
    const bool negative = std::signbit(value);
    const T v = std::fabs(value);
    if (v == 0) return Decimal{negative, {}, 0};
    char buf[64];
    // Without a precision argument, to_chars picks the shortest form that reads back as the same
    // T. The value must stay a T here: a float widened to double would get the many digits needed
    // to tell it from other doubles.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return Parse(buf, r.ptr, negative);
}

// Keeps the first `count` digits, rounding half away from zero on the digits dropped.
void RoundTo(Decimal& d, int count) {
    // Nothing to drop, which also covers zero; the digits are not padded, as the writers supply
    // missing zeros themselves.
    if (count >= static_cast<int>(d.digits.size())) return;
    // The last place kept lies at least one place above the first digit, so the value is under a
    // tenth of that place and rounds to zero: 0.05 at no decimals has count -1.
    if (count < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    // A count of 0 is valid and looks at the first digit alone: 0.5 at no decimals drops its "5",
    // rounds up and becomes "1" with scale 1.
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        // Carries through a run of nines. 9.996 at two places keeps "999", which turns into "000";
        // the carry then goes in front as a new '1' and the scale rises from 1 to 2, giving 10.00.
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) ++d.digits[static_cast<size_t>(i)];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.scale;
        }
    }
    Trim(d);
}

// Call this after rounding: -0.001 at two places has become zero by then and prints as 0.00 with
// no minus.
void AppendSign(std::string& out, const Decimal& d) {
    if (d.negative && !d.IsZero()) out += '-';
}

// The integer part with optional group separators, then `decimals` places.
void AppendFixed(std::string& out, const Decimal& d, int decimals, const NumberMarks& marks, bool groups) {
    // At least one integer place is written, so 0.05 starts with "0". Places outside the stored
    // digits read as '0', both before the first digit and after the last.
    const int intDigits = std::max(d.scale, 1);
    for (int pos = 0; pos < intDigits; ++pos) {
        const int index = pos - (intDigits - d.scale);  // leading "0" when scale <= 0
        out += index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
        // Digits still to come before the point; a separator follows the current digit when they
        // form whole groups of three, as after the 1 and the 4 in 1,234,567.
        const int left = intDigits - pos - 1;
        if (groups && left > 0 && left % 3 == 0) out += marks.groupSeparator;
    }
    if (decimals <= 0) return;
    out += marks.decimalMark;
    for (int place = 0; place < decimals; ++place) {
        // Counts from the point into the digits. For 0.05 the scale is -1, so the first place has
        // index -1 and gives '0', and the second has index 0 and gives '5'.
        const int index = d.scale + place;
        out += index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
    }
}

// "G": plain digits, or d.dddE+xx when the exponent leaves [-4, maxDigits).
void AppendGeneral(std::string& out, const Decimal& d, int maxDigits, const NumberMarks& marks) {
    // Writes every digit it is given, so a caller with a precision must round first.
    AppendSign(out, d);
    if (d.IsZero()) {
        out += '0';
        return;
    }
    // The exponent shown is scale - 1, so these limits are in terms of scale: 0.0001 has scale -3
    // and stays plain, 0.00001 has scale -4 and becomes 1E-05.
    if (d.scale > maxDigits || d.scale < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += marks.decimalMark;
            out.append(d.digits, 1);
        }
        const int exponent = d.scale - 1;
        out += exponent < 0 ? "E-" : "E+";
        const std::string e = std::to_string(std::abs(exponent));
        if (e.size() < 2) out += '0';
        out += e;
        return;
    }
    // The decimal count is zero or negative for whole numbers (1200 is "12" with scale 4, so -2),
    // and AppendFixed then leaves out the decimal mark.
    AppendFixed(out, d, static_cast<int>(d.digits.size()) - d.scale, marks, false);
}

// A custom pattern of '0', '#', '.', ',', '%' and literals. Returns nullopt with `error` set for
// what it does not support.
std::optional<std::string> FormatCustom(Decimal d, std::string_view fmt, const NumberMarks& marks,
                                        std::string& error) {
    // The first pass over the pattern only measures it. Positions are counted in placeholders, not
    // characters: "#,##0.00" has digitCount 6, decimalPos 4, firstZero 3 and lastZero 6. Quoted
    // and escaped characters are skipped so that they do not count.
    int digitCount = 0, decimalPos = -1, firstZero = -1, lastZero = 0;
    int groupPos = -1, groupCount = 0, scaleAdjust = 0;
    bool groups = false;
    for (size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (c == '#') ++digitCount;
        else if (c == '0') {
            if (firstZero < 0) firstZero = digitCount;
            lastZero = ++digitCount;
        } else if (c == '.') {
            if (decimalPos < 0) decimalPos = digitCount;
        } else if (c == ',') {
            // A comma's meaning depends on where it stands. Directly before the point or the end
            // of the placeholders it scales by 1000, and adjacent commas add up ("0,," divides by
            // a million); between integer placeholders it turns on grouping. "#,##0," does both.
            // Commas before the first placeholder or after the point have no effect.
            if (digitCount > 0 && decimalPos < 0) {
                if (groupPos >= 0) {
                    if (groupPos == digitCount) {
                        ++groupCount;
                        continue;
                    }
                    groups = true;
                }
                groupPos = digitCount;
                groupCount = 1;
            }
        } else if (c == '%') scaleAdjust += 2;
        else if (c == '\'' || c == '"') {
            size_t close = fmt.find(c, i + 1);
            if (close == std::string_view::npos) {
                error = "unclosed quote in number format";
                return std::nullopt;
            }
            i = close;
        } else if (c == '\\') ++i;
        else if (c == ';') {
            error = "number format sections (';') are not supported";
            return std::nullopt;
        } else if ((c == 'E' || c == 'e') && i + 1 < fmt.size() &&
                   (fmt[i + 1] == '0' || ((fmt[i + 1] == '+' || fmt[i + 1] == '-') && i + 2 < fmt.size() &&
                                          fmt[i + 2] == '0'))) {
            error = "exponents in custom number formats are not supported";
            return std::nullopt;
        }
    }
    if (decimalPos < 0) decimalPos = digitCount;
    if (groupPos >= 0) {
        if (groupPos == decimalPos) scaleAdjust -= 3 * groupCount;  // "0," divides by 1000
        else groups = true;
    }
    if (!d.IsZero()) {
        // Scaling comes before rounding, so the places kept are those of the number shown: 0.1234
        // with "0.0%" becomes 12.34, then 12.3. Zero is left out because its scale must stay 0.
        d.scale += scaleAdjust;
        RoundTo(d, d.scale + digitCount - decimalPos);
    }

    // Integer places forced by the leftmost '0', fraction places forced by the rightmost one.
    const int forcedInt = firstZero >= 0 && firstZero < decimalPos ? decimalPos - firstZero : 0;
    const int forcedFrac = lastZero > decimalPos ? decimalPos - lastZero : 0;  // <= 0
    // Read after RoundTo, since a carry such as 9.9 to 10 adds an integer place. It falls by one
    // with each place handled, reaching 0 at the point and going negative in the fraction.
    int digPos = std::max(d.scale, decimalPos);  // places left of the point still to write
    int adjust = d.scale - decimalPos;           // > 0: integer digits beyond the placeholders
    size_t next = 0;
    bool pointWritten = false;

    std::string out;
    AppendSign(out, d);
    // Uses digPos before it is lowered for the current digit: at 4 the thousands digit has just
    // been written and a separator follows, while at 1 and below none does.
    auto emit = [&](char digit) {
        out += digit;
        if (groups && digPos > 1 && (digPos - 1) % 3 == 0) out += marks.groupSeparator;
    };
    for (size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
            // The first placeholder takes every integer digit the pattern has no place for.
            for (; adjust > 0; --adjust, --digPos) emit(next < d.digits.size() ? d.digits[next++] : '0');
        }
        switch (c) {
            case '#':
            case '0': {
                char digit = 0;
                // The placeholder lies left of the number's first digit. It prints a '0' only from
                // the leftmost '0' of the pattern on, so 5 gives "005" with "000" but "5" with
                // "##0". Zeros right after the point, as in 0.05, come through here too.
                if (adjust < 0) {
                    ++adjust;
                    if (digPos <= forcedInt) digit = '0';
                } else if (next < d.digits.size()) {
                    digit = d.digits[next++];
                } else if (digPos > forcedFrac) {
                    digit = '0';
                }
                if (digit) emit(digit);
                --digPos;
                break;
            }
            case '.':
                // Only the point at the real decimal position counts; a later one in the pattern
                // is ignored.
                if (digPos != 0 || pointWritten) break;
                // The mark is written only if something will follow it, a forced zero or a
                // remaining digit, so 3 with "0.##" prints as 3 and not with a trailing point.
                if (forcedFrac < 0 || (decimalPos < digitCount && next < d.digits.size())) {
                    out += marks.decimalMark;
                    pointWritten = true;
                }
                break;
            case ',':
                break;
            case '%':
                out += '%';
                break;
            case '\'':
            case '"': {
                // The closing quote is certain to exist, as the first pass returned an error for
                // an unclosed one. Both passes must skip quotes and escapes in the same way for
                // this to hold.
                size_t close = fmt.find(c, i + 1);
                out.append(fmt.substr(i + 1, close - i - 1));
                i = close;
                break;
            }
            case '\\':
                if (i + 1 < fmt.size()) out += fmt[++i];
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The value as a Decimal, or nullopt for NaN and infinities (written as `special`).
struct NumberValue {
    // Tells FormatValue whether D is allowed and R refused, and that the digits need no limit in a
    // custom pattern.
    bool isInteger = false;
    bool isFloat = false;  // 32-bit
    Decimal exact;         // every digit
    std::string special;   // "NaN", "Infinity", "-Infinity"
};

// `exactDigits` off leaves a float's exact digits out (zero): for a format that writes its
// shortest digits only.
NumberValue ToNumber(const FormatArg& v, bool exactDigits) {
    NumberValue n;
    switch (v.GetKind()) {
        case FormatArg::Kind::Signed: {
            // The magnitude is taken in unsigned arithmetic because the most negative value has no
            // positive counterpart in long long.
            const long long i = v.AsSigned();
            const unsigned long long magnitude =
                i < 0 ? 0ull - static_cast<unsigned long long>(i) : static_cast<unsigned long long>(i);
            n.isInteger = true;
            n.exact = FromUnsigned(magnitude, i < 0);
            break;
        }
        case FormatArg::Kind::Unsigned:
            n.isInteger = true;
            n.exact = FromUnsigned(v.AsUnsigned(), false);
            break;
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: {
            const bool isFloat = v.GetKind() == FormatArg::Kind::Float;
            const double d = isFloat ? static_cast<double>(v.AsFloat()) : v.AsDouble();
            n.isFloat = isFloat;
            if (std::isnan(d)) n.special = "NaN";
            else if (std::isinf(d)) n.special = d < 0 ? "-Infinity" : "Infinity";
            else if (exactDigits) n.exact = isFloat ? ExactDigits(v.AsFloat()) : ExactDigits(d);
            break;
        }
        default:
            break;
    }
    return n;
}

Decimal Shortest(const FormatArg& v) {
    return v.GetKind() == FormatArg::Kind::Float ? ShortestDigits(v.AsFloat()) : ShortestDigits(v.AsDouble());
}

// Formats one value; nullopt with `error` set when the format does not apply.
std::optional<std::string> FormatValue(const FormatArg& v, std::string_view fmt, const NumberMarks& marks,
                                       std::string& error) {
    // Bools and text ignore the format altogether, so a format given for them is never an error.
    if (v.GetKind() == FormatArg::Kind::Bool) return std::string(v.AsBool() ? "True" : "False");
    if (v.GetKind() == FormatArg::Kind::Text) return std::string(v.AsText());

    // A letter and at most two digits is a standard format; anything else is a custom pattern.
    const bool standard =
        !fmt.empty() && std::isalpha(static_cast<unsigned char>(fmt[0])) &&
        std::all_of(fmt.begin() + 1, fmt.end(), [](char c) { return c >= '0' && c <= '9'; });
    // No format at all means G, and the letter's case does not matter.
    const char letter = fmt.empty() ? 'G' : static_cast<char>(std::toupper(static_cast<unsigned char>(fmt[0])));
    // A float in the general or round-trip format without a precision is written from its
    // shortest digits: its exact ones (a few dozen, past a string's inline room) are not worked out.
    const bool shortestOnly = (fmt.empty() || (standard && fmt.size() <= 3)) && (letter == 'G' || letter == 'R') &&
                              !(letter == 'G' && fmt.size() > 1 && std::stoi(std::string(fmt.substr(1))) > 0);
    NumberValue n = ToNumber(v, !shortestOnly);
    // Comes before the format checks, so NaN and the infinities print as their names under any
    // format, even an invalid one.
    if (!n.special.empty()) return n.special;

    if (standard && fmt.size() > 3) {
        error = "precision above 99 in format '" + std::string(fmt) + "'";
        return std::nullopt;
    }
    if (!fmt.empty() && !standard) {
        Decimal d = n.exact;
        // Custom formats see a double as 15 significant digits and a float as 7.
        if (!n.isInteger) RoundTo(d, n.isFloat ? 7 : 15);
        return FormatCustom(std::move(d), fmt, marks, error);
    }

    const int precision = fmt.size() > 1 ? std::stoi(std::string(fmt.substr(1))) : -1;
    Decimal d = n.exact;
    std::string out;
    switch (letter) {
        case 'G':
        case 'R':
            // Leaves the switch for the error below: round-trip applies to floats only.
            if (letter == 'R' && n.isInteger) break;
            if (precision > 0 && letter == 'G') {
                RoundTo(d, precision);
                AppendGeneral(out, d, precision, marks);
            } else if (n.isInteger) {
                // The limit is the number's own length, so a plain integer never switches to an
                // exponent.
                AppendGeneral(out, d, std::max(d.scale, 1), marks);
            } else {
                d = Shortest(v);
                // Sets where exponents begin: the double 1e16 still prints in full and 1e17 as
                // 1E+17; for a float, 1e8 is plain and 1e9 is 1E+09.
                AppendGeneral(out, d, std::max(static_cast<int>(d.digits.size()), n.isFloat ? 9 : 17), marks);
            }
            return out;
        case 'F':
        case 'N': {
            const int decimals = precision < 0 ? 2 : precision;
            // The scale is the number of integer digits, so scale + decimals is how many digits to
            // keep: 123.456 at two places keeps 3 + 2.
            RoundTo(d, d.scale + decimals);
            AppendSign(out, d);
            AppendFixed(out, d, decimals, marks, letter == 'N');
            return out;
        }
        case 'P': {
            const int decimals = precision < 0 ? 2 : precision;
            // Times 100. Zero must keep scale 0, or AppendFixed would write two integer places and
            // print 00.00 %.
            if (!d.IsZero()) d.scale += 2;
            RoundTo(d, d.scale + decimals);
            AppendSign(out, d);
            AppendFixed(out, d, decimals, marks, true);
            out += " %";
            return out;
        }
        case 'D': {
            if (!n.isInteger) break;
            // The sign goes before the padding and is not counted in the width: -5 with D3 is
            // -005.
            AppendSign(out, d);
            const int width = std::max(precision, 1);
            for (int i = std::max(d.scale, 1); i < width; ++i) out += '0';
            AppendFixed(out, d, 0, marks, false);
            return out;
        }
        default:
            break;
    }
    error = "format '" + std::string(fmt) + "' does not apply to " + (n.isInteger ? "an integer" : "a number");
    return std::nullopt;
}

// Counts the bytes that are not UTF-8 continuation bytes, so a two-byte letter counts once when
// FormatList pads to a width.
size_t CodePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

NumberMarks ReadLocaleMarks() {
    NumberMarks marks;
    // A separate locale object reads the user's numeric settings without changing the process's
    // global locale.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return marks;  // the user's locale is not installed: invariant marks
    // Copied into strings before freelocale, since the returned pointers may not outlive the
    // locale.
    const std::string decimal = nl_langinfo_l(RADIXCHAR, loc);
    const std::string group = nl_langinfo_l(THOUSEP, loc);
    freelocale(loc);
    if (!decimal.empty()) marks.decimalMark = decimal;
    // Locales without a group separator ("C") still need one for "N" and "#,##0".
    if (!group.empty() && group != marks.decimalMark) marks.groupSeparator = group;
    else marks.groupSeparator = std::string(1, marks.decimalMark == "," ? '.' : ',');
    return marks;
}

// The one shared set of device marks. The two setters below assign into it, so a reference
// obtained earlier sees the new marks; they must not run on another thread while text is being
// formatted.
NumberMarks& DeviceMarks() {
    static NumberMarks marks = ReadLocaleMarks();
    return marks;
}

// The text built so far is dropped and the pattern itself returned, so a bad pattern shows up on
// screen as written and in the log with its reason.
std::string Fail(std::string_view pattern, const std::string& reason) {
    Log::Error("Format: " + reason + " in \"" + std::string(pattern) + "\"");
    return std::string(pattern);
}

}  // namespace

const NumberMarks& CultureMarks(Culture culture) {
    static const NumberMarks invariant;
    return culture == Culture::Device ? DeviceMarks() : invariant;
}

void SetDeviceCulture(NumberMarks marks) { DeviceMarks() = std::move(marks); }

void ResetDeviceCultureFromLocale() { DeviceMarks() = ReadLocaleMarks(); }

std::string FormatList(Culture culture, std::string_view pattern, std::span<const FormatArg> args) {
    const NumberMarks& marks = CultureMarks(culture);
    std::string out;
    // Room for the pattern and a number or two when the pattern is too long to sit inline; a short
    // pattern starts inline, so a short text (a damage number, a countdown) never touches the heap.
    if (pattern.size() > out.capacity()) out.reserve(pattern.size() + 16);
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < pattern.size() && pattern[i] == ' ') ++i;
    };
    // Reads up to six digits, and fails when there are none or a seventh follows. The cap keeps
    // the value well within an int.
    auto readNumber = [&](int& value) {
        const size_t start = i;
        value = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && i - start < 6)
            value = value * 10 + (pattern[i++] - '0');
        return i > start && !(i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9');
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Looked at before items are parsed, so this is a brace outside any item: doubled it
        // prints one, alone it is an error.
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return Fail(pattern, "unmatched '}' at " + std::to_string(i));
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const size_t itemStart = i++;
        // An item is an index, then an optional width (negative for left alignment), then an
        // optional format: {0,-6:F1} with 2.5 gives "2.5" and three spaces. Spaces are allowed
        // after the index and around the width, but not before the index.
        int index = 0, width = 0;
        bool leftAlign = false;
        if (!readNumber(index)) return Fail(pattern, "bad item index at " + std::to_string(itemStart));
        skipSpaces();
        if (i < pattern.size() && pattern[i] == ',') {
            ++i;
            skipSpaces();
            if (i < pattern.size() && pattern[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (!readNumber(width)) return Fail(pattern, "bad alignment at " + std::to_string(itemStart));
            skipSpaces();
        }
        std::string_view fmt;
        if (i < pattern.size() && pattern[i] == ':') {
            // The format runs to the next brace of either kind, so it cannot contain one, and
            // spaces inside it are kept as part of it.
            const size_t start = ++i;
            while (i < pattern.size() && pattern[i] != '}' && pattern[i] != '{') ++i;
            fmt = pattern.substr(start, i - start);
        }
        if (i >= pattern.size() || pattern[i] != '}')
            return Fail(pattern, "unclosed item at " + std::to_string(itemStart));
        ++i;
        if (static_cast<size_t>(index) >= args.size())
            return Fail(pattern, "index " + std::to_string(index) + " out of range (" + std::to_string(args.size()) +
                                     " values)");
        std::string error;
        std::optional<std::string> text = FormatValue(args[static_cast<size_t>(index)], fmt, marks, error);
        if (!text) return Fail(pattern, error);
        const size_t length = CodePoints(*text);
        // A width smaller than the text adds nothing and never cuts it; the test comes first
        // because the unsigned subtraction would wrap.
        const size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        if (!leftAlign) out.append(pad, ' ');
        out += *text;
        if (leftAlign) out.append(pad, ' ');
    }
    return out;
}

std::string ToString(const FormatArg& value, std::string_view format, Culture culture) {
    std::string error;
    std::optional<std::string> text = FormatValue(value, format, CultureMarks(culture), error);
    if (text) return *text;
    Log::Error("Format: " + error);
    // The empty format has no path in FormatValue that returns nullopt, so the result can be
    // dereferenced directly.
    return *FormatValue(value, {}, CultureMarks(culture), error);
}

}  // namespace engine

/*
 * Computes the longer vector, quaternion and colour operations: angles, limited steps, spherical
 * blends, Euler and HSV conversion, and colour parsing. The functions keep no state between calls,
 * so they can be called in any order. Directions that are too short are caught by a length test
 * before the division and get a fixed fallback. The clamped blends forward to their unclamped
 * twins. Vector turns take a unit axis from a cross product, or from AnyPerpendicular when the
 * directions are opposite, and pass it to TurnPerpendicular.
 */
#include "engine/math/Vector.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;

// Degrees folded into [0, 360).
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and the next step lifts it to 330.
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    float f = static_cast<float>(d);
    // A tiny negative angle such as -1e-9 becomes 359.999999999, which rounds to 360.0f as a
    // float; folding it to 0 keeps the range half-open.
    return f >= 360.0f ? 0.0f : f;
}

// Rodrigues' turn of a unit direction about a unit axis perpendicular to it.
Vector3 TurnPerpendicular(Vector3 dir, Vector3 axis, double radians) {
    // With both inputs unit length and perpendicular, side is a unit vector too and the axial term
    // of the full formula drops out. Turning forward about up by pi/2 gives exactly this side
    // vector, which is right.
    Vector3 side = Vector3::Cross(axis, dir);
    return dir * static_cast<float>(std::cos(radians)) + side * static_cast<float>(std::sin(radians));
}

// Some unit axis at right angles to a unit direction, for half turns.
Vector3 AnyPerpendicular(Vector3 dir) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), dir);
    // The first cross product vanishes when dir lies along x, so up serves as the second choice;
    // for (1,0,0) this yields (0,0,-1).
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), dir);
    return axis.Normalized();
}

}  // namespace

// ---- Vector2 ----

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 diff = target - current;
    float sq = diff.SqrMagnitude();
    // The zero test prevents a division by zero below. The sign test is needed because squaring
    // would hide a negative delta: -2 would count as 2 and snap to the target, whereas it steps
    // away from it. From (0,0) to (3,4) with delta 2, 25 > 4, so the result is (1.2, 1.6).
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + diff / std::sqrt(sq) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.SqrMagnitude();
    // Comparing squares spares short vectors the square root, and a zero vector returns here
    // before the division. (3,4) limited to 2.5 becomes (1.5, 2).
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    if (from.SqrMagnitude() < 1e-15f || to.SqrMagnitude() < 1e-15f) return 0.0f;
    double cross = static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x;
    double dot = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y;
    // Taking the absolute cross product drops the turning direction, which limits the result to
    // 0..180. From (1,0) to (0,-1), cross is -1 and dot is 0, giving 90. Both terms scale with the
    // two lengths, so the inputs need not be normalised.
    return static_cast<float>(std::atan2(std::fabs(cross), dot) * kRadToDeg);
}

// ---- Vector3 ----

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 diff = target - current;
    float sq = diff.SqrMagnitude();
    // Same rule as in 2D: coinciding points return before the division, and a negative delta skips
    // the snap and moves away from the target.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + diff / std::sqrt(sq) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    if (from.SqrMagnitude() < 1e-15f || to.SqrMagnitude() < 1e-15f) return 0.0f;
    // atan2 of |cross| and dot stays accurate for nearly parallel directions, unlike acos.
    return static_cast<float>(
        std::atan2(static_cast<double>(Cross(from, to).Magnitude()), Dot(from, to)) * kRadToDeg);
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float angle = Angle(from, to);
    // The cross product points to the side about which the turn runs, so its side of the axis
    // decides the sign. Forward to right gives a cross product along up, hence +90 about up; a dot
    // of exactly zero keeps the angle positive.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = onNormal.SqrMagnitude();
    if (sq < 1e-15f) return Zero();
    // Dividing by the squared length normalises onNormal for both of its uses without a square
    // root. For v (3,4,0) and normal (2,0,0) the factor is 6 / 4 = 1.5, giving (3,0,0).
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    float sq = planeNormal.SqrMagnitude();
    if (sq < 1e-15f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    float lengthA = a.Magnitude();
    float lengthB = b.Magnitude();
    // A vector this short has no usable direction, so the blend goes in a straight line.
    if (lengthA < 1e-6f || lengthB < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 dirA = a / lengthA;
    Vector3 dirB = b / lengthB;
    float length = lengthA + (lengthB - lengthA) * t;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN.
    double dot = std::clamp(static_cast<double>(Dot(dirA, dirB)), -1.0, 1.0);
    // Within about 0.001 radians the cross product is too short to give a steady axis, and a
    // normalised straight blend is practically the same arc.
    if (dot > 0.9999995) return LerpUnclamped(dirA, dirB, t).Normalized() * length;
    // Opposite directions span no single plane, so some perpendicular axis has to be picked for
    // the half turn.
    Vector3 axis = dot < -0.9999995 ? AnyPerpendicular(dirA) : Cross(dirA, dirB).Normalized();
    // Halfway from (0,0,2) to (4,0,0) the direction has turned 45 of 90 degrees and the length is
    // 3, giving about (2.12, 0, 2.12).
    return TurnPerpendicular(dirA, axis, std::acos(dot) * t) * length;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    float lengthC = current.Magnitude();
    float lengthT = target.Magnitude();
    if (lengthC < 1e-6f || lengthT < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 dirC = current / lengthC;
    Vector3 dirT = target / lengthT;
    double dot = std::clamp(static_cast<double>(Dot(dirC, dirT)), -1.0, 1.0);
    double angle = std::acos(dot);
    float length = Mathf::MoveTowards(lengthC, lengthT, maxMagnitudeDelta);
    if (angle <= maxRadiansDelta) {
        // Returning target itself avoids the rounding of dividing by its length and multiplying
        // again, so callers can compare for equality.
        if (length == lengthT) return target;
        return dirT * length;
    }
    // The angle is still above the limit here but under about 0.001 radians, too small for a
    // steady axis, so the direction snaps to the target.
    if (dot > 0.9999995) return dirT * length;
    Vector3 axis = dot < -0.9999995 ? AnyPerpendicular(dirC) : Cross(dirC, dirT).Normalized();
    return TurnPerpendicular(dirC, axis, maxRadiansDelta) * length;
}

// ---- Quaternion ----

Quaternion Quaternion::Normalize(Quaternion q) {
    float m = std::sqrt(Dot(q, q));
    // Nothing can be divided out of a near-zero quaternion, so it becomes no turn at all. The
    // blends and matrix conversion below end in this method to remove rounding from their results.
    if (m < 1e-9f) return Identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // Angle of the relative turn a^-1 * b; atan2 keeps small angles exact.
    Quaternion r = a.Inverse() * b;
    // The vector part has length sin(half angle) and w is cos(half angle), hence the doubling
    // below. A 90 degree turn has 0.7071 for both, so atan2 gives 45. The absolute w treats r and
    // -r as the same turn and keeps the result within 180.
    double vec = std::sqrt(static_cast<double>(r.x) * r.x + static_cast<double>(r.y) * r.y +
                           static_cast<double>(r.z) * r.z);
    return static_cast<float>(2.0 * std::atan2(vec, std::fabs(static_cast<double>(r.w))) *
                              kRadToDeg);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    if (forward.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 f = forward / forward.Magnitude();
    Vector3 r = Vector3::Cross(up, f);
    // With up parallel to forward the right vector vanishes and cannot be normalised.
    if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
    r = r / r.Magnitude();
    // Already unit length, since f and r are perpendicular units. It replaces the caller's up,
    // which may be tilted or of another length.
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are the new right, up and forward.
    double m00 = r.x, m01 = u.x, m02 = f.x;
    double m10 = r.y, m11 = u.y, m12 = f.y;
    double m20 = r.z, m21 = u.z, m22 = f.z;
    double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // Each branch solves first for a component that is large enough to divide by. A positive trace
    // means w squared exceeds 1/4. Looking along +x with y up gives trace 1, s 0.3536, and qw and
    // qy both 0.7071, a 90 degree turn about y.
    if (trace > 0.0) {
        double s = 0.5 / std::sqrt(trace + 1.0);
        qw = 0.25 / s;
        qx = (m21 - m12) * s;
        qy = (m02 - m20) * s;
        qz = (m10 - m01) * s;
    } else if (m00 > m11 && m00 > m22) {
        // x is the largest of the vector components here; s equals 4 * qx, so the others follow
        // from sums and differences of matrix entries divided by s.
        double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        // The same with y largest: a half turn about y has m11 = 1 and m00 = m22 = -1, so s = 4
        // and qy = 1, while w comes out 0.
        double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Normalize({static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
                      static_cast<float>(qw)});
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    if (from.SqrMagnitude() < 1e-12f || to.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 a = from / from.Magnitude();
    Vector3 b = to / to.Magnitude();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return Identity();
    // For opposite directions both the cross product and 1 + d vanish, so the half turn is built
    // explicitly about a perpendicular axis.
    if (d <= -1.0f + 1e-6f) return AngleAxis(180.0f, AnyPerpendicular(a));
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which are the
    // half-angle sine and cosine times one common factor; normalising removes it. At 90 degrees
    // both are 1 and become 0.7071.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    double d = Dot(a, b);
    if (d < 0.0) {  // q and -q are the same turn; take the short way
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal turns make sin(theta) approach zero in the divisions below.
    if (d > 0.9995) return LerpUnclamped(a, b, t);
    double theta = std::acos(std::min(d, 1.0));
    double s = std::sin(theta);
    double wa = std::sin((1.0 - t) * theta) / s;
    double wb = std::sin(t * theta) / s;
    return Normalize({static_cast<float>(a.x * wa + b.x * wb), static_cast<float>(a.y * wa + b.y * wb),
                      static_cast<float>(a.z * wa + b.z * wb), static_cast<float>(a.w * wa + b.w * wb)});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // Without the flip the blend could run the long way round, and for b = -a it would pass
    // through zero at t = 0.5.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The fraction is capped only from above: 30 of 90 degrees gives t = 1/3, and a negative delta
    // extrapolates backwards.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalize(*this);
    double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // The rotation matrix entries the decomposition of Ry(yaw) * Rx(pitch) * Rz(roll) needs.
    double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double m01 = 2.0 * (qx * qy - qw * qz);
    double m02 = 2.0 * (qx * qz + qw * qy);
    double m10 = 2.0 * (qx * qy + qw * qz);
    double m12 = 2.0 * (qy * qz - qw * qx);
    double m20 = 2.0 * (qx * qz - qw * qy);
    double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    // m02 and m22 are sin(yaw) and cos(yaw), both times cos(pitch), so their hypotenuse is the
    // cosine of pitch. It is not negative, which keeps pitch within -90..90 before wrapping.
    double cosPitch = std::hypot(m02, m22);
    double pitch = std::atan2(-m12, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-6) {
        yaw = std::atan2(m02, m22);
        // Roll from the remaining turn (Ry * Rx)^T * R, so the three angles always rebuild
        // this rotation even near the poles where yaw alone is poorly defined.
        double sy = std::sin(yaw), cy = std::cos(yaw);
        double sp = std::sin(pitch), cp = std::cos(pitch);
        roll = std::atan2(sy * sp * m00 + cp * m10 + cy * sp * m20, cy * m00 - sy * m20);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep it in yaw.
        double sp = m12 < 0 ? 1.0 : -1.0;
        yaw = std::atan2(sp * m01, m00);
        roll = 0.0;
    }
    return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg), WrapDegrees(roll * kRadToDeg)};
}

// ---- Color ----

Color Color::HSVToRGB(float h, float s, float v) {
    // Subtracting the floor makes hue periodic, so -0.25 reads as 0.75.
    double hh = (h - std::floor(h)) * 6.0;  // 1 wraps to red like 0
    // A tiny negative hue can round up to exactly 1 after the subtraction, which would give a
    // sector of 6.
    if (hh >= 6.0) hh = 0.0;
    int sector = static_cast<int>(hh);
    double f = hh - sector;
    // p is the lowest channel, q falls across the sector and t rises. Hue 0.5 with full s and v
    // gives sector 3 and f = 0, so the result is (0, 1, 1).
    float p = static_cast<float>(v * (1.0 - s));
    float q = static_cast<float>(v * (1.0 - s * f));
    float t = static_cast<float>(v * (1.0 - s * (1.0 - f)));
    switch (sector) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
    float max = std::max({rgb.r, rgb.g, rgb.b});
    float min = std::min({rgb.r, rgb.g, rgb.b});
    float delta = max - min;
    v = max;
    s = max > 0.0f ? delta / max : 0.0f;
    // Greys have no hue; returning 0 here also avoids dividing by a zero delta.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sector;
    if (max == rgb.r)
        sector = (rgb.g - rgb.b) / delta;
    else if (max == rgb.g)
        sector = (rgb.b - rgb.r) / delta + 2.0f;
    else
        sector = (rgb.r - rgb.g) / delta + 4.0f;
    h = sector / 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives sector -0.5 and hue -0.083, which
    // wraps to 0.917.
    if (h < 0.0f) h += 1.0f;
    if (h >= 1.0f) h -= 1.0f;
}

namespace {

struct NamedColor {
    // Has to be lower case, because EqualsIgnoreCase lowers only the text being looked up.
    std::string_view name;
    uint32_t rgba;
};

// The colour names rich text and data may use, as 0xRRGGBBAA.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff},     {"black", 0x000000ff},  {"blue", 0x0000ffff},
    {"brown", 0xa52a2aff},    {"cyan", 0x00ffffff},   {"darkblue", 0x0000a0ff},
    {"fuchsia", 0xff00ffff},  {"green", 0x008000ff},  {"grey", 0x808080ff},
    {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff},  {"maroon", 0x800000ff}, {"navy", 0x000080ff},
    {"olive", 0x808000ff},    {"orange", 0xffa500ff}, {"purple", 0x800080ff},
    {"red", 0xff0000ff},      {"silver", 0xc0c0c0ff}, {"teal", 0x008080ff},
    {"white", 0xffffffff},    {"yellow", 0xffff00ff},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast matters because tolower is undefined for negative char values, which non-ASCII
    // bytes can have.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Red sits in the top byte and alpha in the lowest, so 0xffa500ff gives about (1, 0.647, 0, 1).
Color FromRgba(uint32_t rgba) {
    return {((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f,
            ((rgba >> 8) & 0xff) / 255.0f, (rgba & 0xff) / 255.0f};
}

}  // namespace

bool Color::TryParseHtml(std::string_view text, Color& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const NamedColor& named : kNamedColors) {
            if (EqualsIgnoreCase(text, named.name)) {
                out = FromRgba(named.rgba);
                return true;
            }
        }
        return false;
    }
    std::string_view hex = text.substr(1);
    int digits[8];
    // Checked before the loop, since digits has room for only eight entries.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    for (size_t i = 0; i < hex.size(); ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) return false;
    }
    // Alpha starts at 255, so the three- and six-digit forms give an opaque colour.
    uint32_t channels[4] = {0, 0, 0, 255};
    bool shortForm = hex.size() <= 4;  // "#F80" means "#FF8800"
    size_t count = shortForm ? hex.size() : hex.size() / 2;
    for (size_t c = 0; c < count; ++c) {
        // Multiplying by 17 repeats a hex digit: 8 * 17 = 136 = 0x88.
        channels[c] = shortForm ? static_cast<uint32_t>(digits[c] * 17)
                                : static_cast<uint32_t>(digits[2 * c] * 16 + digits[2 * c + 1]);
    }
    out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return true;
}

}  // namespace engine

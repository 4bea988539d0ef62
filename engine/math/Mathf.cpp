#include "engine/math/Mathf.h"

#include <climits>
#include <cstdint>

namespace engine {

namespace {

// Turns a whole number held in a double into an int, pinning it at the ends of the int range
// so that huge hero numbers or a stray infinity never wrap around.
int SaturateToInt(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}

// Nearest whole number with ties to even, worked in double so the fraction is exact.
double RoundHalfEvenWhole(double v) {
    double f = std::floor(v);
    double d = v - f;
    if (d > 0.5) return f + 1.0;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// Ken Perlin's reference permutation, repeated so lattice hashes never need wrapping.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,
    103, 30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,
    0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149,
    56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166,
    77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,
    245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187,
    208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
    3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212,
    207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248,
    152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107,
    49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,
    150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
    215, 61,  156, 180};

int Perm(int i) { return kPermutation[i & 255]; }

// Quintic ease 6t^5 - 15t^4 + 10t^3: flat at both lattice ends so the noise has no creases.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Dot product of the offset with one of the twelve edge gradients of improved noise, taken in
// the z = 0 plane.
double Gradient(int hash, double x, double y) {
    int h = hash & 15;
    double u = h < 8 ? x : y;
    double v = h < 4 ? y : ((h == 12 || h == 14) ? x : 0.0);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// Lattice cell index of a coordinate, wrapped into [0, 256) without overflowing.
int LatticeCell(double floored) {
    double m = std::fmod(floored, 256.0);
    if (m < 0) m += 256.0;
    return static_cast<int>(m);
}

}  // namespace

float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// The critically damped spring from Game Programming Gems 4 (ch. 1.10): exp(-omega * dt) is
// approximated by its Taylor-like rational form, and the target is pulled back so the step
// never needs a speed above maxSpeed.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Arrived or went past: stop on the target instead of swinging back.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

Vector3 Mathf::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                          float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float sqrLength = change.SqrMagnitude();
    if (sqrLength > maxChange * maxChange) change = change / std::sqrt(sqrLength) * maxChange;
    target = current - change;
    Vector3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    if (Vector3::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = Vector3::Zero();
    }
    return output;
}

bool Mathf::Approximately(float a, float b) {
    float larger = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * larger, Epsilon * 8.0f);
}

int Mathf::RoundHalfEven(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? 0 : (value > 0 ? INT_MAX : INT_MIN);
    return SaturateToInt(RoundHalfEvenWhole(value));
}

float Mathf::Round(float value) {
    if (!std::isfinite(value)) return value;
    return static_cast<float>(RoundHalfEvenWhole(value));
}

int Mathf::Truncate(float value) {
    if (std::isnan(value)) return 0;
    return SaturateToInt(std::trunc(static_cast<double>(value)));
}

int Mathf::FloorToInt(float value) {
    if (std::isnan(value)) return 0;
    return SaturateToInt(std::floor(static_cast<double>(value)));
}

int Mathf::CeilToInt(float value) {
    if (std::isnan(value)) return 0;
    return SaturateToInt(std::ceil(static_cast<double>(value)));
}

float Mathf::Repeat(float t, float length) {
    float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    // A tiny negative t rounds up to exactly length; that point is 0 once wrapped.
    return r >= length ? 0.0f : r;
}

float Mathf::PingPong(float t, float length) {
    float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    double fx = std::floor(static_cast<double>(x));
    double fy = std::floor(static_cast<double>(y));
    int xi = LatticeCell(fx);
    int yi = LatticeCell(fy);
    double xf = x - fx;
    double yf = y - fy;
    double u = Fade(xf);
    double v = Fade(yf);
    int a = Perm(xi) + yi;
    int b = Perm(xi + 1) + yi;
    double n00 = Gradient(Perm(a), xf, yf);
    double n01 = Gradient(Perm(a + 1), xf, yf - 1.0);
    double n10 = Gradient(Perm(b), xf - 1.0, yf);
    double n11 = Gradient(Perm(b + 1), xf - 1.0, yf - 1.0);
    double nx0 = n00 + u * (n10 - n00);
    double nx1 = n01 + u * (n11 - n01);
    double n = nx0 + v * (nx1 - nx0);  // in [-1, 1]
    return Clamp01(static_cast<float>((n + 1.0) * 0.5));
}

}  // namespace engine

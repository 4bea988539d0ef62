#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// SplitMix64 (Steele, Lea and Flood): spreads one 64-bit seed over the generator's state so
// that nearby seeds give unrelated sequences.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

constexpr double kTwoPi = 6.283185307179586476925;

}  // namespace

void RandomStream::InitState(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix64(x);
    uint64_t b = SplitMix64(x);
    state_[0] = static_cast<uint32_t>(a);
    state_[1] = static_cast<uint32_t>(a >> 32);
    state_[2] = static_cast<uint32_t>(b);
    state_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would only ever produce zeros.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

// xoshiro128** 1.1 (Blackman and Vigna).
uint32_t RandomStream::NextUInt() {
    uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
    uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

// Lemire's multiply-and-reject: the high half of x * n is uniform in [0, n) once the few low
// halves that would favour some results are redrawn.
uint32_t RandomStream::NextBelow(uint32_t n) {
    if (n == 0) return 0;
    uint64_t m = static_cast<uint64_t>(NextUInt()) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
        uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * n;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

float RandomStream::ScaleStep(uint32_t step, float a, float b) {
    if (step == 0) return a;
    if (step >= StepCount) return b;
    double t = static_cast<double>(step) / static_cast<double>(StepCount);
    double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * t;
    float lo = std::min(a, b);
    float hi = std::max(a, b);
    return std::clamp(static_cast<float>(v), lo, hi);
}

float RandomStream::Range(float a, float b) { return ScaleStep(NextBelow(StepCount + 1), a, b); }

int RandomStream::Range(int a, int b) {
    if (b <= a) return a;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    return static_cast<int>(static_cast<int64_t>(a) + NextBelow(span));
}

// ScaleStep(step, 0, 1) without its double arithmetic and clamp: every step up to StepCount (a
// power of two below float's 24-bit mantissa limit) and its quotient are exact in float, so the
// product is the same number. Particle effects draw seven of these per particle.
float RandomStream::Value() {
    static_assert(StepCount == 1u << 24, "the steps and their quotient must stay exact in float");
    return static_cast<float>(NextBelow(StepCount + 1)) * (1.0f / static_cast<float>(StepCount));
}

Vector2 RandomStream::InsideUnitCircle() {
    // Rejection from the square keeps the points uniform; about 1.27 tries on average.
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

Vector3 RandomStream::InsideUnitSphere() {
    // Rejection from the cube; about 1.91 tries on average.
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        float z = Range(-1.0f, 1.0f);
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}

Vector3 RandomStream::OnUnitSphere() {
    for (;;) {
        Vector3 p = InsideUnitSphere();
        float sq = p.SqrMagnitude();
        if (sq > 1e-4f) return p / std::sqrt(sq);  // too close to the centre has no direction
    }
}

// Shoemake's uniform rotation from three uniform numbers.
Quaternion RandomStream::RotationUniform() {
    double u1 = Value();
    double u2 = Value();
    double u3 = Value();
    double a = std::sqrt(1.0 - u1);
    double b = std::sqrt(u1);
    return Quaternion::Normalize({static_cast<float>(a * std::sin(kTwoPi * u2)),
                                  static_cast<float>(a * std::cos(kTwoPi * u2)),
                                  static_cast<float>(b * std::sin(kTwoPi * u3)),
                                  static_cast<float>(b * std::cos(kTwoPi * u3))});
}

RandomStream& Random::Source() {
    static RandomStream source;
    return source;
}

}  // namespace engine

#pragma once
// The game's seeded randomness: one process-wide source that every gameplay draw goes through,
// and independent streams for systems that must not disturb it.

#include <cstdint>

#include "engine/math/Vector.h"

namespace engine {

// One stream of pseudo-random numbers: xoshiro128** (32-bit outputs, 128-bit state), seeded
// through SplitMix64. The same seed gives the same sequence on every run, compiler and
// platform, because every draw is built from the generator's integers by our own code (no
// standard-library distributions, whose output differs between library versions).
// Floats come from integer steps, not from bit tricks: a float in [a, b] is one of 2^24 + 1
// equally likely, equally spaced steps from a to b, step 0 being exactly a and step 2^24
// exactly b, so both ends are reachable. A copy continues the same sequence independently.
// Not thread-safe. Cost: about 8 ns per float or int draw, 18 ns per point in the unit circle
// (optimised build on the development machine).
class RandomStream {
public:
    // Number of equal intervals a float draw splits its range into (2^24, a float's precision
    // on [0, 1]); a draw picks one of the StepCount + 1 ends of those intervals.
    static constexpr uint32_t StepCount = 1u << 24;

    // A stream started from seed 0.
    RandomStream() { InitState(0); }
    explicit RandomStream(uint64_t seed) { InitState(seed); }

    // Restarts the sequence from seed.
    void InitState(uint64_t seed);
    // The seed of the last InitState.
    uint64_t Seed() const { return seed_; }

    // Next raw 32-bit output of the generator.
    uint32_t NextUInt();
    // Uniform integer in [0, n) without modulo bias; 0 when n is 0.
    uint32_t NextBelow(uint32_t n);

    // Uniform float in [a, b], both ends included (see the class comment); b < a is allowed
    // and gives a value in [b, a].
    float Range(float a, float b);
    // Uniform integer in [a, b), b never returned; a when b <= a.
    int Range(int a, int b);
    // Uniform float in [0, 1], both ends included.
    float Value();
    // Uniform point in the disc of radius 1 (length <= 1).
    Vector2 InsideUnitCircle();
    // Uniform point in the ball of radius 1 (length <= 1).
    Vector3 InsideUnitSphere();
    // Uniform direction: a point on the sphere of radius 1.
    Vector3 OnUnitSphere();
    // Uniformly distributed rotation.
    Quaternion RotationUniform();

    // The value a float draw returns for a given step in [0, StepCount]: exactly a at 0,
    // exactly b at StepCount, evenly spaced between and kept inside [a, b]. Pure.
    static float ScaleStep(uint32_t step, float a, float b);

private:
    uint64_t seed_ = 0;
    uint32_t state_[4] = {};
};

// The one seeded source of the whole game: static functions over a single process-wide
// RandomStream. The app seeds it once at start-up (from --seed or the clock), so a seed and a
// script of inputs replay the same run. Gameplay code draws only from here; a system whose
// draws must not shift the game's sequence (cosmetic effects, tools) owns a RandomStream.
// Before any InitState the source behaves as if seeded with 0.
class Random {
public:
    // Restarts the game's sequence from seed.
    static void InitState(uint64_t seed) { Source().InitState(seed); }
    // The seed of the last InitState.
    static uint64_t Seed() { return Source().Seed(); }

    // Uniform float in [a, b], both ends included.
    static float Range(float a, float b) { return Source().Range(a, b); }
    // Uniform integer in [a, b), b never returned; a when b <= a.
    static int Range(int a, int b) { return Source().Range(a, b); }
    // Uniform float in [0, 1], both ends included.
    static float Value() { return Source().Value(); }
    static Vector2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
    static Vector3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
    static Vector3 OnUnitSphere() { return Source().OnUnitSphere(); }
    static Quaternion RotationUniform() { return Source().RotationUniform(); }

    // The process-wide stream itself (for code that takes a RandomStream&).
    static RandomStream& Source();
};

}  // namespace engine

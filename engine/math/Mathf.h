#pragma once
// Scalar maths helpers of the game: clamping and blending, stepping towards targets, angles,
// damped following, the game's rounding rules and smooth noise.

#include <cmath>
#include <limits>

#include "engine/math/Vector.h"

namespace engine {

// The game's scalar toolbox. Every function is pure (no hidden state, no randomness), so a
// seeded run gives the same numbers every time. Rounding to the nearest integer always goes
// half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), and "truncated" always cuts toward zero:
// hero numbers, damage factors, difficulty steps and counters rely on both rules.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    // Multiply degrees by this to get radians.
    static constexpr float Deg2Rad = PI / 180.0f;
    // Multiply radians by this to get degrees.
    static constexpr float Rad2Deg = 180.0f / PI;
    // Smallest positive float (a denormal); Approximately's floor is built on it.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // Blend from a (t = 0) to b (t = 1); t is clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // Blend that extrapolates past a and b for t outside [0, 1].
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return Vector2::Lerp(a, b, t); }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return Vector2::LerpUnclamped(a, b, t);
    }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::Lerp(a, b, t); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return Vector3::LerpUnclamped(a, b, t);
    }
    static constexpr Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return Color::LerpUnclamped(a, b, t);
    }
    // Where value lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Blend between two angles in degrees along the shorter way round.
    static float LerpAngle(float a, float b, float t);

    // Steps current towards target by at most maxDelta and never past it; a negative
    // maxDelta moves away from the target.
    static float MoveTowards(float current, float target, float maxDelta);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        return Vector3::MoveTowards(current, target, maxDistanceDelta);
    }
    // Shortest signed difference from current to target in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // MoveTowards for angles in degrees: goes the shorter way round and wraps past 360.
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    // Critically damped follow of current towards target over roughly smoothTime seconds,
    // never faster than maxSpeed (units per second; pass Infinity for no cap), for one step
    // of deltaTime seconds. currentVelocity carries the motion between calls and must be kept
    // by the caller. Never overshoots the target; a deltaTime of 0 or less changes nothing.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    // True when a and b are equal up to float noise: |a - b| < max(1e-6 * max(|a|, |b|),
    // 8 * Epsilon), so large values compare relatively and values near zero almost exactly.
    static bool Approximately(float a, float b);

    // Nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    // Saturates at the int range; NaN gives 0.
    static int RoundHalfEven(float value);
    // Same rule as RoundHalfEven: the game's only way of rounding to an int.
    static int RoundToInt(float value) { return RoundHalfEven(value); }
    // Nearest whole number as a float, ties to even.
    static float Round(float value);
    // Drops the fraction, cutting toward zero (2.7 -> 2, -2.7 -> -2). Saturates; NaN gives 0.
    static int Truncate(float value);
    static int FloorToInt(float value);
    static int CeilToInt(float value);

    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }
    // Wraps t into [0, length): Repeat(7, 5) = 2, Repeat(-1, 5) = 4. length must be > 0.
    static float Repeat(float t, float length);
    // Goes 0 -> length -> 0 as t grows, period 2 * length.
    static float PingPong(float t, float length);

    // Smooth 2D noise in [0, 1] (improved Perlin noise on a fixed permutation, so the same
    // point always gives the same value on every run and platform). Whole-number points give
    // 0.5; features are about one unit wide. About 40 ns a call.
    static float PerlinNoise(float x, float y);
};

}  // namespace engine

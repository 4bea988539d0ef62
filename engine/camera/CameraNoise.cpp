/*
 * Computes repeatable noise by hashing the two lattice points around x into slopes and blending
 * their lines, and sums a profile's amplitudes into a limit per position axis.
 */
#include "engine/camera/CameraNoise.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"

namespace engine {

namespace {
// Gradient in [-1, 1] at lattice point i.
float Gradient(uint32_t i, uint32_t seed) {
    uint32_t h = i * 0x9E3779B1u ^ seed * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The top 24 bits give 0 to 16777215; the division maps that to 0..2 and the subtraction to
    // -1..1.
    return static_cast<float>(h >> 8) / 8388607.5f - 1.0f;
}
}  // namespace

float SmoothNoise(float x, uint32_t seed) {
    float fl = std::floor(x);
    // For x = -0.25 the cell is -1, stored as 0xFFFFFFFF, and f is 0.75; i + 1 then wraps to 0, so
    // the noise joins up across zero.
    uint32_t i = static_cast<uint32_t>(static_cast<int64_t>(fl));  // wraps for negative cells
    float f = x - fl;
    // This fade runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells
    // meet without a kink.
    float s = f * f * f * (f * (f * 6 - 15) + 10);
    // Each gradient contributes at most |f| or |1 - f|, blended so the sum stays within 0.5.
    float n = Gradient(i, seed) * f * (1 - s) + Gradient(i + 1u, seed) * (f - 1) * s;
    // With gradients 1 and -1 at f = 0.5, n is 0.25 + 0.25 = 0.5, which doubles to the full 1.
    return std::clamp(2.0f * n, -1.0f, 1.0f);
}

Vector3 NoiseProfile::PositionBound() const {
    float b[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
        for (const NoiseOctave& o : position[a]) b[a] += std::fabs(o.amplitude);
    return {b[0], b[1], b[2]};
}

}  // namespace engine

ENGINE_REGISTER(engine::NoiseOctave) {
    type.Name("Engine.NoiseOctave")
        .Field("amplitude", &engine::NoiseOctave::amplitude, "units, or degrees for rotation")
        .Field("frequency", &engine::NoiseOctave::frequency, "waves per second");
}
ENGINE_REGISTER(engine::NoiseAxes) {
    type.Name("Engine.NoiseAxes")
        .Field("x", &engine::NoiseAxes::x)
        .Field("y", &engine::NoiseAxes::y)
        .Field("z", &engine::NoiseAxes::z);
}
ENGINE_REGISTER(engine::NoiseProfile) {
    type.Name("Engine.NoiseProfile")
        .Field("position", &engine::NoiseProfile::position, "offsets along the camera's own x, y, z")
        .Field("rotation", &engine::NoiseProfile::rotation, "pitch, yaw, roll in degrees");
}

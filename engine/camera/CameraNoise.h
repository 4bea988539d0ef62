#pragma once
// Camera shake noise: a profile of smooth noise waves per axis (the rig's noise stage plays it,
// scaled by an amplitude gain and a frequency gain the shaker raises for a hit and drops back
// to 0). SmoothNoise is 1D gradient noise in [-1, 1], so a channel never leaves its amplitude.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// Smooth gradient noise of x, seeded; continuous, about one wave per unit of x, always within
// [-1, 1]. Pure: the same x and seed give the same value.
float SmoothNoise(float x, uint32_t seed);

// One wave: amplitude (units, or degrees for rotation) and frequency (waves per second).
struct NoiseOctave {
    float amplitude = 0;
    float frequency = 1;
};

// The waves of each of three axes; axis 0, 1, 2 is x, y, z.
struct NoiseAxes {
    std::vector<NoiseOctave> x, y, z;
    std::vector<NoiseOctave>& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    const std::vector<NoiseOctave>& operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

// Registered as "Engine.NoiseProfile": {"position": {"x": [{"amplitude", "frequency"}...], "y",
// "z"}, "rotation": {...the same...}}.
struct NoiseProfile {
    NoiseAxes position;  // x, y, z of the camera's own frame
    NoiseAxes rotation;  // pitch, yaw, roll in degrees

    // The largest offset each position axis can reach at gain 1 (the sum of its amplitudes).
    Vector3 PositionBound() const;
};

}  // namespace engine

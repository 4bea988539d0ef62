#pragma once
// Camera shake noise: a profile of smooth noise waves per axis (the rig's noise stage plays it,
// scaled by an amplitude gain and a frequency gain the shaker raises for a hit and drops back
// to 0). SmoothNoise is 1D gradient noise in [-1, 1], so a channel never leaves its amplitude.

#include "engine/data/FieldType.h"
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

// Smooth gradient noise of x, seeded; continuous, about one wave per unit of x, always within
// [-1, 1]. Pure: the same x and seed give the same value.
float SmoothNoise(float x, uint32_t seed);

// One wave: amplitude (units, or degrees for rotation) and frequency (waves per second).
struct NoiseOctave {
    float amplitude = 0;
    float frequency = 1;
};

struct NoiseProfile {
    std::vector<NoiseOctave> position[3];  // x, y, z of the camera's own frame
    std::vector<NoiseOctave> rotation[3];  // pitch, yaw, roll in degrees

    // The largest offset each position axis can reach at gain 1 (the sum of its amplitudes).
    Vector3 PositionBound() const;
    // Reads {"position": {"x": [{"amplitude", "frequency"}...], "y": [...], "z": [...]},
    // "rotation": {...same...}}; problems are logged against `trace`.
    static NoiseProfile FromJson(const nlohmann::json& j, const std::string& trace);
};

// A noise profile as a component or asset field, in the JSON form FromJson reads.
template <>
struct FieldCodec<NoiseProfile, void> {
    static void Read(const nlohmann::json& j, NoiseProfile& v, LoadContext& ctx);
    static nlohmann::json Write(const NoiseProfile& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::NoiseProfile)

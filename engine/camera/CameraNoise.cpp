#include "engine/data/FieldCodecs.h"
#include "engine/camera/CameraNoise.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"
#include "engine/data/LoadContext.h"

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
    return static_cast<float>(h >> 8) / 8388607.5f - 1.0f;
}
}  // namespace

float SmoothNoise(float x, uint32_t seed) {
    float fl = std::floor(x);
    uint32_t i = static_cast<uint32_t>(static_cast<int64_t>(fl));  // wraps for negative cells
    float f = x - fl;
    float s = f * f * f * (f * (f * 6 - 15) + 10);
    // Each gradient contributes at most |f| or |1 - f|, blended so the sum stays within 0.5.
    float n = Gradient(i, seed) * f * (1 - s) + Gradient(i + 1u, seed) * (f - 1) * s;
    return std::clamp(2.0f * n, -1.0f, 1.0f);
}

Vector3 NoiseProfile::PositionBound() const {
    float b[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
        for (const NoiseOctave& o : position[a]) b[a] += std::fabs(o.amplitude);
    return {b[0], b[1], b[2]};
}

NoiseProfile NoiseProfile::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    NoiseProfile p;
    if (!r.IsObject()) {
        r.Warn("", "expected a noise profile object; no noise");
        return p;
    }
    r.WarnUnknownKeys({"position", "rotation"});
    for (auto [key, channels] : {std::pair{"position", p.position}, std::pair{"rotation", p.rotation}}) {
        FieldReader group = r.Child(key);
        group.WarnUnknownKeys({"x", "y", "z"});
        const char* axes[] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a) {
            FieldReader list = group.Child(axes[a]);
            for (size_t i = 0; i < list.Size(); ++i) {
                FieldReader o = list.Element(i);
                o.WarnUnknownKeys({"amplitude", "frequency"});
                channels[a].push_back({o.Float("amplitude", 0), o.Float("frequency", 1)});
            }
        }
    }
    return p;
}

void FieldCodec<NoiseProfile, void>::Read(const nlohmann::json& j, NoiseProfile& v, LoadContext& ctx) {
    v = NoiseProfile::FromJson(j, ctx.Where());
}

nlohmann::json FieldCodec<NoiseProfile, void>::Write(const NoiseProfile& v, SaveContext&) {
    nlohmann::json out = nlohmann::json::object();
    const char* axes[] = {"x", "y", "z"};
    for (auto [key, channels] : {std::pair{"position", v.position}, std::pair{"rotation", v.rotation}}) {
        nlohmann::json group = nlohmann::json::object();
        for (int a = 0; a < 3; ++a) {
            if (channels[a].empty()) continue;
            nlohmann::json list = nlohmann::json::array();
            for (const NoiseOctave& o : channels[a]) list.push_back({{"amplitude", o.amplitude}, {"frequency", o.frequency}});
            group[axes[a]] = list;
        }
        out[key] = group;
    }
    return out;
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::NoiseProfile, "noise profile")

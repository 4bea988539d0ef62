#pragma once
// Gradient: a colour ramp over [0, 1] made of colour keys and separate alpha keys, as designers
// author effect colours over lifetime, health-bar tints and fades. Blend mode interpolates
// between neighbouring keys; fixed mode holds each key's colour up to its time.

#include "engine/data/FieldType.h"
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

struct GradientColorKey {
    Color color = Color::White();  // alpha ignored: alpha comes from the alpha keys
    float time = 0;                // 0..1
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;  // 0..1
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    // White and opaque everywhere until keys are set.
    Gradient() = default;

    // Replaces the keys; each list is sorted by time. An empty list means white / opaque.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

    // Colour at t (clamped to [0, 1]). Fixed mode gives the first key at or after t (the last
    // key past the end). Cost: linear in the number of keys (designers use up to 8).
    Color Evaluate(float t) const;

    GradientMode mode = GradientMode::Blend;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

// A gradient as a component or asset field: {"mode": "blend"|"fixed", "colorKeys": [{"color":
// [r,g,b], "time"}...], "alphaKeys": [{"alpha", "time"}...]} (the keys are the registered
// "Engine.GradientColorKey" and "Engine.GradientAlphaKey"). Defined in Gradient.cpp.
template <>
struct FieldCodec<Gradient, void> {
    static void Read(const nlohmann::json& j, Gradient& v, LoadContext& ctx);
    static nlohmann::json Write(const Gradient& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::Gradient)

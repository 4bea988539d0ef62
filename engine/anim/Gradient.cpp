#include "engine/data/FieldCodecs.h"
#include "engine/anim/Gradient.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"
#include "engine/data/LoadContext.h"

namespace engine {

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

namespace {
// Finds the keys around t and the blend factor between them, or the held key in fixed mode.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    size_t hi = 1;
    while (hi < keys.size() && keys[hi].time < t) ++hi;
    const Key& a = keys[hi - 1];
    const Key& b = keys[hi];
    if (mode == GradientMode::Fixed) return get(b);
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    return get(a) + (get(b) - get(a)) * f;
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Color c = Sample(colorKeys_, t, mode, Color::White(), [](const GradientColorKey& k) { return k.color; });
    c.a = Sample(alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

Gradient Gradient::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader root(j, trace);
    Gradient g;
    if (!root.IsObject()) {
        root.Warn("", "expected a gradient object; using white");
        return g;
    }
    root.WarnUnknownKeys({"mode", "colorKeys", "alphaKeys"});
    std::string mode = root.String("mode", "blend");
    if (mode == "fixed") {
        g.mode = GradientMode::Fixed;
    } else if (mode != "blend") {
        root.Warn("mode", "unknown gradient mode '" + mode + "' (blend, fixed); using blend");
    }
    std::vector<GradientColorKey> colors;
    FieldReader ck = root.Child("colorKeys");
    for (size_t i = 0; i < ck.Size(); ++i) {
        FieldReader k = ck.Element(i);
        k.WarnUnknownKeys({"color", "time"});
        colors.push_back({k.Colour("color", Color::White()), k.Float("time", 0)});
    }
    std::vector<GradientAlphaKey> alphas;
    FieldReader ak = root.Child("alphaKeys");
    for (size_t i = 0; i < ak.Size(); ++i) {
        FieldReader k = ak.Element(i);
        k.WarnUnknownKeys({"alpha", "time"});
        alphas.push_back({k.Float("alpha", 1), k.Float("time", 0)});
    }
    g.SetKeys(std::move(colors), std::move(alphas));
    return g;
}

void FieldCodec<Gradient, void>::Read(const nlohmann::json& j, Gradient& v, LoadContext& ctx) {
    v = Gradient::FromJson(j, ctx.Where());
}

nlohmann::json FieldCodec<Gradient, void>::Write(const Gradient& v, SaveContext&) {
    nlohmann::json colors = nlohmann::json::array(), alphas = nlohmann::json::array();
    for (const GradientColorKey& k : v.ColorKeys())
        colors.push_back({{"color", {k.color.r, k.color.g, k.color.b}}, {"time", k.time}});
    for (const GradientAlphaKey& k : v.AlphaKeys()) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
    return {{"mode", v.mode == GradientMode::Fixed ? "fixed" : "blend"}, {"colorKeys", colors}, {"alphaKeys", alphas}};
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::Gradient, "Gradient {colorKeys, alphaKeys}")

/*
 * Holds a gradient's keys, evaluates them and converts them to and from JSON. Reading gathers both
 * key lists first and hands them over through SetKeys, so the sort that sampling relies on also
 * covers loaded data. Evaluate then samples the colour and alpha lists separately with one shared
 * helper, which is why the two lists may differ in length and times.
 */
#include "engine/data/FieldCodecs.h"
#include "engine/anim/Gradient.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/data/LoadContext.h"

namespace engine {

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // The sort is stable, so keys with equal times keep the order they were given in. That order
    // matters: two keys at 0.5 make a hard step, with the first one's value at 0.5 and the second
    // one's just after it.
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
    // These two returns hold the end keys outside their range. Past them t lies strictly between
    // the first and last times, so there are at least two keys and the search below stops at a
    // valid index.
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    size_t hi = 1;
    while (hi < keys.size() && keys[hi].time < t) ++hi;
    const Key& a = keys[hi - 1];
    const Key& b = keys[hi];
    if (mode == GradientMode::Fixed) return get(b);
    float span = b.time - a.time;
    // With keys at 0.2 and 0.6 and t = 0.3, the blend factor is 0.1 / 0.4 = 0.25, a quarter of the
    // way from a to b.
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    return get(a) + (get(b) - get(a)) * f;
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Color c = Sample(colorKeys_, t, mode, Color::White(), [](const GradientColorKey& k) { return k.color; });
    // Overwrites whatever alpha came with the colour key, or with the white fallback.
    c.a = Sample(alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

void FieldCodec<Gradient, void>::Read(const nlohmann::json& j, Gradient& v, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a gradient {mode, colorKeys, alphaKeys}, found " + DescribeJsonType(j));
        return;
    }
    // Filled from defaults, not from v, so a field absent from the JSON resets to its default
    // instead of keeping the old value. The early return above leaves v untouched.
    Gradient g;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        if (it.key() == "mode") FieldCodec<GradientMode>::Read(it.value(), g.mode, ctx);
        else if (it.key() == "colorKeys") FieldCodec<std::vector<GradientColorKey>>::Read(it.value(), colors, ctx);
        else if (it.key() == "alphaKeys") FieldCodec<std::vector<GradientAlphaKey>>::Read(it.value(), alphas, ctx);
        else ctx.Warning("unknown field of a gradient; it is ignored");
    }
    g.SetKeys(std::move(colors), std::move(alphas));
    v = std::move(g);
}

nlohmann::json FieldCodec<Gradient, void>::Write(const Gradient& v, SaveContext&) {
    // Explicit arrays make a gradient without keys write [] instead of null.
    nlohmann::json colors = nlohmann::json::array(), alphas = nlohmann::json::array();
    for (const GradientColorKey& k : v.ColorKeys())
        colors.push_back({{"color", {k.color.r, k.color.g, k.color.b}}, {"time", k.time}});
    for (const GradientAlphaKey& k : v.AlphaKeys()) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
    return {{"mode", v.mode == GradientMode::Fixed ? "fixed" : "blend"}, {"colorKeys", colors}, {"alphaKeys", alphas}};
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::Gradient, "Gradient {colorKeys, alphaKeys}")

ENGINE_REGISTER(engine::GradientColorKey) {
    // The numbers must match the order of the GradientMode enumerators, and the names must match
    // the strings that Write emits, or saved gradients would not read back.
    engine::Registry::DefineEnum<engine::GradientMode>("Engine.GradientMode", {{"blend", 0}, {"fixed", 1}});
    type.Name("Engine.GradientColorKey")
        .Field("color", &engine::GradientColorKey::color, "alpha is ignored: it comes from the alpha keys")
        .Field("time", &engine::GradientColorKey::time, "0..1");
}
ENGINE_REGISTER(engine::GradientAlphaKey) {
    type.Name("Engine.GradientAlphaKey")
        .Field("alpha", &engine::GradientAlphaKey::alpha)
        .Field("time", &engine::GradientAlphaKey::time, "0..1");
}

#include "engine/data/FieldCodecs.h"
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"
#include "engine/data/LoadContext.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        *it = key;
        return static_cast<int>(it - keys_.begin());
    }
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < Length()) keys_.erase(keys_.begin() + index);
}

namespace {
// Maps t into [start, start + span] for a looping or ping-ponging end.
float Wrap(float t, float start, float span, CurveWrap mode) {
    float local = t - start;
    if (mode == CurveWrap::Loop) {
        local = std::fmod(local, span);
        if (local < 0) local += span;
        return start + local;
    }
    float period = span * 2.0f;
    local = std::fmod(local, period);
    if (local < 0) local += period;
    return start + (local <= span ? local : period - local);
}
}  // namespace

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    float first = keys_.front().time, last = keys_.back().time;
    float span = last - first;
    if (t < first) {
        if (preWrap == CurveWrap::Clamp) return keys_.front().value;
        t = Wrap(t, first, span, preWrap);
    } else if (t > last) {
        if (postWrap == CurveWrap::Clamp) return keys_.back().value;
        t = Wrap(t, first, span, postWrap);
    }
    return EvaluateInside(t);
}

float AnimationCurve::EvaluateInside(float t) const {
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
    if (hi == keys_.begin()) return keys_.front().value;
    if (hi == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    float dt = b.time - a.time;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float m0 = a.outTangent * dt, m1 = b.inTangent * dt;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * m1;
}

namespace {
CurveWrap ReadWrap(const FieldReader& r, const char* key) {
    std::string text = r.String(key, "clamp");
    if (text == "clamp") return CurveWrap::Clamp;
    if (text == "loop") return CurveWrap::Loop;
    if (text == "pingPong") return CurveWrap::PingPong;
    r.Warn(key, "unknown wrap mode '" + text + "' (clamp, loop, pingPong); using clamp");
    return CurveWrap::Clamp;
}
// A tangent: a number, or "inf" / "-inf" for a stepped segment.
float Tangent(const FieldReader& k, const char* key) {
    if (k.Has(key) && k.Node()[key].is_string()) {
        std::string text = k.Node()[key].get<std::string>();
        if (text == "inf") return std::numeric_limits<float>::infinity();
        if (text == "-inf") return -std::numeric_limits<float>::infinity();
        k.Warn(key, "expected a number, \"inf\" or \"-inf\"; using 0");
        return 0;
    }
    return k.Float(key, 0);
}

nlohmann::json TangentJson(float t) {
    if (std::isinf(t)) return t > 0 ? "inf" : "-inf";
    return t;
}

const char* WrapName(CurveWrap w) {
    switch (w) {
        case CurveWrap::Loop: return "loop";
        case CurveWrap::PingPong: return "pingPong";
        default: return "clamp";
    }
}

}  // namespace

void FieldCodec<AnimationCurve, void>::Read(const nlohmann::json& j, AnimationCurve& v, LoadContext& ctx) {
    v = AnimationCurve::FromJson(j, ctx.Where());
}

nlohmann::json FieldCodec<AnimationCurve, void>::Write(const AnimationCurve& v, SaveContext&) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : v.Keys())
        keys.push_back({{"time", k.time}, {"value", k.value}, {"inTangent", TangentJson(k.inTangent)},
                        {"outTangent", TangentJson(k.outTangent)}});
    return {{"keys", keys}, {"preWrap", WrapName(v.preWrap)}, {"postWrap", WrapName(v.postWrap)}};
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader root(j, trace);
    AnimationCurve curve;
    FieldReader keys = root;
    if (root.IsObject()) {
        root.WarnUnknownKeys({"keys", "preWrap", "postWrap"});
        curve.preWrap = ReadWrap(root, "preWrap");
        curve.postWrap = ReadWrap(root, "postWrap");
        keys = root.Child("keys");
    } else if (!root.IsArray()) {
        root.Warn("", "expected a curve object or an array of keys; using an empty curve");
        return curve;
    }
    for (size_t i = 0; i < keys.Size(); ++i) {
        FieldReader k = keys.Element(i);
        if (!k.IsObject() || !k.Has("time") || !k.Has("value")) {
            k.Warn("", "a key needs a time and a value; skipped");
            continue;
        }
        k.WarnUnknownKeys({"time", "value", "inTangent", "outTangent"});
        curve.AddKey({k.Float("time", 0), k.Float("value", 0), Tangent(k, "inTangent"), Tangent(k, "outTangent")});
    }
    return curve;
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::AnimationCurve, "AnimationCurve {keys}")

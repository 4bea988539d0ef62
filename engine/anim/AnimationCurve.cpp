/*
 * Keeps a curve's keys sorted by time and evaluates it by folding an outside time into the keyed
 * range, then blending the two keys around it. The factories, the constructor and the JSON reader
 * add keys through AddKey, so times stay strictly increasing, and the binary searches and the
 * divisions by a time difference depend on that. The codec half turns the same keys and wrap modes
 * into JSON and back, with infinite tangents as text.
 */
#include "engine/data/FieldCodecs.h"
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/data/LoadContext.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope, so the line shrinks to one key holding the
    // end value.
    if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
    // Finds the first key at or after the new time: either the key to replace or the place to
    // insert before.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        *it = key;
        return static_cast<int>(it - keys_.begin());
    }
    // Inserting may reallocate the vector, so the iterator is taken anew before the index is
    // computed from it.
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
        // fmod keeps the sign of its input, so times before the start need one span added. With
        // keys from 1 to 3, t = 0.5 gives -0.5, then 1.5, and returns 2.5.
        local = std::fmod(local, span);
        if (local < 0) local += span;
        return start + local;
    }
    // A period is one run forward and one back. With keys from 1 to 3, t = 4 gives local 3, past
    // the span of 2, so it returns 1 + (4 - 3) = 2.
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
    // At least two keys with different times remain here, so the span is above zero and Wrap can
    // divide by it. A time exactly on the last key is not wrapped: a looping curve still gives its
    // end value there.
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
    // Picks the first key strictly after t, so a time exactly on a key makes that key the left end
    // and returns its value.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
    if (hi == keys_.begin()) return keys_.front().value;
    if (hi == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    float dt = b.time - a.time;
    // Must come before the blend: at s = 0 an infinite slope would be multiplied by zero and give
    // NaN. Either side being infinite makes the step.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Slopes are per second but s runs from 0 to 1, so they are scaled by the segment's length. A
    // line from (0, 0) to (2, 10) has slope 5 and m0 = m1 = 10; at t = 1 the tangent terms cancel
    // (1.25 - 1.25), leaving 5.
    float m0 = a.outTangent * dt, m1 = b.inTangent * dt;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * m1;
}

namespace {
// A wrap mode by name: "clamp", "loop" or "pingPong".
void ReadWrap(const nlohmann::json& j, CurveWrap& out, LoadContext& ctx) {
    // On an error the mode is left as it was, which for a curve being read is Clamp.
    if (!j.is_string()) return ctx.Error("expected a wrap mode (clamp, loop, pingPong), found " + DescribeJsonType(j));
    const std::string& text = j.get_ref<const std::string&>();
    if (text == "clamp") out = CurveWrap::Clamp;
    else if (text == "loop") out = CurveWrap::Loop;
    else if (text == "pingPong") out = CurveWrap::PingPong;
    else ctx.Error("unknown value \"" + text + "\" (known: clamp, loop, pingPong)");
}
// A tangent: a number, or "inf" / "-inf" for a stepped segment.
void ReadTangent(const nlohmann::json& j, float& out, LoadContext& ctx) {
    if (j.is_string() && j.get_ref<const std::string&>() == "inf") out = std::numeric_limits<float>::infinity();
    else if (j.is_string() && j.get_ref<const std::string&>() == "-inf") out = -std::numeric_limits<float>::infinity();
    else if (j.is_string()) ctx.Error("expected a number, \"inf\" or \"-inf\", found text \"" + j.get<std::string>() + "\"");
    else FieldCodec<float>::Read(j, out, ctx);
}

nlohmann::json TangentJson(float t) {
    // JSON has no number for infinity, so steps are written as the text ReadTangent accepts.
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
    // Filled apart and moved into v at the end. Input that is neither object nor array leaves v
    // untouched, while an object without usable keys replaces it with an empty curve.
    AnimationCurve curve;
    const nlohmann::json* keys = &j;
    std::optional<LoadContext::Scope> inKeys;
    if (j.is_object()) {
        keys = nullptr;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "keys") {
                keys = &it.value();
                continue;
            }
            LoadContext::Scope s(ctx, key);
            if (key == "preWrap") ReadWrap(it.value(), curve.preWrap, ctx);
            else if (key == "postWrap") ReadWrap(it.value(), curve.postWrap, ctx);
            else ctx.Warning("unknown field of an animation curve; it is ignored");
        }
        // Opened after the field loop so that problems in the wrap modes are not reported under
        // "keys"; it stays open while the keys are read.
        if (keys) inKeys.emplace(ctx, "keys");
    } else if (!j.is_array()) {
        ctx.Error("expected a curve {keys, preWrap, postWrap} or an array of keys, found " + DescribeJsonType(j));
        return;
    }
    if (keys && !keys->is_array()) {
        ctx.Error("expected an array of keys, found " + DescribeJsonType(*keys));
        keys = nullptr;
    }
    for (size_t i = 0; keys && i < keys->size(); ++i) {
        LoadContext::Scope at(ctx, LoadContext::IndexSegment(i));
        const nlohmann::json& k = (*keys)[i];
        if (!k.is_object() || !k.contains("time") || !k.contains("value")) {
            ctx.Error("a key needs a time and a value; it is skipped");
            continue;
        }
        Keyframe key;
        // Tells a failed read of this key from earlier errors. A bad tangent alone does not drop
        // the key.
        int before = ctx.Errors();
        for (auto it = k.begin(); it != k.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            if (it.key() == "time") FieldCodec<float>::Read(it.value(), key.time, ctx);
            else if (it.key() == "value") FieldCodec<float>::Read(it.value(), key.value, ctx);
            else if (it.key() == "inTangent") ReadTangent(it.value(), key.inTangent, ctx);
            else if (it.key() == "outTangent") ReadTangent(it.value(), key.outTangent, ctx);
            else ctx.Warning("unknown field of a curve key; it is ignored");
        }
        // A key whose time or value could not be read would sit at a place nobody authored.
        if (ctx.Errors() != before && (!k["time"].is_number() || !k["value"].is_number())) continue;
        // Keys may stand in any order in the data; a later one at the same time replaces the
        // earlier.
        curve.AddKey(key);
    }
    v = std::move(curve);
}

nlohmann::json FieldCodec<AnimationCurve, void>::Write(const AnimationCurve& v, SaveContext&) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : v.Keys())
        keys.push_back({{"time", k.time}, {"value", k.value}, {"inTangent", TangentJson(k.inTangent)},
                        {"outTangent", TangentJson(k.outTangent)}});
    return {{"keys", keys}, {"preWrap", WrapName(v.preWrap)}, {"postWrap", WrapName(v.postWrap)}};
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::AnimationCurve, "AnimationCurve {keys}")

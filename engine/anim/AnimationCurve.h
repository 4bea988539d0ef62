#pragma once
// AnimationCurve: a designer-authored function of time, as keyframes joined by cubic Hermite
// segments. Tweens, easing presets, damage falloffs and effect sizes read it; outside the keyed
// range the curve clamps, loops or ping-pongs, each end on its own.

#include "engine/data/FieldType.h"
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

// One key: the value at a time and the slopes (value per second) arriving and leaving.
// An infinite tangent makes the segment a step that holds the left value.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// What the curve does before its first and after its last key.
enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; two keys at the same time keep the later one.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A flat line at `value` from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-shaped ease from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Value at time t. No keys gives 0, a single key its value. Cost: a binary search.
    float Evaluate(float t) const;

    // Inserts a key in time order; returns its index (a key at the same time is replaced).
    int AddKey(Keyframe key);
    void RemoveKey(int index);
    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }

    CurveWrap preWrap = CurveWrap::Clamp;
    CurveWrap postWrap = CurveWrap::Clamp;

private:
    float EvaluateInside(float t) const;
    std::vector<Keyframe> keys_;
};

// A curve as a component or asset field: {"keys": [{"time", "value", "inTangent", "outTangent"}...],
// "preWrap", "postWrap"} ("clamp", "loop", "pingPong"), or a bare array of keys; infinite tangents
// are "inf" / "-inf". A key without a time or a value is skipped; every problem names the file,
// the object and the field. Defined in AnimationCurve.cpp.
template <>
struct FieldCodec<AnimationCurve, void> {
    static void Read(const nlohmann::json& j, AnimationCurve& v, LoadContext& ctx);
    static nlohmann::json Write(const AnimationCurve& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::AnimationCurve)

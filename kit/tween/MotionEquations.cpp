/*
 * Turns a progress t from 0 to 1 into an eased progress, and holds the loading and saving of the
 * curves' parameters. GetEaseFloat picks the curve by type and passes it the parameter of its
 * family; the back and elastic curves leave the 0 to 1 range on purpose of their shape, so callers
 * must accept such values. The easing functions do not clamp t, while the Bezier point does.
 * Elasticity is limited twice, once when data loads and again in ElasticPeriod for values set by
 * code.
 */
#include "kit/tween/MotionEquations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/LoadContext.h"

namespace NorvoKit {

namespace {
// Single-precision constants the curves were tuned with.
constexpr float kTwoPi = 6.2831855f;
constexpr float kAsinOne = 1.5707964f;

// The integer power matters: several curves pass a negative base, for which std::pow gives NaN
// with a fractional exponent.
float Pow(float base, int power) { return std::pow(base, static_cast<float>(power)); }

// The spring's period, 1 - magnitude, kept above 0 for a magnitude set straight on a field.
float ElasticPeriod(float m) { return 1.0f - std::min(m, EasingEquationsParameters::MaxElasticityPower); }
}  // namespace

float MotionEquations::EaseIn(float t, int power) { return Pow(t, power); }

// t - 1 is negative before the end, so the absolute value makes odd and even powers behave alike.
// At t = 0.5 with power 3, -0.125 becomes 0.125 and the result is 0.875.
float MotionEquations::EaseOut(float t, int power) { return 1.0f - std::fabs(Pow(t - 1.0f, power)); }

// Two half-size curves that meet at 0.5. With power 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float MotionEquations::EaseInOut(float t, int power) {
    if (t < 0.5f) return Pow(2.0f * t, power) / 2.0f;
    return (1.0f - std::fabs(Pow(2.0f * t - 2.0f, power))) / 2.0f + 0.5f;
}

// The bracket is negative while t is below m / (m + 1), which pulls the motion back before it
// starts. With m = 2, t = 0.5 gives 0.25 * (1.5 - 2) = -0.125.
float MotionEquations::EaseInBack(float t, float m) { return t * t * ((m + 1.0f) * t - m); }

// Mirrors EaseInBack, passing the target before settling: with m = 2, t = 0.5 gives 1.125.
float MotionEquations::EaseOutBack(float t, float m) {
    const float a = t - 1.0f;
    return a * a * ((m + 1.0f) * a + m) + 1.0f;
}

// Both halves must use the same k; at t = 0.5 each formula gives 0.5, so the curve has no jump.
float MotionEquations::EaseInOutBack(float t, float m) {
    const float k = m * 1.525f;
    const float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * (u * u * ((k + 1.0f) * u - k));
    const float a = u - 2.0f;
    return 0.5f * (a * a * ((k + 1.0f) * a + k) + 2.0f);
}

float MotionEquations::EaseInElastic(float t, float m) {
    // The end points are returned exactly, because the decaying wave still has an amplitude of
    // 2^-10, about 0.001, at its far end.
    if (t == 0.0f || t == 1.0f) return t;
    const float q = ElasticPeriod(m);
    // s is a quarter of the period, which puts the sine at -1 when a is 0, so the curve arrives at
    // 1. A magnitude of 0.7 gives a period of 0.3 and an s of 0.075.
    const float s = q / kTwoPi * kAsinOne;
    const float a = t - 1.0f;
    return -(std::pow(2.0f, 10.0f * a) * std::sin((a - s) * kTwoPi / q));
}

float MotionEquations::EaseOutElastic(float t, float m) {
    if (t == 0.0f || t == 1.0f) return t;
    const float q = ElasticPeriod(m);
    const float s = q / kTwoPi * kAsinOne;
    // The same quarter shift makes the sine -1 at t = 0, so the curve starts from 0 and then
    // swings around 1.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / q) + 1.0f;
}

float MotionEquations::EaseInOutElastic(float t, float m) {
    if (t == 0.0f || t == 1.0f) return t;
    const float q = ElasticPeriod(m);
    const float s = q / kTwoPi * kAsinOne;
    // a runs from -1 to 1, and both formulas give 0.5 where it crosses 0.
    const float a = 2.0f * t - 1.0f;
    if (2.0f * t < 1.0f) return -0.5f * (std::pow(2.0f, 10.0f * a) * std::sin((a - s) * kTwoPi / q));
    return std::pow(2.0f, -10.0f * a) * std::sin((a - s) * kTwoPi / q) * 0.5f + 1.0f;
}

// Four parabolas joined at 4/11, 8/11 and 10/11 of the time, each reaching 1 at its joins. The
// second is centred on 6/11, so at its edges a is 2/11 and 7.5625 * a * a adds 0.25 to 0.75. The
// bounces dip to 0.75, 0.9375 and 0.984375; a changed constant would break the joins.
float MotionEquations::EaseOutBounce(float t) {
    constexpr float f = 7.5625f;
    if (t < 0.36363637f) return f * t * t;
    if (t < 0.72727275f) {
        const float a = t - 0.54545456f;
        return f * a * a + 0.75f;
    }
    if (t < 0.90909094f) {
        const float a = t - 0.8181818f;
        return f * a * a + 0.9375f;
    }
    const float a = t - 0.95454544f;
    return f * a * a + 0.984375f;
}

float MotionEquations::EaseInBounce(float t) { return 1.0f - EaseOutBounce(1.0f - t); }

// Each half runs a whole bounce at half height: t = 0.25 uses EaseOutBounce(0.5), 0.765625, and
// gives about 0.117.
float MotionEquations::EaseInOutBounce(float t) {
    if (t < 0.5f) return (1.0f - EaseOutBounce(1.0f - 2.0f * t)) / 2.0f;
    return EaseOutBounce(2.0f * t - 1.0f) / 2.0f + 0.5f;
}

float MotionEquations::GetEaseFloat(float t, MotionType type, const EasingEquationsParameters& p) {
    switch (type) {
        case MotionType::Custom: return Custom(t, p.Custom.Curve);
        case MotionType::Linear: return t;
        case MotionType::EaseIn: return EaseIn(t, p.EaseInOut.EasingPower);
        case MotionType::EaseOut: return EaseOut(t, p.EaseInOut.EasingPower);
        case MotionType::EaseInOut: return EaseInOut(t, p.EaseInOut.EasingPower);
        case MotionType::EaseInBack: return EaseInBack(t, p.EaseInOutBack.BackPower);
        case MotionType::EaseOutBack: return EaseOutBack(t, p.EaseInOutBack.BackPower);
        case MotionType::EaseInOutBack: return EaseInOutBack(t, p.EaseInOutBack.BackPower);
        case MotionType::EaseInElastic: return EaseInElastic(t, p.EaseInOutElastic.ElasticityPower);
        case MotionType::EaseOutElastic: return EaseOutElastic(t, p.EaseInOutElastic.ElasticityPower);
        case MotionType::EaseInOutElastic: return EaseInOutElastic(t, p.EaseInOutElastic.ElasticityPower);
        case MotionType::EaseInBounce: return EaseInBounce(t);
        case MotionType::EaseOutBounce: return EaseOutBounce(t);
        case MotionType::EaseInOutBounce: return EaseInOutBounce(t);
    }
    // A type without a case above gives 0.
    return 0.0f;
}

// The three weights add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25, so p2 bends the curve
// without lying on it in general. A t of 1.2 is clamped and returns p3.
engine::Vector3 QBezier::GetPointOnQuadraticCurve(float t, engine::Vector3 p1, engine::Vector3 p2,
                                                  engine::Vector3 p3) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return p1 * (u * u) + p2 * (2.0f * u * t) + p3 * (t * t);
}

}  // namespace NorvoKit

namespace engine {

// The designer curve reads with the animation module's own curve format.
template <>
struct FieldCodec<NorvoKit::EasingEquationsParameters::CustomParameters> {
    static void Read(const Json& j, NorvoKit::EasingEquationsParameters::CustomParameters& v, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object with a \"Curve\", found " + DescribeJsonType(j));
            return;
        }
        // Unknown keys only raise a warning, and a missing "Curve" leaves the curve v already had.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "Curve") {
                LoadContext::Scope s(ctx, it.key());
                ctx.Warning("unknown key");
            }
        if (j.contains("Curve")) {
            LoadContext::Scope s(ctx, "Curve");
            FieldCodec<AnimationCurve>::Read(j["Curve"], v.Curve, ctx);
        }
    }
    // Only the time, value and tangents of each key are written, under the same "Curve" key that
    // Read looks for.
    static Json Write(const NorvoKit::EasingEquationsParameters::CustomParameters& v, SaveContext&) {
        Json keys = Json::array();
        for (const auto& k : v.Curve.Keys())
            keys.push_back({{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
        return Json{{"Curve", {{"keys", keys}}}};
    }
};

// An elasticity of 1 or more would make the spring's period zero or negative (a division by zero
// in the curves): such data is clamped below 1 as it loads, and the warning names the file.
template <>
struct FieldCodec<NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters> {
    using P = NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters;
    static void Read(const Json& j, P& v, LoadContext& ctx) {
        if (const TypeInfo* type = Registry::Of<P>(); type && j.is_object()) ReadFields(*type, &v, j, ctx);
        else ctx.Error("expected an object of elastic easing fields, found " + DescribeJsonType(j));
        // Checked after the fields are read, so that it sees the loaded value. One between the
        // maximum and 1 passes here and is limited by ElasticPeriod when the curve runs.
        if (v.ElasticityPower >= 1.0f) {
            LoadContext::Scope s(ctx, "ElasticityPower");
            ctx.Warning("an elasticity of " + std::to_string(v.ElasticityPower) +
                        " leaves the spring no period; it is clamped to 0.99");
            v.ElasticityPower = NorvoKit::EasingEquationsParameters::MaxElasticityPower;
        }
    }
    static Json Write(const P& v, SaveContext&) { return Json{{"ElasticityPower", v.ElasticityPower}}; }
};

}  // namespace engine

// These uses must stay below the codec specializations, which C++ requires to be declared before
// anything would instantiate them.
ENGINE_FIELD_TYPE_FROM_CODEC(NorvoKit::EasingEquationsParameters::CustomParameters, "{Curve: AnimationCurve}")
ENGINE_FIELD_TYPE_FROM_CODEC(NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters,
                             "NorvoKit.EasingEquationsParameters.EaseInOutElasticParameters")

ENGINE_REGISTER(NorvoKit::EasingEquationsParameters::CustomParameters) {
    // No fields are registered, because the codec above reads and writes the curve itself.
    type.Name("NorvoKit.EasingEquationsParameters.CustomParameters");
}
ENGINE_REGISTER(NorvoKit::EasingEquationsParameters::EaseInOutParameters) {
    // One power serves EaseIn, EaseOut and EaseInOut.
    type.Name("NorvoKit.EasingEquationsParameters.EaseInOutParameters")
        .Field("EasingPower", &NorvoKit::EasingEquationsParameters::EaseInOutParameters::EasingPower,
               "integer power of the ease-in and ease-out curves");
}
ENGINE_REGISTER(NorvoKit::EasingEquationsParameters::EaseInOutBackParameters) {
    type.Name("NorvoKit.EasingEquationsParameters.EaseInOutBackParameters")
        .Field("BackPower", &NorvoKit::EasingEquationsParameters::EaseInOutBackParameters::BackPower,
               "overshoot of the back curves");
}
ENGINE_REGISTER(NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters) {
    type.Name("NorvoKit.EasingEquationsParameters.EaseInOutElasticParameters")
        .Field("ElasticityPower", &NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters::ElasticityPower,
               "spring of the elastic curves; the period is 1 - this, kept below 1");
}
ENGINE_REGISTER(NorvoKit::EasingEquationsParameters) {
    using P = NorvoKit::EasingEquationsParameters;
    type.Name("NorvoKit.EasingEquationsParameters")
        .Field("Custom", &P::Custom, "the designer curve")
        .Field("EaseInOut", &P::EaseInOut, "power of the ease-in/out family")
        .Field("EaseInOutBack", &P::EaseInOutBack, "overshoot of the back family")
        .Field("EaseInOutElastic", &P::EaseInOutElastic, "spring of the elastic family");
}
ENGINE_REGISTER(NorvoKit::EasingType) {
    // The numbers must match the MotionType enumerators, or a name would select another curve.
    engine::Registry::DefineEnum<NorvoKit::MotionType>(
        "NorvoKit.MotionType", {{"Custom", 0}, {"Linear", 1}, {"EaseIn", 2}, {"EaseOut", 3}, {"EaseInOut", 4},
                                {"EaseInBack", 5}, {"EaseOutBack", 6}, {"EaseInOutBack", 7}, {"EaseInElastic", 8},
                                {"EaseOutElastic", 9}, {"EaseInOutElastic", 10}, {"EaseInBounce", 11},
                                {"EaseOutBounce", 12}, {"EaseInOutBounce", 13}});
    type.Name("NorvoKit.EasingType")
        .Field("Easing", &NorvoKit::EasingType::Easing, "the curve")
        .Field("Parameters", &NorvoKit::EasingType::Parameters, "the curve families' parameters");
}

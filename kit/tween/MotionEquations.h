#pragma once
// The kit's easing curves. Every eased movement, fade and bar of the game maps a normalised time
// t through one of fourteen curves: MotionEquations holds them as pure single-precision functions
// (no allocation, no clamping of t) and two dispatchers that pick one by a MotionType; EasingType
// is the designer-set field that bundles a curve choice with its parameters. QBezier gives points
// on the quadratic arcs of dropped loot, thrown enemies and lobbed projectiles.

#include "engine/data/FieldType.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/math/Vector.h"

namespace NorvoKit {

enum class MotionType : int {
    Custom = 0,
    Linear = 1,
    EaseIn = 2,
    EaseOut = 3,
    EaseInOut = 4,
    EaseInBack = 5,
    EaseOutBack = 6,
    EaseInOutBack = 7,
    EaseInElastic = 8,
    EaseOutElastic = 9,
    EaseInOutElastic = 10,
    EaseInBounce = 11,
    EaseOutBounce = 12,
    EaseInOutBounce = 13,
};

// The parameters of the four curve families. Designers set them beside the curve choice; each
// family reads only its own record.
struct EasingEquationsParameters {
    // A designer-drawn curve, evaluated at t; the straight line from (0, 0) to (1, 1) by default.
    struct CustomParameters {
        engine::AnimationCurve Curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        CustomParameters() = default;
        explicit CustomParameters(engine::AnimationCurve curve) : Curve(std::move(curve)) {}
    };
    // The integer power of EaseIn, EaseOut and EaseInOut.
    struct EaseInOutParameters {
        int EasingPower = 2;
        EaseInOutParameters() = default;
        explicit EaseInOutParameters(int power) : EasingPower(power) {}
    };
    // The overshoot of the back family.
    struct EaseInOutBackParameters {
        float BackPower = 1.5f;
        EaseInOutBackParameters() = default;
        explicit EaseInOutBackParameters(float power) : BackPower(power) {}
    };
    // The largest ElasticityPower the elastic curves accept (a period of 0.01).
    static constexpr float MaxElasticityPower = 0.99f;
    // The elastic family's oscillation: its period is 1 - ElasticityPower, so the value must stay
    // below 1. A larger one is clamped to MaxElasticityPower wherever it is made: by this
    // constructor in code, and with a warning when data loads.
    struct EaseInOutElasticParameters {
        float ElasticityPower = 0.5f;
        EaseInOutElasticParameters() = default;
        explicit EaseInOutElasticParameters(float power)
            : ElasticityPower(power < MaxElasticityPower ? power : MaxElasticityPower) {}
    };

    CustomParameters Custom;
    EaseInOutParameters EaseInOut;
    EaseInOutBackParameters EaseInOutBack;
    EaseInOutElasticParameters EaseInOutElastic;

    EasingEquationsParameters() = default;
    explicit EasingEquationsParameters(CustomParameters custom) : Custom(std::move(custom)) {}
    explicit EasingEquationsParameters(EaseInOutParameters easeInOut) : EaseInOut(easeInOut) {}
    explicit EasingEquationsParameters(EaseInOutBackParameters back) : EaseInOutBack(back) {}
    explicit EasingEquationsParameters(EaseInOutElasticParameters elastic) : EaseInOutElastic(elastic) {}
    EasingEquationsParameters(CustomParameters custom, EaseInOutParameters easeInOut, EaseInOutBackParameters back,
                              EaseInOutElasticParameters elastic)
        : Custom(std::move(custom)), EaseInOut(easeInOut), EaseInOutBack(back), EaseInOutElastic(elastic) {}
};

// A curve choice with its parameters, as designers set it on components and data assets.
struct EasingType {
    MotionType Easing = MotionType::EaseIn;
    EasingEquationsParameters Parameters;

    EasingType() = default;
    EasingType(MotionType easing, EasingEquationsParameters parameters)
        : Easing(easing), Parameters(std::move(parameters)) {}

    // Takes `other`'s choice and every number it may read; the curve only when the choice is the
    // curve, the only one that reads it. A knock-back copies its character's easing into its
    // tween dozens of times in one step, and a curve copy costs more than the rest put together.
    void AssignInUse(const EasingType& other) {
        Easing = other.Easing;
        Parameters.EaseInOut = other.Parameters.EaseInOut;
        Parameters.EaseInOutBack = other.Parameters.EaseInOutBack;
        Parameters.EaseInOutElastic = other.Parameters.EaseInOutElastic;
        if (Easing == MotionType::Custom) Parameters.Custom = other.Parameters.Custom;
    }
};

class MotionEquations {
public:
    // The designer curve at t.
    static float Custom(float t, const engine::AnimationCurve& curve) { return curve.Evaluate(t); }
    static float Linear(float t) { return t; }
    // t^power.
    static float EaseIn(float t, int power);
    static float EaseOut(float t, int power);
    static float EaseInOut(float t, int power);
    // Overshooting curves; `magnitude` is the overshoot.
    static float EaseInBack(float t, float magnitude);
    static float EaseOutBack(float t, float magnitude);
    static float EaseInOutBack(float t, float magnitude);
    // Springy curves; the period is 1 - magnitude, with magnitude held at MaxElasticityPower.
    static float EaseInElastic(float t, float magnitude);
    static float EaseOutElastic(float t, float magnitude);
    static float EaseInOutElastic(float t, float magnitude);
    // Penner's bounce and its mirrors.
    static float EaseInBounce(float t);
    static float EaseOutBounce(float t);
    static float EaseInOutBounce(float t);

    // The curve of `type` at t with its family's parameter; 0 for a value outside the enumeration.
    static float GetEaseFloat(float t, MotionType type, const EasingEquationsParameters& parameters);
    static float GetEaseFloat(float t, const EasingType& easingType) {
        return GetEaseFloat(t, easingType.Easing, easingType.Parameters);
    }
};

class QBezier {
public:
    // The point at t (clamped to [0, 1]) on the quadratic curve from p1 through control p2 to p3.
    static engine::Vector3 GetPointOnQuadraticCurve(float t, engine::Vector3 p1, engine::Vector3 p2,
                                                    engine::Vector3 p3);
};

}  // namespace NorvoKit

ENGINE_FIELD_TYPE(NorvoKit::EasingEquationsParameters::CustomParameters)
ENGINE_FIELD_TYPE(NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters)

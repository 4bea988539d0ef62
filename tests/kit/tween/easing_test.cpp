/*
 * Checks the easing curves and the quadratic Bezier helper numerically, first by calling the
 * equations directly and then by loading easings from JSON assets. A table of half-way values
 * drives the sweep over curve types, and separate tests pin chosen powers, times outside 0 to 1
 * and the elasticity cap. The data tests write a resource, load it through the registered asset
 * type and evaluate the resulting easing, so they also depend on the registration at the bottom.
 */
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/tween/MotionEquations.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;

namespace {

struct EaseRow {
    MotionType type;
    // Expected value at t = 0.5. An In curve and its Out partner mirror each other, so their
    // entries add up to 1, as with -0.0625 and 1.0625 for the back pair; the InOut entries are
    // 0.5.
    float atHalf;
};

// Every curve with the default parameters (power 2, back 1.5, elasticity 0.5).
const EaseRow kRows[] = {
    {MotionType::Custom, 0.5f},          {MotionType::Linear, 0.5f},         {MotionType::EaseIn, 0.25f},
    {MotionType::EaseOut, 0.75f},        {MotionType::EaseInOut, 0.5f},      {MotionType::EaseInBack, -0.0625f},
    {MotionType::EaseOutBack, 1.0625f},  {MotionType::EaseInOutBack, 0.5f},  {MotionType::EaseInElastic, 0.03125f},
    {MotionType::EaseOutElastic, 0.96875f}, {MotionType::EaseInOutElastic, 0.5f}, {MotionType::EaseInBounce, 0.234375f},
    {MotionType::EaseOutBounce, 0.765625f}, {MotionType::EaseInOutBounce, 0.5f},
};

TEST(Easing, EveryCurveAtZeroHalfAndOneAndContinuousAtTheEnds) {
    const EasingEquationsParameters p;
    for (const auto& row : kRows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        EXPECT_NEAR(MotionEquations::GetEaseFloat(0, row.type, p), 0.0f, 1e-6f);
        EXPECT_NEAR(MotionEquations::GetEaseFloat(0.5f, row.type, p), row.atHalf, 1e-5f);
        EXPECT_NEAR(MotionEquations::GetEaseFloat(1, row.type, p), 1.0f, 1e-5f);
        // No jump just inside the ends: the curves meet their end values.
        EXPECT_NEAR(MotionEquations::GetEaseFloat(1e-4f, row.type, p), 0.0f, 5e-3f);
        // The tolerance allows an average slope of up to about 50 over the last 1e-4 of time, so a
        // steep curve passes but a visible jump to the end value fails.
        EXPECT_NEAR(MotionEquations::GetEaseFloat(1 - 1e-4f, row.type, p), 1.0f, 5e-3f);
    }
}

TEST(Easing, KnownValuesAndUnclampedTime) {
    EXPECT_FLOAT_EQ(MotionEquations::EaseOutBack(0.5f, 1.5f), 1.0625f);
    EXPECT_FLOAT_EQ(MotionEquations::EaseInOut(0.75f, 2), 0.875f);
    EXPECT_FLOAT_EQ(MotionEquations::EaseOut(0.5f, 3), 0.875f);
    EXPECT_NEAR(MotionEquations::EaseOutBounce(0.8f), 0.9400f, 1e-4f);
    EXPECT_FLOAT_EQ(MotionEquations::Linear(1.2f), 1.2f);
    EXPECT_FLOAT_EQ(MotionEquations::EaseIn(-0.5f, 3), -0.125f) << "an odd power keeps a negative base negative";
    // A cast can produce a type the switch of curves does not know; the expected answer is 0, not
    // the time itself as Linear would give.
    EXPECT_FLOAT_EQ(MotionEquations::GetEaseFloat(0.5f, static_cast<MotionType>(14), {}), 0.0f);
    // Cubing 0.5 gives 0.125, while the default power 2 would give 0.25, so this shows that the
    // parameters packed in the EasingType reach the curve.
    EXPECT_FLOAT_EQ(MotionEquations::GetEaseFloat(0.5f, EasingType(MotionType::EaseIn, EasingEquationsParameters(
                                                                      EasingEquationsParameters::EaseInOutParameters(3)))),
                    0.125f);
}

TEST(Easing, ElasticityOfOneOrMoreBuiltInCodeIsClampedLikeData) {
    const EasingEquationsParameters::EaseInOutElasticParameters clampedByData(EasingEquationsParameters::MaxElasticityPower);
    for (float power : {1.0f, 1.5f, 40.0f}) {
        SCOPED_TRACE(power);
        const EasingEquationsParameters p{EasingEquationsParameters::EaseInOutElasticParameters(power)};
        EXPECT_FLOAT_EQ(p.EaseInOutElastic.ElasticityPower, EasingEquationsParameters::MaxElasticityPower);
        // Writing the field directly bypasses the constructor's clamp, so equal results below
        // require the limit to be applied during evaluation too.
        EasingEquationsParameters setOnTheField;
        setOnTheField.EaseInOutElastic.ElasticityPower = power;
        for (MotionType type : {MotionType::EaseInElastic, MotionType::EaseOutElastic, MotionType::EaseInOutElastic}) {
            for (float t : {0.1f, 0.5f, 0.9f}) {
                const float want = MotionEquations::GetEaseFloat(t, type, EasingEquationsParameters(clampedByData));
                // Two equal infinities would satisfy the float comparisons, so the reference must
                // be finite first.
                ASSERT_TRUE(std::isfinite(want));
                EXPECT_FLOAT_EQ(MotionEquations::GetEaseFloat(t, type, p), want);
                EXPECT_FLOAT_EQ(MotionEquations::GetEaseFloat(t, type, setOnTheField), want);
            }
        }
    }
    EXPECT_FLOAT_EQ(EasingEquationsParameters::EaseInOutElasticParameters(0.3f).ElasticityPower, 0.3f) << "below 1 stays";
}

TEST(Easing, BezierClampsTimeAndPassesThroughItsEnds) {
    const engine::Vector3 a{0, 0, 0}, b{1, 2, 0}, c{2, 0, 4};
    const auto at = [&](float t) { return QBezier::GetPointOnQuadraticCurve(t, a, b, c); };
    EXPECT_EQ(at(1.5f), c);
    EXPECT_EQ(at(-3), a);
    EXPECT_EQ(at(1), c);
    // The middle control point pulls the curve without lying on it: the weights 1/4, 1/2, 1/4 give
    // x = 0.5 * 1 + 0.25 * 2 = 1.
    const engine::Vector3 mid = at(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.0f);
    EXPECT_FLOAT_EQ(mid.y, 1.0f);
    EXPECT_FLOAT_EQ(mid.z, 1.0f);
    // Guards against a jump between the formula and the clamped end.
    EXPECT_LT(engine::Vector3::Distance(at(1 - 1e-5f), c), 1e-3f);
}

// A data asset carrying an easing, as designers author it.
class EasedThing : public engine::Asset {
public:
    EasingType easing;
};

class EasingData : public kittest::KitTest {};

TEST_F(EasingData, ElasticityOfOneOrMoreIsClampedWithAWarningNamingTheAsset) {
    rt.WriteResource("Eased.asset.json", R"({"type": "KitTests.EasedThing", "easing": {"Easing": "EaseOutElastic",
        "Parameters": {"EaseInOutElastic": {"ElasticityPower": 1}, "EaseInOut": {"EasingPower": 3}}}})");
    auto* thing = engine::Resources::Load<EasedThing>("Eased");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->easing.Easing, MotionType::EaseOutElastic);
    // The neighbouring parameter keeps its authored value when the elasticity is clamped.
    EXPECT_EQ(thing->easing.Parameters.EaseInOut.EasingPower, 3);
    EXPECT_FLOAT_EQ(thing->easing.Parameters.EaseInOutElastic.ElasticityPower, 0.99f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Eased.asset.json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ElasticityPower"));
    const float v = MotionEquations::GetEaseFloat(0.3f, thing->easing);
    EXPECT_TRUE(std::isfinite(v));
}

TEST_F(EasingData, CustomCurveLoadsFromKeys) {
    rt.WriteResource("Curve.asset.json", R"({"type": "KitTests.EasedThing", "easing": {"Easing": "Custom",
        "Parameters": {"Custom": {"Curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]}}}}})");
    auto* thing = engine::Resources::Load<EasedThing>("Curve");
    ASSERT_NE(thing, nullptr);
    // The last key's value of 2 comes through unnormalised, which also tells the loaded keys from
    // the default curve that ends at 1.
    EXPECT_NEAR(MotionEquations::GetEaseFloat(1, thing->easing), 2.0f, 1e-5f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

}  // namespace

// The name must match the "type" string in the JSON above, and the field name its "easing" key.
ENGINE_REGISTER(EasedThing) {
    type.Name("KitTests.EasedThing").Base<engine::Asset>().Field("easing", &EasedThing::easing);
}

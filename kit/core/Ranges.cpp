/*
 * Implements the random picks and the value-to-fraction conversion of the ranges, and registers
 * the three designer types. Both conversions go through Normalized, the integer one after casting
 * its ends to float.
 */
#include "kit/core/Ranges.h"

#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"

namespace NorvoKit {
namespace {
// With ends 2 and 10, a value of 4 gives 2 / 8 = 0.25, and 12 is clamped to 1.
float Normalized(float v, float min, float max) {
    if (min == max) return 0.0f;  // an empty range has no inside to place the value in
    return engine::Mathf::Clamp01((v - min) / (max - min));
}
}  // namespace

float FloatRange::GetRandomValue() const { return engine::Random::Range(Min, Max); }
float FloatRange::GetNormalizedValue(float actualValue) const { return Normalized(actualValue, Min, Max); }

int IntRange::GetRandomValue() const {
    // A single-value or reversed range gives Min without using up a random number.
    if (Max <= Min) return Min;
    // The integer Range leaves out its upper bound, so ends 1 and 3 are passed as 1 and 4.
    return engine::Random::Range(Min, Max + 1);
}
float IntRange::GetNormalizedValue(float actualValue) const {
    return Normalized(actualValue, static_cast<float>(Min), static_cast<float>(Max));
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::FloatRange) {
    type.Name("NorvoKit.FloatRange").Field("Min", &NorvoKit::FloatRange::Min).Field("Max", &NorvoKit::FloatRange::Max);
}
ENGINE_REGISTER(NorvoKit::IntRange) {
    type.Name("NorvoKit.IntRange").Field("Min", &NorvoKit::IntRange::Min).Field("Max", &NorvoKit::IntRange::Max);
}
ENGINE_REGISTER(NorvoKit::TimeSpanSimple) {
    using T = NorvoKit::TimeSpanSimple;
    type.Name("NorvoKit.TimeSpanSimple")
        .Field("Seconds", &T::Seconds)
        .Field("Minutes", &T::Minutes)
        .Field("Hours", &T::Hours)
        .Field("Days", &T::Days);
}

#pragma once
// Designer ranges: a minimum and a maximum with a random pick (both ends included), evaluation at
// a fraction, a range test and the normalised position of a value. TimeSpanSimple is a
// designer-friendly days/hours/minutes/seconds duration.

#include <chrono>

namespace NorvoKit {

struct FloatRange {
    float Min = 0;
    float Max = 0;

    FloatRange() = default;
    FloatRange(float min, float max) : Min(min), Max(max) {}
    // Uniform in [Min, Max], both ends included.
    float GetRandomValue() const;
    bool IsInRange(float num) const { return Min <= num && num <= Max; }
    // Min + (Max - Min) x percent, not clamped.
    float Evaluate(float percent) const { return Min + (Max - Min) * percent; }
    // Where the value lies in the range, clamped to [0, 1]; 0 for an empty range (Min == Max).
    float GetNormalizedValue(float actualValue) const;
};

struct IntRange {
    int Min = 0;
    int Max = 0;

    IntRange() = default;
    IntRange(int min, int max) : Min(min), Max(max) {}
    // Uniform in [Min, Max], Max included.
    int GetRandomValue() const;
    bool IsInRange(float num) const { return static_cast<float>(Min) <= num && num <= static_cast<float>(Max); }
    bool IsInRange(int num) const { return Min <= num && num <= Max; }
    float Evaluate(float percent) const { return static_cast<float>(Max - Min) * percent + static_cast<float>(Min); }
    // As for FloatRange; 0 for an empty range.
    float GetNormalizedValue(float actualValue) const;
};

struct TimeSpanSimple {
    int Seconds = 0;
    int Minutes = 0;
    int Hours = 0;
    int Days = 0;

    // The whole duration.
    std::chrono::seconds TimeSpan() const {
        return std::chrono::seconds(static_cast<long long>(Days) * 86400 + static_cast<long long>(Hours) * 3600 +
                                    static_cast<long long>(Minutes) * 60 + Seconds);
    }
};

}  // namespace NorvoKit

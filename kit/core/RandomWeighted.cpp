/*
 * Picks a number by adding up probabilities across the range until the running total reaches one
 * uniform draw. The checks on the bounds and the table come before any random number is used.
 */
#include "kit/core/RandomWeighted.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"

namespace NorvoKit {

bool RandomWeighted::ContainsNumber(const std::vector<WeightedNumber>& weightedNumbers, int num) {
    for (const auto& w : weightedNumbers)
        if (w.number == num) return true;
    return false;
}

float RandomWeighted::GetWeight(const std::vector<WeightedNumber>& weightedNumbers, int num) {
    for (const auto& w : weightedNumbers)
        if (w.number == num) return w.percentage;
    return 0.0f;
}

int RandomWeighted::PickRandom(int min, int max, const std::vector<WeightedNumber>& weightTable) {
    if (max < min) {
        engine::Log::Error("Minimum value is greater than maximum value!");
        return -1;
    }
    float sum = 0;
    for (const auto& w : weightTable) sum += w.percentage;
    // Leaves room for rounding in the float sum: totals up to about 1.001 pass.
    if (1.0f - sum < -0.001f) {
        engine::Log::Error("The used weight table is greater than 1!");
        return -1;
    }
    // Widened first, because the size of a wide range can exceed int.
    const long long count = static_cast<long long>(max) - min + 1;
    // Counts rows, so the table must name different numbers, all within the range.
    const long long unlisted = count - static_cast<long long>(weightTable.size());
    const float share = unlisted > 0 ? (1.0f - sum) / static_cast<float>(unlisted) : 0.0f;
    const float v = engine::Random::Value();
    float running = 0;
    // For 1 to 4 with 2 at 0.4, share is 0.6 / 3 = 0.2 and the totals run 0.2, 0.6, 0.8; a draw of
    // 0.5 gives 2.
    for (int k = min; k < max; ++k) {
        running += ContainsNumber(weightTable, k) ? GetWeight(weightTable, k) : share;
        if (running >= v) return k;
    }
    // The loop stops before max, which therefore takes whatever probability is left, rounding loss
    // included.
    return max;
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::WeightedNumber) {
    type.Name("NorvoKit.WeightedNumber")
        .Field("number", &NorvoKit::WeightedNumber::number)
        .Field("percentage", &NorvoKit::WeightedNumber::percentage, "probability, 0 to 1");
}

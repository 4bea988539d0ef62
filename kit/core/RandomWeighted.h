#pragma once
// RandomWeighted: an integer pick over [min, max] in which some numbers carry their own
// probability and the rest share what is left equally. Part of the kit's toolbox.

#include <vector>

namespace NorvoKit {

struct WeightedNumber {
    int number = 0;
    float percentage = 0;  // probability, 0 to 1

    WeightedNumber() = default;
    WeightedNumber(int num, float percen) : number(num), percentage(percen) {}
};

class RandomWeighted {
public:
    // A number in [min, max] drawn by the weights; -1 with an error when max < min or the table's
    // weights add up to more than 1.
    static int PickRandom(int min, int max, const std::vector<WeightedNumber>& weightTable);
    static bool ContainsNumber(const std::vector<WeightedNumber>& weightedNumbers, int num);
    // The first matching row's probability, or 0.
    static float GetWeight(const std::vector<WeightedNumber>& weightedNumbers, int num);
};

}  // namespace NorvoKit

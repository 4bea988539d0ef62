#pragma once
// What a dropper may drop, and how much: luck-weighted layers, each yielding at most one of its
// candidate items per roll. The enemy and boss droppers and the treasure chest all roll the same
// way (Roll below).

#include <vector>

#include "engine/data/Asset.h"
#include "kit/core/Equation.h"
#include "kit/core/Ranges.h"
#include "live/quests/Conditions.h"
#include "rewards/loot/LootData.h"

// One candidate of a layer: a loot kind and how many units of it.
struct LootItem {
    engine::Handle<LootData> lootData;
    NorvoKit::FloatRange amount;  // units: uniform in [Min, Max], rounded half to even
    // Conditions on saved numbers that must all hold for the item to drop anything.
    NorvoKit::Quests::ConditionsHandler conditionsHandler;

    // When the conditions hold, a random amount rounded to the nearest integer (halves to the
    // even neighbour); otherwise 0, without drawing.
    int GetValue() const;
};

class LootLayersData : public engine::Asset {
public:
    struct LootLayer {
        float Probability = 0;  // chance 0..1 when not affected by luck
        std::vector<LootItem> Items;
        bool IsAffectedByLuck = false;  // the chance comes from the luck equation instead
        int StartingLuckLevel = 1;      // below it a luck-affected layer never yields
        Equation LuckProbabilityEquation;

        // The layer's chance at that luck level.
        float GetProbability(int luckLvl) const;
    };

    std::vector<LootLayer> layers;

    // The layer at index, or null when out of range.
    const LootLayer* GetLayer(int index) const;
    int GetLayersCount() const { return static_cast<int>(layers.size()); }
    const std::vector<LootLayer>& GetLayers() const { return layers; }

    // The luck level of a luck saved number's value: rounded to the nearest integer, halves to even.
    static int LuckLevel(float luckValue);
    // The layer roll: clears `picked`, then each layer in order yields when a draw in [0, 1] is
    // not below 1 - its chance, appending one of its items chosen uniformly (a layer with no
    // items adds nothing). The same item may be picked by several layers.
    void Roll(float luckValue, std::vector<const LootItem*>& picked) const;
};

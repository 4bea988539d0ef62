/*
 * Decides which items drop and how many units each gives. Roll asks every layer for its chance at
 * the luck level and collects at most one item from each; amounts are settled later, when GetValue
 * is called on an item. The picked pointers refer into layers, so they hold only while that list
 * and its items stay unchanged.
 */
#include "rewards/loot/LootLayersData.h"

#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"

int LootItem::GetValue() const {
    // Roll does not test conditions, so an item that fails them can still be picked; it then uses
    // up its layer's pick and gives 0 units.
    if (!conditionsHandler.CheckConditions()) return 0;
    // An amount of 2.5 gives 2, and 3.5 gives 4.
    return engine::Mathf::RoundHalfEven(amount.GetRandomValue());
}

float LootLayersData::LootLayer::GetProbability(int luckLvl) const {
    if (!IsAffectedByLuck) return Probability;
    if (luckLvl < StartingLuckLevel) return 0;
    // The equation's result is not clamped: a value above 1 acts as a certain yield in Roll.
    return LuckProbabilityEquation.ValueAt(static_cast<float>(luckLvl));
}

const LootLayersData::LootLayer* LootLayersData::GetLayer(int index) const {
    if (index < 0 || index >= GetLayersCount()) return nullptr;
    return &layers[static_cast<size_t>(index)];
}

int LootLayersData::LuckLevel(float luckValue) { return engine::Mathf::RoundHalfEven(luckValue); }

void LootLayersData::Roll(float luckValue, std::vector<const LootItem*>& picked) const {
    picked.clear();
    const int luck = LuckLevel(luckValue);
    for (const LootLayer& layer : layers) {
        const float p = layer.GetProbability(luck);
        const float r = engine::Random::Range(0.0f, 1.0f);
        // A chance of 0.25 yields for draws from 0.75 up.
        if (r < 1 - p) continue;
        // An empty layer has used its chance draw by now but makes no item draw.
        if (layer.Items.empty()) continue;
        // The result indexes Items directly, so this relies on the integer Range leaving out its
        // upper bound.
        const int index = engine::Random::Range(0, static_cast<int>(layer.Items.size()));
        picked.push_back(&layer.Items[static_cast<size_t>(index)]);
    }
}

ENGINE_REGISTER(LootItem) {
    type.Name("LootItem")
        .Field("lootData", &LootItem::lootData, "the kind that drops")
        .Field("amount", &LootItem::amount, "how many units: uniform between Min and Max, rounded")
        .Field("conditionsHandler", &LootItem::conditionsHandler, "conditions on saved numbers that must hold to drop anything");
}

ENGINE_REGISTER(LootLayersData::LootLayer) {
    using L = LootLayersData::LootLayer;
    type.Name("LootLayersData.LootLayer")
        .Field("Probability", &L::Probability, "chance 0..1 that the layer yields, without luck")
        .Field("Items", &L::Items, "candidates; one is chosen uniformly when the layer yields")
        .Field("IsAffectedByLuck", &L::IsAffectedByLuck, "take the chance from the luck equation")
        .Field("StartingLuckLevel", &L::StartingLuckLevel, "below this luck level the layer never yields")
        .Field("LuckProbabilityEquation", &L::LuckProbabilityEquation, "chance as a function of the luck level");
}

ENGINE_REGISTER(LootLayersData) {
    type.Name("LootLayersData").Base<engine::Asset>().Field("layers", &LootLayersData::layers, "the layers, rolled in order");
}

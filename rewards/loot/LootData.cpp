/*
 * Applies one collected unit's change to the saved number its kind names, and registers the kind's
 * settings and events so that assets can be filled in by name.
 */
#include "rewards/loot/LootData.h"

#include "engine/data/Registry.h"
#include "kit/core/ScriptableFloat.h"

void LootData::ApplyChange(bool hidden) {
    NorvoKit::ScriptableFloat* target = floatChange.GetFloat();
    // A kind without a saved number is valid: collecting its unit changes nothing, while its
    // events are still raised by the collector.
    if (!target) return;
    // With the number at 40 and an amount of 5, Add gives 45 and Set gives 5. Collecting more
    // units under Set therefore does not accumulate. `hidden` is passed on in both cases.
    if (changeMethod == ValueChangeMethod::Set) target->Set(floatChange.GetChangeAmount(false), hidden);
    else floatChange.Add(hidden);
}

ENGINE_REGISTER(LootData) {
    using L = LootData;
    // The numbers repeat the values of the C++ enum, so a change to one side has to be made on the
    // other.
    engine::Registry::DefineEnum<L::ValueChangeMethod>("LootData.ValueChangeMethod", {{"Add", 0}, {"Set", 1}});
    type.Name("LootData")
        .Base<engine::Asset>()
        .Field("spawnFromGlobalPool", &L::spawnFromGlobalPool, "units come from and return to the global loot pool")
        .Field("poolID", &L::poolID, "the loot pool of this kind's units; also its lookup key")
        .Field("activatedOnStart", &L::activatedOnStart, "collectible at once instead of when the throw lands")
        .Field("requireRV", &L::requireRV, "declared; nothing reads it")
        .Field("autoCollectOnLevelCompletion", &L::autoCollectOnLevelCompletion, "gathered by the bulk collection at level end")
        .Field("useScriptableFloat", &L::useScriptableFloat, "the magnet collector applies floatChange")
        .Field("floatChange", &L::floatChange, "the saved number and amount of one collected unit")
        .Field("changeMethod", &L::changeMethod, "Add the amount, or Set the number to it")
        .Field("itemData", &L::itemData, "icon and name")
        .Field("dropSFX", &L::dropSFX, "played when a unit is registered for a drop")
        .Field("collectionSFX", &L::collectionSFX, "played once while a unit flies to the collector")
        .Field("collectVFXID", &L::collectVFXID, "pool id of the collect effect")
        .Event("OnCollected", &L::OnCollected, "a unit of this kind starts flying to a collector")
        .Event("OnMovedToCollector", &L::OnMovedToCollector, "a unit of this kind reached the magnet collector");
}

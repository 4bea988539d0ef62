#pragma once
// LootData: one kind of thing the hero picks up in a level (coins, gems, skulls, medals...). It
// says which pool its units come from (its pool id is also how the kind is looked up), what
// collecting one unit does to which saved number, its icon and name, its sounds and collect
// effect, and whether the level's end gathers its units by itself. Every kind of the game lives
// in the resource folder "Loot Data".

#include <string>

#include "combat/hero/ItemData.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/FloatChange.h"

class LootData : public engine::Asset {
public:
    // How one collected unit's amount reaches its saved number.
    enum class ValueChangeMethod { Add = 0, Set = 1 };

    static constexpr const char* kFolder = "Loot Data";

    // Units come from and go back to the global loot pool under poolID; when false a collected
    // unit is only deactivated.
    bool spawnFromGlobalPool = true;
    std::string poolID;
    // A unit is collectible as soon as it is registered for a drop, not when its throw lands.
    bool activatedOnStart = false;
    bool requireRV = false;  // declared; nothing reads it
    // Gathered by the bulk collection at level end and counted by the collect-all offer.
    bool autoCollectOnLevelCompletion = false;
    // The magnet collector applies floatChange (when false it applies nothing).
    bool useScriptableFloat = true;
    FloatChange floatChange;
    ValueChangeMethod changeMethod = ValueChangeMethod::Add;
    engine::Handle<ItemData> itemData;
    NorvoKit::SFXClip dropSFX;
    NorvoKit::SFXClip collectionSFX;
    std::string collectVFXID;  // pool id of the collect effect shown where a unit arrives
    // A unit of this kind starts flying to a collector.
    engine::Event<LootData*> OnCollected;
    // A unit of this kind reached the magnet collector.
    engine::Event<LootData*> OnMovedToCollector;

    bool SpawnFromGlobalPool() const { return spawnFromGlobalPool; }
    const std::string& PoolID() const { return poolID; }
    bool ActivatedOnStart() const { return activatedOnStart; }
    bool RequireRV() const { return requireRV; }
    bool AutoCollectOnLevelCompletion() const { return autoCollectOnLevelCompletion; }
    bool UseScriptableFloat() const { return useScriptableFloat; }
    const FloatChange& GetFloatChange() const { return floatChange; }
    ValueChangeMethod ChangeMethod() const { return changeMethod; }
    ::ItemData* GetItemData() const { return itemData.Get(); }
    const NorvoKit::SFXClip& DropSFX() const { return dropSFX; }
    const NorvoKit::SFXClip& CollectionSFX() const { return collectionSFX; }
    const std::string& CollectVFXID() const { return collectVFXID; }

    // Applies one collected unit's change to its saved number: Add adds the change's amount,
    // Set sets the number to it. Nothing when the change names no saved number.
    void ApplyChange(bool hidden = false);
};

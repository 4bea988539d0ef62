#pragma once
// LootSpawner: an unfinished timed loot spawner kept for the scenes that carry it. While active it
// counts time on each of its entries every physics step, but its Spawn does nothing, so it never
// produces a unit.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "kit/core/Ranges.h"

class LootSpawner : public engine::Component {
public:
    // One kind of unit it would spawn.
    struct SpawnEntry {
        NorvoKit::FloatRange DurationRange;  // seconds between spawns
        std::string GlobalPoolId;
        bool NextOnPickup = false;
        float Timer = 0;  // seconds counted while active
        bool SpawnLocked = false;
    };

    bool activeByDefault = true;
    float spawnRadius = 30;
    std::vector<SpawnEntry> spawned;
    int NavMeshAreaMask = 0;
    bool isActive = false;

    void Awake() override { isActive = activeByDefault; }
    void FixedUpdate() override;
    void SetActive(bool active) { isActive = active; }
    // Does nothing (the spawner was never finished).
    void Spawn() {}
    // Grows an object from nothing to full size over 0.3 s (nothing starts it).
    engine::Routine ScaleUp(engine::Handle<engine::Transform> object);
};

#pragma once
// LootDropper: the loot thrower on every enemy (and on the supply crate and the post-ad reward
// drop). When its health dies it waits the throw data's pre-spawn delay, rolls its luck-weighted
// layers and throws the picked units out of its object, one after another, through the loot-drop
// host; the throws go on after the dropper itself is disabled or back in its pool.
//
// A delayed drop whose dropper went back to its pool meanwhile (an enemy released before the
// delay passed) drops nothing: requesting its units would only leave them invisible and out of
// their pool.

#include <vector>

#include "engine/core/Component.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/GlobalPools.h"
#include "rewards/loot/DropLootAnimationData.h"
#include "rewards/loot/LootLayersData.h"

namespace NorvoKit {
class Healthy;
}

class LootDropper : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> luckLvl;  // luck for the layer roll
    engine::Handle<DropLootAnimationData> dropLootAnimationData;
    // Bonus units: with a 50% chance each picked item gets this value (truncated) added.
    engine::Handle<NorvoKit::ScriptableFloat> lootAdderSF;
    engine::Handle<LootLayersData> layersData;
    // When set, units start from it instead of from the dropper.
    engine::Handle<engine::Transform> customSpawner;

    // Run-time state.
    engine::Handle<GlobalPools> globalPools;
    std::vector<const LootItem*> pickedItems;  // the last roll
    engine::Handle<NorvoKit::Healthy> healthy;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Schedules DropLoot after the throw data's pre-spawn delay (game time).
    void StartWaitingForLootDrop();
    // Rolls the layers and throws the picked units. Nothing while the dropper's object is off.
    void DropLoot();
    void SetCustomSpawner(engine::Transform* origin) { customSpawner = engine::Handle<engine::Transform>(origin); }

    // The units of a roll, shared with the boss drop: for each picked item its value, plus the
    // bonus (truncated) half of the time, units requested from the global loot pools, placed at
    // `origin` raised by the spawn height unless a spawner will carry them, registered and kept
    // invisible (scale 0, collider off) until their throws start. Appends to `group`.
    static void GatherUnits(const std::vector<const LootItem*>& picked, NorvoKit::ScriptableFloat* bonus,
                            GlobalPools& pools, const DropLootAnimationData& anim, engine::Vector3 origin,
                            engine::Transform* spawner, std::vector<engine::Handle<engine::Collider>>& group);
};

// A developer's dropper key: each press of "l" drops the dropper's loot.
class DropLootTest : public engine::Component {
public:
    engine::Handle<LootDropper> lootDropper;
    void Update() override;
};

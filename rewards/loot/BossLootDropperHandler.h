#pragma once
// BossLootDropperHandler: the loot of the timed levels' bosses. It follows the timed director's
// boss deaths and throws, at the dead boss, the units of the layers chosen by the boss's index:
// from one list while some arena is still locked (keys and the like are worth dropping), from the
// other once every arena is open. A boss index past the end of a list takes its last entry.
// The boss's own loot dropper, if it has one, drops as well; this is the boss's extra loot.

#include <vector>

#include "engine/core/Component.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/GlobalPools.h"
#include "rewards/loot/DropLootAnimationData.h"
#include "rewards/loot/LootLayersData.h"

class Enemy;
class TimedEnemiesManager;

class BossLootDropperHandler : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> lootAdderSF;  // optional bonus units
    engine::Handle<NorvoKit::ScriptableFloat> luckLvl;
    engine::Handle<DropLootAnimationData> dropLootAnimationData;
    std::vector<engine::Handle<LootLayersData>> lootLayersOnAvailableArenas;    // by boss index
    std::vector<engine::Handle<LootLayersData>> lootLayersOnUnavailableArenas;  // by boss index

    // Run-time state.
    std::vector<const LootItem*> pickedItems;
    engine::Handle<LootLayersData> layersData;  // chosen for the current boss
    engine::Handle<GlobalPools> globalPools;

    void Awake() override;
    // Listens to the director's boss deaths from the level's start, while enabled.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The director's boss death: logs it and drops.
    void OnBossDeath(Enemy* boss, int bossIndex);
    // Rolls the layers of that boss index and throws the units from the boss.
    void DropLoot(Enemy* boss, int bossIndex);

private:
    void Listen();
    bool started_ = false;
    engine::Handle<TimedEnemiesManager> listened_;
    std::vector<engine::Handle<engine::Collider>> group_;
};

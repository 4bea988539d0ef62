#pragma once
// DroppedLootHandler: the loot-drop host of the whole process. It owns one routine host (the
// object "DefaultLootDropper", kept across scene loads) that runs every throw, a registry of
// every loot unit ever registered for a drop (unit collider -> record), and the list of every
// loot kind in "Loot Data", served by pool id and as the kinds the level's end gathers.
//
// A loot unit is a pooled scene object known by its collider. It lies collectible on physics
// layer 7 (the layer the magnets scan); while requested, thrown or flying to a collector it is on
// layer 0 and no scan finds it. Its life: requested (layer 0, scale 0) -> thrown (scale 1, layer
// 0, in the air for 0.8 s) -> landed (layer 7, bouncing for 0.5 s) -> lying -> collected and
// given back to its pool.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/SmallList.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "rewards/loot/LootData.h"

// The host component that runs the throws; it does nothing itself.
class DroppedLootHost : public engine::Component {};

class DroppedLootHandler {
public:
    // The navigation area mask final points are placed on (the inner area).
    static constexpr int NavMeshAreaMask = 8;
    // How far from a unit's raw final point the navigation mesh is searched.
    static constexpr float kNavSampleDistance = 25;
    static constexpr float kArcDuration = 0.8f;     // seconds from the throw to the landing
    static constexpr float kBounceDuration = 0.5f;  // seconds from the landing to the rest
    static constexpr float kLandingShare = 0.8f;    // the landing point's share of the way to the final point

    // One registered unit.
    struct LootGOData {
        engine::Handle<engine::Component> player;  // runs the unit's throw: always the host
        LootData* lootData = nullptr;              // the unit's kind, fixed at its first registration
        engine::RoutineHandle droppingLootEnum;    // the running throw, if any
        // Set while the unit flies to a collector: bulk collections and collect-all lists skip
        // it, so its change is applied once.
        bool flyingToCollector = false;
    };

    // Start-up (after the first scene has loaded): makes the host, kept across scene loads, and
    // loads every loot kind. Also forgets the units of an earlier run of the process.
    static void Initialize();
    // The runtime has ended: its loot kinds and dropped pieces are gone, so are their records.
    static void Shutdown();
    // Loads every LootData of "Loot Data" into allLootData, in load order.
    static void LoadAllLootData();

    // Registers a unit for a drop: a record on its first registration (its kind stays the first
    // one), layer 0 with its collider on, the kind's drop sound, and at once collectible when the
    // kind is activated on registration.
    static void InitializeLoot(engine::Collider* unit, LootData* kind);
    // Layer 0, collider on, no longer flying to a collector.
    static void ResetLoot(engine::Collider* unit);
    // Layer 7, collider on, then the object is switched off and on (its components see a fresh
    // enable).
    static void ActivateLoot(engine::Collider* unit);
    // Throws one registered unit from where it is: stops its running throw and starts a new one.
    static void DropLoot(engine::Collider* unit, float throwRadius, float throwForce, float bouncePower,
                         const engine::AnimationCurve& bounceCurve);
    // Throws the units one after another, `betweenSpawnsDelay` seconds apart; with a spawner,
    // each unit starts from the spawner's position at its own turn, raised by spawnOffsetY.
    static void DropLootGroup(const std::vector<engine::Handle<engine::Collider>>& units, float throwRadius, float throwForce,
                              float bouncePower, const engine::AnimationCurve& bounceCurve, float betweenSpawnsDelay,
                              engine::Transform* spawner, float spawnOffsetY);
    // Stops a registered unit's running throw (the record keeps the handle).
    static void StopLootRoutine(engine::Collider* unit);
    // The unit's record, or null when it was never registered. No allocation.
    static LootGOData* GetLootGOData(const engine::Collider* unit);
    // A new list of the kinds the level's end gathers, in load order.
    static std::vector<LootData*> GetAllAutoCollectLootData();
    // The first kind whose pool id is exactly `poolId`, or null.
    static LootData* GetLootDataByPoolId(const std::string& poolId);

    // A group of a drop, kept in the routine itself for the usual few units.
    using UnitGroup = engine::SmallList<engine::Handle<engine::Collider>, 16>;
    // The one kept copy of a bounce curve equal to `curve` (made on its first use, kept for the
    // process): a throw reads its curve there instead of copying it, so a throw allocates nothing.
    static const engine::AnimationCurve* KeptCurve(const engine::AnimationCurve& curve);
    // The routines behind the two throws (the curve a kept one).
    static engine::Routine DroppingLoot(engine::Handle<engine::Collider> unit, float throwRadius, float throwForce,
                                        float bouncePower, const engine::AnimationCurve* bounceCurve);
    static engine::Routine DroppingLootGroup(UnitGroup units, float throwRadius, float throwForce, float bouncePower,
                                             const engine::AnimationCurve* bounceCurve, float betweenSpawnsDelay,
                                             engine::Handle<engine::Transform> spawner, float spawnOffsetY);

    // The host, made on demand when start-up has not run (a test scene, a new world).
    static DroppedLootHost* DefaultPlayer();
    static const std::vector<LootData*>& AllLootData() { return allLootData; }
    // Number of registered units (records are never removed).
    static size_t RegisteredCount() { return lootDic.size(); }

private:
    static uint64_t Key(engine::ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; }
    static void StartThrow(engine::Collider* unit, LootGOData& record, float throwRadius, float throwForce,
                           float bouncePower, const engine::AnimationCurve* bounceCurve);

    static std::unordered_map<uint64_t, LootGOData> lootDic;
    static std::vector<LootData*> allLootData;
    static engine::Handle<DroppedLootHost> defaultPlayer;
};

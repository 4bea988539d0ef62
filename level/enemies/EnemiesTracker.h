#pragma once
// EnemiesTracker: the level's live-enemy registry: the enemies that may be targeted, kept sorted
// by squared distance to the hero and re-sorted every 0.25 s of game time (not while the hero is
// dead). The directors register and unregister enemies; the hero's weapons take the first entry
// as their nearest target and compare its distance of the last sort with their range. Between
// sorts, enemies registered since stand at the end with an infinite distance.
//
// The collections are static, shared by whatever level is loaded; a new level's tracker empties
// them at creation so no enemy of the previous level stays targetable. Entries are handles: an
// enemy destroyed without unregistering drops out at the next sort.

#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "level/enemies/Enemy.h"

class EnemiesTracker : public engine::Component {
public:
    static constexpr float sortingInterval = 0.25f;

    static engine::Handle<EnemiesTracker> Instance;
    // Never raised; kept for designers' wiring.
    static EnemyEvent OnSpawnedUnitRegistered;

    engine::Handle<NorvoKit::Healthy> playerHealthy;
    float nextSortTime = 0;

    // Appends the enemy with an infinite distance and maps its object to it; a second
    // registration of the same enemy changes nothing.
    static void RegisterLiveEnemy(Enemy* enemy);
    // Removes the enemy (an absent one is no error).
    static void UnregisterLiveEnemy(Enemy* enemy);
    static void UnregisterAllLiveEnemy();
    static bool IsRegistered(const Enemy* enemy);

    // Live targetable enemies, nearest first after each sort.
    static const std::vector<engine::Handle<Enemy>>& SpawnedUnits() { return spawnedUnits; }
    // Squared distance to the hero at the last sort; +infinity for one registered since, and for
    // an enemy that is not registered.
    static float SqrDistanceOf(const Enemy* enemy);
    // The enemy a scene object belongs to (a hit collider's object), or null.
    static Enemy* EnemyOf(const engine::GameObject* object);
    static size_t Count() { return spawnedUnits.size(); }

    // Measures every listed enemy against the hero's health and sorts nearest first.
    static void Sort(engine::Vector3 heroPosition);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct IdHash {
        size_t operator()(engine::ObjectId id) const { return (static_cast<size_t>(id.generation) << 32) ^ id.index; }
    };
    static std::vector<engine::Handle<Enemy>> spawnedUnits;
    static std::unordered_map<engine::ObjectId, float, IdHash> unitsSqrDistances;
    static std::unordered_map<engine::ObjectId, engine::Handle<Enemy>, IdHash> spawnedUnitEnemies;
};

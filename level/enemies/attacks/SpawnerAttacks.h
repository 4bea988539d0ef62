#pragma once
// Summoners: enemies that call help. Both kinds ask the timed director for enemies of one pool
// and bring them out at their spawn points in turn, facing the hero; the director places,
// registers and counts them like any of its own units. With `keepTrackOfSpawns` the live summons
// are counted and capped at `maxSpawnCount`; each death frees a place.
// - SpawnerAttackBehaviour is an attack listener: the enemy's attack behaviour decides when, the
//   strike (animation event 1) summons; a summoner without an attack animation summons as the
//   attack starts, since no strike event would ever come. An attack started while the cap is full,
//   or that loses its `spawnChance` roll, completes at once.
// - EnemiesSpawnerBehaviour does the same summoning when scene wiring calls SpawnEnemy (a boss's
//   custom event attack: the roar that calls its guards); it rolls its chance on each call.
// Summoning needs a timed director in the scene; without one a summon logs an error and brings
// nothing.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "kit/core/Ranges.h"
#include "level/enemies/AttackBehaviour.h"

class Enemy;
class HealthyTarget;
class Player;

class SpawnerAttackBehaviour : public AttackBehaviourListener {
public:
    std::string enemyPoolId;                  // pool id in the timed director
    NorvoKit::FloatRange spawnCount{1, 1};    // enemies per summon (rounded half to even)
    int maxSpawnCount = 3;                    // cap on live tracked summons
    float spawnChance = 1;                    // a summon happens when a roll in [0, 1] is at most this
    bool keepTrackOfSpawns = false;
    std::vector<engine::Handle<engine::Transform>> spawnPoints;  // used in turn

    // Run-time state.
    int curSpawns = 0;
    int curSpawnPointIndex = 0;
    std::vector<engine::Handle<HealthyTarget>> spawnedEnemies;
    engine::Handle<::Player> player;
    bool hasAttackAnimation = true;
    std::string attackAnimationTrigger = "Attack";
    int animatorAttackTrigger = 0;

    void Start() override;
    void OnDestroy() override;
    void Execute() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
    // Summons a roll of spawnCount enemies (up to the cap when tracked).
    void SpawnEnemy();
    // A tracked summon died: its place is free again.
    void OnEnemyDeath(HealthyTarget* health);
    // Stops following every tracked summon (the summoner is going away).
    void StopTracking();
};

class EnemiesSpawnerBehaviour : public engine::Component {
public:
    std::string enemyPoolId;                  // pool id in the timed director
    NorvoKit::FloatRange spawnCount{1, 1};    // enemies per summon (rounded half to even)
    int maxSpawnCount = 3;                    // cap on live tracked summons
    float spawnChance = 1;                    // a summon happens when a roll in [0, 1] is at most this
    bool keepTrackOfSpawns = false;
    std::vector<engine::Handle<engine::Transform>> spawnPoints;  // used in turn

    // Run-time state.
    int curSpawns = 0;
    int curSpawnPointIndex = 0;
    std::vector<engine::Handle<HealthyTarget>> spawnedEnemies;
    engine::Handle<::Player> player;

    void Start() override;
    void OnDestroy() override;
    // Rolls spawnChance, then summons as the attack kind does. Called by scene wiring.
    void SpawnEnemy();
    void OnEnemyDeath(HealthyTarget* health);
    void StopTracking();
};

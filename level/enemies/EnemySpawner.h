#pragma once
// EnemySpawner: the breeder. Each time the breeding enemy's health falls another step it throws a
// few enemies out of itself onto the ground around it, where they land and chase the hero. The
// thrown units come from the wave director's pools as units of no wave; those still alive when the
// breeder dies join the current wave, so the wave ends only once they are killed too. A breeder
// back from its pool (revived) breeds afresh: its throws and its children are reset.

#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Vector.h"
#include "kit/audio/SFXClip.h"

class Enemy;
class HealthyTarget;
namespace NorvoKit {
class PlayerMotor;
}

class EnemySpawner : public engine::Component {
public:
    // Settings.
    engine::Handle<::HealthyTarget> healthyTarget;  // the breeder's health
    int enemyPoolIndex = 0;                         // index of the director's pool thrown from
    float healthSpawnPercentage = 25;               // health step, percent of maximum, between throws
    int spawnCount = 2;                             // enemies per throw
    float throwForce = 2;                           // height of the throw's arc above its midpoint
    float spawnYOffset = 1;                         // height above the breeder where a throw starts
    float spawnRadius = 0.25f;                      // gap between the breeder and a landing point
    engine::Handle<engine::ParticleSystem> spawnVFX;  // optional, played at each throw
    NorvoKit::SFXClip spawnSFX;

    static constexpr float kThrowDuration = 0.5f;   // seconds of a throw's flight
    static constexpr float kLandingSearch = 10;     // units searched for a landing point
    static constexpr int kInnerAreaMask = 8;

    // Run-time state.
    float curSpawnPercentage = 0;  // health percentage at or below which the next throw happens
    int remainingSpawns = 0;       // throws left
    std::vector<engine::Handle<Enemy>> spawnedEnemies;  // thrown and still alive
    bool initialized = false;      // the first threshold is set (at the first hit)
    float spawnDistance = 0;       // centre to landing point, before the gap
    float myRadius = 0;            // the breeder's agent radius
    float enemyRadius = 0;         // the last thrown unit's agent radius
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The breeder's health in percent of its maximum.
    float GetHealthPercentage() const;
    // The health's hit: throws when the health has crossed the next step.
    void GotHit(float damage);
    // The breeder's death: its live children join the current wave.
    void OnDeath(::HealthyTarget* health);
    // A child's death: it leaves the list.
    void RemoveEnemy(::HealthyTarget* health);
    // The throw of one child from above the breeder to its landing point.
    engine::Routine DroppingEnemy(engine::Vector3 landingPoint, engine::Handle<Enemy> enemy, float throwForce,
                                  float yOffset);

private:
    // Throws left for a fresh breeder: 100 / step, rounded half to even.
    int SpawnsForStep() const;
    void OnRevive();
    void ThrowOne(class EnemiesHandler* director);

    engine::Handle<::HealthyTarget> listenedHealth_;
    // The children's healths this breeder listens to (one listener each, however often reused).
    std::unordered_map<uint64_t, engine::Handle<::HealthyTarget>> listenedChildren_;
};

#pragma once
// The hero's projectiles. Bullet is the plain one and the base of every other (the enemies' shots
// build on it too): taken from its weapon's pool, it homes on its target's damage point at a set
// speed, and at contact (closer than 0.1 units) hides its body, plays its impact effect and hurts
// the target through its health. After its latest contact it lingers `destroyAfter` seconds, so
// the impact effect plays out, then goes back to the pool it came from.
//
// A projectile whose target is gone before contact (destroyed, or switched off when its enemy went
// back to a pool) flies straight on; it starts its return routine at that moment, as one launched
// without a target does at launch, so nothing flies forever.
//
// The variants add what happens at and after the first contact:
// - PenetratingBullet (thrown knives) flies on through further enemies, found by sweeping a small
//   box along its path, each taking less damage than the one before;
// - RicochetBullet (shuriken) jumps from its first target to the nearest enemies around it with a
//   share of the damage;
// - AOEBullet (staff) hurts every enemy around the impact with a share of the damage.
// Their searches use fixed collider buffers shared by every projectile of a kind, and resolve the
// colliders to enemies through the live-enemy registry's map, never through component lookups.

#include <algorithm>
#include <string>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/pools/DynamicPool.h"

namespace engine {
class Collider;
}

class Bullet : public engine::Component {
public:
    // Designer settings.
    engine::Handle<engine::ParticleSystem> explosionPS;  // played at each contact
    engine::Handle<engine::ParticleSystem> trailPS;      // optional, switched by SetTrailActive
    engine::Handle<engine::GameObject> mesh;             // the visible body, hidden after the last contact
    float speed = 20;                                    // units per second
    float destroyAfter = 3;                              // seconds from the latest contact to the pool

    // Run-time state.
    bool alive = true;  // moves and can hit
    engine::Handle<HealthyTarget> target;
    engine::Handle<engine::Transform> targetDamagePoint;
    // The pool it came from (its weapon's), or null for one of the global bullet pools or none.
    NorvoKit::DynamicPool<Bullet>* pool = nullptr;
    engine::RoutineHandle deactivatingEnum;
    int damage = 0;
    bool madeContact = false;
    bool shotByPlayer = false;
    bool isCriticalDamage = false;
    // Set when its weapon (and the pool inside it) is destroyed while the projectile flies: it
    // then leaves the game at its return instead of going back to a pool.
    bool orphaned = false;

    // Squared distance under which the projectile is at its target (0.1 units).
    static constexpr float kContactSqrDistance = 0.01f;

    void Update() override;

    // Returns the projectile to its pool, or to the bullet pools of ReleaseToUnownedPools when it
    // has none; when neither takes it, destroys it. A second return of a pooled shot does nothing.
    void Deactivate();
    // Where a projectile without a pool of its own goes back: the global bullet pools. True when
    // they took it.
    virtual bool ReleaseToUnownedPools(const engine::Handle<Bullet>& self);
    // Waits `delay` seconds of game time, then Deactivate.
    virtual engine::Routine DeactivateAfter(float delay);
    // Sets the shot up: its damage, target (aimed at the target's damage point; none is allowed),
    // pool, whether it starts alive, and the flags passed on to TakeDamage. Shows the body.
    virtual void Initialize(int damage, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                            bool aliveByDefault, bool isPlayer, bool isCritical);
    virtual void SetAlive(bool state) { alive = state; }
    bool IsAlive() const { return alive; }
    // Retargets to another health and its damage point.
    void SetTarget(HealthyTarget* bulletTarget);
    // Shows or hides the trail's object when there is a trail.
    void SetTrailActive(bool state);
    // The weapon that owned the pool is gone (see `orphaned`).
    void OnPoolDestroyed() {
        pool = nullptr;
        orphaned = true;
    }

    // Whether the target still exists: its handle resolves and its object is active.
    bool TargetExists() const;

    // Seconds this shot stays out of its pool, at most, when fired at a target `range` units away:
    // the flight there, the kind's flight on to further targets, and `destroyAfter` after the last
    // contact. 0 for a shot that never arrives (no speed). The weapons size their pools by it.
    virtual float SecondsOut(float range) const;

protected:
    // Moves toward the damage point by at most speed x frame time; true at contact.
    bool HomeOnTarget(float dt);
    void MoveStraight(float dt);
    // Stops the pending return routine and starts a fresh one of `destroyAfter` seconds.
    void RestartReturnRoutine();
    // Starts the return routine once for a shot that has lost its target (or never had one).
    void ReturnWhenTargetless();
    void PlayImpact();
    void HideMesh();
    void FaceDamagePoint();
    engine::Vector3 DamagePointPosition() const;

    // The return routine is running for a shot without target.
    bool targetlessReturnStarted_ = false;
};

class PenetratingBullet : public Bullet {
public:
    int penetrationCount = 2;  // contacts before the projectile stops, the first target included
    uint32_t enemiesLayer = 0;  // layers swept for further enemies
    bool unitePenetrationDamage = false;  // every further enemy takes the same reduced damage
    float damagePercentageReductionPerPenetration = 25;
    engine::Vector3 boxHalfExtents{0.2f, 0.2f, 0.05f};
    bool canPushBack = false;
    bool pushBackPenetratedTargets = false;
    float pushBackAmount = 0.25f;
    float pushBackDuration = 0.05f;

    // Run-time state.
    int curPenetrationCount = 0;
    float penetrationDamage = 0;
    engine::Vector3 prevPosition;
    engine::Vector3 curPosition;
    float curDamage = 0;

    void Update() override;
    void Initialize(int damage, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                    bool aliveByDefault, bool isPlayer, bool isCritical) override;
    // Each further enemy may lie up to the range again beyond the one before.
    float SecondsOut(float range) const override;
    int GetPenetrationCount() const { return penetrationCount; }
    // The damage estimate of `secondaryUnitsCount` further enemies at base damage `baseDamage`
    // (the fraction of the last one counted in part); the last term is kept in curDamage.
    float GetPenetrationDamage(float secondaryUnitsCount, float baseDamage);
    // The same estimate for a knife that reached its first enemy with `firstDamage`, changing
    // nothing (the weapons' damage-per-second figures).
    float EstimatePenetrationDamage(float firstDamage, float secondaryUnitsCount, float baseDamage) const;

private:
    float PenetrationSum(float start, float secondaryUnitsCount, float baseDamage, float* lastTerm) const;
    void StopAfterLastContact();
    void PushBackFrom(HealthyTarget* h);
};

class RicochetBullet : public Bullet {
public:
    float detectionRadius = 2.5f;
    int maxTargets = 5;  // targets in all, the first included
    int secondryDamagePercentage = 50;
    uint32_t enemiesLayer = 0;

    // Run-time state.
    int secondryDamage = 0;
    std::vector<engine::Handle<HealthyTarget>> targets;  // further targets to reach, nearest first
    engine::Vector3 firstHitPoint;

    // Colliders considered around the first contact; further ones are not.
    static constexpr int kBufferSize = 20;

    // Makes room for the further targets, so a throw adds none.
    void Awake() override { targets.reserve(static_cast<size_t>(std::max(maxTargets - 1, 0))); }
    void Update() override;
    void Initialize(int damage, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                    bool aliveByDefault, bool isPlayer, bool isCritical) override;
    // Each jump spans at most the search's diameter (both targets lie within its radius).
    float SecondsOut(float range) const override;
    int GetMaxTargets() const { return maxTargets; }
    float GetPenetrationDamage(float secondaryUnitsCount, float baseDamage) const {
        return static_cast<float>(secondryDamagePercentage) * baseDamage / 100.0f * secondaryUnitsCount;
    }

private:
    void FirstContact(HealthyTarget* first);
};

class AOEBullet : public Bullet {
public:
    float aoeRadius = 2.5f;
    int secondryDamagePercentage = 50;
    uint32_t enemiesLayer = 0;

    // Run-time state.
    int secondryDamage = 0;

    // Colliders considered around the impact; further ones are not.
    static constexpr int kBufferSize = 11;

    void Update() override;
    void Initialize(int damage, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                    bool aliveByDefault, bool isPlayer, bool isCritical) override;
    float GetSecondryDamage(float baseDamage) const {
        return static_cast<float>(secondryDamagePercentage) * baseDamage / 100.0f;
    }
};

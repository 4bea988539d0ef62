#pragma once
// The enemies' projectiles. They are pooled hero-style bullets that hurt only the hero, taken by
// the ranged attacks from the level's local bullet pools by id; the kind is the pool's template.
// - EnemyBullet flies straight along its forward and bursts on touching the hero; a
//   distance-based one stops after its maximum travel and hovers there, still hurting the hero
//   who walks into it, until it expires.
// - EnemyTracingBullet turns toward the hero's hit point every frame; one that expires without
//   touching the hero leaves its time-up puff where it is.
// - EnemyObliqueProjectile is lobbed on an arc to the hero's ground point taken at launch, under
//   a circle telegraph, and hurts whoever stands on layer 8 there when it lands.
// - EnemyCircularGroundProjectile rises out of the ground at a given point and hits what stands
//   there.
// Every hit goes through the hero's TakeDamage(damage, false, false). A projectile lives
// `destroyAfter` seconds after its launch, and again `destroyAfter` after its contact (each
// restart of the expiry stops the one before), then goes back to its pool.

#include <functional>
#include <string>

#include "combat/weapons/Bullet.h"
#include "kit/tween/MotionEquations.h"

namespace NorvoKit {
class Healthy;
}
class CircularAttackIndicator;

class EnemyBullet : public Bullet {
public:
    // Settings.
    uint32_t playerLayer = 1u << 8;  // layers that count as the hero
    float damageRadius = 0.5f;       // radius of the contact test
    bool distanceBased = false;      // stop moving after a maximum travel
    float maxTravelSqrDistance = 100;
    bool shakeOnPlayerDamage = false;
    float shakeDuration = 0.5f;

    // The contact test's result buffer, shared by every enemy projectile: only whether anything
    // was hit matters, so one slot does.
    static engine::Collider* hitColliders[1];

    // Run-time state.
    engine::Handle<NorvoKit::Healthy> playerHealthy;  // the hero's health, taken at creation
    engine::Vector3 startPos;                         // where a distance-based flight began

    void Awake() override;
    void Update() override;
    // A shot without an owning pool goes back to the level's local bullet pools.
    bool ReleaseToUnownedPools(const engine::Handle<Bullet>& self) override;
    // The hero-bullet set-up; when alive, the expiry starts over.
    void Initialize(int damage, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool, bool aliveByDefault,
                    bool isPlayer, bool isCritical) override;
    // The set-up for shots placed by their attack: damage, owning pool, alive or not; the contact
    // radius becomes `radius` when it is above -1 (-1 keeps the template's). Never by the
    // player, never critical. The spawn point and the arrival callback serve the ground kind.
    virtual void Initialize(int damage, engine::Vector3 spawnPoint, NorvoKit::DynamicPool<Bullet>* myPool,
                            bool aliveByDefault, float radius, std::function<void()> onArriveAction);
    // Launches or holds the shot; a distance-based one measures its travel from here. The expiry
    // starts over either way.
    void SetAlive(bool state) override;

protected:
    // A sphere of damageRadius at `at` against `layers`, triggers ignored.
    bool TouchesHero(engine::Vector3 at, uint32_t layers) const;
    // Hurts `victim` (when there is one) and shakes the camera when asked.
    void HurtHero(NorvoKit::Healthy* victim) const;
    NorvoKit::Healthy* HeroHealth();
    // The burst at contact: body hidden, no longer alive, impact effect, damage, shake, the
    // expiry restarted, contact marked.
    void BurstOn(NorvoKit::Healthy* victim);
};

class EnemyTracingBullet : public EnemyBullet {
public:
    std::string onTimeUpVFX;  // id of a global scene-object pool, optional
    engine::Handle<engine::Transform> playerTargetPoint;  // the hero's hit point

    void Start() override;
    void Update() override;
    // Waits `delay` seconds of game time; leaves the time-up puff when no contact was made; then
    // goes back to its pool.
    engine::Routine DeactivateAfter(float delay) override;
};

class EnemyObliqueProjectile : public EnemyBullet {
public:
    float throwForce = 3;  // height of the arc above its midpoint
    float duration = 0.8f;  // seconds of flight
    engine::Handle<CircularAttackIndicator> indicator;  // the landing point's telegraph
    engine::RoutineHandle droppingProjectileIE;

    static constexpr uint32_t kHeroLayerMask = 1u << 8;

    void Awake() override {}
    void Update() override {}
    void OnDisable() override;
    // False leaves the shot as it is; true starts a new lob (stopping a running one). The alive
    // flag is left alone either way.
    void SetAlive(bool state) override;
    // The lob from here to the hero's ground point under a circle telegraph.
    engine::Routine Lob();

private:
    void ReleaseIndicator();
};

class EnemyCircularGroundProjectile : public EnemyBullet {
public:
    float spawnYOffset = -1;  // absolute height it rises from
    float targetYOffset = 0;  // absolute height it rises to
    bool disableMeshOnArrive = false;
    float spawnDuration = 0.25f;
    NorvoKit::EasingType easingType;
    std::string onSpawnVFXID;  // id of a global scene-object pool, optional
    std::function<void()> onArriveAction;
    engine::Vector3 spawnPoint;
    engine::RoutineHandle spawningProjectileIE;

    void Awake() override {}
    void Update() override {}
    // Stores the damage, point and callback, moves below the point, then as the base set-up,
    // except that a live one starts rising instead of its expiry.
    void Initialize(int damage, engine::Vector3 spawnPoint, NorvoKit::DynamicPool<Bullet>* myPool, bool aliveByDefault,
                    float radius, std::function<void()> onArriveAction) override;
    using EnemyBullet::Initialize;
    // The rise from below the ground to the point, then the hit there.
    engine::Routine Rising();
};

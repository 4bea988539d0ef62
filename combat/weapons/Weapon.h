#pragma once
// The hero's primary weapons. A Weapon aims and fires by itself: ten times a second it reads the
// nearest enemy off the live-enemy registry (the first entry and its squared distance of the last
// sort: no scene search), keeps it as its target while it is in range, and switches between an
// aggressive state (a target in range: attack on cooldown) and a passive one (no target). Each
// attack rolls a critical hit and schedules the next one a cooldown later with a small jitter.
// Damage and cooldown come from the weapon's base values, the hero's damage (added once at equip)
// and the shared saved numbers that cards and boosters change during a run; they are recomputed
// whenever one of those numbers changes, and at every equip. Rolls use the game's seeded source.
//
// Gun fires one pooled homing projectile at the target; GunMultiTargets fires at several of the
// nearest enemies in range with staggered delays. Other weapons build on the same base.

#include <algorithm>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "combat/weapons/Bullet.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorAssets.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Resources.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/DynamicPool.h"
#include "level/enemies/Enemy.h"

// A weapon's own projectile pool.
using BulletsPool = NorvoKit::DynamicPool<Bullet>;

template <class T>
void ReservePoolUnits(NorvoKit::DynamicPool<T>& pool, int units);

class Weapon : public engine::Component {
public:
    // Designer settings.
    engine::Handle<engine::RuntimeAnimatorController> controller;  // the hero's animations for this weapon
    float baseAttackCooldown = 0.5f;                                // seconds between attacks before factors
    int baseDamage = 0;                                             // one hit before factors; the hero's is added at equip
    float attackSqrDistance = 100;  // an enemy is in range when its squared distance is below this
    engine::Handle<NorvoKit::ScriptableFloat> extraDamageSF;              // flat damage added
    engine::Handle<NorvoKit::ScriptableFloat> cooldownMultiplierSF;       // cooldown factor
    engine::Handle<NorvoKit::ScriptableFloat> criticalRate;               // 0 to 1
    engine::Handle<NorvoKit::ScriptableFloat> criticalMultiplier;         // damage factor of a critical hit
    engine::Handle<NorvoKit::ScriptableFloat> boostedDamageMultiplier;    // boosters' damage factor
    engine::Handle<NorvoKit::ScriptableFloat> boostedCooldownMultiplier;  // boosters' cooldown factor
    NorvoKit::SFXClip equipSFX;                                           // played at a non-silent equip
    engine::Event<> OnAttacked;
    engine::Event<> OnSwitchedToAggressive;
    engine::Event<> OnSwitchedToPassive;
    EnemyEvent OnTargetUpdated;  // the new target, or null when the target is lost

    // Run-time state.
    bool isActive = false;
    float curAttackCooldown = 0;
    int curDamage = 0;   // the attack under way, critical included
    int _curDamage = 0;  // an ordinary hit
    bool isCriticalDamage = false;
    float nextAttackTime = 0;
    float cooldownRandomRange = 0;
    bool isAggressive = false;
    engine::Handle<Enemy> closestTarget;
    engine::Handle<engine::Animator> animator;
    float nextTargetDetectionTime = 0;

    // Seconds between registry checks.
    static constexpr float kTargetDetectionInterval = 0.1f;
    // The most projectiles a pool is grown to ahead of play (ReserveShots).
    static constexpr int kMaxReservedShots = 256;

    void Awake() override { OnCreated(); }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Activate() { isActive = true; }
    // Stops thinking and attacking and drops the target.
    void Deactivate();
    // The hero's damage, taken to the nearest integer, joins the base damage.
    void AddAdditionalBaseDamage(float damage);
    // Plays the equip sound unless `trivial`, then recomputes cooldown and damage.
    virtual void OnEquip(bool trivial);
    // Called before a swap destroys the weapon: what it spawned goes with it.
    virtual void OnDisarm() {}
    // Estimated damage per second at that hero damage; the base weapon gives one hit's worth.
    virtual float GetDPS(float baseCharacterDamage) const {
        return static_cast<float>(baseDamage) + baseCharacterDamage;
    }
    // baseAttackCooldown x cooldownMultiplierSF (boosters not included).
    float GetCooldown() const;
    // The estimate of a weapon template at that hero damage, read from a dormant build of it (and
    // of the projectiles in its pool), so the home screens need no live instance; 0 for a template
    // without a weapon.
    static float GetTemplateDPS(const engine::Template* weaponTemplate, float baseCharacterDamage);
    void SetAnimator(engine::Animator* a) { animator = engine::Handle<engine::Animator>(a); }
    engine::RuntimeAnimatorController* GetAnimatorController() const { return controller.Get(); }
    Enemy* GetClosestTarget() const { return closestTarget.Get(); }
    bool IsAggressive() const { return isAggressive; }
    bool IsActive() const { return isActive; }
    int GetCurrentDamage() const { return curDamage; }
    int GetBaseDamage() const { return baseDamage; }

    // Recomputes the cooldown and its jitter from the base and the two cooldown factors, then grows
    // the weapon's projectile pools to what that cooldown keeps out (ReservePools).
    void UpdateCooldown();
    // Recomputes the damage: the booster factor (an integer factor) times base plus extra.
    void UpdateDamage();

protected:
    virtual void OnCreated() {}
    virtual void OnSwitchToAggressive() {}
    virtual void OnSwitchToPassive() {}
    virtual void OnTargetUpdate(Enemy* target) { (void)target; }
    // A hook nothing invokes; kept for the weapons that override it.
    virtual void OnLostTarget() {}
    // The target died: look for a new one at the next frame.
    virtual void OnTargetDeath() { nextTargetDetectionTime = 0; }
    virtual void OnAttack() {}
    // Grows the weapon's projectile pools ahead of play (ReserveShots for each); none by default.
    virtual void ReservePools() {}
    // Grows `pool` to the projectiles this weapon can have out at once at its current cooldown:
    // `shotsPerAttack` for every attack within the time a shot stays out (SecondsOut at the edge
    // of the range, over the shortest gap between attacks), plus the `held` units it keeps for
    // itself. Growing in play copies an object tree per projectile in the middle of a frame; done
    // here (ReservePoolUnits), it happens at equip and when a card changes the cooldown. Never
    // beyond the pool's size limit nor kMaxReservedShots; a pool that cannot grow, or a cooldown of
    // 0, is left as it is.
    void ReserveShots(BulletsPool& pool, int shotsPerAttack, int held = 0) const;
    virtual void UpdateNextAttackTime();
    // Rolls the critical hit, schedules the next attack, then OnAttack.
    virtual void Attack();

    void FoundTargetInRange(Enemy* target);
    void LostTarget();
    void SwitchAggressionMode(bool aggressive);
    // The current target's health, or null.
    HealthyTarget* TargetHealth() const;

private:
    void HandleTargetDeath() { OnTargetDeath(); }
    void OnNumberChanged(bool hidden);
    void ListenToTargetDeath(Enemy* target, bool listen);
    std::vector<std::pair<engine::Handle<NorvoKit::ScriptableFloat>, engine::ListenerId>> numberListeners_;
};

// Grows `pool` to `units` in all (within its size limit) ahead of play and wakes every unit
// waiting in it (DynamicPool::Warm).
template <class T>
void ReservePoolUnits(NorvoKit::DynamicPool<T>& pool, int units) {
    pool.Warm(units);
}

// A disarmed weapon's projectiles: every one the pool made, wherever it is, and the sample.
void DestroyPoolProjectiles(BulletsPool& pool);
// A weapon destroyed without being disarmed: its shots still flying leave the game at their
// return instead of coming back to the pool that goes with it.
void OrphanTakenProjectiles(BulletsPool& pool);

// The first projectile of a weapon's pool as kind T, for the damage estimates: the pool's first
// unit (in a template, the projectile it lists), else one it handed out, else its sample; null
// when none is of that kind.
template <class T>
const T* FirstProjectileOf(const BulletsPool& pool) {
    for (const auto& unit : pool.pool)
        if (const Bullet* b = unit.Get()) return dynamic_cast<const T*>(b);
    for (const auto& unit : pool.GetAllTakenUnits())
        if (const Bullet* b = unit.Get()) return dynamic_cast<const T*>(b);
    engine::GameObject* sample = pool.GetSampleUnit();
    return sample ? sample->GetComponent<T>() : nullptr;
}

class Gun : public Weapon {
public:
    engine::Handle<engine::Transform> bulletSpawnPoint;  // where the projectiles leave from
    BulletsPool bulletsPool;
    engine::Handle<engine::ParticleSystem> muzzleFlashPS;  // optional
    NorvoKit::SFXClip fireSFX;

    // Fires one projectile at the target (nothing for none or a dead one).
    virtual void Fire(HealthyTarget* targetHealthy);
    // Destroys every projectile the pool has made, wherever it is, and the pool's sample.
    void OnDisarm() override;
    void OnDestroy() override;
    float GetDPS(float baseCharacterDamage) const override {
        return (static_cast<float>(baseDamage) + baseCharacterDamage) / baseAttackCooldown;
    }

protected:
    void OnCreated() override;
    void Attack() override;
    void ReservePools() override { ReserveShots(bulletsPool, 1); }
};

class GunMultiTargets : public Gun {
public:
    int shootingTargetsCount = 1;     // shots per attack
    float shootingTargetsDelay = 0;   // seconds between consecutive targets
    float singleTargetDelay = 0;      // seconds between repeated passes over the same targets
    std::vector<engine::Handle<HealthyTarget>> curTargets;

    // Fires one delayed shot at the target.
    engine::Routine ShootAfterDelay(engine::Handle<HealthyTarget> target, float delay);

protected:
    void OnCreated() override;
    void Attack() override;
    void ReservePools() override { ReserveShots(bulletsPool, std::max(shootingTargetsCount, 1)); }
    // Right after an attack's first shot: stops every routine of the weapon, the delayed shots
    // still pending from earlier attacks among them.
    virtual void StopPendingRoutines() { StopAllRoutines(); }
    // Stops only the delayed shots still pending.
    void StopDelayedShots();

private:
    std::vector<engine::RoutineHandle> delayedShots_;  // reused: no allocation per attack
};

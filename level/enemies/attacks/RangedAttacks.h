#pragma once
// The strikes of enemies that fight from afar (listeners of AttackBehaviour):
// - RangedLinearProjectileAttackBehaviour readies a projectile in the enemy's hand (at animation
//   event 3, or at the throw itself) and throws it straight at the hero at event 1; the kind of
//   projectile (straight, lobbed, tracing) is the template of its pool. A projectile readied but
//   never thrown stays in the hand for the next strike and goes back to its pool when the attack
//   is given up.
// - RangedProjectileSummonAttackBehaviour marks the hero's ground point once per strike, a set
//   time after the strike starts, under a circle telegraph, and makes a projectile rise there at
//   event 1; the risen projectile releases the mark.
// - EnemyMultiBulletsSpawner sends a volley at event 1: one projectile from each direction point,
//   along its forward.
// Projectiles come from the level's bullet pools by id.

#include <string>
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/Vector.h"
#include "kit/audio/SFXClip.h"
#include "level/enemies/AttackBehaviour.h"
#include "level/enemies/attacks/ProjectileHand.h"

class CircularAttackIndicator;
class LocalBulletPools;

class RangedLinearProjectileAttackBehaviour : public AttackBehaviourListener {
public:
    int attackDamage = 10;
    std::string enemyBulletPoolID;
    bool followTargetVertically = true;  // no behaviour reads it
    engine::Handle<engine::Transform> bulletSpawnPoint;  // the hand
    std::string attackAnimationTrigger = "Attack";
    bool spawnOnAnimationEvent = true;  // ready at event 3; off: ready and throw together at event 1

    // Run-time state.
    int animatorAttackTrigger = 0;
    engine::Handle<engine::Transform> playerHitPoint;
    engine::Handle<LocalBulletPools> localPools;
    ProjectileHand hand;

    void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) override;
    void Execute() override;
    void Terminate() override;
    void Complete() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
    // Readies a projectile in the hand when none is held.
    void SpawnProjectile();
    // Gives a held, unlaunched projectile back to its pool.
    void ReleaseProjectile() { hand.ReleaseProjectile(localPools.Get()); }
    // The readied projectile, or null.
    Bullet* CurrentBullet() const;

private:
    void ListenToReadyEvent(bool listen);
    engine::Handle<NorvoKit::AnimationClipEventRedirector> listenedRedirector_;
    engine::ListenerId readyListener_ = 0;
};

class RangedProjectileSummonAttackBehaviour : public AttackBehaviourListener {
public:
    int attackDamage = 10;
    float radius = 1.5f;  // the risen projectile's hit radius and the telegraph's
    std::string enemyBulletPoolID;
    float showPlayerIndicatorAfter = 0.5f;  // seconds from the strike's start to the mark
    std::string attackAnimationTrigger = "Attack";
    NorvoKit::SFXClip beforeAttackSFX;
    engine::Handle<engine::ParticleSystem> onAttackVFX;  // optional

    // Run-time state.
    int animatorAttackTrigger = 0;
    bool isAttacking = false;  // waiting to mark the hero's point
    engine::Handle<LocalBulletPools> localPools;
    engine::Vector3 trackedPosition;  // the marked point
    float showPlayerIndicatorTime = 0;
    engine::Handle<CircularAttackIndicator> playerIndicator;

    void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) override;
    void Tick() override;
    void Terminate() override;
    void Complete() override;
    void OnAttack() override;
    void SendAttackDamage() override;

private:
    void MarkHero();
    void ReleaseIndicator();
};

class EnemyMultiBulletsSpawner : public AttackBehaviourListener {
public:
    std::vector<engine::Handle<engine::Transform>> bulletsDirection;  // one projectile per entry
    std::string bulletsPoolId;
    int attackDamage = 10;
    engine::Handle<engine::ParticleSystem> groundExplosionVFX;  // optional
    std::string attackTrigger = "Attack";
    bool shakeOnPlayerDamage = false;  // shake at the volley, hit or not
    float shakeDuration = 0.5f;

    // Run-time state.
    engine::Handle<LocalBulletPools> localPools;
    int animatorAttackTrigger = 0;

    void Awake() override;
    void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) override;
    void Terminate() override;
    void Complete() override;
    void OnAttack() override;
    void SendAttackDamage() override;

private:
    void StopVFX();
};

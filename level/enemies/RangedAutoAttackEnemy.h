#pragma once
// RangedAutoAttackEnemy: a shooter on a cooldown beside an enemy. While the hero is within reach
// it starts a throw every cooldown (the attack trigger); the animation's event 1 readies a
// projectile in the hand and throws it straight at the hero's hit point. On death it gives back a
// projectile it still holds and plays its death. With manualAttack set, only outside callers
// start throws. A shooter revived (back from its pool) shoots again.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "level/enemies/attacks/ProjectileHand.h"

class HealthyTarget;
class LocalBulletPools;
namespace NorvoKit {
class AnimationClipEventRedirector;
class Healthy;
}  // namespace NorvoKit

class RangedAutoAttackEnemy : public engine::Component {
public:
    int attackDamage = 10;
    float attackCooldown = 2;       // seconds between throws
    float sqrAttackDistance = 80;   // squared reach
    bool manualAttack = false;
    std::string enemyBulletPoolID;  // id in the level's bullet pools
    std::string attackAnimationTrigger = "Attack";
    engine::Handle<engine::Transform> bulletSpawnPoint;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<::HealthyTarget> healthy;
    engine::Handle<NorvoKit::AnimationClipEventRedirector> eventRedirector;

    static constexpr const char* kDieTrigger = "Die";

    // Run-time state.
    int animatorAttackTrigger = 0;
    engine::Handle<engine::Transform> playerHitPoint;
    engine::Handle<LocalBulletPools> localPools;
    ProjectileHand hand;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    bool isDead = false;
    float sqrDistanceToPlayer = 0;
    float nextAttackTime = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Starts a throw (the animator trigger).
    void Attack();
    // Event 1: readies a projectile and throws it; nothing when the pool gives none.
    void ThrowProjectile();
    void SpawnProjectile();
    void ReleaseProjectile();
    // The readied projectile, or null.
    Bullet* CurrentBullet() const;

private:
    void OnDeath(::HealthyTarget* health);
    void OnRevive();
    engine::Handle<::HealthyTarget> listenedHealth_;
    engine::Handle<NorvoKit::AnimationClipEventRedirector> listenedRedirector_;
    engine::ListenerId throwListener_ = 0;
};

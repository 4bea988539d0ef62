/*
 * Turns a distance check and a cooldown into thrown projectiles. Update only fires the animator
 * trigger; the projectile appears later, when the clip's event 1 calls ThrowProjectile, which
 * takes one from the level's pool into the hand and launches it at the hero's hit point. Callbacks
 * from the health flip isDead, which gates Update. Start looks up the hero and the pools once,
 * while OnEnable and OnDisable add and remove the listeners as a pair.
 */
#include "level/enemies/RangedAutoAttackEnemy.h"

#include "combat/health/HealthyTarget.h"
#include "combat/weapons/Bullet.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/core/SmallBehaviours.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/run/LevelManager.h"

void RangedAutoAttackEnemy::Start() {
    playerHealthy = LevelManager::PlayerHealthy();
    animatorAttackTrigger = engine::Animator::StringToHash(attackAnimationTrigger);
    // The aim is the hero's damageTarget when it has one, else the hero's own transform. Without a
    // hero the hit point stays empty and Update starts no throw.
    if (NorvoKit::Healthy* hero = playerHealthy.Get())
        playerHitPoint = hero->damageTarget.Get() ? hero->damageTarget.Get() : hero->GetTransform();
    localPools = LocalBulletPools::Instance.Get();
    // The first throw waits a full cooldown too: started at 12 s with a cooldown of 2, the shooter
    // holds until just after 14 s.
    nextAttackTime = engine::Time::TimeSinceStart() + attackCooldown;
}

void RangedAutoAttackEnemy::OnEnable() {
    if (!healthy.Get()) healthy = GetGameObject()->GetComponent<::HealthyTarget>();
    if (::HealthyTarget* health = healthy.Get()) {
        health->OnDeathSelf.AddListener(this, &RangedAutoAttackEnemy::OnDeath);
        health->OnRevive.AddListener(this, &RangedAutoAttackEnemy::OnRevive);
        // The object subscribed to is remembered apart from the public field, so OnDisable
        // detaches from the same one even if healthy was reassigned meanwhile. The redirector is
        // handled the same way.
        listenedHealth_ = health;
    }
    if (NorvoKit::AnimationClipEventRedirector* redirector = eventRedirector.Get()) {
        throwListener_ = redirector->OnEvent1.AddListener(this, &RangedAutoAttackEnemy::ThrowProjectile);
        listenedRedirector_ = redirector;
    }
}

void RangedAutoAttackEnemy::OnDisable() {
    if (::HealthyTarget* health = listenedHealth_.Get()) {
        health->OnDeathSelf.RemoveListener(this, &RangedAutoAttackEnemy::OnDeath);
        health->OnRevive.RemoveListener(this, &RangedAutoAttackEnemy::OnRevive);
    }
    if (NorvoKit::AnimationClipEventRedirector* redirector = listenedRedirector_.Get(); redirector && throwListener_)
        redirector->OnEvent1.RemoveListener(throwListener_);
    listenedHealth_ = nullptr;
    listenedRedirector_ = nullptr;
    throwListener_ = 0;
}

void RangedAutoAttackEnemy::Update() {
    NorvoKit::Healthy* hero = playerHealthy.Get();
    ::HealthyTarget* own = healthy.Get();
    // The enemy's own health is required because the distance is measured from its transform, not
    // from this component's.
    if (isDead || !hero || hero->IsDead() || manualAttack || !own) return;
    sqrDistanceToPlayer = (own->GetTransform()->Position() - hero->GetTransform()->Position()).SqrMagnitude();
    const float now = engine::Time::TimeSinceStart();
    // Both sides are squared, which saves a root: the default 80 reaches about 8.9 units. The
    // cooldown restarts at the trigger, not when the projectile leaves the hand.
    if (sqrDistanceToPlayer < sqrAttackDistance && now > nextAttackTime) {
        nextAttackTime = now + attackCooldown;
        Attack();
    }
}

void RangedAutoAttackEnemy::Attack() {
    if (engine::Animator* a = myAnimator.Get()) a->SetTrigger(animatorAttackTrigger);
}

void RangedAutoAttackEnemy::SpawnProjectile() {
    hand.SpawnProjectile(localPools.Get(), enemyBulletPoolID, attackDamage, bulletSpawnPoint.Get());
}

void RangedAutoAttackEnemy::ThrowProjectile() {
    SpawnProjectile();
    hand.Launch(playerHitPoint.Get());
}

void RangedAutoAttackEnemy::ReleaseProjectile() { hand.ReleaseProjectile(localPools.Get()); }

// isDead goes up first and stays up until OnRevive, so Update starts no throw while the body lies
// there or waits in its pool.
void RangedAutoAttackEnemy::OnDeath(::HealthyTarget*) {
    isDead = true;
    ReleaseProjectile();
    if (engine::Animator* a = myAnimator.Get()) a->SetTrigger(kDieTrigger);
}

// A shooter back from its pool shoots again, a full cooldown after its return.
void RangedAutoAttackEnemy::OnRevive() {
    isDead = false;
    nextAttackTime = engine::Time::TimeSinceStart() + attackCooldown;
}

Bullet* RangedAutoAttackEnemy::CurrentBullet() const { return hand.currentBullet.Get(); }

ENGINE_REGISTER(RangedAutoAttackEnemy) {
    using R = RangedAutoAttackEnemy;
    type.Name("RangedAutoAttackEnemy")
        .Base<engine::Component>()
        .Field("attackDamage", &R::attackDamage, "damage of each projectile")
        .Field("attackCooldown", &R::attackCooldown, "seconds between throws")
        .Field("sqrAttackDistance", &R::sqrAttackDistance, "squared reach within which it throws")
        .Field("manualAttack", &R::manualAttack, "only outside callers start throws")
        .Field("enemyBulletPoolID", &R::enemyBulletPoolID, "id of the level's bullet pool thrown from")
        .Field("attackAnimationTrigger", &R::attackAnimationTrigger, "animator trigger of the throw")
        .Field("bulletSpawnPoint", &R::bulletSpawnPoint, "the hand the projectile leaves from")
        .Field("myAnimator", &R::myAnimator, "the enemy's animator")
        .Field("healthy", &R::healthy, "the enemy's health (its own when empty)")
        .Field("eventRedirector", &R::eventRedirector, "raises event 1 at the throw")
        .Method("Attack", &R::Attack)
        .Method("ThrowProjectile", &R::ThrowProjectile)
        .Method("SpawnProjectile", &R::SpawnProjectile)
        .Method("ReleaseProjectile", &R::ReleaseProjectile);
}

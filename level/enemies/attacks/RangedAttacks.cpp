/*
 * Implements three ranged strikes that draw projectiles from the level's bullet pools: a straight
 * throw from the hand, a projectile summoned at a marked ground point, and a volley along preset
 * directions. In each, Initialize caches the pools, OnAttack plays the animation, and
 * SendAttackDamage releases the projectiles, which carry the damage from there. The throw can
 * ready its projectile earlier through an animation event, and the summon uses Tick to mark the
 * hero before the hit. Complete and Terminate undo what a strike still holds: the event listener,
 * the telegraph circle or the effect.
 */
#include "level/enemies/attacks/RangedAttacks.h"

#include "combat/ai/AIController.h"
#include "combat/health/Healthy.h"
#include "combat/weapons/Bullet.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/SmallBehaviours.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/projectiles/EnemyBullet.h"
#include "level/enemies/projectiles/ProjectileDropHandler.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/LevelManager.h"

namespace {
// Prefers the hero's damageTarget and falls back to the hero's own transform; null when there is
// no hero.
engine::Transform* HeroHitPoint() {
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    if (!hero) return nullptr;
    return hero->damageTarget.Get() ? hero->damageTarget.Get() : hero->GetTransform();
}
}  // namespace

// ---- RangedLinearProjectileAttackBehaviour -------------------------------------------------------

void RangedLinearProjectileAttackBehaviour::Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attack) {
    AttackBehaviourListener::Initialize(owner, attack);
    animatorAttackTrigger = engine::Animator::StringToHash(attackAnimationTrigger);
    // Looked up once and kept as a handle. If it is empty at the throw, the projectile is still
    // launched, only without being turned toward the hero.
    playerHitPoint = HeroHitPoint();
    localPools = LocalBulletPools::Instance.Get();
}

// The old subscription is removed first, so calling this twice with true still leaves one
// listener. The redirector that issued the id is remembered, because the removal has to go to that
// same object even if the controller later reports another one or none.
void RangedLinearProjectileAttackBehaviour::ListenToReadyEvent(bool listen) {
    if (NorvoKit::AnimationClipEventRedirector* old = listenedRedirector_.Get(); old && readyListener_)
        old->OnEvent3.RemoveListener(readyListener_);
    listenedRedirector_.Reset();
    readyListener_ = 0;
    if (!listen) return;
    NorvoKit::AI::AIController* c = Controller();
    NorvoKit::AnimationClipEventRedirector* redirector = c ? c->AnimEventRedirector() : nullptr;
    if (!redirector) return;
    listenedRedirector_ = redirector;
    readyListener_ = redirector->OnEvent3.AddListener(this, &RangedLinearProjectileAttackBehaviour::SpawnProjectile);
}

void RangedLinearProjectileAttackBehaviour::Execute() {
    AttackBehaviourListener::Execute();
    // Subscribed when the behaviour begins, ahead of the strike, so the ready event finds a
    // listener. Complete and Terminate both unsubscribe.
    if (spawnOnAnimationEvent) ListenToReadyEvent(true);
}

void RangedLinearProjectileAttackBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    SetGotHitAnimation(false);
    if (engine::Animator* a = EnemyAnimator()) a->SetTrigger(animatorAttackTrigger);
}

// Reached from animation event 3, from SendAttackDamage or by its registered name. The hand
// ignores the call while it holds a projectile, so a repeated event does not draw a second one.
void RangedLinearProjectileAttackBehaviour::SpawnProjectile() {
    hand.SpawnProjectile(localPools.Get(), enemyBulletPoolID, attackDamage, bulletSpawnPoint.Get());
}

void RangedLinearProjectileAttackBehaviour::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    // When readying is left to the event and that event never came, the hand is empty and the
    // launch below does nothing.
    if (!spawnOnAnimationEvent) SpawnProjectile();
    hand.Launch(playerHitPoint.Get());
}

void RangedLinearProjectileAttackBehaviour::EndAttack() {
    AttackBehaviourListener::EndAttack();
    SetGotHitAnimation(true);
}

void RangedLinearProjectileAttackBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    // A readied projectile stays in the hand for the next strike.
    ListenToReadyEvent(false);
}

void RangedLinearProjectileAttackBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    // A strike cut short gives up its readied projectile, unlike Complete, which keeps it.
    ReleaseProjectile();
    ListenToReadyEvent(false);
}

// ---- RangedProjectileSummonAttackBehaviour -------------------------------------------------------

void RangedProjectileSummonAttackBehaviour::Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attack) {
    AttackBehaviourListener::Initialize(owner, attack);
    animatorAttackTrigger = engine::Animator::StringToHash(attackAnimationTrigger);
    localPools = LocalBulletPools::Instance.Get();
}

void RangedProjectileSummonAttackBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    SetGotHitAnimation(false);  // this kind never turns it back on
    if (beforeAttackSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(beforeAttackSFX);
    if (engine::Animator* a = EnemyAnimator()) a->SetTrigger(animatorAttackTrigger);
    isAttacking = true;
    // Only the due time is set here; Tick does the marking. A strike at second 10 with a delay of
    // 1.5 marks on the first tick at or after 11.5.
    showPlayerIndicatorTime = engine::Time::TimeSinceStart() + showPlayerIndicatorAfter;
}

// Fixes the spot the projectile will rise at, so a hero who moves afterwards can leave the circle.
// Clearing isAttacking limits this to one mark per strike, whether Tick or SendAttackDamage gets
// here first. Without a hero the point is taken near the enemy.
void RangedProjectileSummonAttackBehaviour::MarkHero() {
    isAttacking = false;
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    trackedPosition = ProjectileDropHandler::GroundPointNear(hero ? hero->GetTransform()->Position() : EnemyPosition());
    // The previous circle goes back first, since its handle is about to be overwritten. With no
    // handler the strike continues without a circle, and trackedPosition is still set.
    ReleaseIndicator();
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get())
        playerIndicator = handler->RequestCircularIndicator(trackedPosition, radius);
}

void RangedProjectileSummonAttackBehaviour::Tick() {
    AttackBehaviourListener::Tick();
    if (isAttacking && engine::Time::TimeSinceStart() >= showPlayerIndicatorTime) MarkHero();
}

void RangedProjectileSummonAttackBehaviour::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    // A strike whose hit comes before its mark was due marks the hero now, so the projectile
    // never rises at an old point.
    if (isAttacking) MarkHero();
    LocalBulletPools* pools = localPools.Get();
    Bullet* unit = pools ? pools->RequestBulletUnit(enemyBulletPoolID).Get() : nullptr;
    // Only an EnemyBullet can take a ground point, a radius and a callback. The cast is also null
    // when the pools are missing or gave nothing, and the branch below returns a unit of another
    // type.
    if (auto* projectile = dynamic_cast<EnemyBullet*>(unit)) {
        // The projectile can outlive its summoner, so the callback holds a handle and checks it
        // instead of capturing a raw this.
        engine::Handle<RangedProjectileSummonAttackBehaviour> self(this);
        projectile->Initialize(attackDamage, trackedPosition, nullptr, true, radius, [self] {
            if (auto* summoner = self.Get()) summoner->ReleaseIndicator();
        });
        projectile->GetTransform()->SetParent(nullptr, true);
    } else if (unit) {
        pools->ReleaseBulletUnit(unit);  // not an enemy projectile: nothing can rise
    }
    // Played even when no projectile could be summoned.
    if (engine::ParticleSystem* vfx = onAttackVFX.Get()) vfx->Play();
}

// Empties the handle before giving the circle back, so the projectile's callback and the
// behaviour's end can both call this and the later call does nothing.
void RangedProjectileSummonAttackBehaviour::ReleaseIndicator() {
    CircularAttackIndicator* held = playerIndicator.Get();
    playerIndicator = nullptr;
    if (!held) return;
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get()) handler->ReleaseCircularIndicator(held);
}

void RangedProjectileSummonAttackBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    // Drops a mark that is still pending; otherwise a later Tick could show a circle for a strike
    // that is over.
    isAttacking = false;
    ReleaseIndicator();
}

void RangedProjectileSummonAttackBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    // Needed here as well as in Complete, since a strike can be cut off between its start and its
    // mark.
    isAttacking = false;
    ReleaseIndicator();
}

// ---- EnemyMultiBulletsSpawner --------------------------------------------------------------------

void EnemyMultiBulletsSpawner::Awake() { animatorAttackTrigger = engine::Animator::StringToHash(attackTrigger); }

void EnemyMultiBulletsSpawner::Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attack) {
    AttackBehaviourListener::Initialize(owner, attack);
    // Cached for the volleys; SendAttackDamage fires nothing if this handle is empty.
    localPools = LocalBulletPools::Instance.Get();
}

void EnemyMultiBulletsSpawner::OnAttack() {
    AttackBehaviourListener::OnAttack();
    SetGotHitAnimation(false);  // this kind never turns it back on
    if (engine::Animator* a = EnemyAnimator()) a->SetTrigger(animatorAttackTrigger);
}

void EnemyMultiBulletsSpawner::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    // The shake and the effect come before the pool check and ask nothing about the hero, so they
    // accompany the volley even when no projectile leaves.
    if (shakeOnPlayerDamage) ShakeCamera(shakeDuration);
    if (engine::ParticleSystem* vfx = groundExplosionVFX.Get()) vfx->Play();
    LocalBulletPools* pools = localPools.Get();
    if (!pools) return;
    for (const engine::Handle<engine::Transform>& entry : bulletsDirection) {
        engine::Transform* from = entry.Get();
        // An empty entry costs only its own projectile: three entries with the second one empty
        // give two. A failed or unsuitable unit below is skipped in the same way.
        if (!from) continue;
        Bullet* unit = pools->RequestBulletUnit(bulletsPoolId).Get();
        auto* projectile = dynamic_cast<EnemyBullet*>(unit);
        if (!projectile) {
            if (unit) pools->ReleaseBulletUnit(unit);
            continue;
        }
        projectile->Initialize(attackDamage, from->Position(), nullptr, true, -1, {});
        engine::Transform* t = projectile->GetTransform();
        t->SetParent(nullptr, true);
        // The world pose is written after detaching, replacing whatever pose the pooled unit had.
        // Position and direction are read from the entry at this moment, so the volley follows the
        // enemy's current facing if the entries are attached to it.
        t->SetPositionAndRotation(from->Position(), engine::Quaternion::LookRotation(from->Forward()));
    }
}

// Shared by both endings, so the effect does not play on after the behaviour is over.
void EnemyMultiBulletsSpawner::StopVFX() {
    if (engine::ParticleSystem* vfx = groundExplosionVFX.Get()) vfx->Stop();
}

void EnemyMultiBulletsSpawner::Complete() {
    AttackBehaviourListener::Complete();
    StopVFX();
}

void EnemyMultiBulletsSpawner::Terminate() {
    AttackBehaviourListener::Terminate();
    StopVFX();
}

// ---- Registration --------------------------------------------------------------------------------

Bullet* RangedLinearProjectileAttackBehaviour::CurrentBullet() const { return hand.currentBullet.Get(); }

// Besides its settings this type registers two methods by name, so renaming either one means
// keeping its string in step with the callers that use it.
ENGINE_REGISTER(RangedLinearProjectileAttackBehaviour) {
    using B = RangedLinearProjectileAttackBehaviour;
    type.Name("RangedLinearProjectileAttackBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &B::attackDamage, "damage of the projectile")
        .Field("enemyBulletPoolID", &B::enemyBulletPoolID, "id of the level's bullet pool thrown from")
        .Field("followTargetVertically", &B::followTargetVertically, "no behaviour reads it")
        .Field("bulletSpawnPoint", &B::bulletSpawnPoint, "the hand the projectile is readied in")
        .Field("attackAnimationTrigger", &B::attackAnimationTrigger, "animator trigger of the throw")
        .Field("spawnOnAnimationEvent", &B::spawnOnAnimationEvent,
               "ready the projectile at animation event 3; off: ready and throw together at event 1")
        .Method("SpawnProjectile", &B::SpawnProjectile)
        .Method("ReleaseProjectile", &B::ReleaseProjectile);
}

// The one radius setting feeds both the circle and the projectile's hit, which keeps the warning
// and the danger the same size.
ENGINE_REGISTER(RangedProjectileSummonAttackBehaviour) {
    using B = RangedProjectileSummonAttackBehaviour;
    type.Name("RangedProjectileSummonAttackBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &B::attackDamage, "damage of the risen projectile")
        .Field("radius", &B::radius, "hit radius of the risen projectile and radius of the telegraph")
        .Field("enemyBulletPoolID", &B::enemyBulletPoolID, "id of the level's bullet pool of the risen projectile")
        .Field("showPlayerIndicatorAfter", &B::showPlayerIndicatorAfter, "seconds from the strike's start to the mark")
        .Field("attackAnimationTrigger", &B::attackAnimationTrigger, "animator trigger of the summon")
        .Field("beforeAttackSFX", &B::beforeAttackSFX, "sound at the strike's start")
        .Field("onAttackVFX", &B::onAttackVFX, "optional effect played as the projectile is summoned");
}

// The number of projectiles has no setting of its own; it follows from the usable entries in
// bulletsDirection.
ENGINE_REGISTER(EnemyMultiBulletsSpawner) {
    using B = EnemyMultiBulletsSpawner;
    type.Name("EnemyMultiBulletsSpawner")
        .Base<AttackBehaviourListener>()
        .Field("bulletsDirection", &B::bulletsDirection, "one projectile per entry, from its position along its forward")
        .Field("bulletsPoolId", &B::bulletsPoolId, "id of the level's bullet pool of the volley")
        .Field("attackDamage", &B::attackDamage, "damage of each projectile")
        .Field("groundExplosionVFX", &B::groundExplosionVFX, "optional effect played at the volley")
        .Field("attackTrigger", &B::attackTrigger, "animator trigger of the volley")
        .Field("shakeOnPlayerDamage", &B::shakeOnPlayerDamage, "shake the camera at the volley")
        .Field("shakeDuration", &B::shakeDuration, "seconds of the shake");
}

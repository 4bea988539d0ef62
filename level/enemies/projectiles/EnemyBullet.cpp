/*
 * Flight, contact and expiry of the enemies' pooled projectiles. An attack sets a shot up with
 * Initialize and, if it was not placed alive, launches it later with SetAlive. The straight and
 * tracing kinds then move and test for the hero in Update, while the lobbed and rising kinds leave
 * Update empty and run their whole flight in one routine. The flags alive and madeContact gate the
 * Update flights, and Initialize resets them because the same object is used again and again.
 * Contact or arrival restarts the expiry, which leaves time for the impact effect before the shot
 * goes back to its pool.
 */
#include "level/enemies/projectiles/EnemyBullet.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/core/Yielders.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/projectiles/ProjectileDropHandler.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"

engine::Collider* EnemyBullet::hitColliders[1] = {};

namespace {
// A scene object of the global pools under `id`, placed at `at`; nothing for an empty id.
void PlaceGlobalEffect(const std::string& id, engine::Vector3 at) {
    // Effects are optional, so a missing id, pool set or unit is passed over without a message.
    if (id.empty()) return;
    GlobalPools* pools = GlobalPools::Instance.Get();
    if (!pools) return;
    if (engine::GameObject* effect = pools->RequestSceneObjectUnit(id).Get()) effect->GetTransform()->SetPosition(at);
}
}  // namespace

// ---- EnemyBullet ---------------------------------------------------------------------------------

void EnemyBullet::Awake() { playerHealthy = LevelManager::PlayerHealthy(); }

// Looks the hero up again whenever the cached handle is empty. The lobbed and rising kinds need
// this, as their empty Awake never fills it.
NorvoKit::Healthy* EnemyBullet::HeroHealth() {
    if (!playerHealthy.Get()) playerHealthy = LevelManager::PlayerHealthy();
    return playerHealthy.Get();
}

void EnemyBullet::Initialize(int dmg, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                             bool aliveByDefault, bool isPlayer, bool isCritical) {
    Bullet::Initialize(dmg, buylletTarget, myPool, aliveByDefault, isPlayer, isCritical);
    // A shot readied but not yet alive gets no expiry here, so it can wait in the hand; SetAlive
    // starts the countdown at the throw.
    if (alive) RestartReturnRoutine();
}

void EnemyBullet::Initialize(int dmg, engine::Vector3 spawnPoint, NorvoKit::DynamicPool<Bullet>* myPool,
                             bool aliveByDefault, float radius, std::function<void()>) {
    damage = dmg;
    // A shot placed alive by its attack (the volley) is never launched through SetAlive: its
    // travel is measured from the point it is placed at.
    startPos = spawnPoint;
    // With the default of -1 the template's radius stays; 0 or 2 would replace it. The new value
    // remains on the pooled object until another set-up changes it.
    if (radius > -1) damageRadius = radius;
    pool = myPool;
    orphaned = false;
    shotByPlayer = false;
    isCriticalDamage = false;
    alive = aliveByDefault;
    madeContact = false;
    // The burst hides the body, so a reused shot has to show it again.
    if (engine::GameObject* m = mesh.Get()) m->SetActive(true);
    if (alive) RestartReturnRoutine();
}

void EnemyBullet::SetAlive(bool state) {
    alive = state;
    // Measured from the throw and not from the set-up, because a held shot may have moved with the
    // hand in between.
    if (distanceBased) startPos = GetTransform()->Position();
    RestartReturnRoutine();
}

bool EnemyBullet::ReleaseToUnownedPools(const engine::Handle<Bullet>& self) {
    LocalBulletPools* local = LocalBulletPools::Instance.Get();
    return local && local->ReleaseBulletUnit(self);
}

bool EnemyBullet::TouchesHero(engine::Vector3 at, uint32_t layers) const {
    // The buffer holds one collider, so the count is 0 or 1, which is enough for a yes or no.
    return engine::Physics::OverlapSphere(at, damageRadius, hitColliders, 1, layers, engine::TriggerQuery::Ignore) > 0;
}

void EnemyBullet::HurtHero(NorvoKit::Healthy* victim) const {
    // The shake below does not depend on the victim: a contact with no health to hurt still shakes
    // the camera.
    if (victim) victim->TakeDamage(damage, false, false);
    if (shakeOnPlayerDamage)
        if (CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(shakeDuration);
}

void EnemyBullet::BurstOn(NorvoKit::Healthy* victim) {
    HideMesh();
    alive = false;
    PlayImpact();
    HurtHero(victim);
    // Replaces the flight's remaining time with a full new wait, so a hit late in the flight still
    // leaves the impact effect time to play.
    RestartReturnRoutine();
    // Stops further contact tests in Update, and tells the tracing kind's expiry to leave no
    // time-up puff.
    madeContact = true;
}

void EnemyBullet::Update() {
    if (!alive || madeContact) return;
    engine::Transform* t = GetTransform();
    // Both sides are squared, which saves a root: the default limit of 100 means 10 units of
    // travel. Only the movement stops there; the contact test below still runs each frame.
    const bool travelled = distanceBased && (t->Position() - startPos).SqrMagnitude() >= maxTravelSqrDistance;
    if (!travelled) MoveStraight(engine::Time::DeltaTime());
    if (TouchesHero(t->Position(), playerLayer)) BurstOn(HeroHealth());
}

// ---- EnemyTracingBullet --------------------------------------------------------------------------

void EnemyTracingBullet::Start() {
    // The health's own aim point is preferred, with the hero's transform as the fallback. If there
    // is no hero yet, the handle stays empty and the shot flies straight along its forward.
    if (NorvoKit::Healthy* hero = HeroHealth())
        playerTargetPoint = hero->damageTarget.Get() ? hero->damageTarget.Get() : hero->GetTransform();
}

void EnemyTracingBullet::Update() {
    if (!alive || madeContact) return;
    engine::Transform* t = GetTransform();
    if (engine::Transform* aim = playerTargetPoint.Get()) {
        const engine::Vector3 to = aim->Position() - t->Position();
        // When the shot sits on the aim point there is no direction to look along, so it keeps its
        // last heading.
        if (to.SqrMagnitude() > 1e-8f) t->SetRotation(engine::Quaternion::LookRotation(to));
    }
    // The travel limit is not consulted here: a tracing shot keeps flying until it touches the
    // hero or expires.
    MoveStraight(engine::Time::DeltaTime());
    if (TouchesHero(t->Position(), playerLayer)) BurstOn(target.Get());
}

engine::Routine EnemyTracingBullet::DeactivateAfter(float delay) {
    co_await NorvoKit::Yielders::GetWaitForSeconds(delay);
    // This wait also runs after a hit, hence the test. The puff is placed before Deactivate, while
    // the shot is still where it ended.
    if (!madeContact) PlaceGlobalEffect(onTimeUpVFX, GetTransform()->Position());
    Deactivate();
}

// ---- EnemyObliqueProjectile ----------------------------------------------------------------------

void EnemyObliqueProjectile::SetAlive(bool state) {
    if (!state) return;
    // A stopped lob never reaches its own clean-up, so its telegraph is released here before the
    // new lob asks for another.
    if (droppingProjectileIE.IsValid()) StopRoutine(droppingProjectileIE);
    ReleaseIndicator();
    droppingProjectileIE = StartRoutine(Lob());
}

void EnemyObliqueProjectile::OnDisable() {
    EnemyBullet::OnDisable();
    // A lob cut off (the projectile switched off mid-flight) takes its telegraph with it.
    droppingProjectileIE = {};
    ReleaseIndicator();
}

void EnemyObliqueProjectile::ReleaseIndicator() {
    CircularAttackIndicator* held = indicator.Get();
    // Cleared before the release, so the relaunch, the landing and the switch-off can each call
    // this without giving the same telegraph back twice.
    indicator = nullptr;
    if (!held) return;
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get()) handler->ReleaseCircularIndicator(held);
}

engine::Routine EnemyObliqueProjectile::Lob() {
    engine::Transform* t = GetTransform();
    const engine::Vector3 start = t->Position();
    NorvoKit::Healthy* hero = HeroHealth();
    const engine::Vector3 heroAt = hero ? hero->GetTransform()->Position() : start;
    // The landing point is fixed now, so a hero who keeps moving can leave the circle. Without a
    // hero the shot aims at the ground near its own start.
    const engine::Vector3 end = ProjectileDropHandler::GroundPointNear(heroAt);
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get())
        indicator = handler->RequestCircularIndicator(end, damageRadius);
    const engine::Vector3 controlBase = start + (end - start) * ProjectileDropHandler::kControlShare;
    // The control point lies halfway between the start and controlBase, raised by throwForce. A
    // quadratic curve gives its control point half the weight at its middle, so a throwForce of 3
    // lifts the path there by 1.5.
    const engine::Vector3 control = (start + controlBase) * 0.5f + engine::Vector3(0, throwForce, 0);

    const double begin = engine::Time::TimeAsDouble();
    // Time is read from the clock and not summed per frame, so rounding does not build up. The
    // condition keeps the curve parameter below 1, and a duration of 0 never reaches the division.
    for (double elapsed = 0; elapsed < duration; elapsed = engine::Time::TimeAsDouble() - begin) {
        t->SetPosition(NorvoKit::QBezier::GetPointOnQuadraticCurve(static_cast<float>(elapsed / duration), start, control, end));
        co_await engine::NextFrame{};
    }
    // The contact test looks at layer 8 only, whatever playerLayer says.
    if (TouchesHero(t->Position(), kHeroLayerMask)) HurtHero(HeroHealth());
    ReleaseIndicator();
    PlayImpact();
    // SetAlive starts no expiry for this kind; the countdown to the pool begins with the landing.
    RestartReturnRoutine();
    droppingProjectileIE = {};
}

// ---- EnemyCircularGroundProjectile ---------------------------------------------------------------

void EnemyCircularGroundProjectile::Initialize(int dmg, engine::Vector3 point, NorvoKit::DynamicPool<Bullet>* myPool,
                                               bool aliveByDefault, float radius, std::function<void()> arrive) {
    damage = dmg;
    spawnPoint = point;
    onArriveAction = std::move(arrive);
    // Only x and z of the point are used; the height comes from spawnYOffset, so the body is
    // already below before the rise begins.
    GetTransform()->SetPosition({point.x, spawnYOffset, point.z});
    // The base set-up without its expiry: a live ground projectile rises instead.
    EnemyBullet::Initialize(dmg, point, myPool, false, radius, {});
    // Set after the base call, which was given false so that no expiry could end the shot during
    // its rise.
    alive = aliveByDefault;
    if (alive) {
        // A rise still running from an earlier set-up would fight the new one over the position.
        if (spawningProjectileIE.IsValid()) StopRoutine(spawningProjectileIE);
        spawningProjectileIE = StartRoutine(Rising());
    }
}

engine::Routine EnemyCircularGroundProjectile::Rising() {
    engine::Transform* t = GetTransform();
    const engine::Vector3 end{spawnPoint.x, targetYOffset, spawnPoint.z};
    const engine::Vector3 start{spawnPoint.x, spawnYOffset, spawnPoint.z};
    PlaceGlobalEffect(onSpawnVFXID, start);
    t->SetPosition(start);
    const double begin = engine::Time::TimeAsDouble();
    for (double elapsed = 0; elapsed < spawnDuration; elapsed = engine::Time::TimeAsDouble() - begin) {
        const float e = NorvoKit::MotionEquations::GetEaseFloat(static_cast<float>(elapsed / spawnDuration), easingType);
        // An easing that overshoots is held at the ends: 1.1 counts as 1, so the body never passes
        // its target height. With heights of -1 and 0, an eased 0.5 puts it at -0.5.
        t->SetPosition(start + (end - start) * std::clamp(e, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    // Called once per rise, before the hit test and whether or not the hero is there, so the
    // summoning attack gets its mark released on a miss too.
    if (onArriveAction) onArriveAction();
    // The loop ends without drawing the last step, so the body is set exactly on the end point
    // where the hit is tested.
    t->SetPosition(end);
    if (TouchesHero(end, playerLayer)) HurtHero(LevelManager::PlayerHealthy());
    if (disableMeshOnArrive) HideMesh();
    alive = false;
    PlayImpact();
    RestartReturnRoutine();
    spawningProjectileIE = {};
    // Marks the rise as finished, hit or miss.
    madeContact = true;
}

// ---- Registration --------------------------------------------------------------------------------

ENGINE_REGISTER(EnemyBullet) {
    using B = EnemyBullet;
    type.Name("EnemyBullet")
        .Base<Bullet>()
        .Field("playerLayer", &B::playerLayer, "layers that count as the hero")
        .Field("damageRadius", &B::damageRadius, "radius of the contact test")
        .Field("distanceBased", &B::distanceBased, "stop moving after maxTravelSqrDistance")
        .Field("maxTravelSqrDistance", &B::maxTravelSqrDistance, "squared travel after which it stops")
        .Field("shakeOnPlayerDamage", &B::shakeOnPlayerDamage, "shake the camera on a hit")
        .Field("shakeDuration", &B::shakeDuration, "seconds of the shake");
}

// The aim point is not a setting, because Start finds it on the hero.
ENGINE_REGISTER(EnemyTracingBullet) {
    type.Name("EnemyTracingBullet")
        .Base<EnemyBullet>()
        .Field("onTimeUpVFX", &EnemyTracingBullet::onTimeUpVFX,
               "global scene-object pool id of the puff left when it expires without a hit (optional)");
}

// The landing test uses a fixed layer mask, so the inherited playerLayer setting does not change
// what a lob hits.
ENGINE_REGISTER(EnemyObliqueProjectile) {
    type.Name("EnemyObliqueProjectile")
        .Base<EnemyBullet>()
        .Field("throwForce", &EnemyObliqueProjectile::throwForce, "height of the arc above its midpoint")
        .Field("duration", &EnemyObliqueProjectile::duration, "seconds of flight");
}

// Both heights are world heights, not offsets from the marked point: with -1 and 0 the body rises
// to y = 0 wherever the hero stood.
ENGINE_REGISTER(EnemyCircularGroundProjectile) {
    using G = EnemyCircularGroundProjectile;
    type.Name("EnemyCircularGroundProjectile")
        .Base<EnemyBullet>()
        .Field("spawnYOffset", &G::spawnYOffset, "absolute height it rises from")
        .Field("targetYOffset", &G::targetYOffset, "absolute height it rises to")
        .Field("disableMeshOnArrive", &G::disableMeshOnArrive, "hide the body once it has risen")
        .Field("spawnDuration", &G::spawnDuration, "seconds of the rise")
        .Field("easingType", &G::easingType, "easing of the rise")
        .Field("onSpawnVFXID", &G::onSpawnVFXID, "global scene-object pool id of the effect where it rises (optional)");
}

/*
 * Runs a wandering tornado that damages enemies and carries off those its next tick would kill.
 * OnActivate holds the weapon and starts FormingTornado, which calls StartTornado, waits out the
 * duration, then calls EndTornado and Release. In between, FixedUpdate pushes the body towards its
 * target, a repeated call to GiveDamageToNearbyEnemies hits or lifts enemies, and Update spins the
 * lifted ones. The shared list enemiesSpinAroundTornado links them: Lift adds records, Update
 * turns and expires them, and EndTornado empties it. An enemy that leaves the list goes through
 * ReleaseEnemyFromTornado, which brings it down.
 */
#include "secondary/area/Tornado.h"

#include <algorithm>
#include <memory>

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/CompactRoutines.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

namespace {
// The names of the calls repeated by name, built once: a name past the short-string size would
// otherwise be allocated at every call.
const std::string kUpdateMovementDir = "UpdateMovementDir";
// Each of the two strings is used to start a repeat in StartTornado and to cancel it in
// EndTornado, so both calls name the same repeat.
const std::string kGiveDamageToNearbyEnemies = "GiveDamageToNearbyEnemies";
}  // namespace

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Without a hero the world origin stands in, and the start and wander points are then laid out
// around it.
Vector3 HeroPosition() {
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    return hero ? hero->GetTransform()->Position() : Vector3::Zero();
}

}  // namespace

void Tornado::Awake() {
    SecondaryWeapon::Awake();
    // Room for every enemy a tornado can hold at once without growing mid-fight.
    enemiesSpinAroundTornado.reserve(64);
    // Lifted enemies become the tornado's children while they spin: room for as many.
    if (engine::GameObject* go = tornadoGO.Get()) {
        engine::Transform* t = go->GetTransform();
        t->ReserveChildren(t->ChildCount() + 64);
    }
}

int Tornado::DamagePerTick() const {
    NorvoKit::ScriptableFloat* own = enemyDamageAmountSF.Get();
    // Each part is truncated on its own: 3.9 and 0.9 give 3 + 0 = 3, not 4.
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(DataDamage());
}

void Tornado::OnActivate() {
    Hold();
    // Activating again while a tornado is still being timed starts no second routine, so a single
    // duration applies.
    if (!formingTornadoEnum.IsValid()) formingTornadoEnum = StartRoutine(FormingTornado());
}

engine::Routine Tornado::FormingTornado() {
    StartTornado();
    NorvoKit::ScriptableFloat* own = tornadoDurationSF.Get();
    co_await engine::WaitForSeconds((own ? own->GetValue() : 0.0f) + DataDuration());
    // Cleared before EndTornado, which stops whatever routine this handle still names. Left set,
    // the routine would be stopping itself, and the Release below could be lost.
    formingTornadoEnum = {};
    EndTornado();
    Release();
}

void Tornado::StartTornado() {
    InvokeRepeating(kUpdateMovementDir, 0, kWanderInterval);
    InvokeRepeating(kGiveDamageToNearbyEnemies, kFirstTickDelay, enemyDamageInterval);
    Vector2 d = engine::Random::InsideUnitCircle().Normalized();
    // A draw at the disc's exact centre has no direction and stays zero, which would put the
    // tornado on top of the hero; the x axis is used instead.
    if (d.SqrMagnitude() == 0) d = Vector2(1, 0);
    const float r = spawnPosOffsetRange.Evaluate(engine::Random::Value());
    if (engine::GameObject* go = tornadoGO.Get()) {
        go->GetTransform()->SetPosition(HeroPosition() + Vector3(d.x * r, 0, d.y * r));
        go->SetActive(true);
    }
    if (engine::ParticleSystem* vfx = tornadoVFX.Get()) vfx->Play();
    if (windSFX.Clip().IsSet()) windSFXID = NorvoKit::SFXPlayer::Play(windSFX, true);
    isActivated = true;
}

void Tornado::UpdateMovementDir() {
    SecondaryWeaponMeterScope scope;
    // Not normalised, unlike the start point, so the wander point can lie anywhere inside the
    // circle of radius r: p = (0.3, 0.4) with r = 4 gives the offset (1.2, 0, 1.6), 2 units from
    // the hero.
    const Vector2 p = engine::Random::InsideUnitCircle();
    const float r = spawnPosOffsetRange.Evaluate(engine::Random::Value());
    // movementDir holds a world position to head for, not a direction; FixedUpdate derives the
    // direction from it.
    movementDir = HeroPosition() + Vector3(p.x * r, 0, p.y * r);
}

void Tornado::FixedUpdate() {
    SecondaryWeaponMeterScope scope;
    if (!isUnlocked || !isActivated) return;
    engine::Rigidbody* body = tornadoRb.Get();
    engine::GameObject* go = tornadoGO.Get();
    if (!body || !go) return;
    Vector3 target = movementDir;
    const auto& units = EnemiesTracker::SpawnedUnits();
    // The front entry is taken as the enemy nearest to the hero, and the range is measured from
    // the hero too, not from the tornado. Both sides are squared, so a range of 6 is set as 36. If
    // the entry is gone or too far, the wander point stays the target.
    if (smartMovement && !units.empty())
        if (Enemy* nearest = units.front().Get(); nearest && EnemiesTracker::SqrDistanceOf(nearest) < enemyDetectionRangeSqr) {
            // A new offset of up to one unit at each physics step keeps the tornado from heading
            // for the enemy's exact centre.
            const Vector2 p = engine::Random::InsideUnitCircle();
            target = nearest->GetTransform()->Position() + Vector3(p.x, 0, p.y);
        }
    // Only the horizontal direction counts, and it is normalised, so the push is equally strong
    // near and far. A movementSpeed of 50 with a 0.02 s step gives an impulse of length 1.
    Vector3 direction = target - go->GetTransform()->Position();
    direction.y = 0;
    body->AddImpulse(direction.Normalized() * movementSpeed * engine::Time::FixedDeltaTime());
}

// Gives the world-aligned box around the capsule: finds the centres of its two end spheres, then
// widens their extent by the radius. An upright capsule of radius 1 and height 4 at scale 1 has
// its sphere centres 1 above and below the middle, so the box reaches 2 up and down and 1 to the
// sides. The collider is used unchecked, so callers must make sure tornadoCollider resolves first.
void Tornado::CapsuleBounds(Vector3& min, Vector3& max) const {
    const engine::CapsuleCollider* capsule = tornadoCollider.Get();
    const engine::Transform* t = capsule->GetTransform();
    const Vector3 scale = t->LossyScale();
    Vector3 axis = capsule->direction == 0 ? Vector3(1, 0, 0) : capsule->direction == 2 ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const float axisScale = capsule->direction == 0 ? scale.x : capsule->direction == 2 ? scale.z : scale.y;
    const float radius = capsule->radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    // Never below zero: a capsule shorter than twice its radius, such as height 1 and radius 1,
    // would give -0.5 and is treated as a sphere.
    const float half = std::max(0.0f, capsule->height * std::abs(axisScale) / 2 - radius);
    const Vector3 centre = t->TransformPoint(capsule->center);
    axis = t->Rotation() * axis;
    const Vector3 a = centre + axis * half, b = centre - axis * half;
    min = Vector3(std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::min(a.z, b.z) - radius);
    max = Vector3(std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius, std::max(a.z, b.z) + radius);
}

bool Tornado::IsSpinning(const Enemy* enemy) const {
    // By id: a live enemy's id matches a record exactly when the record's handle resolves to it,
    // and comparing ids reads no object table for every record at every enemy of a tick.
    if (!enemy) {
        // For null the question becomes whether some record's enemy no longer exists.
        for (const auto& r : enemiesSpinAroundTornado)
            if (!r.enemy.Get()) return true;
        return false;
    }
    const engine::ObjectId id = enemy->Id();
    for (const auto& r : enemiesSpinAroundTornado)
        if (r.enemy.Id() == id) return true;
    return false;
}

void Tornado::GiveDamageToNearbyEnemies() {
    SecondaryWeaponMeterScope scope;
    const engine::CapsuleCollider* capsule = tornadoCollider.Get();
    if (!capsule) return;
    Vector3 min, max;
    CapsuleBounds(min, max);
    const float radius = capsule->radius * std::max({capsule->GetTransform()->LossyScale().x, capsule->GetTransform()->LossyScale().z});
    const int found =
        engine::Physics::OverlapCapsule(min, max, radius, enemiesCollider.data(), kMaxColliders, targetEnemyLayerMask);
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = enemiesCollider[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        HealthyTarget* health = enemy->GetHealthyTarget();
        if (!health || health->IsDead()) continue;
        NorvoKit::NavCharacterMotor* motor = enemy->GetMotor();
        // An enemy without a motor is still affected if it carries an agent itself; below, its
        // push-back resistance counts as 0.
        engine::NavMeshAgent* agent = motor ? motor->Agent() : enemy->GetComponent<engine::NavMeshAgent>();
        // A spinning enemy is left alone by later ticks. This also covers an enemy with several
        // colliders: once the first has caused a lift, the others are skipped, while an enemy that
        // is merely hit takes damage for each collider found.
        if (!agent || !agent->IsActiveAndEnabled() || IsSpinning(enemy)) continue;
        const int damage = DamagePerTick();
        const float resistance = motor ? motor->GetPushBackResistance() : 0.0f;
        // An enemy is lifted only when this tick would bring it to zero or below, it does not fly
        // and it does not resist too much. With 5 health left, a tick of 5 lifts it and a tick of
        // 4 is an ordinary hit.
        if (!enemy->IsFlyingEnemy() && resistance <= maxPushBackResistance && health->GetCurHealth() - static_cast<float>(damage) <= 0)
            Lift(enemy);
        else
            Hit(health, damage);
    }
}

void Tornado::Hit(HealthyTarget* health, int damage) {
    SecondaryWeaponMeterDamage metered;
    health->TakeDamage(damage, false, false);
}

engine::Transform* Tornado::AnimatorTransform(Enemy* enemy) {
    engine::Animator* animator = enemy ? enemy->GetAnimator() : nullptr;
    return animator ? animator->GetTransform() : nullptr;
}

void Tornado::Lift(Enemy* enemy) {
    // The blow that the lift test judged lethal is dealt here; the caller does not hit a lifted
    // enemy again.
    if (HealthyTarget* health = enemy->GetHealthyTarget()) Hit(health, DamagePerTick());
    enemiesSpinAroundTornado.push_back({engine::Handle<Enemy>(enemy), enemySpinDuration});
    engine::GameObject* go = tornadoGO.Get();
    engine::Transform* t = enemy->GetTransform();
    if (go) t->SetParent(go->GetTransform(), true);
    // One draw sets both the radius and the height, so the two are tied together instead of
    // varying independently.
    const float f = engine::Random::Value();
    Vector2 d = engine::Random::InsideUnitCircle().Normalized();
    if (d.SqrMagnitude() == 0) d = Vector2(1, 0);
    const float radius = enemySpinRadiusRange.Evaluate(f);
    const Vector3 target(d.x * radius, enemySpinYRange.Evaluate(f), d.y * radius);
    const Quaternion targetRotation = Quaternion::Euler(static_cast<float>(engine::Random::Range(-180, 180)),
                                                        static_cast<float>(engine::Random::Range(-180, 180)),
                                                        static_cast<float>(engine::Random::Range(-180, 180)));
    engine::Transform* model = AnimatorTransform(enemy);
    // Read after the parenting above, so that the start is in the tornado's space like the target.
    // Read earlier, it would be relative to the old parent and the enemy would jump at the start
    // of the lift.
    const Vector3 start = t->LocalPosition();
    const Quaternion startRotation = model ? model->LocalRotation() : Quaternion::Identity();
    engine::Handle<Enemy> lifted(enemy);
    // The routine runs on this tornado and ends with it, so it reads the easing in place; its
    // callables live in the routine's reused frame: a lift allocates nothing.
    const NorvoKit::EasingType* easing = &enemyRaiseUpEasingType;
    StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
        0, enemyRaiseUpDuration,
        [lifted, start, target, startRotation, targetRotation, easing](float p) {
            Enemy* e = lifted.Get();
            if (!e) return;
            const float eased = NorvoKit::MotionEquations::GetEaseFloat(p, *easing);
            // The position is clamped and so never passes its target when the easing overshoots:
            // 1.1 is used as 1. The rotation below receives the unclamped value.
            e->GetTransform()->SetLocalPosition(Vector3::LerpUnclamped(start, target, Mathf::Clamp01(eased)));
            if (engine::Transform* m = AnimatorTransform(e)) m->SetLocalRotation(Quaternion::Slerp(startRotation, targetRotation, eased));
        },
        NorvoKit::CompactRoutines::Nothing{},
        [lifted, target, targetRotation] {
            Enemy* e = lifted.Get();
            if (!e) return;
            // Sets the exact final pose, whatever progress value the last step had.
            e->GetTransform()->SetLocalPosition(target);
            if (engine::Transform* m = AnimatorTransform(e)) m->SetLocalRotation(targetRotation);
        }));
}

void Tornado::Update() {
    SecondaryWeaponMeterScope scope;
    if (!isUnlocked || !isActivated) return;
    engine::GameObject* go = tornadoGO.Get();
    if (!go) return;
    const float dt = engine::Time::DeltaTime();
    const Vector3 pivot = go->GetTransform()->Position();
    // The angle follows frame time: 180 degrees per second over a 0.02 s frame turns the enemies
    // by 3.6 degrees around the tornado's own up axis.
    const Quaternion turn = Quaternion::AngleAxis(enemySpinSpeed * dt, go->GetTransform()->Up());
    // Each record once: a spinning one turns and loses the frame's time, a spent one is dropped
    // and its enemy falls; the list is compacted in place.
    size_t kept = 0;
    for (size_t i = 0; i < enemiesSpinAroundTornado.size(); ++i) {
        EnemySpinnerData record = enemiesSpinAroundTornado[i];
        Enemy* enemy = record.enemy.Get();
        // The time is tested before it is reduced, so a record with 0.01 s left still turns in a
        // 0.02 s frame and is released in the next one. A record whose enemy is gone matches
        // neither branch and is simply dropped.
        if (enemy && record.remainingTime > 0) {
            engine::Transform* t = enemy->GetTransform();
            t->SetPositionAndRotation(pivot + turn * (t->Position() - pivot), turn * t->Rotation());
            record.remainingTime -= dt;
            // kept never runs ahead of i, so no unread record is overwritten. If the middle one of
            // three records is dropped, the third moves to slot 1 and the list is cut to 2.
            enemiesSpinAroundTornado[kept++] = record;
        } else if (enemy) {
            ReleaseEnemyFromTornado(record);
        }
    }
    enemiesSpinAroundTornado.resize(kept);
}

// Detaches the enemy and starts its fall to height 0. The list is left untouched, so callers may
// be walking it and have to drop the record themselves.
void Tornado::ReleaseEnemyFromTornado(const EnemySpinnerData& record) {
    Enemy* enemy = record.enemy.Get();
    if (!enemy) return;
    engine::Transform* t = enemy->GetTransform();
    t->SetParent(nullptr, true);
    engine::Transform* model = AnimatorTransform(enemy);
    // Taken after the enemy has left its parent; from here on the fall works in world coordinates.
    const float startY = t->Position().y;
    const Quaternion startRotation = model ? model->LocalRotation() : Quaternion::Identity();
    engine::Handle<Enemy> falling(enemy);
    // The fall looks the tornado up again at each step. While it resolves, the enemy keeps
    // circling it on the way down; once it is gone, the enemy drops straight.
    engine::Handle<engine::GameObject> tornado = tornadoGO;
    const NorvoKit::EasingType* easing = &enemyFallingEasingType;  // read in place, as in Lift
    const float spinSpeed = enemySpinSpeed;
    StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
        0, enemyFallingDuration,
        [falling, tornado, startY, startRotation, easing, spinSpeed](float p) {
            Enemy* e = falling.Get();
            if (!e) return;
            engine::Transform* et = e->GetTransform();
            const float eased = NorvoKit::MotionEquations::GetEaseFloat(p, *easing);
            Vector3 pos = et->Position();
            if (engine::GameObject* g = tornado.Get()) {
                const Vector3 pivot = g->GetTransform()->Position();
                const Quaternion turn = Quaternion::AngleAxis(spinSpeed * engine::Time::DeltaTime(), g->GetTransform()->Up());
                const Vector3 around = pivot + turn * (pos - pivot);
                pos.x = around.x;
                pos.z = around.z;
            }
            // Replaces the height from the turn above, so the tornado affects only x and z. From a
            // height of 6, an eased value of 0.5 gives 3, and the clamp keeps an overshooting
            // easing from going below 0.
            pos.y = startY + (0 - startY) * Mathf::Clamp01(eased);
            et->SetPosition(pos);
            if (engine::Transform* m = AnimatorTransform(e)) m->SetLocalRotation(Quaternion::Slerp(startRotation, Quaternion::Identity(), eased));
        },
        NorvoKit::CompactRoutines::Nothing{},
        [falling] {
            Enemy* e = falling.Get();
            if (!e) return;
            Vector3 pos = e->GetTransform()->Position();
            // Lands at exactly 0 with the model upright, even if the last step stopped short of
            // that.
            pos.y = 0;
            e->GetTransform()->SetPosition(pos);
            if (engine::Transform* m = AnimatorTransform(e)) m->SetLocalRotation(Quaternion::Identity());
        }));
}

void Tornado::EndTornado() {
    // On the normal path the handle is already empty. It is still set when the tornado is cut
    // short, and stopping the routine then keeps its wait from ending a later tornado early.
    if (formingTornadoEnum.IsValid()) {
        StopRoutine(formingTornadoEnum);
        formingTornadoEnum = {};
    }
    isActivated = false;
    if (engine::ParticleSystem* vfx = tornadoVFX.Get()) vfx->Stop();
    CancelInvoke(kUpdateMovementDir);
    CancelInvoke(kGiveDamageToNearbyEnemies);
    // Enemies still in the air are all let go at once, whatever spin time they had left; their
    // falls run on after the tornado has ended.
    for (const auto& record : enemiesSpinAroundTornado) ReleaseEnemyFromTornado(record);
    enemiesSpinAroundTornado.clear();
    if (windSFXID >= 0 && NorvoKit::SFXPlayer::IsPlaying(windSFXID)) NorvoKit::SFXPlayer::Stop(windSFXID, 0.5f);
}

void Tornado::OnLockUnlocked() {
    SecondaryWeapon::OnLockUnlocked();
    // A tornado in progress does not outlast this call: its repeats are cancelled and its enemies
    // start falling.
    EndTornado();
}

// The two methods are registered under the same strings that the repeated calls use, so a rename
// has to change both places.
ENGINE_REGISTER(Tornado) {
    using T = Tornado;
    type.Name("Tornado")
        .Base<SecondaryWeapon>()
        .Field("tornadoDurationSF", &T::tornadoDurationSF, "tornado seconds, added to the data's Duration")
        .Field("smartMovement", &T::smartMovement, "head for the enemy nearest to the hero when one is in range")
        .Field("movementSpeed", &T::movementSpeed, "impulse per second of physics time")
        .Field("spawnPosOffsetRange", &T::spawnPosOffsetRange, "distance from the hero of the start and wander points")
        .Field("targetEnemyLayerMask", &T::targetEnemyLayerMask, "physics layers of the damage capsule")
        .Field("enemyDetectionRangeSqr", &T::enemyDetectionRangeSqr,
               "squared distance to the hero within which smart movement chases (the square of the range)")
        .Field("enemyDamageAmountSF", &T::enemyDamageAmountSF, "damage per tick, added to the data's Damage")
        .Field("enemyDamageInterval", &T::enemyDamageInterval, "seconds between damage ticks")
        .Field("enemySpinRadiusRange", &T::enemySpinRadiusRange, "radius of a lifted enemy's place in the tornado")
        .Field("enemySpinYRange", &T::enemySpinYRange, "height of a lifted enemy's place in the tornado")
        .Field("enemySpinSpeed", &T::enemySpinSpeed, "degrees per second of the spin")
        .Field("enemySpinDuration", &T::enemySpinDuration, "seconds a lifted enemy spins, from the lift")
        .Field("maxPushBackResistance", &T::maxPushBackResistance, "enemies resisting more are never lifted")
        .Field("enemyRaiseUpDuration", &T::enemyRaiseUpDuration, "seconds of the lift")
        .Field("enemyRaiseUpEasingType", &T::enemyRaiseUpEasingType, "easing of the lift")
        .Field("enemyFallingDuration", &T::enemyFallingDuration, "seconds of the fall")
        .Field("enemyFallingEasingType", &T::enemyFallingEasingType, "easing of the fall")
        .Field("tornadoGO", &T::tornadoGO, "the tornado; lifted enemies become its children")
        .Field("tornadoCollider", &T::tornadoCollider, "gives the damage capsule")
        .Field("tornadoRb", &T::tornadoRb, "receives the movement impulses")
        .Field("tornadoVFX", &T::tornadoVFX, "played while the tornado lives")
        .Field("windSFX", &T::windSFX, "looping wind sound")
        .Method("UpdateMovementDir", &T::UpdateMovementDir)
        .Method("GiveDamageToNearbyEnemies", &T::GiveDamageToNearbyEnemies);
}

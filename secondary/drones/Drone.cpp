/*
 * Runs the drone in two per-frame passes: Update spins the fans and drains the battery, and
 * LateUpdate follows the hero, searches for a target, or chases and shoots one. The flags
 * isDeploying and isFreezed stop both passes, while a dead drone still lets its fans run down. A
 * target is held together with two listeners on it, so it is taken only in LookForEnemyTarget and
 * given up only through RemoveCurrentTarget. Drones are pooled: Initialize undoes what Die did,
 * and OnEnable and OnDisable pair the subscriptions to the shared values and the level.
 */
#include "secondary/drones/Drone.h"

#include "combat/health/HealthyTarget.h"
#include "combat/weapons/Bullet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/game/BulletPools.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr const char* kBulletsPool = "bullets";
constexpr float kBarFade = 0.25f;
float Now() { return engine::Time::TimeSinceStart(); }
}  // namespace

void Drone::Awake() {
    myRigidbody = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    // Each drone gets its own stretch of the noise in Follow, so several around one hero don't
    // wobble in step.
    seed = engine::Random::Range(0, 10000);
}

void Drone::Start() {
    globalPools = GlobalPools::Instance;
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor()) dispatcher = hero->GetTransform();
    if (!playerHealty.Get()) playerHealty = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    // The rest position is read once, before any recoil has moved the mesh; Recoiling measures
    // every offset from it.
    if (engine::Transform* m = mesh.Get()) meshNormalPos = m->LocalPosition();
    if (NorvoKit::ScriptableFloat* cd = shootingCoolDown.Get()) curCooldown = cd->GetValue();
    started_ = true;
}

void Drone::OnEnable() {
    if (NorvoKit::ScriptableFloat* life = batteryLifetime.Get()) {
        // The asset listened to is remembered apart from batteryLifetime, so OnDisable takes the
        // listener off the right one even if the field has been pointed elsewhere meanwhile. The
        // cooldown and the level are handled alike.
        listenedLifetime_ = batteryLifetime;
        lifetimeListener_ = life->OnChange.AddListener(this, &Drone::OnBatteryLifetimeChanged);
    }
    if (NorvoKit::ScriptableFloat* cd = shootingCoolDown.Get()) {
        listenedCooldown_ = shootingCoolDown;
        cooldownListener_ = cd->OnChange.AddListener(this, &Drone::OnCooldownChanged);
    }
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        listenedHub_ = engine::Handle<LevelManager>(hub);
        holdListener_ = hub->OnLevelHold.AddListener(this, &Drone::OnLevelHold);
        unholdListener_ = hub->OnLevelUnhold.AddListener(this, &Drone::OnLevelUnhold);
    }
    ComputeDrainRate();
}

void Drone::OnDisable() {
    if (NorvoKit::ScriptableFloat* life = listenedLifetime_.Get()) life->OnChange.RemoveListener(lifetimeListener_);
    if (NorvoKit::ScriptableFloat* cd = listenedCooldown_.Get()) cd->OnChange.RemoveListener(cooldownListener_);
    listenedLifetime_.Reset();
    listenedCooldown_.Reset();
    lifetimeListener_ = cooldownListener_ = 0;
    if (LevelManager* hub = listenedHub_.Get()) {
        hub->OnLevelHold.RemoveListener(holdListener_);
        hub->OnLevelUnhold.RemoveListener(unholdListener_);
    }
    listenedHub_.Reset();
    holdListener_ = unholdListener_ = 0;
    RemoveCurrentTarget();
    barColorChangingEnum = recoilingEnum = {};
}

void Drone::ComputeDrainRate() {
    NorvoKit::ScriptableFloat* life = batteryLifetime.Get();
    const float seconds = life ? life->GetValue() : 0.0f;
    // Battery life runs from 1 to 0, so the rate is the inverse of the lifetime: 20 seconds give
    // 0.05 per second. A missing or zero lifetime gives 0, and the battery then never drains.
    drainRate = seconds > 0 ? 1 / seconds : 0.0f;
}

void Drone::OnBatteryLifetimeChanged(bool hidden) {
    (void)hidden;
    ComputeDrainRate();
}

void Drone::OnCooldownChanged(bool hidden) {
    (void)hidden;
    NorvoKit::ScriptableFloat* cd = shootingCoolDown.Get();
    curCooldown = cd ? cd->GetValue() : 0.0f;
    // The spread is 5 percent either way: a cooldown of 2 gives 0.1, so shots come due 1.9 to 2.1
    // seconds apart.
    randomCooldownRange = 0.05f * curCooldown;
}

void Drone::SetBatteryLife(float value) {
    curBatteryLife = value;
    if (engine::UiImage* bar = batteryBar.Get()) bar->fillAmount = value;
}

void Drone::ChangeBatteryBarVisibility(bool visible, bool immediate) {
    engine::UIElementGroup* group = batteryBarUIEG.Get();
    if (!group) return;
    if (visible) group->Show(immediate);
    else group->Hide(immediate);
}

// The spawner calls this on every unit it takes from the pool, before placing it, so whatever a
// death changed has to be put back here.
void Drone::Initialize(float starterBatteryLife) {
    isAlive = true;
    if (useBattery) SetBatteryLife(starterBatteryLife);
    curFanTopSpeed = fanTopSpeed;
    if (engine::Rigidbody* rb = myRigidbody.Get()) {
        // Die hands the body to physics; here it goes back to being moved by Follow, with no
        // leftover tumble.
        rb->SetKinematic(true);
        rb->SetVelocity(Vector3::Zero());
        rb->SetAngularVelocity(Vector3::Zero());
    }
    if (useBattery) ChangeBatteryBarVisibility(true, true);
    if (engine::GameObject* d = deathPS.Get()) d->SetActive(false);
    if (barColorChangingEnum.IsValid()) StopRoutine(barColorChangingEnum);
    barColorChangingEnum = {};
    // The battery holds until the spawner has slid the drone out and calls ChangeDrainingHoldState
    // with the state of the wave.
    holdBatteryDraining = true;
    if (engine::UiImage* bar = batteryBar.Get()) bar->color = staticBarColor;
}

void Drone::ChangeDrainingHoldState(bool on) {
    holdBatteryDraining = on;
    if (barColorChangingEnum.IsValid()) StopRoutine(barColorChangingEnum);
    barColorChangingEnum = StartRoutine(BarColorChanging(on ? staticBarColor : drainingBarColor));
}

engine::Routine Drone::BarColorChanging(engine::Color to) {
    engine::UiImage* bar = batteryBar.Get();
    const engine::Color from = bar ? bar->color : to;
    const float t0 = Now();
    while (Now() < t0 + kBarFade) {
        if (engine::UiImage* b = batteryBar.Get()) b->color = engine::Color::Lerp(from, to, (Now() - t0) / kBarFade);
        co_await engine::NextFrame{};
    }
    if (engine::UiImage* b = batteryBar.Get()) b->color = to;
    barColorChangingEnum = {};
}

void Drone::Update() {
    if (isFreezed || isDeploying) return;
    SecondaryWeaponMeterScope scope;
    const float dt = engine::Time::DeltaTime();
    if (!isAlive) curFanTopSpeed = Mathf::Lerp(curFanTopSpeed, 0, dt);
    for (engine::Transform* fan : {fanL.Get(), fanR.Get()})
        if (fan) fan->SetLocalRotation(fan->LocalRotation() * Quaternion::AngleAxis(curFanTopSpeed * dt, Vector3::Up()));
    if (isAlive && useBattery) {
        if (!holdBatteryDraining) SetBatteryLife(curBatteryLife - drainRate * dt);
        if (curBatteryLife <= 0) Die();
    }
}

Vector3 Drone::HeroPosition() const {
    if (NorvoKit::Healthy* hero = playerHealty.Get()) return hero->GetTransform()->Position();
    if (engine::Transform* d = dispatcher.Get()) return d->Position();
    return GetTransform()->Position();
}

// Without a target the drone hovers by the hero and searches at intervals; with one it checks the
// leash, then range and cooldown, and only then moves. The range is thus judged from where the
// drone stood at the start of this pass.
void Drone::LateUpdate() {
    if (!isAlive || isDeploying || isFreezed) return;
    SecondaryWeaponMeterScope scope;
    Enemy* target = targetEnemy.Get();
    if (!target) {
        if (engine::Transform* d = dispatcher.Get()) Follow(d->Position(), offsetNoiseSpeed, targetOffsetRange, leaningMultiplier, nullptr);
        if (Now() > nextTargetDetectTime) {
            LookForEnemyTarget();
            nextTargetDetectTime = Now() + targetDetectRate;
        }
        return;
    }
    const Vector3 targetPos = target->GetTransform()->Position();
    // Distances are compared squared: 900 means a leash of 30 units, measured from the hero, not
    // from the drone.
    if ((targetPos - HeroPosition()).SqrMagnitude() > retreatSqrDistanceFromPlayer) {
        RemoveCurrentTarget();
        return;
    }
    // This distance includes height. With a limit of 50 (about 7.1 units), a target 3 units below
    // uses up 9, leaving about 6.4 units on the ground.
    const bool inRange = (targetPos - GetTransform()->Position()).SqrMagnitude() < shootingSqrDistance;
    if (inRange && Now() > nextShootTime) {
        nextShootTime = Now() + curCooldown + engine::Random::Range(-randomCooldownRange, randomCooldownRange);
        ShootTarget();
    }
    Follow(targetPos, enemyFollowOffsetNoiseSpeed, enemyFollowOffsetRange, leaningMultiplierEnemyFollow,
           inRange ? target->GetTransform() : nullptr);
}

// Takes one step towards a wobbling goal near the anchor, then turns. Without faceTarget the drone
// looks where it flies; with one it keeps its nose on the target while drifting around it.
void Drone::Follow(Vector3 anchor, float noiseSpeed, const NorvoKit::FloatRange& range, float lean,
                   const engine::Transform* faceTarget) {
    const float dt = engine::Time::DeltaTime();
    const float u = Now() * noiseSpeed;
    const float s = static_cast<float>(seed);
    const float p1 = Mathf::PerlinNoise(u + s, u + s);
    // The shift of 100 reads another part of the noise, so x and z wobble independently rather
    // than along a diagonal.
    const float p2 = Mathf::PerlinNoise(u + s + 100, u + s + 100);
    const Vector3 goal(anchor.x + targetOffset.x + range.Evaluate(p1), normalY, anchor.z + targetOffset.z + range.Evaluate(p2));
    engine::Transform* t = GetTransform();
    const Vector3 d = goal - t->Position();
    const float distance = d.Magnitude();
    // Speed rises linearly from the stop radius. With speeds of 10 and both radii 5: at 5 units or
    // nearer it is 0, at 7.5 units 10 * 2.5 / 5 = 5, and from 10 units on the cap of 10. A zero
    // start radius can't be divided by, so it means full speed.
    curSpeed = followStartRadius > 0
                   ? Mathf::Clamp(movementSpeed * ((distance - followStopRadius) / followStartRadius), 0.0f, maxMovementSpeed)
                   : maxMovementSpeed;
    const Vector3 dir = distance > 1e-6f ? d / distance : Vector3::Zero();
    t->SetPosition(t->Position() + dir * (curSpeed * dt));
    Vector3 h(dir.x, 0, dir.z);
    if (faceTarget) {
        const Vector3 f = faceTarget->Position() - t->Position();
        h = Vector3(f.x, 0, f.z);
    }
    // With no horizontal heading, as when hovering exactly above the target, there is nothing to
    // look along and the rotation stays.
    if (h.SqrMagnitude() < 1e-8f) return;
    // Lean into the turn, capped.
    float angle = Vector3::Angle(t->Forward(), h) * lean;
    // The sign tilts the up vector to the side of the turn. With a factor of 2, a heading 10
    // degrees to the right gives -20; one at 90 degrees gives -180, cut to -45.
    if (Vector3::Dot(h, t->Right()) > 0) angle = -angle;
    angle = Mathf::Clamp(angle, -maximumLeaningAngle, maximumLeaningAngle);
    const Vector3 up = Quaternion::AngleAxis(angle, t->Forward()) * Vector3::Up();
    // The share is capped at 1, so a long frame ends on the wanted rotation rather than past it.
    t->SetRotation(Quaternion::Lerp(t->Rotation(), Quaternion::LookRotation(h, up), std::min(1.0f, rotationSpeed * dt)));
}

void Drone::LookForEnemyTarget() {
    const auto& units = EnemiesTracker::SpawnedUnits();
    int inRange = 0;
    for (const engine::Handle<Enemy>& entry : units) {
        // Stopping at the first entry out of range is right only while the registry is sorted by
        // distance, nearest first; unsorted, later entries in range would be missed.
        if (EnemiesTracker::SqrDistanceOf(entry.Get()) > detectionSqrDistanceFromPlayer) break;
        ++inRange;
    }
    if (inRange == 0) return;
    Enemy* picked = units[static_cast<size_t>(engine::Random::Range(0, inRange))].Get();
    if (!picked) return;
    targetEnemy = engine::Handle<Enemy>(picked);
    targetEnemyHealthy = engine::Handle<HealthyTarget>(picked->GetHealthyTarget());
    despawnListener_ = picked->OnDespawn.AddListener(this, &Drone::OnTargetGone);
    unregisterListener_ = picked->OnUnregister.AddListener(this, &Drone::OnTargetGone);
    picked->SetInvokeUnregisterEvent(true);
    NorvoKit::ScriptableFloat* cd = shootingCoolDown.Get();
    nextShootTime = Now() + (cd ? cd->GetValue() : 0.0f);
}

void Drone::RemoveCurrentTarget() {
    // The id is tested, not the object, so a target already destroyed is still cleared from the
    // fields below instead of leaving a stale handle.
    if (targetEnemy.Id().IsNull()) return;
    if (Enemy* enemy = targetEnemy.Get()) {
        enemy->OnDespawn.RemoveListener(despawnListener_);
        enemy->OnUnregister.RemoveListener(unregisterListener_);
        enemy->SetInvokeUnregisterEvent(false);
    }
    despawnListener_ = unregisterListener_ = 0;
    targetEnemy.Reset();
    targetEnemyHealthy.Reset();
    // Zero lets the next LateUpdate search at once instead of waiting out targetDetectRate.
    nextTargetDetectTime = 0;
}

void Drone::ShootTarget() {
    GlobalBulletPools* pools = GlobalBulletPools::Instance.Get();
    // Without a pool or a bullet from it no shot is made, yet the flash, recoil and sound below
    // still play.
    Bullet* bullet = pools && pools->GetBulletPool(kBulletsPool) ? pools->RequestBulletUnit(kBulletsPool).Get() : nullptr;
    if (bullet) {
        if (engine::Transform* muzzle = shootingPointL.Get())
            bullet->GetTransform()->SetPositionAndRotation(muzzle->Position(), muzzle->Rotation());
        SecondaryWeaponMeter::CountDamage();
        NorvoKit::ScriptableFloat* dmg = damage.Get();
        bullet->Initialize(Mathf::Truncate(dmg ? dmg->GetValue() : 0.0f), targetEnemyHealthy.Get(), nullptr, true, false, false);
    }
    if (engine::ParticleSystem* muzzle = muzzlePS.Get()) muzzle->Play();
    if (recoilingEnum.IsValid()) StopRoutine(recoilingEnum);
    recoilingEnum = StartRoutine(Recoiling());
    if (shootingSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(shootingSFX, false);
}

// The curve gives the share of the way from rest (0) to meshRecoiledPos (1). Every step starts
// from meshNormalPos, so a recoil cut off by the next shot adds no drift. The last write uses the
// curve's value at 1, which must be 0 for the mesh to end at rest.
engine::Routine Drone::Recoiling() {
    const float t0 = Now();
    while (Now() < t0 + recoilDuration) {
        if (engine::Transform* m = mesh.Get())
            m->SetLocalPosition(meshNormalPos + (meshRecoiledPos - meshNormalPos) * recoilCurve.Evaluate((Now() - t0) / recoilDuration));
        co_await engine::NextFrame{};
    }
    if (engine::Transform* m = mesh.Get()) m->SetLocalPosition(meshNormalPos + (meshRecoiledPos - meshNormalPos) * recoilCurve.Evaluate(1));
    recoilingEnum = {};
}

void Drone::Die() {
    isAlive = false;
    if (useBattery) SetBatteryLife(0);
    // The whole target goes, listeners and flag, so a pooled drone's next life starts clean.
    RemoveCurrentTarget();
    if (engine::Rigidbody* rb = myRigidbody.Get()) {
        // Impulses have no effect on a kinematic body, so it is released to physics first.
        rb->SetKinematic(false);
        rb->AddImpulse(Vector3(0, 5, 0));
        rb->AddAngularImpulse((Vector3::Forward() + Vector3::Up()) * 10);
    }
    if (useBattery) ChangeBatteryBarVisibility(false, false);
    if (engine::GameObject* d = deathPS.Get()) d->SetActive(true);
    if (deathSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(deathSFX, false);
    // Listeners are told last, when the drone is already fully dead; the spawner answers by
    // starting its removal.
    OnDeath.Invoke(this);
}

// Tuning values and references are listed here; run-time state such as curBatteryLife or
// targetEnemy is not.
ENGINE_REGISTER(Drone) {
    using T = Drone;
    type.Name("Drone")
        .Base<engine::Component>()
        .Field("movementSpeed", &T::movementSpeed, "speed scale, units per second")
        .Field("maxMovementSpeed", &T::maxMovementSpeed, "speed cap, units per second")
        .Field("rotationSpeed", &T::rotationSpeed, "turning rate factor")
        .Field("maximumLeaningAngle", &T::maximumLeaningAngle, "degrees")
        .Field("leaningMultiplier", &T::leaningMultiplier, "lean factor following the hero")
        .Field("leaningMultiplierEnemyFollow", &T::leaningMultiplierEnemyFollow, "lean factor following an enemy")
        .Field("normalY", &T::normalY, "flying height")
        .Field("mesh", &T::mesh, "the body that recoils on each shot")
        .Field("useBattery", &T::useBattery, "off: never drains, never dies of its battery, no bar")
        .Field("damage", &T::damage, "bullet damage (shared by every drone of the template)")
        .Field("shootingCoolDown", &T::shootingCoolDown, "seconds between shots")
        .Field("batteryLifetime", &T::batteryLifetime, "seconds a full battery lasts while draining")
        .Field("followStartRadius", &T::followStartRadius, "distance of the speed ramp")
        .Field("followStopRadius", &T::followStopRadius, "distance within which it rests")
        .Field("targetOffsetRange", &T::targetOffsetRange, "noise offset around the hero")
        .Field("offsetNoiseSpeed", &T::offsetNoiseSpeed, "")
        .Field("targetOffset", &T::targetOffset, "fixed offset from the hero (the spawner sets it)")
        .Field("targetDetectRate", &T::targetDetectRate, "seconds between searches")
        .Field("detectionSqrDistanceFromPlayer", &T::detectionSqrDistanceFromPlayer, "squared pick range from the hero")
        .Field("retreatSqrDistanceFromPlayer", &T::retreatSqrDistanceFromPlayer, "squared distance from the hero past which a target is dropped")
        .Field("shootingSqrDistance", &T::shootingSqrDistance, "squared shooting range")
        .Field("enemyFollowOffsetNoiseSpeed", &T::enemyFollowOffsetNoiseSpeed, "")
        .Field("enemyFollowOffsetRange", &T::enemyFollowOffsetRange, "noise offset around the target")
        .Field("shootingPointL", &T::shootingPointL, "muzzle the shots leave from")
        .Field("shootingPointR", &T::shootingPointR, "second muzzle (unused)")
        .Field("fanL", &T::fanL, "")
        .Field("fanR", &T::fanR, "")
        .Field("fanTopSpeed", &T::fanTopSpeed, "propeller spin, degrees per second")
        .Field("recoilCurve", &T::recoilCurve, "")
        .Field("recoilDuration", &T::recoilDuration, "")
        .Field("deathPS", &T::deathPS, "death effect, inactive while alive")
        .Field("muzzlePS", &T::muzzlePS, "muzzle flash")
        .Field("shootingSFX", &T::shootingSFX, "")
        .Field("deathSFX", &T::deathSFX, "")
        .Field("batteryBarUIEG", &T::batteryBarUIEG, "the battery bar's panel group")
        .Field("batteryBar", &T::batteryBar, "the bar's fill image")
        .Field("drainingBarColor", &T::drainingBarColor, "")
        .Field("staticBarColor", &T::staticBarColor, "")
        .Field("playerHealty", &T::playerHealty, "the hero's health (the level's when empty)")
        .Event("OnDeath", &T::OnDeath);
}

ENGINE_REGISTER(NorvoKit::DynamicPool<Drone>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Drone"); }

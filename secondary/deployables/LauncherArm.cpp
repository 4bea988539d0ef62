/*
 * Runs a launcher arm that sways on the hero and fires one missile that freezes the enemies around
 * its burst. When the weapon's timer finishes, a search repeats until the nearest enemy is in
 * range; that pick activates the weapon, and LaunchMissile plays the launch as a routine: aim,
 * shot, recoil, return to the sway. The launch and LateUpdate share the wrist through
 * lockWristMovement. The missile homes on the target, bursts with an effect from the arm's pool,
 * and later regrows on its mount. Frozen enemies are kept in tickingCooldownDic by enemy id, which
 * the burst, the death listeners and the thaw watch all work on, so a record's listener, freeze
 * and tint have to be undone together.
 */
#include "secondary/deployables/LauncherArm.h"

#include <algorithm>
#include <limits>

#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/fx/MaterialColors.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/tween/MotionEquations.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

namespace {
// The names of the calls repeated by name, built once: a name past the short-string size would
// otherwise be allocated at every call.
const std::string kFindNearestEnemy = "FindNearestEnemy";
}  // namespace

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;


// ---- the socket ----

void LauncherArmSocket::MountArm(engine::GameObject* arm) {
    // A null arm leaves the socket as it was: the arm already mounted stays current and no event
    // is raised.
    if (!arm) return;
    currArm = arm;
    engine::Transform* t = arm->GetTransform();
    t->SetParent(GetTransform(), false);
    // Zeroed after the parent is set, because a local pose is relative to the parent: here it puts
    // the arm exactly on the socket.
    t->SetLocalPosition(Vector3::Zero());
    t->SetLocalRotation(Quaternion::Identity());
    arm->SetActive(true);
    onArmMounted.Invoke();
}

// Hands the arm back to the caller switched off and without a parent, or null if there was none.
// The event is raised in both cases, after currArm is cleared, so a listener that looks at the
// socket finds it empty.
engine::GameObject* LauncherArmSocket::EjectCurrArm() {
    engine::GameObject* arm = currArm.Get();
    if (arm) {
        arm->SetActive(false);
        arm->GetTransform()->SetParent(nullptr, true);
    }
    currArm.Reset();
    onArmEjected.Invoke();
    return arm;
}

// ---- the arm ----

void LauncherArm::OnInitialize() {
    // Comes before the reservation, which reads the pool's sizes. The largest of the three numbers
    // wins: a limit of 0 with 5 units held reserves 8, a limit of 20 reserves 20.
    explosionsPool.Initialize();
    // Room for every burst the pool can have out at once (its limit, or what it holds now).
    burstsInPlay_.reserve(static_cast<size_t>(std::max({explosionsPool.sizeLimit, explosionsPool.curPoolMaxSize, 8})));
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    armSocket = engine::Handle<LauncherArmSocket>(engine::World::Current()->FindObjectOfType<LauncherArmSocket>(true));
}

void LauncherArm::MountArm() {
    if (LauncherArmSocket* socket = armSocket.Get()) socket->MountArm(armGO.Get());
}

// The timer does not activate the weapon directly; it starts the search, whose first try has no
// delay. Cancelling first keeps a second finish from leaving two searches running side by side.
void LauncherArm::OnTimerFinish() {
    CancelInvoke(kFindNearestEnemy);
    InvokeRepeating(kFindNearestEnemy, 0, kSearchInterval);
}

void LauncherArm::OnLockUnlocked() {
    SecondaryWeapon::OnLockUnlocked();
    // A search left repeating could still find an enemy and activate the weapon after this call.
    CancelInvoke(kFindNearestEnemy);
}

// Takes the first spawned unit as the nearest, so it depends on the tracker keeping its list
// ordered by distance. Both sides of the range test are squared: with sqrSearchRange at 100 an
// enemy 10 units away is accepted and one 11 units away (121) is not. A miss simply returns, and
// the repeating search tries again.
void LauncherArm::FindNearestEnemy() {
    SecondaryWeaponMeterScope scope;
    const auto& units = EnemiesTracker::SpawnedUnits();
    if (units.empty()) return;
    Enemy* nearest = units.front().Get();
    if (!nearest || EnemiesTracker::SqrDistanceOf(nearest) > sqrSearchRange) return;
    // Stored before the event and Activate, since the launch reads it for aiming and passes it to
    // the missile.
    target = engine::Handle<HealthyTarget>(nearest->GetHealthyTarget());
    CancelInvoke(kFindNearestEnemy);
    OnTargetFound.Invoke();
    Activate();
}

// One launch at a time: a running one is stopped first, so two routines don't drive the same wrist
// and barrel.
void LauncherArm::LaunchMissile() {
    if (launchEnum_.IsValid()) StopRoutine(launchEnum_);
    launchEnum_ = StartRoutine(Launching());
}

// Walks along the diagonal of the noise field as time passes and maps the noise to the angle
// range. With a noise speed of 0.5 and a seed of 3, the sample at 10 s is taken at 8. The angle
// depends on nothing but time and the settings, so no state is carried between frames; different
// seeds keep the joints from moving in step.
float LauncherArm::Sway(float noiseSpeed, float seed, const NorvoKit::FloatRange& range) const {
    const float u = engine::Time::TimeSinceStart() * noiseSpeed + seed;
    return range.Evaluate(Mathf::PerlinNoise(u, u));
}

// The direction the idle wrist looks in: the hero's forward turned sideways about the world's up
// axis. LateUpdate and the last stage of Launching both use it, so the wrist changes hands without
// a jump.
Vector3 LauncherArm::WristSwayForward() const {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    const Vector3 forward = hero ? hero->GetTransform()->Forward() : Vector3::Forward();
    return Quaternion::AngleAxis(Sway(wristMotionNoiseSpeed, wristMotionSeed, wristSideAngleRange), Vector3::Up()) * forward;
}

// Sets world rotations from the shoulder outward, since turning a joint also turns whatever hangs
// below it. A joint whose lock flag is set is left to whoever set the flag.
void LauncherArm::LateUpdate() {
    if (!IsUnlocked()) return;
    SecondaryWeaponMeterScope scope;
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!hero) return;
    engine::Transform* h = hero->GetTransform();
    if (engine::Transform* shoulder = shoulderJoint.Get(); shoulder && !lockShoulderMovement) {
        const float a = Sway(shoulderMotionNoiseSpeed, shoulderMotionSeed, shoulderForwardAngleRange);
        shoulder->SetRotation(Quaternion::LookRotation(Quaternion::AngleAxis(a, h->Right()) * h->Forward(), h->Up()));
    }
    if (engine::Transform* elbow = elbowJoint.Get(); elbow && !lockElbowMovement) {
        engine::Transform* shoulder = shoulderJoint.Get();
        // Read after the shoulder has been turned this frame, so the elbow bends from the
        // shoulder's new direction. Without a shoulder joint the hero's own axes stand in.
        const Vector3 base = shoulder ? shoulder->Forward() : h->Forward();
        const Vector3 right = shoulder ? shoulder->Right() : h->Right();
        const float a = Sway(elbowMotionNoiseSpeed, elbowMotionSeed, elbowForwardAngleRange);
        elbow->SetRotation(Quaternion::LookRotation(Quaternion::AngleAxis(a, right) * base, Vector3::Up()));
    }
    // Skipped while Launching holds the wrist; otherwise the sway would overwrite the aim at the
    // end of the frame.
    if (engine::Transform* wrist = wristJoint.Get(); wrist && !lockWristMovement)
        wrist->SetRotation(Quaternion::LookRotation(WristSwayForward(), Vector3::Up()));
}

// Prefers the target's damage point to its root position. It only reads lastAim_; lookAtTarget in
// Launching stores each result there, which keeps the fallback up to date.
Vector3 LauncherArm::AimPoint() const {
    // A target gone since the pick leaves the arm aiming where it last was.
    if (HealthyTarget* t = target.Get()) {
        engine::Transform* point = t->damageTarget.Get();
        return point ? point->Position() : t->GetTransform()->Position();
    }
    return lastAim_;
}

// Holds the wrist lock from the first step to the last and spreads the motion over many frames.
// Each metered block closes before its co_await, so a meter scope is not left open while the
// routine is suspended. The joint pointers are resolved once and used across those frames, so the
// joints have to outlive the routine.
engine::Routine LauncherArm::Launching() {
    lockWristMovement = true;
    engine::Transform* wrist = wristJoint.Get();
    engine::Transform* launcher = launcherJoint.Get();
    lastAim_ = AimPoint();
    auto lookAtTarget = [&]() {
        lastAim_ = AimPoint();
        const Vector3 from = launcher ? launcher->Position() : (wrist ? wrist->Position() : GetTransform()->Position());
        const Vector3 d = lastAim_ - from;
        // A direction shorter than 0.0001 units (1e-8 squared) gives no usable rotation, so the
        // wrist keeps the one it has.
        return d.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(d, Vector3::Up()) : (wrist ? wrist->Rotation() : Quaternion::Identity());
    };
    // Aim.
    if (wrist) {
        const Quaternion start = wrist->Rotation();
        const float t0 = engine::Time::TimeSinceStart();
        while (engine::Time::TimeSinceStart() < t0 + kAimDuration) {
            {
                SecondaryWeaponMeterScope scope;  // each step of the arm's motion is the weapon's own work
                // Blends from the fixed start rotation to a goal recomputed every frame, so the
                // aim follows a moving target and still arrives on time: halfway through
                // kAimDuration the wrist is half of the way to where the target is now.
                wrist->SetRotation(Quaternion::Lerp(start, lookAtTarget(), (engine::Time::TimeSinceStart() - t0) / kAimDuration));
            }
            co_await engine::NextFrame{};
        }
    }
    {
        SecondaryWeaponMeterScope scope;
        // The loop ends once the time is up, so its last step falls short of a full blend. This
        // puts the wrist exactly on the target before the shot.
        if (wrist) wrist->SetRotation(lookAtTarget());
        // Fire.
        if (LauncherMissile* m = missile.Get()) m->Launch(0, target.Get());
        if (shootSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(shootSFX, false);
        Debug(": Missile is Launched!");
        // The timer restarts at the shot, so the recoil, the settling and the missile's return run
        // while it counts.
        RestartTimer();
    }
    // Recoil.
    if (launcher) {
        const Vector3 start = launcher->LocalPosition();
        // A local position is measured in the parent's axes, so the 0.1 backward step is turned by
        // the barrel's local rotation to run along the barrel itself. The curve scales that step:
        // a value of 0.5 puts the barrel 0.05 units back.
        const Vector3 end = start + launcher->LocalRotation() * Vector3(0, 0, -0.1f);
        const float t0 = engine::Time::TimeSinceStart();
        while (engine::Time::TimeSinceStart() < t0 + recoilDuration) {
            {
                SecondaryWeaponMeterScope scope;
                if (wrist) wrist->SetRotation(lookAtTarget());
                const float t = recoilDuration > 0 ? (engine::Time::TimeSinceStart() - t0) / recoilDuration : 1.0f;
                launcher->SetLocalPosition(start + (end - start) * recoilCurve.Evaluate(t));
            }
            co_await engine::NextFrame{};
        }
        // The curve need not end at 0 and the last frame need not fall on its end, so the barrel
        // is put back exactly, or it would creep with each shot.
        launcher->SetLocalPosition(start);
    }
    if (wrist) {
        // Settle.
        const Quaternion from = wrist->LocalRotation();
        float t0 = engine::Time::TimeSinceStart();
        while (engine::Time::TimeSinceStart() < t0 + kSettleDuration) {
            {
                SecondaryWeaponMeterScope scope;
                const float t = (engine::Time::TimeSinceStart() - t0) / kSettleDuration;
                // Works on the local rotation: identity lines the wrist up with its parent,
                // whichever way the arm points at that moment.
                wrist->SetLocalRotation(Quaternion::Slerp(from, Quaternion::Identity(), NorvoKit::MotionEquations::EaseInOut(t, 2)));
            }
            co_await engine::NextFrame{};
        }
        // Back to the sway.
        t0 = engine::Time::TimeSinceStart();
        while (engine::Time::TimeSinceStart() < t0 + kBackToSwayDuration) {
            {
                SecondaryWeaponMeterScope scope;
                const float t = (engine::Time::TimeSinceStart() - t0) / kBackToSwayDuration;
                // Starts from the wrist's current rotation instead of a stored one, so the pull
                // grows with t: at 0.5 a frame closes half of the angle that is left, and near 1
                // almost all of it. The wrist is then on the moving sway when LateUpdate takes
                // over.
                wrist->SetRotation(Quaternion::Slerp(wrist->Rotation(), Quaternion::LookRotation(WristSwayForward(), Vector3::Up()), t));
            }
            co_await engine::NextFrame{};
        }
    }
    // Released last, after the blend has reached the sway. Clearing the handle tells LaunchMissile
    // that there is nothing to stop.
    lockWristMovement = false;
    launchEnum_ = {};
}

// Lends an effect from the pool and puts it under watch, so the caller does not have to give it
// back. Returns null when the pool has none to give, and the burst then goes without an effect.
engine::GameObject* LauncherArm::RequestExplosion() {
    engine::Handle<engine::GameObject> unit = explosionsPool.RequestUnit(nullptr, true, false);
    engine::GameObject* effect = unit.Get();
    if (!effect) return nullptr;
    burstsInPlay_.push_back({unit, engine::Time::FrameCount()});
    // The watch ends when no burst is left, or with the arm's routines when it is switched off.
    engine::RoutineScheduler* routines = engine::RoutineScheduler::Current();
    // The handle alone is not proof of a running watch: a routine stopped from outside never
    // reaches the line that clears it, so the scheduler is asked as well.
    if (!burstsWatch_.IsValid() || (routines && !routines->IsRunning(burstsWatch_)))
        burstsWatch_ = StartRoutine(ReleasingPlayedOutBursts());
    return effect;
}

void LauncherArm::ReleaseExplosion(engine::GameObject* effect) {
    explosionsPool.ReleaseUnit(engine::Handle<engine::GameObject>(effect), true);
}

engine::Routine LauncherArm::ReleasingPlayedOutBursts() {
    while (!burstsInPlay_.empty()) {
        co_await engine::NextFrame{};
        const int64_t frame = engine::Time::FrameCount();
        // By index: a release's callbacks may light another burst, which joins the end.
        for (size_t i = 0; i < burstsInPlay_.size();) {
            const BurstInPlay& burst = burstsInPlay_[i];
            engine::GameObject* o = burst.effect.Get();
            engine::ParticleSystem* ps = o ? o->GetComponent<engine::ParticleSystem>() : nullptr;
            // An effect is not judged in the frame it was lit, when its particles may not have
            // started: one lit in frame 500 is first checked in frame 501. An effect without a
            // particle system goes back at that first check.
            if (burst.litFrame >= frame || (ps && ps->IsAlive())) {
                ++i;
                continue;
            }
            // Leaves the list before the release, whose callbacks may append and move the vector's
            // storage. The burst reference is dead from here on, so only the saved pointer is
            // used. The index stays, because the next entry has moved into this place.
            burstsInPlay_.erase(burstsInPlay_.begin() + static_cast<std::ptrdiff_t>(i));
            if (o) ReleaseExplosion(o);
        }
    }
    burstsWatch_ = {};
}

// ---- the missile ----

void LauncherMissile::Start() {
    engine::Transform* t = GetTransform();
    // The rest pose, which Returning restores. The values are relative to the parent, so they hold
    // wherever the arm has moved meanwhile.
    defaultPos = t->LocalPosition();
    defaultScale = t->LocalScale();
    defaultRotation = t->LocalRotation();
    parent = t->Parent();
    fading_.reserve(kFrozenRoom);
    thawing_.reserve(kFrozenRoom);
    tintTargets_.reserve(kFrozenRoom);
    // The death watches made ahead, handed out from the first as growing would: a burst freezing
    // more enemies than any before it takes no new block of watches.
    freeDeathWatches_.reserve(kFrozenRoom);
    // Counts the watches that exist already, so running this again puts no index on the free list
    // twice.
    const size_t made = deathWatches_.size();
    while (deathWatches_.size() < kFrozenRoom) deathWatches_.emplace_back();
    // Pushed from the highest index down, because the list is used from its end: with three new
    // watches it holds 2, 1, 0 and gives out 0 first.
    for (size_t i = deathWatches_.size(); i-- > made;) freeDeathWatches_.push_back(static_cast<uint32_t>(i));
    started_ = true;
}

void LauncherMissile::Launch(int damageValue, HealthyTarget* targetHealth) {
    // The parent and rest pose must be on record before the end of this method detaches the
    // missile, so a launch that comes earlier than Start runs it first.
    if (!started_) Start();
    SetTarget(targetHealth);
    damage = damageValue;
    if (engine::GameObject* vfx = launchVFX.Get()) vfx->SetActive(true);
    isMoving = true;
    returnBegun_ = false;
    GetTransform()->SetParent(nullptr, true);
}

// A target without a damage point is aimed at by its root. Null clears both fields, and Update
// then finds nothing to home on.
void LauncherMissile::SetTarget(HealthyTarget* targetHealth) {
    target = engine::Handle<HealthyTarget>(targetHealth);
    targetDamagePoint = targetHealth ? (targetHealth->damageTarget.Get() ? targetHealth->damageTarget.Get() : targetHealth->GetTransform())
                                     : nullptr;
}

// The missile's own number plus the weapon data's, a missing one counting as 0: 2 and 1.5 give a
// radius of 3.5. It is worked out at every call, so a changed value counts from the next burst.
float LauncherMissile::ExplosionSize() const {
    NorvoKit::ScriptableFloat* own = explosionSizeSF.Get();
    LauncherArm* arm = launcherArm.Get();
    SecondaryWeaponData* data = arm ? arm->GetWeaponData() : nullptr;
    return (own ? own->GetValue() : 0.0f) + (data ? SecondaryWeaponData::ValueOf(data->GetSize()) : 0.0f);
}

void LauncherMissile::Update() {
    if (!isMoving) return;
    SecondaryWeaponMeterScope scope;
    engine::Transform* t = GetTransform();
    engine::Transform* point = targetDamagePoint.Get();
    if (target.Get() && point) {
        const Vector3 to = point->Position();
        const Vector3 d = to - t->Position();
        // Squared, so the missile bursts within 0.1 units of the point. MoveTowards cannot
        // overshoot: with 0.3 units to go and a step of 0.4 it lands on the point, and the next
        // Update sets it off if the point has stayed that close. The threshold also keeps
        // LookRotation from getting a zero direction.
        if (d.SqrMagnitude() > 0.01f) {
            t->SetPosition(Mathf::MoveTowards(t->Position(), to, speed * engine::Time::DeltaTime()));
            t->SetRotation(Quaternion::LookRotation(d, Vector3::Up()));
        } else {
            Explode();
        }
        return;
    }
    // The target is gone: the missile flies on and comes back later.
    if (!returnBegun_) {
        returnBegun_ = true;
        if (deactivatingEnum.IsValid()) StopRoutine(deactivatingEnum);
        deactivatingEnum = StartRoutine(Returning(resetAfter));
    }
    t->SetPosition(t->Position() + t->Forward() * (speed * engine::Time::DeltaTime()));
}

void LauncherMissile::Explode() {
    // Cleared first, so that Update neither moves the missile nor sets it off a second time.
    isMoving = false;
    const float size = ExplosionSize();
    if (LauncherArm* arm = launcherArm.Get())
        if (engine::GameObject* vfx = arm->RequestExplosion()) {
            // Bounds the look of the burst only: a radius of 4 with a ratio of 0.5 asks for a
            // scale of 2, which a maximum of 1.5 cuts to 1.5, while the freeze still reaches 4
            // units.
            const float s = Mathf::Clamp(size * explosionVFXSizeRatio, explosionVFXSizeRange.Min, explosionVFXSizeRange.Max);
            vfx->GetTransform()->SetPosition(GetTransform()->Position());
            vfx->GetTransform()->SetLocalScale(Vector3(s, s, s));
        }
    // The arm launches with 0, so its bursts freeze without hurting. A positive number would hit
    // the target alone, not everyone in the radius.
    if (damage > 0)
        if (HealthyTarget* t = target.Get()) {
            SecondaryWeaponMeterDamage metered;
            t->TakeDamage(damage, true, false);
        }
    if (engine::GameObject* vfx = launchVFX.Get()) vfx->SetActive(false);
    if (deactivatingEnum.IsValid()) StopRoutine(deactivatingEnum);
    deactivatingEnum = StartRoutine(Returning(resetAfter));
    // Hides the body and leaves the missile's object on, because the return and the thaws run as
    // routines of the missile.
    if (engine::GameObject* m = mesh.Get()) m->SetActive(false);
    Freeze();
}

void LauncherMissile::Freeze() {
    const int found = engine::Physics::OverlapSphere(GetTransform()->Position(), ExplosionSize(), nearestTargets.data(),
                                                     kMaxTargets, targetLayerMask);
    // Each step goes over every enemy reached before the next one starts: the steps are short and
    // one enemy's reads do not wait on another's, so their memory reads overlap (a burst reaches
    // up to a hundred enemies spread over the crowd's memory, and enemy by enemy each read waited
    // on the one before).
    int count = 0;
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = nearestTargets[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        // Enemies immune to freezing drop out here, before the freeze, the tint and the record, so
        // the later steps need no test of their own. One without health is dropped too, since
        // tinting and the death listener need it.
        if (!enemy || enemy->IsImmuneToFreeze()) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            burstEnemies_[static_cast<size_t>(count)] = enemy;
            burstHealth_[static_cast<size_t>(count)] = health;
            ++count;
        }
    }
    if (count == 0) return;
    {
        SecondaryWeaponMeterDamage reaction(false);  // the enemies' behaviour stopping is their own work
        // The id ties this freeze to the UnFreeze calls made on thaw, on death and when the
        // missile is switched off; they must all pass the same one.
        for (int i = 0; i < count; ++i) burstEnemies_[static_cast<size_t>(i)]->Freeze(kFreezeId);
    }
    tintTargets_.clear();
    for (int i = 0; i < count; ++i) tintTargets_.push_back({burstHealth_[static_cast<size_t>(i)], freezeColor});
    TintAll();
    NorvoKit::ScriptableFloat* own = effectDurationSF.Get();
    LauncherArm* arm = launcherArm.Get();
    SecondaryWeaponData* data = arm ? arm->GetWeaponData() : nullptr;
    const float duration = (own ? own->GetValue() : 0.0f) + (data ? SecondaryWeaponData::ValueOf(data->GetDuration()) : 0.0f);
    // The thaw comes the full length after this burst, as a wait started now would end.
    const double thawAt = engine::detail::ScaledNow() + duration;
    for (int i = 0; i < count; ++i) KeepFrozen(burstEnemies_[static_cast<size_t>(i)], burstHealth_[static_cast<size_t>(i)], thawAt);
    // The watch ends once nothing is frozen or fading, or with the missile's routines.
    engine::RoutineScheduler* routines = engine::RoutineScheduler::Current();
    if (!thawWatch_.IsValid() || (routines && !routines->IsRunning(thawWatch_))) thawWatch_ = StartRoutine(WatchingThaws());
}

// Colours a body whatever its number of renderers. Passing the clear colour is how the tint is
// taken off again.
void LauncherMissile::Tint(HealthyTarget* health, engine::Color color) {
    for (const auto& m : health->GetMaterials())
        if (engine::MaterialColors* mc = m.Get()) mc->materials.SetColor(engine::MaterialColors::kOverlayColor2, color, -1);
}

void LauncherMissile::TintAll() {
    // In passes over every enemy, each short and none waiting on another enemy's reads, so the
    // reads of the enemies' colour holders (scattered over the crowd's memory) overlap: first each
    // body's holder, then the holder's material, then the colours set. A body of several
    // renderers takes the plain way.
    const size_t n = tintTargets_.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& materials = tintTargets_[i].health->GetMaterials();
        // Only a body with exactly one material entry takes the fast way; none or several leave
        // the holder null, and the last pass hands them to Tint.
        engine::MaterialColors* holder = materials.size() == 1 ? materials[0].Get() : nullptr;
        tintTargets_[i].holder = holder;
        if (holder) __builtin_prefetch(holder);
    }
    // Reaching the properties means reading the holder itself, hence the separate pass before this
    // one. A holder without materials has no first one to fetch. Prefetches are hints: leaving
    // them out would change the speed, not the colours.
    for (size_t i = 0; i < n; ++i)
        if (engine::MaterialColors* holder = tintTargets_[i].holder; holder && holder->materials.MaterialCount() > 0)
            __builtin_prefetch(holder->materials.GetMaterial(0).properties.data());
    for (size_t i = 0; i < n; ++i) {
        const TintTarget& t = tintTargets_[i];
        if (t.holder) t.holder->materials.SetColor(engine::MaterialColors::kOverlayColor2, t.color, -1);
        else Tint(t.health, t.color);
    }
    // The entries hold raw pointers that are good for this call only, so none is kept for a later
    // frame.
    tintTargets_.clear();
}

// True from the burst until the thaw, death or switch-off removes the record. An enemy whose tint
// is still fading no longer counts.
bool LauncherMissile::IsFrozenByMe(const Enemy* enemy) const {
    return enemy && tickingCooldownDic.contains(enemy->Id());
}

// The lookup creates the record for a new enemy, which shows by its missing listener. An enemy
// frozen again keeps its listener and has only its times renewed, so it is not listened to twice.
void LauncherMissile::KeepFrozen(Enemy* enemy, HealthyTarget* health, double thawAt) {
    const engine::ObjectId id = enemy->Id();
    Frozen& record = tickingCooldownDic[id];
    if (!record.deathListener) {
        record.health = engine::Handle<HealthyTarget>(health);
        record.enemy = engine::Handle<Enemy>(enemy);
        ListenToDeath(record, id, health);
    }
    // Replaced, not added to: frozen at 10 s for 3 s an enemy thaws at 13, and a second burst at
    // 12 moves that to 15.
    record.thawAt = thawAt;
    record.frozenFrame = engine::Time::FrameCount();
}

void LauncherMissile::ListenToDeath(Frozen& record, engine::ObjectId enemyId, HealthyTarget* health) {
    uint32_t index;
    if (!freeDeathWatches_.empty()) {
        index = freeDeathWatches_.back();
        freeDeathWatches_.pop_back();
    } else {
        index = static_cast<uint32_t>(deathWatches_.size());
        deathWatches_.emplace_back();  // a deque: the watches listening stay where they are
    }
    DeathWatch& watch = deathWatches_[index];
    watch.missile = this;
    // The watch carries the enemy's id and not a pointer to its record, because records move
    // inside the dictionary when others are erased.
    watch.enemyId = enemyId;
    record.deathWatch = index;
    // Kept in the listener itself: listening allocates nothing, and it is cut if the missile goes.
    record.deathListener = health->OnDeath.AddListener<&DeathWatch::OnDied>(this, &watch);
}

// Call it once for a record that is being dropped: each call puts the watch's index on the free
// list, and an index listed twice would be given to two enemies. The index is returned even if the
// enemy's health is gone.
void LauncherMissile::StopListeningToDeath(const Frozen& record) {
    if (!record.deathListener) return;
    if (HealthyTarget* health = record.health.Get()) health->OnDeath.RemoveListener(record.deathListener);
    freeDeathWatches_.push_back(record.deathWatch);
}

void LauncherMissile::OnFrozenDeath(engine::ObjectId enemyId) {
    auto it = tickingCooldownDic.find(enemyId);
    if (it == tickingCooldownDic.end()) return;
    // Copied and erased before anything else runs, so the enemy's own code, started by UnFreeze,
    // finds it no longer listed as frozen. The tint goes at once here, without the fade of a
    // normal thaw.
    Frozen record = it->second;
    tickingCooldownDic.erase(it);
    StopListeningToDeath(record);
    if (HealthyTarget* health = record.health.Get()) Tint(health, engine::Color::Clear());
    if (Enemy* enemy = record.enemy.Get()) {
        SecondaryWeaponMeterDamage reaction(false);
        enemy->UnFreeze(kFreezeId);
    }
}

// One routine serves all frozen enemies, in a fixed order each frame: pick out the due thaws,
// unfreeze them, turn them into fades, then step the fades. It waits a frame before its first
// look, and the frame test below keeps an enemy frozen at least until the next frame even with a
// duration of 0.
engine::Routine LauncherMissile::WatchingThaws() {
    while (!tickingCooldownDic.empty() || !fading_.empty()) {
        co_await engine::NextFrame{};
        SecondaryWeaponMeterScope scope;
        const double now = engine::detail::ScaledNow();
        const int64_t frame = engine::Time::FrameCount();
        // The thaws due, taken out first: letting an enemy go runs its own code.
        thawing_.clear();
        for (auto it = tickingCooldownDic.begin(); it != tickingCooldownDic.end();) {
            if (it->second.frozenFrame >= frame || now < it->second.thawAt) {
                ++it;
                continue;
            }
            thawing_.emplace_back(it->first, it->second);
            tickingCooldownDic.erase(it);  // the last record moves into its place, looked at next
        }
        if (!thawing_.empty()) {
            {
                SecondaryWeaponMeterDamage reaction(false);  // the enemies' behaviour restarting is their own work
                for (const auto& [id, record] : thawing_)
                    if (Enemy* enemy = record.enemy.Get()) enemy->UnFreeze(kFreezeId);
            }
            // The listener goes with the freeze; the tint fades on its own.
            const float from = engine::Time::TimeSinceStart();
            for (const auto& [id, record] : thawing_) {
                StopListeningToDeath(record);
                fading_.push_back({record.health, id, from});
            }
        }
        // The fades, from their thaw's frame on; one whose enemy is frozen again ends, leaving the
        // freeze's tint.
        const float t = engine::Time::TimeSinceStart();
        tintTargets_.clear();
        for (size_t i = 0; i < fading_.size();) {
            Fading& f = fading_[i];
            HealthyTarget* h = f.health.Get();
            const bool refrozen = tickingCooldownDic.contains(f.enemyId);
            if (!refrozen && t < f.from + kThawFade) {
                // The fade starts from the full freeze colour: in the thaw's own frame the
                // fraction is 0, halfway through kThawFade it is a half.
                if (h) tintTargets_.push_back({h, engine::Color::Lerp(freezeColor, engine::Color::Clear(), (t - f.from) / kThawFade)});
                ++i;
                continue;
            }
            // The last step of the fade stops short of clear, so the tint is removed outright
            // here.
            if (h && !refrozen) tintTargets_.push_back({h, engine::Color::Clear()});
            // The last entry fills the gap, as the order of fades does not matter: with A, B, C
            // and A finished, C takes its place and the unchanged index looks at C next. This
            // overwrites f, so its values had to be read before.
            f = fading_.back();
            fading_.pop_back();
        }
        TintAll();
    }
    thawWatch_ = {};
}

engine::Routine LauncherMissile::Returning(float after) {
    isMoving = false;
    co_await engine::WaitForSeconds(after);
    deactivatingEnum = {};
    if (engine::GameObject* vfx = launchVFX.Get()) vfx->SetActive(false);
    engine::Transform* t = GetTransform();
    // Attached again before the pose is set, because the stored position and rotation are relative
    // to this parent.
    t->SetParent(parent.Get(), false);
    t->SetLocalPosition(defaultPos);
    t->SetLocalRotation(defaultRotation);
    if (engine::GameObject* m = mesh.Get()) m->SetActive(true);
    const float t0 = engine::Time::TimeSinceStart();
    while (engine::Time::TimeSinceStart() < t0 + kRegrowDuration) {
        // The first pass runs right after the body is shown again and sets a scale of about 0, so
        // the missile grows out of the arm instead of popping in at full size.
        t->SetLocalScale(defaultScale * Mathf::Clamp01((engine::Time::TimeSinceStart() - t0) / kRegrowDuration));
        co_await engine::NextFrame{};
    }
    t->SetLocalScale(defaultScale);
}

void LauncherMissile::OnDisable() {
    // Frozen enemies are not left frozen by a missile that goes away.
    for (auto& [id, record] : tickingCooldownDic) {
        // Dropped before the enemy is let go, so its death during UnFreeze would not call back
        // into the dictionary this loop is walking.
        StopListeningToDeath(record);
        if (HealthyTarget* health = record.health.Get()) Tint(health, engine::Color::Clear());
        if (Enemy* enemy = record.enemy.Get()) {
            SecondaryWeaponMeterDamage reaction(false);
            enemy->UnFreeze(kFreezeId);
        }
    }
    tickingCooldownDic.clear();
    // Nor tinted by a fade cut short.
    for (const Fading& f : fading_)
        if (HealthyTarget* health = f.health.Get()) Tint(health, engine::Color::Clear());
    fading_.clear();
    // The routines do not outlast the switch-off, so their handles are cleared and the next burst
    // starts a fresh watch.
    thawWatch_ = {};
    deactivatingEnum = {};
}

ENGINE_REGISTER(LauncherArmSocket) {
    using T = LauncherArmSocket;
    type.Name("LauncherArmSocket")
        .Base<engine::Component>()
        .Event("onArmMounted", &T::onArmMounted)
        .Event("onArmEjected", &T::onArmEjected);
}

ENGINE_REGISTER(LauncherMissile) {
    using T = LauncherMissile;
    type.Name("LauncherMissile")
        .Base<engine::Component>()
        .Field("launcherArm", &T::launcherArm, "its arm")
        .Field("mesh", &T::mesh, "the visible missile body")
        .Field("speed", &T::speed, "units per second")
        .Field("resetAfter", &T::resetAfter, "seconds after a burst or a lost target before it returns to the arm")
        .Field("targetLayerMask", &T::targetLayerMask, "physics layers searched by the burst")
        .Field("freezeColor", &T::freezeColor, "overlay colour of frozen enemies")
        .Field("effectDurationSF", &T::effectDurationSF, "freeze seconds, added to the data's Duration")
        .Field("explosionSizeSF", &T::explosionSizeSF, "burst radius, added to the data's Size")
        .Field("explosionVFX", &T::explosionVFX, "unused; the arm's pool gives the bursts")
        .Field("explosionVFXSizeRatio", &T::explosionVFXSizeRatio, "effect scale per unit of burst radius")
        .Field("explosionVFXSizeRange", &T::explosionVFXSizeRange, "bounds of the effect scale")
        .Field("launchVFX", &T::launchVFX, "the trail shown while flying");
}

// FindNearestEnemy has to stay registered under the same string as kFindNearestEnemy, since the
// repeating search is started and cancelled by that name.
ENGINE_REGISTER(LauncherArm) {
    using T = LauncherArm;
    type.Name("LauncherArm")
        .Base<SecondaryWeapon>()
        .Field("missile", &T::missile, "its one missile")
        .Field("armGO", &T::armGO, "the arm mounted on the hero's socket")
        .Field("sqrSearchRange", &T::sqrSearchRange, "squared distance from the hero within which the nearest enemy is aimed at")
        .Field("targetLayerMask", &T::targetLayerMask, "unused by the arm")
        .Field("shoulderJoint", &T::shoulderJoint, "")
        .Field("elbowJoint", &T::elbowJoint, "")
        .Field("wristJoint", &T::wristJoint, "")
        .Field("launcherJoint", &T::launcherJoint, "the barrel that recoils")
        .Field("shoulderForwardAngleRange", &T::shoulderForwardAngleRange, "sway angles, degrees")
        .Field("shoulderMotionNoiseSpeed", &T::shoulderMotionNoiseSpeed, "")
        .Field("shoulderMotionSeed", &T::shoulderMotionSeed, "")
        .Field("elbowForwardAngleRange", &T::elbowForwardAngleRange, "sway angles, degrees")
        .Field("elbowMotionNoiseSpeed", &T::elbowMotionNoiseSpeed, "")
        .Field("elbowMotionSeed", &T::elbowMotionSeed, "")
        .Field("wristSideAngleRange", &T::wristSideAngleRange, "sway angles, degrees")
        .Field("wristMotionNoiseSpeed", &T::wristMotionNoiseSpeed, "")
        .Field("wristMotionSeed", &T::wristMotionSeed, "")
        .Field("recoilCurve", &T::recoilCurve, "the barrel's recoil over 0..1")
        .Field("recoilDuration", &T::recoilDuration, "seconds of the recoil")
        .Field("shootSFX", &T::shootSFX, "sound of the shot")
        .Field("explosionsPool", &T::explosionsPool, "the missile's burst effects")
        .Event("OnTargetFound", &T::OnTargetFound)
        .Method("FindNearestEnemy", &T::FindNearestEnemy)
        .Method("LaunchMissile", &T::LaunchMissile);
}

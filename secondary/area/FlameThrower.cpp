/*
 * Runs a follower robot through one activation: ChangeVisibility grows it, a repeating search
 * lights or puts out the flame, and a sweep routine swings the body until its time is up and hands
 * over to OnFireEnded. The flame and the sweep are separate: the search may switch the flame
 * several times during one sweep run, but only the sweep's end leads to Release. Update moves the
 * base while activated is set, and FixedUpdate deals damage only while isVisible and isFiring are
 * both set. The routine handles must be cleared before a finishing callback runs, because those
 * callbacks may come back into ChangeVisibility.
 */
#include "secondary/area/FlameThrower.h"

#include <algorithm>

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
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
const std::string kFindNearestEnemies = "FindNearestEnemies";
}  // namespace

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

const int FlameThrower::IsFiringAnimatorKey = engine::Animator::StringToHash("IsFiring");

void FlameThrower::OnInitialize() {
    // The size the body grows to is read from the base, not from the body, which is zeroed and
    // switched off here so that the first activation grows it from nothing.
    if (engine::Transform* base = baseTransform.Get()) defaultBaseScale = base->LocalScale();
    if (engine::Transform* body = GraphicTransform.Get()) {
        body->SetLocalScale(Vector3::Zero());
        body->SetLocalPosition(Vector3::Zero());
        body->GetGameObject()->SetActive(false);
    }
    globalPools = GlobalPools::Instance;
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
}

void FlameThrower::OnActivate() {
    Hold();
    // The search is passed as the growth's callback, so no flame can start before the robot is
    // fully out. A lock during the growth stops that routine, and the search then never begins.
    ChangeVisibility(true, 0, [this] { StartSearchingForNearestEnemies(); });
}

void FlameThrower::OnLockUnlocked() {
    SecondaryWeapon::OnLockUnlocked();
    // The flame goes out at once, while the robot itself waits stopCooldown before shrinking. No
    // callback is passed, so this path does not call Release, unlike the normal end in
    // OnFireEnded.
    StopThrowingFlame();
    ChangeVisibility(false, stopCooldown, nullptr);
}

int FlameThrower::DamagePerHit() const {
    NorvoKit::ScriptableFloat* own = attackDamageSF.Get();
    // Each part is cut to a whole number before adding: 2.6 and 3.7 give 2 + 3 = 5, not 6.
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(DataDamage());
}

void FlameThrower::ChangeVisibility(bool visible, float delay, std::function<void()> onFinished) {
    // A sweep cut short here never reaches its own callback, so OnFireEnded does not run for it.
    // When the sweep ends by itself it has already cleared this handle, and there is nothing to
    // stop.
    if (rotatingIEnum.IsValid()) {
        StopRoutine(rotatingIEnum);
        rotatingIEnum = {};
    }
    // One growth or shrink at a time: a lock while the robot grows shrinks it from where it is.
    if (visibilityEnum_.IsValid()) {
        StopRoutine(visibilityEnum_);
        visibilityEnum_ = {};
    }
    engine::Transform* body = GraphicTransform.Get();
    if (visible) {
        // Set before the growth, so Update makes the base follow the hero while the robot is still
        // rising; isVisible, which damage needs, waits for the end.
        activated = true;
        // Snaps the base to the hero's facing, since Update would only turn it there gradually
        // from wherever the last activation left it.
        if (engine::Transform* base = baseTransform.Get())
            if (NorvoKit::PlayerMotor* hero = playerMotor.Get()) base->SetRotation(hero->GetTransform()->Rotation());
        if (body) {
            body->SetLocalRotation(Quaternion::Identity());
            body->GetGameObject()->SetActive(true);
        }
        visibilityEnum_ = StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
            delay, kGrowDuration,
            [this](float t) {
                engine::Transform* b = GraphicTransform.Get();
                if (!b) return;
                // The elastic curve can pass 1 before it settles. The height uses the raw value
                // and may bob above baseY, while the scale is clamped: with baseY 1, an e of 1.2
                // puts the body at 1.2 but keeps it at its full size.
                const float e = NorvoKit::MotionEquations::EaseOutElastic(t, 0.7f);
                b->SetLocalPosition(Vector3(0, baseY, 0) * e);
                b->SetLocalScale(defaultBaseScale * Mathf::Clamp01(e));
            },
            NorvoKit::CompactRoutines::Nothing{},
            [this, onFinished = std::move(onFinished)] {
                // Cleared before the callback, so that a later ChangeVisibility does not try to
                // stop a routine that has already finished.
                visibilityEnum_ = {};
                isVisible = true;
                if (engine::Transform* b = GraphicTransform.Get()) {
                    b->SetLocalPosition(Vector3(0, baseY, 0));
                    b->SetLocalScale(defaultBaseScale);
                }
                if (onFinished) onFinished();
            }));
        return;
    }
    // Happens now and not after the delay; otherwise a search tick during stopCooldown could light
    // the flame again on a robot that is about to leave.
    StopSearchingForNearestEnemies();
    visibilityEnum_ = StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
        delay, kShrinkDuration,
        [this](float t) {
            engine::Transform* b = GraphicTransform.Get();
            if (!b) return;
            const float e = Mathf::Clamp01(NorvoKit::MotionEquations::EaseInOut(t, 2));
            b->SetLocalPosition(Vector3::LerpUnclamped(shrinkFrom_, Vector3::Zero(), e));
            b->SetLocalScale(Vector3::LerpUnclamped(defaultBaseScale, Vector3::Zero(), e));
        },
        [this] {
            // Read from the body instead of taken as baseY, because a lock can catch the robot
            // partway through its growth.
            if (engine::Transform* b = GraphicTransform.Get()) shrinkFrom_ = b->LocalPosition();
        },
        [this, onFinished = std::move(onFinished)] {
            visibilityEnum_ = {};
            isVisible = false;
            // Dropped only once the shrink is complete, so the base goes on following the hero
            // through the delay and the shrink.
            activated = false;
            if (engine::Transform* b = GraphicTransform.Get()) {
                b->SetLocalPosition(Vector3::Zero());
                b->SetLocalScale(Vector3::Zero());
                b->GetGameObject()->SetActive(false);
            }
            if (onFinished) onFinished();
        }));
}

void FlameThrower::StartSearchingForNearestEnemies() {
    NorvoKit::Healthy* hero = GetPlayerHealthy();
    // With a dead hero no search starts, and without the search there is neither flame nor sweep.
    if (hero && hero->IsDead()) return;
    // Cancelling first keeps one repeating call, even when this method is called again while a
    // search is running.
    if (IsInvoking(kFindNearestEnemies)) CancelInvoke(kFindNearestEnemies);
    InvokeRepeating(kFindNearestEnemies, 0, kSearchInterval);
}

void FlameThrower::StopSearchingForNearestEnemies() {
    if (IsInvoking(kFindNearestEnemies)) CancelInvoke(kFindNearestEnemies);
}

void FlameThrower::FindNearestEnemies() {
    SecondaryWeaponMeterScope scope;
    const auto& units = EnemiesTracker::SpawnedUnits();
    // Looking at the front alone relies on the tracker keeping its units ordered nearest first.
    // Both sides are squared distances: with the default 81, an enemy 8 away (64) starts the flame
    // and one 10 away (100) does not.
    if (!units.empty() && EnemiesTracker::SqrDistanceOf(units.front().Get()) <= collisionDetectionRangeSqr) {
        // The guard matters because the search repeats: without it every tick with an enemy near
        // would start another looping sound and lose the id of the one before.
        if (!isFiring) StartThrowingFlame();
    } else {
        StopThrowingFlame();
    }
}

void FlameThrower::SetFiringParameter(bool on) {
    if (engine::Animator* a = robotAnimator.Get()) a->SetBool(IsFiringAnimatorKey, on);
}

void FlameThrower::StartThrowingFlame() {
    isFiring = true;
    if (flameStartSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(flameStartSFX, false);
    if (flameLoopSFX.Clip().IsSet()) flameThrowerSFXID = NorvoKit::SFXPlayer::Play(flameLoopSFX, true);
    for (const auto& h : flameVFX)
        if (engine::ParticleSystem* ps = h.Get()) {
            ps->SetLooping(true);
            ps->Play();
        }
    // Does nothing if a sweep is already under way, so a flame that comes back after a pause does
    // not restart or lengthen the fireDuration count.
    StartRotating([this] { OnFireEnded(); });
    SetFiringParameter(true);
}

// Also called on every search tick that finds nobody in range, so it has to be harmless when the
// flame is already out. It leaves the sweep routine running, and the time without flame still
// counts toward fireDuration.
void FlameThrower::StopThrowingFlame() {
    isFiring = false;
    // Turning off looping, instead of stopping the systems, lets the particles already playing run
    // out.
    for (const auto& h : flameVFX)
        if (engine::ParticleSystem* ps = h.Get()) ps->SetLooping(false);
    if (flameLoopSFX.Clip().IsSet() && NorvoKit::SFXPlayer::IsPlaying(flameThrowerSFXID))
        NorvoKit::SFXPlayer::Stop(flameThrowerSFXID, 0.25f);
    SetFiringParameter(false);
}

void FlameThrower::OnFireEnded() {
    StopThrowingFlame();
    ChangeVisibility(false, stopCooldown, [this] { Release(); });
}

void FlameThrower::StartRotating(std::function<void()> onFinished) {
    if (rotatingIEnum.IsValid()) return;
    rotatingIEnum = StartRoutine(Rotating(std::move(onFinished)));
}

// Sweeps by turns to +rotateAngle and -rotateAngle. The total time is tested only between sweeps:
// with a fireDuration of 2.5 and sweeps of 1 second, the third starts at about 2 and the run ends
// at about 3.
engine::Routine FlameThrower::Rotating(std::function<void()> onFinished) {
    const double fireStart = engine::Time::TimeAsDouble();
    float sign = 1;
    while (engine::Time::TimeAsDouble() - fireStart < fireDuration) {
        const double sweepStart = engine::Time::TimeAsDouble();
        engine::Transform* body = GraphicTransform.Get();
        // Each sweep starts from where the body now stands. The first goes from the middle to one
        // side, by default 45 degrees, and the later ones cross the full 90 in the same time, so
        // they turn twice as fast.
        const Quaternion from = body ? Quaternion::Euler(body->LocalRotation().EulerAngles()) : Quaternion::Identity();
        const Quaternion to = Quaternion::Euler(0, rotateAngle * sign, 0);
        for (;;) {
            bool swept = false;
            {
                // The inner braces end the metering scope before the co_await, so it is not held
                // open across the frames in which the routine is suspended.
                SecondaryWeaponMeterScope scope;
                const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - sweepStart);
                const float e = Mathf::Clamp01(NorvoKit::MotionEquations::GetEaseFloat(
                    Mathf::Clamp01(elapsed / std::max(fullOscillationDuration, 1e-4f)), rotatingEasingType));
                if (engine::Transform* b = GraphicTransform.Get()) b->SetLocalRotation(Quaternion::Lerp(from, to, e));
                swept = elapsed >= fullOscillationDuration;
            }
            if (swept) break;
            co_await engine::NextFrame{};
        }
        sign = -sign;
    }
    // Must come before the callback: OnFireEnded calls ChangeVisibility, which stops any valid
    // rotatingIEnum, and that would be this routine while it is still running.
    rotatingIEnum = {};
    if (onFinished) onFinished();
}

void FlameThrower::Update() {
    SecondaryWeaponMeterScope scope;
    if (!activated) return;
    engine::Transform* base = baseTransform.Get();
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!base || !hero) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform* heroT = hero->GetTransform();
    // Covers a share of the remaining gap each frame: speed 5 and a frame of 0.02 s close a tenth
    // of it. The cap of 1 keeps a long frame from carrying the base past the hero.
    base->SetPosition(Vector3::Lerp(base->Position(), heroT->Position(), std::min(1.0f, baseFollowPlayerSpeed * dt)));
    base->SetRotation(Quaternion::Lerp(base->Rotation(), heroT->Rotation(), std::min(1.0f, baseRotationSpeed * dt)));
}

void FlameThrower::FixedUpdate() {
    SecondaryWeaponMeterScope scope;
    if (!isVisible || !isFiring) return;
    // The step that brings the count to zero or below still returns, so the hit falls on the step
    // after it.
    if (remainingDamageCooldown > 0) {
        remainingDamageCooldown -= engine::Time::FixedDeltaTime();
        return;
    }
    engine::Transform* body = GraphicTransform.Get();
    if (!body) return;
    const Vector3 bodyPos = body->Position();
    const Quaternion rotation = body->Rotation();
    // The body's height is replaced by 0, so its rise and bobbing do not lift the box. With the
    // default offset (0, 3, 3), unit scale and no rotation, the centre is 3 up and 3 ahead, and
    // the half extents make the box reach from the ground to 6 up and from the body to 6 ahead.
    const Vector3 center = Vector3(bodyPos.x, 0, bodyPos.z) + rotation * Vector3::Scale(colliderOffset, body->LossyScale());
    detectedTargetsCount = engine::Physics::OverlapBox(center, colliderHalfExtents, rotation, targetColliders.data(),
                                                       kMaxTargets, targetLayerMask);
    // Leaves the cooldown unspent, so the box is tried again at the next physics step.
    if (detectedTargetsCount == 0) return;
    const int damage = DamagePerHit();
    GlobalPools* pools = globalPools.Get();
    const bool burns = pools && !burnVFXPoolID.empty();
    // A tick over a dense crowd lights more burns than the pool holds while the last ticks' burns
    // still play: once the pool can give no more, the rest of the tick does not ask it (each
    // refused request writes a line to the log). An unknown id is still asked, and reported.
    NorvoKit::DynamicPool<engine::GameObject>* burnPool = burns ? pools->GetSceneObjectPool(burnVFXPoolID) : nullptr;
    for (int i = 0; i < detectedTargetsCount; ++i) {
        engine::Collider* collider = targetColliders[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            SecondaryWeaponMeterDamage metered;
            health->TakeDamage(damage, false, false);
        }
        if (burns && (!burnPool || burnPool->CanRequest()))
            if (engine::GameObject* burn = pools->RequestSceneObjectUnit(burnVFXPoolID).Get())
                burn->GetTransform()->SetPosition(enemy->GetTransform()->Position() + Vector3(0, 1, 0));
    }
    remainingDamageCooldown = damageCoolDown;
}

// FindNearestEnemies is called by its name through InvokeRepeating, so the string registered here
// and the constant at the top must change together.
ENGINE_REGISTER(FlameThrower) {
    using T = FlameThrower;
    type.Name("FlameThrower")
        .Base<SecondaryWeapon>()
        .Field("attackDamageSF", &T::attackDamageSF, "damage per hit, added to the data's Damage")
        .Field("rotateAngle", &T::rotateAngle, "sweep amplitude to each side, degrees")
        .Field("baseRotationSpeed", &T::baseRotationSpeed, "how fast the base turns toward the hero's facing")
        .Field("baseFollowPlayerSpeed", &T::baseFollowPlayerSpeed, "how fast the base follows the hero")
        .Field("fullOscillationDuration", &T::fullOscillationDuration, "seconds of one sweep from side to side")
        .Field("fireDuration", &T::fireDuration, "seconds the sweeping goes on (the last sweep completes)")
        .Field("targetLayerMask", &T::targetLayerMask, "physics layers of the damage box")
        .Field("baseY", &T::baseY, "height of the body above its base when fully out")
        .Field("damageCoolDown", &T::damageCoolDown, "seconds between damage hits")
        .Field("rotatingEasingType", &T::rotatingEasingType, "easing of each sweep")
        .Field("stopCooldown", &T::stopCooldown, "delay before the robot shrinks away")
        .Field("colliderOffset", &T::colliderOffset, "centre of the damage box in the body's frame")
        .Field("colliderHalfExtents", &T::colliderHalfExtents, "half size of the damage box")
        .Field("collisionDetectionRangeSqr", &T::collisionDetectionRangeSqr,
               "squared distance to the hero within which an enemy starts the flame")
        .Field("baseTransform", &T::baseTransform, "the robot's base, which follows the hero")
        .Field("GraphicTransform", &T::GraphicTransform, "the robot's body: grows, shrinks and sweeps")
        .Field("robotAnimator", &T::robotAnimator, "gets the bool IsFiring")
        .Field("flameStartSFX", &T::flameStartSFX, "one-shot sound as the flame starts")
        .Field("flameLoopSFX", &T::flameLoopSFX, "looping flame sound")
        .Field("flameVFX", &T::flameVFX, "the flame's particle effects")
        .Field("burnVFXPoolID", &T::burnVFXPoolID, "id of the shared pool of burn effects")
        .Method("FindNearestEnemies", &T::FindNearestEnemies)
        .Method("StartSearchingForNearestEnemies", &T::StartSearchingForNearestEnemies)
        .Method("StopSearchingForNearestEnemies", &T::StopSearchingForNearestEnemies);
}

ENGINE_REGISTER(FlameThrowerSpawner) { type.Name("FlameThrowerSpawner").Base<engine::Component>(); }

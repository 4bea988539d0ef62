/*
 * Fires volleys of pooled projectiles while keeping one more projectile on the bow as a prop and
 * moving one point of the string. Attack resets the shot counter and hands over to the base class;
 * Fire launches a projectile, hides the prop, starts the release and schedules ArmArrowDelayed.
 * That routine calls ArmArrow, which shows the prop again and starts the draw. Release and draw
 * share lineMotionEnum, so starting one must first stop the other.
 */
#include "combat/weapons/Crossbow.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/Yielders.h"

// The first successful call takes the arrow from the pool and keeps its handle; later calls just
// reactivate it. If the pool yields none, armedArrow stays empty and the next call tries again,
// while the string still animates.
void Crossbow::ArmArrow(bool animate) {
    if (Bullet* arrow = armedArrow.Get()) {
        arrow->GetGameObject()->SetActive(true);
    } else if ((arrow = bulletsPool.RequestUnit(GetTransform(), true, false).Get())) {
        engine::Transform* from = bulletSpawnPoint ? bulletSpawnPoint.Get() : GetTransform();
        arrow->GetTransform()->SetPositionAndRotation(from->Position(), from->Rotation());
        // Not alive and without a target, the arrow rests on the bow: it neither flies nor hits.
        // Fire launches a different projectile, so this damage is never dealt.
        arrow->Initialize(curDamage, nullptr, &bulletsPool, false, true, isCriticalDamage);
        arrow->SetTrailActive(false);
        armedArrow = engine::Handle<Bullet>(arrow);
    }
    if (!animate) return;
    if (lineMotionEnum.IsValid()) StopRoutine(lineMotionEnum);
    lineMotionEnum = StartRoutine(AnimateLine(lineRestingPos, lineStressPos, stressingMotionType,
                                              curAttackCooldown / restingCooldownDivider));
}

engine::Routine Crossbow::ArmArrowDelayed(float delay) {
    co_await NorvoKit::Yielders::GetWaitForSeconds(delay);
    // Cleared before arming, so a later shot does not try to stop a routine that has already done
    // its waiting.
    arrowCooldownEnum = {};
    ArmArrow(true);
}

// The string handle is resolved again every frame, so a string that disappears is skipped. A
// duration of zero or less never enters the loop, which also keeps the division from seeing zero.
engine::Routine Crossbow::AnimateLine(engine::Vector3 from, engine::Vector3 to, const NorvoKit::EasingType& motionType,
                                      float duration) {
    const float start = engine::Time::TimeSinceStart();
    while (engine::Time::TimeSinceStart() < start + duration) {
        if (engine::LineRenderer* l = line.Get()) {
            const float e = NorvoKit::MotionEquations::GetEaseFloat((engine::Time::TimeSinceStart() - start) / duration, motionType);
            // Going from y 0.3 to -0.08, an eased value of 0.5 puts the point at y 0.11.
            l->line.SetPosition(pullingPointIndex, from + (to - from) * e);
        }
        co_await engine::NextFrame{};
    }
}

void Crossbow::Attack() {
    // Each volley opens with a full-damage shot, even when the previous volley lost shots to a
    // dead target or to this attack cancelling them.
    curShot = 0;
    GunMultiTargets::Attack();
}

void Crossbow::StopPendingRoutines() {
    // A single-shot volley keeps the string and arming routines its shot has just started, so
    // the resting arrow comes back; volleys of several shots restart them at their last shot.
    if (shootingTargetsCount < 2) StopDelayedShots();
    else GunMultiTargets::StopPendingRoutines();
}

void Crossbow::Fire(HealthyTarget* targetHealthy) {
    // Leaving here keeps curShot unchanged, so if the first target is dead, the next living one
    // takes the full-damage shot.
    if (!targetHealthy || targetHealthy->IsDead()) return;
    if (fireSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(fireSFX);
    if (engine::ParticleSystem* flash = muzzleFlashPS.Get()) flash->Play();
    Bullet* bullet = bulletsPool.RequestUnit(nullptr, true, true).Get();
    if (!bullet) return;
    engine::Transform* from = bulletSpawnPoint ? bulletSpawnPoint.Get() : GetTransform();
    bullet->GetTransform()->SetPositionAndRotation(from->Position(), from->Rotation());
    // Halves round to the even number: at a factor of 0.5, damage 25 gives 12 and damage 27 gives
    // 14.
    const int damage = curShot == 0 ? curDamage
                                    : engine::Mathf::RoundHalfEven(static_cast<float>(curDamage) * secondaryDamagePercentage);
    bullet->Initialize(damage, targetHealthy, &bulletsPool, true, true, isCriticalDamage);
    // With three targets the counter runs 0, 1, 2 and wraps; with one it returns to 0 at once, so
    // every shot deals full damage.
    if (++curShot >= shootingTargetsCount) curShot = 0;
    bullet->SetTrailActive(true);
    bullet->SetAlive(true);
    if (Bullet* arrow = armedArrow.Get()) arrow->GetGameObject()->SetActive(false);
    if (lineMotionEnum.IsValid()) StopRoutine(lineMotionEnum);
    lineMotionEnum = StartRoutine(AnimateLine(lineStressPos, lineRestingPos, restingMotionType, restingAnimationDuration));
    if (arrowCooldownEnum.IsValid()) StopRoutine(arrowCooldownEnum);
    // Each shot restarts this wait, so the arrow returns after the last one. With a 1 s cooldown
    // and the default settings, it shows at 0.5 s, cutting short the 0.75 s release, and the draw
    // ends at 0.75 s.
    arrowCooldownEnum = StartRoutine(ArmArrowDelayed(curAttackCooldown / armingCooldownDivider));
    OnAttacked.Invoke();
}

// Works from the base damage and base cooldown, not the current values Fire uses.
float Crossbow::GetDPS(float baseCharacterDamage) const {
    const float d = static_cast<float>(baseDamage) + baseCharacterDamage;
    const float later = static_cast<float>(std::min(std::max(shootingTargetsCount, 0), 1));
    return (d + later * d * secondaryDamagePercentage) / baseAttackCooldown;
}

// Registers the settings only; the routine handles, resting arrow and shot counter are run-time
// state and stay out.
ENGINE_REGISTER(Crossbow) {
    using T = Crossbow;
    type.Name("Crossbow")
        .Base<GunMultiTargets>()
        .Field("line", &T::line, "the bow string")
        .Field("pullingPointIndex", &T::pullingPointIndex, "index of the string's point that is drawn back")
        .Field("lineStressPos", &T::lineStressPos, "local position of that point when drawn")
        .Field("stressingMotionType", &T::stressingMotionType, "easing of the draw")
        .Field("lineRestingPos", &T::lineRestingPos, "local position of that point at rest")
        .Field("restingMotionType", &T::restingMotionType, "easing of the release")
        .Field("restingAnimationDuration", &T::restingAnimationDuration, "seconds of the release")
        .Field("armingCooldownDivider", &T::armingCooldownDivider, "the arrow shows again after the cooldown divided by this")
        .Field("restingCooldownDivider", &T::restingCooldownDivider, "the draw lasts the cooldown divided by this")
        .Field("secondaryDamagePercentage", &T::secondaryDamagePercentage, "damage factor of the later shots of a volley");
}

#pragma once
// The crossbow: a multi-target gun whose arrow rests visibly on the bow between shots and whose
// string is drawn back and released with eased animations. The first shot of a volley deals the
// weapon's damage, the later ones a share of it. The resting arrow is a projectile taken from the
// crossbow's own pool, kept not alive (it does nothing each frame) and never returned while the
// crossbow exists; each shot hides it, and it shows again a fraction of the cooldown later while
// the string is drawn for the next shot.

#include "combat/weapons/Weapon.h"
#include "engine/fx/LineRenderer.h"
#include "kit/tween/MotionEquations.h"

class Crossbow : public GunMultiTargets {
public:
    engine::Handle<engine::LineRenderer> line;  // the bow string
    int pullingPointIndex = 1;                   // the string's point that is drawn back
    engine::Vector3 lineStressPos{0, 0.3f, 0};   // local position of that point when drawn
    NorvoKit::EasingType stressingMotionType;
    engine::Vector3 lineRestingPos{0, -0.08f, 0};  // local position of that point at rest
    NorvoKit::EasingType restingMotionType;
    float restingAnimationDuration = 0.75f;  // seconds of the release
    float armingCooldownDivider = 2;         // the arrow shows again after the cooldown / this
    float restingCooldownDivider = 4;        // the draw lasts the cooldown / this
    float secondaryDamagePercentage = 0.5f;  // damage factor of the later shots of a volley

    // Run-time state.
    engine::RoutineHandle arrowCooldownEnum;  // the pending arming routine
    engine::RoutineHandle lineMotionEnum;     // the pending string routine
    engine::Handle<Bullet> armedArrow;        // the arrow resting on the bow
    int curShot = 0;                          // position of the next shot in the volley

    void Start() override { ArmArrow(false); }

    // Shows the resting arrow (taking it from the pool the first time); with `animate`, draws the
    // string back over the cooldown / restingCooldownDivider.
    void ArmArrow(bool animate);
    // Waits `delay` seconds of game time, then ArmArrow(true).
    engine::Routine ArmArrowDelayed(float delay);
    // Moves the drawn point of the string from `from` to `to` along the easing over `duration`.
    // The easing is held by reference (the crossbow's own field, which outlives the routine), so a
    // shot copies no curve.
    engine::Routine AnimateLine(engine::Vector3 from, engine::Vector3 to, const NorvoKit::EasingType& motionType, float duration);

    void Fire(HealthyTarget* targetHealthy) override;
    float GetDPS(float baseCharacterDamage) const override;

protected:
    void Attack() override;
    void StopPendingRoutines() override;
    // The volley's arrows, and the one resting on the bow.
    void ReservePools() override { ReserveShots(bulletsPool, std::max(shootingTargetsCount, 1), 1); }
};

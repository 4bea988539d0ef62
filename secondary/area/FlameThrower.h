#pragma once
// FlameThrower: on its timer a small robot grows out of the ground beside the hero and follows
// it. Every half second it looks at the enemy nearest to the hero; once one is within range it
// sweeps a flame from side to side for at least fireDuration, burning every enemy inside a box in
// front of its body once per damageCoolDown. The flame pauses while no enemy is in range and
// comes back when one returns, while the sweep goes on; when the sweeping is done the robot
// waits stopCooldown, shrinks away and releases the weapon, which starts the cooldown. A robot
// that never sees an enemy stays out, searching, and the weapon stays on hold.
//
// The end screen reads usedThisRound of the level's flame thrower (set by its unlock) to decide
// whether to ask for a store review. FlameThrowerSpawner is an empty component kept for the
// designers' scenes.

#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/pools/GlobalPools.h"
#include "kit/tween/MotionEquations.h"
#include "secondary/framework/SecondaryWeapon.h"

namespace NorvoKit {
class PlayerMotor;
}

class FlameThrower : public SecondaryWeapon {
public:
    static constexpr int kMaxTargets = 50;
    static const int IsFiringAnimatorKey;
    // Seconds of the robot's growing and shrinking, and the search's period.
    static constexpr float kGrowDuration = 1.5f;
    static constexpr float kShrinkDuration = 1.0f;
    static constexpr float kSearchInterval = 0.5f;

    engine::Handle<NorvoKit::ScriptableFloat> attackDamageSF;
    float rotateAngle = 45;
    float baseRotationSpeed = 1;
    float baseFollowPlayerSpeed = 5;
    float fullOscillationDuration = 1;
    float fireDuration = 3;
    uint32_t targetLayerMask = 0;
    float baseY = 1;
    float damageCoolDown = 1;
    NorvoKit::EasingType rotatingEasingType;
    float stopCooldown = 1;
    engine::Vector3 colliderOffset{0, 3, 3};
    engine::Vector3 colliderHalfExtents{0.5f, 3, 3};
    float collisionDetectionRangeSqr = 81;
    engine::Handle<engine::Transform> baseTransform;
    engine::Handle<engine::Transform> GraphicTransform;
    engine::Handle<engine::Animator> robotAnimator;
    NorvoKit::SFXClip flameStartSFX;
    NorvoKit::SFXClip flameLoopSFX;
    std::vector<engine::Handle<engine::ParticleSystem>> flameVFX;
    std::string burnVFXPoolID;

    // Run time.
    int flameThrowerSFXID = -1;
    float remainingDamageCooldown = 0;
    std::array<engine::Collider*, kMaxTargets> targetColliders{};
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Handle<GlobalPools> globalPools;
    bool activated = false;
    bool isVisible = false;
    bool isFiring = false;
    engine::Vector3 defaultBaseScale{1, 1, 1};
    int detectedTargetsCount = 0;
    engine::RoutineHandle rotatingIEnum;

    void Update() override;
    void FixedUpdate() override;

    // Grows (visible) or shrinks the robot after `delay` seconds, then runs onFinished.
    void ChangeVisibility(bool visible, float delay, std::function<void()> onFinished);
    void StartSearchingForNearestEnemies();
    void StopSearchingForNearestEnemies();
    // Starts the flame when the enemy nearest to the hero is within range, else stops it.
    void FindNearestEnemies();
    void StartThrowingFlame();
    void StopThrowingFlame();
    void StartRotating(std::function<void()> onFinished);
    // Damage of one hit: the weapon's number and the data's "Damage", each truncated.
    int DamagePerHit() const;
    bool IsActivated() const { return activated; }
    bool IsVisible() const { return isVisible; }
    bool IsFiring() const { return isFiring; }

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }
    void OnLockUnlocked() override;

private:
    engine::Routine Rotating(std::function<void()> onFinished);
    void OnFireEnded();
    void SetFiringParameter(bool on);

    engine::RoutineHandle visibilityEnum_;
    engine::Vector3 shrinkFrom_{};  // where the body starts shrinking from (one shrink at a time)
};

// Kept for the designers' scenes; does nothing.
class FlameThrowerSpawner : public engine::Component {};

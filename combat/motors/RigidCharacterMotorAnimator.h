#pragma once
// RigidCharacterMotorAnimator: drives the hero's animator from its rigid motor. Each physics step
// it blends "MoveX" / "MoveZ" from the body's velocity in the hero's own frame (sideways and
// forward, as shares of the hero's speed), passes the speed multiplier on, and moves an aim point
// toward what the motor faces; in the animator's look-at pass it turns head and upper body toward
// that point, fading in while the hero aims and out once it faces its movement again. A dead hero's
// parameters and look-at stay as they were. It sits on the hero's model, beside the animator,
// listed after it (creation reads the animator's starting speed multiplier).

#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "kit/core/ScriptableFloat.h"

namespace NorvoKit {

class Healthy;

class RigidCharacterMotorAnimator : public engine::Component, public engine::AnimatorLookAtReceiver {
public:
    engine::Handle<RigidCharacterMotor> motor;
    engine::Handle<Healthy> healthy;
    engine::Handle<engine::Rigidbody> myRigidbody;
    // The look-at target; detached from its parent at creation so it moves on its own.
    engine::Handle<engine::Transform> aimPoint;
    // Damping time of the movement blend, and the time step handed to the damping.
    float movementBlendDamper = 1;
    float movementBlendDelta = 1;
    // Rise and fall of the look-at weight, per second.
    float ikBlendInSpeed = 0.5f;
    float ikBlendOutSpeed = 1;
    // How fast the aim point follows its target (share of the way per second).
    float aimSpeed = 1;
    engine::Handle<ScriptableFloat> movementMultiplierSF;
    // What "MovementSpeedMultiplier" is given each physics step.
    float MovementSpeedMultiplier = 1;

    // Run-time state.
    engine::Handle<engine::Animator> animator;
    float movementSpeed = 0;
    float lastIkWeight = 0;
    bool reachedFullWeight = false;
    bool resetIKDirection = true;
    engine::Vector3 lastLookAtPos;
    float originalMovementSpeedMultiplier = 1;

    static constexpr int kMoveXHash = engine::Animator::StringToHash("MoveX");
    static constexpr int kMoveZHash = engine::Animator::StringToHash("MoveZ");
    static constexpr int kMovementSpeedMultiplierHash = engine::Animator::StringToHash("MovementSpeedMultiplier");
    static constexpr int kIsHoveringHash = engine::Animator::StringToHash("IsHovering");
    // Height of the aim above the hero when it faces a fixed direction.
    static constexpr float kDirectionAimHeight = 1.75f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnAnimatorLookAt(int layer) override;

    // The jetpack's hovering pose.
    void SetHoveringState(bool isEnabled);
    engine::Animator* GetAnimator() const { return animator.Get(); }

private:
    bool IsDead() const;
    void OnMovementMultiplierChanged(bool hidden);
    void ApplyMultiplierSF();
};

}  // namespace NorvoKit

/*
 * Feeds the animator in two passes that share the look-at weight, the aim point and
 * resetIKDirection. FixedUpdate writes the movement blend, then picks the point to look at and
 * draws the aim point toward it; OnAnimatorLookAt fades the weight and hands over the aim point's
 * position. The look-at pass raises resetIKDirection once the weight has faded to 0, and the next
 * FixedUpdate with an aiming look type consumes it. The speed multiplier comes in by event,
 * through ApplyMultiplierSF, and goes out with each FixedUpdate of a living hero.
 */
#include "combat/motors/RigidCharacterMotorAnimator.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace NorvoKit {

void RigidCharacterMotorAnimator::Awake() {
    animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
    if (engine::Transform* aim = aimPoint.Get()) aim->SetParent(nullptr, true);
    // This has to be read before the first FixedUpdate, which overwrites the same parameter, and
    // before ApplyMultiplierSF below, which multiplies by it.
    if (engine::Animator* a = animator.Get())
        originalMovementSpeedMultiplier = a->GetFloat(kMovementSpeedMultiplierHash);
    if (RigidCharacterMotor* m = motor.Get()) movementSpeed = m->GetNormalMovementSpeed();
    ApplyMultiplierSF();
}

void RigidCharacterMotorAnimator::OnEnable() {
    if (ScriptableFloat* sf = movementMultiplierSF.Get())
        sf->OnChange.AddListener(this, &RigidCharacterMotorAnimator::OnMovementMultiplierChanged);
}

void RigidCharacterMotorAnimator::OnDisable() {
    if (ScriptableFloat* sf = movementMultiplierSF.Get())
        sf->OnChange.RemoveListener(this, &RigidCharacterMotorAnimator::OnMovementMultiplierChanged);
}

void RigidCharacterMotorAnimator::OnMovementMultiplierChanged(bool /*hidden*/) { ApplyMultiplierSF(); }

void RigidCharacterMotorAnimator::ApplyMultiplierSF() {
    // The product starts from the original value each time, so changes do not pile up: with an
    // original of 1.2, a saved 1.5 gives 1.8 and a later 2 gives 2.4, not 3.6. Without a saved
    // number the field keeps its own value.
    if (ScriptableFloat* sf = movementMultiplierSF.Get())
        MovementSpeedMultiplier = originalMovementSpeedMultiplier * sf->GetValue();
}

bool RigidCharacterMotorAnimator::IsDead() const {
    const Healthy* h = healthy.Get();
    // With no health assigned the hero counts as alive.
    return h && h->IsDead();
}

void RigidCharacterMotorAnimator::FixedUpdate() {
    if (IsDead()) return;
    engine::Animator* a = animator.Get();
    RigidCharacterMotor* m = motor.Get();
    if (a) {
        // At a movementSpeed of 5, a sideways velocity of 2.5 gives a MoveX of 0.5 and a MoveZ of
        // 0.
        engine::Vector3 local;
        // A hero with no speed stands: its blends go to 0 instead of dividing by zero.
        if (engine::Rigidbody* body = myRigidbody.Get(); body && movementSpeed != 0)
            local = body->GetTransform()->InverseTransformDirection(body->Velocity()) / movementSpeed;
        a->SetFloat(kMoveXHash, local.x, movementBlendDamper, movementBlendDelta);
        a->SetFloat(kMoveZHash, local.z, movementBlendDamper, movementBlendDelta);
        a->SetFloat(kMovementSpeedMultiplierHash, MovementSpeedMultiplier);
    }
    if (m) {
        const CharacterMotor::LookType look = m->GetLookType();
        if (look == CharacterMotor::LookType::TargetPoint) {
            // If the target transform is gone, the last known point is kept.
            if (engine::Transform* target = m->GetTargetLookPoint()) lastLookAtPos = target->Position();
        } else if (look == CharacterMotor::LookType::TargetDirection) {
            // A hero at (2, 0, 3) looking along (0, 0, 1) gets the point (2, 1.75, 4).
            lastLookAtPos = GetTransform()->Position() + m->GetTargetLookDirection() +
                            engine::Vector3::Up() * kDirectionAimHeight;
        }
        if (look != CharacterMotor::LookType::MovementDirection && resetIKDirection) {
            if (engine::Transform* aim = aimPoint.Get()) aim->SetPosition(lastLookAtPos);
            resetIKDirection = false;
        }
    }
    if (engine::Transform* aim = aimPoint.Get()) {
        // The cap at 1 keeps a large aimSpeed from overshooting. An aimSpeed of 5 with steps of
        // 0.02 s covers a tenth of the remaining gap per step, so the aim point slows as it closes
        // in.
        const float t = std::min(aimSpeed * engine::Time::FixedDeltaTime(), 1.0f);
        aim->SetPosition(engine::Vector3::Lerp(aim->Position(), lastLookAtPos, t));
    }
}

void RigidCharacterMotorAnimator::OnAnimatorLookAt(int /*layer*/) {
    if (IsDead()) return;
    engine::Animator* a = animator.Get();
    const RigidCharacterMotor* m = motor.Get();
    if (!a || !m) return;
    const float dt = engine::Time::DeltaTime();
    if (m->GetLookType() != CharacterMotor::LookType::MovementDirection) {
        // At an ikBlendInSpeed of 0.5 the rise from 0 to 1 takes 2 seconds. If aiming resumes
        // halfway through a fade-out, the weight climbs from where it was and the aim point
        // sweeps, since resetIKDirection is still false.
        if (!reachedFullWeight) {
            if (lastIkWeight < 1) lastIkWeight += ikBlendInSpeed * dt;
            if (lastIkWeight >= 1) {
                lastIkWeight = 1;
                reachedFullWeight = true;
            }
        }
    } else {
        reachedFullWeight = false;
        if (lastIkWeight > 0) {
            lastIkWeight -= ikBlendOutSpeed * dt;
            if (lastIkWeight <= 0) {
                // Fully relaxed: the next aim snaps to its new target instead of sweeping from
                // the old one. The animator keeps the last pass's look-at, so clear it here.
                lastIkWeight = 0;
                resetIKDirection = true;
                a->SetLookAtWeight(0, 0, 0);
                return;
            }
        }
    }
    if (lastIkWeight > 0) {
        a->SetLookAtWeight(lastIkWeight, lastIkWeight, lastIkWeight);
        if (const engine::Transform* aim = aimPoint.Get()) a->SetLookAtPosition(aim->Position());
    }
}

void RigidCharacterMotorAnimator::SetHoveringState(bool isEnabled) {
    if (engine::Animator* a = animator.Get()) a->SetBool(kIsHoveringHash, isEnabled);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::RigidCharacterMotorAnimator) {
    using T = NorvoKit::RigidCharacterMotorAnimator;
    type.Name("NorvoKit.RigidCharacterMotorAnimator")
        .Base<engine::Component>()
        .Field("motor", &T::motor, "the hero's motor")
        .Field("healthy", &T::healthy, "the hero's health")
        .Field("myRigidbody", &T::myRigidbody, "the hero's body")
        .Field("aimPoint", &T::aimPoint, "the look-at target, detached at creation")
        .Field("movementBlendDamper", &T::movementBlendDamper, "damping time of the movement blend")
        .Field("movementBlendDelta", &T::movementBlendDelta, "time step given to the damping")
        .Field("ikBlendInSpeed", &T::ikBlendInSpeed, "rise of the look-at weight per second")
        .Field("ikBlendOutSpeed", &T::ikBlendOutSpeed, "fall of the look-at weight per second")
        .Field("aimSpeed", &T::aimSpeed, "how fast the aim point follows its target")
        .Field("movementMultiplierSF", &T::movementMultiplierSF, "the hero's speed multiplier saved number")
        .Field("MovementSpeedMultiplier", &T::MovementSpeedMultiplier, "value given to \"MovementSpeedMultiplier\"")
        .Method("SetHoveringState", &T::SetHoveringState);
}

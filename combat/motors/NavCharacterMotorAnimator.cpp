/*
 * Turns the motor's start and stop events and the health's death and revive events into animator
 * parameters and object switches. Awake finds the animator and, only with animateDeath on, the
 * health; OnEnable and OnDisable then add and remove the same four listeners, so Awake has to come
 * first. After that nothing is polled: each handler acts when its event fires. A missing motor,
 * health or animator is skipped through its null handle.
 */
#include "combat/motors/NavCharacterMotorAnimator.h"

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/core/Random.h"

namespace NorvoKit {

void NavCharacterMotorAnimator::Awake() {
    animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
    if (NavCharacterMotor* m = motor.Get()) {
        movementSpeed = m->GetNormalMovementSpeed();
        // With animateDeath off the health is not looked up, and with a null handle OnEnable
        // subscribes to neither death nor revive.
        if (animateDeath) healthy = engine::Handle<Healthy>(m->GetComponent<Healthy>());
    }
}

void NavCharacterMotorAnimator::OnEnable() {
    if (NavCharacterMotor* m = motor.Get()) {
        m->OnStartedMoving.AddListener(this, &NavCharacterMotorAnimator::OnStartedMoving);
        m->OnStoppedMoving.AddListener(this, &NavCharacterMotorAnimator::OnStoppedMoving);
    }
    if (Healthy* h = healthy.Get()) {
        h->OnDeathAnimation.AddListener(this, &NavCharacterMotorAnimator::OnDeath);
        h->OnRevive.AddListener(this, &NavCharacterMotorAnimator::OnRevive);
    }
    engine::Animator* a = animator.Get();
    if (!a) return;
    a->SetFloat(kMoveAnimationSpeedHash, moveAnimationSpeed);
    // A variant's speed is written only if the list has an entry for it and deathAnimationsCount
    // reaches it: a count of 2 with three speeds sets the first two parameters and leaves the
    // third alone.
    const size_t speeds = deathAnimationSpeed.size();
    if (speeds >= 1 && deathAnimationsCount >= 1) a->SetFloat(kDeath1AnimationSpeedHash, deathAnimationSpeed[0]);
    if (speeds >= 2 && deathAnimationsCount >= 2) a->SetFloat(kDeath2AnimationSpeedHash, deathAnimationSpeed[1]);
    if (speeds >= 3 && deathAnimationsCount >= 3) a->SetFloat(kDeath3AnimationSpeedHash, deathAnimationSpeed[2]);
}

void NavCharacterMotorAnimator::OnDisable() {
    if (NavCharacterMotor* m = motor.Get()) {
        m->OnStartedMoving.RemoveListener(this, &NavCharacterMotorAnimator::OnStartedMoving);
        m->OnStoppedMoving.RemoveListener(this, &NavCharacterMotorAnimator::OnStoppedMoving);
    }
    if (Healthy* h = healthy.Get()) {
        h->OnDeathAnimation.RemoveListener(this, &NavCharacterMotorAnimator::OnDeath);
        h->OnRevive.RemoveListener(this, &NavCharacterMotorAnimator::OnRevive);
    }
}

void NavCharacterMotorAnimator::SetMovementSpeed(float value) {
    if (engine::Animator* a = animator.Get()) a->SetFloat(kMoveAnimationSpeedHash, value);
}

void NavCharacterMotorAnimator::OnStartedMoving() {
    if (engine::Animator* a = animator.Get()) a->SetBool(kIsMovingHash, true);
}

void NavCharacterMotorAnimator::OnStoppedMoving() {
    if (engine::Animator* a = animator.Get()) a->SetBool(kIsMovingHash, false);
}

void NavCharacterMotorAnimator::OnDeath(bool critical) {
    if (!animateDeath) return;
    if (critical) {
        if (engine::GameObject* c = criticalDeathTemplate.Get()) c->SetActive(true);
        // Without disableMesh a critical death goes on to the ordinary death animation, with the
        // critical object shown as well.
        if (disableMesh) {
            SetChildrenActive(false);
            return;
        }
    }
    engine::Animator* a = animator.Get();
    if (!a) return;
    // The index is set before the trigger so that the variant is already chosen when the animator
    // reacts. A count of 0 keeps the index as it is and still fires the trigger.
    if (deathAnimationsCount > 0) a->SetInteger(kDeathIndexHash, engine::Random::Range(0, deathAnimationsCount));
    a->SetTrigger(kDieHash);
}

void NavCharacterMotorAnimator::OnRevive() {
    if (engine::GameObject* c = criticalDeathTemplate.Get()) c->SetActive(false);
    if (disableMesh) SetChildrenActive(true);
}

void NavCharacterMotorAnimator::SetChildrenActive(bool active) {
    const engine::GameObject* critical = criticalDeathTemplate.Get();
    // Only the children are switched, not the model's own object, so this component stays enabled
    // and still hears the revive. With no critical object the comparison is against null and every
    // child is switched.
    for (engine::Transform* child : GetTransform()->Children())
        if (child->GetGameObject() != critical) child->GetGameObject()->SetActive(active);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::NavCharacterMotorAnimator) {
    using T = NorvoKit::NavCharacterMotorAnimator;
    type.Name("NorvoKit.NavCharacterMotorAnimator")
        .Base<engine::Component>()
        .Field("motor", &T::motor, "the character's navigation motor")
        .Field("animateDeath", &T::animateDeath, "play death animations (and look up the health)")
        .Field("moveAnimationSpeed", &T::moveAnimationSpeed, "\"MoveAnimationSpeed\" when enabled")
        .Field("deathAnimationsCount", &T::deathAnimationsCount, "number of death variants")
        .Field("deathAnimationSpeed", &T::deathAnimationSpeed, "speeds of death variants 1 to 3")
        .Field("criticalDeathTemplate", &T::criticalDeathTemplate, "shown on a critical death")
        .Field("disableMesh", &T::disableMesh, "a critical death hides the model instead of animating")
        .Method("SetMovementSpeed", &T::SetMovementSpeed);
}

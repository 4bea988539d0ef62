#pragma once
// The melee listener kinds that strike an area of the ground, each shown first by a circle
// telegraph: the slam around the enemy (AOEAttack), the leap onto the hero's ground point
// (JumpAttackBehaviour) and the self-destruct (ExplodingZombieBehaviour). Area hits find the hero
// by a sphere overlap on playerLayer that ignores trigger colliders.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/audio/SFXClip.h"
#include "level/enemies/AttackBehaviour.h"

class CircularAttackIndicator;

namespace attackutil {
// Whether a sphere overlaps anything on layerMask (trigger colliders ignored).
bool SphereTouches(engine::Vector3 center, float radius, uint32_t layerMask);
// A circle telegraph from the level's handler; null when the level has none.
CircularAttackIndicator* RequestCircle(engine::Vector3 pos, float radius);
// Releases the held circle, if any, and forgets it.
void ReleaseCircle(engine::Handle<CircularAttackIndicator>& held);
// Moves the effect to `pos` and plays it, when it is set.
void PlayEffectAt(engine::ParticleSystem* effect, engine::Vector3 pos);
// Plays the sound when it has a clip; returns its id (0 when nothing played).
int PlaySound(const NorvoKit::SFXClip& sound);
// The landing point of a leap onto `target`: the nearest point of the inner navigation area within
// 10 units of its ground point, or `fallback` (where the enemy stands) when there is none.
engine::Vector3 LeapLanding(engine::Vector3 target, engine::Vector3 fallback);
}  // namespace attackutil

// The slam: start animation, a circle around the enemy for attackIndicatorDuration, then the end
// animation, whose hit (event 1) damages the hero inside damageRadius; the behaviour completes
// durationAfterAttacking later ("CompleteAttack", a call delayed by name). Every slam shakes the
// camera when shakeOnAttack is set, hit or not.
class AOEAttack : public AttackBehaviourListener {
public:
    int attackDamage = 10;
    float damageRadius = 2;
    float attackIndicatorDuration = 2;  // seconds
    uint32_t playerLayer = 0;           // layer mask of the hero
    float durationAfterAttacking = 0.5f;
    std::string animationStartTrigger = "AOEStart";
    std::string animationEndTrigger = "AOEEnd";
    bool pushBackTarget = false;
    float pushBackPower = 2.5f;
    float pushBackDuration = 0.2f;
    bool ignorePushBackResistance = true;
    engine::Handle<engine::ParticleSystem> onAttackVFX;  // optional
    bool shakeOnAttack = false;
    float shakeDuration = 0.5f;
    int animatorStartTrigger = 0;
    int animatorEndTrigger = 0;
    engine::Handle<CircularAttackIndicator> attackIndicator;
    engine::RoutineHandle attackingEnumerator;

    void Awake() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void Complete() override;
    void Terminate() override;
    // Completes the behaviour (run delayed, by name).
    void CompleteAttack();

private:
    engine::Routine Attacking();
    void StopAttacking();
};

// The leap: a circle at the landing point, a wait, the jump animation, a flight of jumpDuration
// from where the enemy stood to the landing point (the navigation agent off), the landing's area
// hit, a rest, then the behaviour completes. An enemy that dies in flight stops where it is.
class JumpAttackBehaviour : public AttackBehaviourListener {
public:
    static constexpr const char* kImmunityId = "AIController_exploding";
    int attackDamage = 10;
    float damageRadius = 2;
    float durationBeforeJumping = 2;
    float slideDelayBeforeJumping = 0.1f;
    float durationAfterJumping = 2;
    bool immuneWhileJumping = false;
    uint32_t playerLayer = 0;
    float jumpDuration = 0;  // seconds of the flight; set by every template
    bool pushBackTarget = false;
    float pushBackPower = 2.5f;
    float pushBackDuration = 0.2f;
    bool ignorePushBackResistance = true;
    engine::Handle<engine::ParticleSystem> onLandVFX;  // optional
    NorvoKit::SFXClip onLandSFX;
    bool shakeOnPlayerDamage = false;  // shakes on every landing, hit or not
    float shakeDuration = 0.5f;
    engine::Event<> onLandEvent;
    static constexpr int animatorAttackTrigger = engine::Animator::StringToHash("JumpAttack");
    bool isJumping = false;
    engine::Handle<CircularAttackIndicator> attackIndicator;
    engine::RoutineHandle jumpingEnumerator;

    void Terminate() override;
    void Complete() override;
    void OnAttack() override;
    // Starts the leap (replacing a running one).
    void Jump();

private:
    engine::Routine Leap();
    void EndLeap();
};

// The self-destruct: a charge (optionally leaping onto the hero's ground point) under a circle of
// radius sqrt(sqrSendDamageDistance), then the explosion hurts the hero within that reach and the
// enemy deals itself its whole health (an enemy with defense survives it). The charge runs on the
// AI controller, so once begun it explodes even after its behaviour ended, unless the enemy dies.
class ExplodingZombieBehaviour : public AttackBehaviourListener {
public:
    static constexpr const char* kImmunityId = "AIController_exploding";
    int attackDamage = 10;
    float sqrSendDamageDistance = 2;
    float durationBeforeSuciding = 2;  // seconds of the charge
    bool immuneWhileSuciding = false;
    bool jumpOnPlayer = false;
    float jumpDuration = 0;  // seconds of the leap; set by every template that leaps
    NorvoKit::SFXClip sucideChargeSFX;
    static constexpr int animatorAttackTrigger = engine::Animator::StringToHash("Attack");
    static constexpr int animatorChargingTrigger = engine::Animator::StringToHash("Charge");
    int yellingSFXId = 0;
    bool isSuciding = false;
    engine::Handle<CircularAttackIndicator> attackIndicator;
    engine::RoutineHandle explodingEnumerator;

    void Execute() override;
    void Terminate() override;
    void Complete() override;
    void OnAttack() override;
    // Starts the charge that ends in the explosion.
    void Suicide();

private:
    void Explode();
};

#pragma once
// The charge: the enemy screams, a line telegraph shows its path, then it dashes in a straight
// line through the hero's position and distanceAfterPlayer beyond, hitting the hero at most once
// on the way, and rests before its behaviour completes. An obstacle between the enemy and the
// hero cancels the attack (the behaviour terminates); one beyond the hero shortens the dash.

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "kit/audio/SFXClip.h"
#include "combat/motors/CharacterMotor.h"
#include "level/enemies/AttackBehaviour.h"

class LinearAttackIndicator;

class DashHitBehaviour : public AttackBehaviourListener {
public:
    static constexpr const char* kImmunityId = "AIController_dash";
    float distanceAfterPlayer = 2;
    int attackDamage = 10;
    float dashingSpeed = 8;              // units per second
    float sqrSendDamageDistance = 2;     // squared reach of the hit; also sets the line's width
    float durationBeforeDashing = 2;     // seconds of the scream
    float indicatorDurationBeforeDashing = 0.5f;
    float durationAfterDashing = 1;      // rest before the behaviour completes
    bool immuneWhileDashing = false;
    bool pushBackTarget = false;
    float pushBackPower = 2.5f;
    float pushBackDuration = 0.2f;
    bool ignorePushBackResistance = true;
    NorvoKit::SFXClip beforeDashSFX;
    uint32_t obstaclesLayer = 0;         // layer mask of what blocks a dash
    engine::Vector3 boxCastHalfExtents;  // half size of the box swept along the path
    static constexpr int animatorScreamTrigger = engine::Animator::StringToHash("Scream");
    static constexpr int animatorIsDashingBool = engine::Animator::StringToHash("IsDashing");
    bool isDashing = false;  // from the scream to the dash's end
    NorvoKit::CharacterMotor::LookType defaultLookType = NorvoKit::CharacterMotor::LookType::MovementDirection;
    engine::RoutineHandle dashingIE;
    engine::Handle<LinearAttackIndicator> attackIndicator;

    void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) override;
    void Terminate() override;
    // Restores the motor and releases the line, but lets a running dash go on: it completes the
    // behaviour at its own end unless the behaviour ended meanwhile.
    void Complete() override;
    void OnAttack() override;
    void StartDashingTowardsPlayer();
    void StopDashingTowardsPlayer();

    // Whether the box swept from the listener toward the hero over `distance` meets an obstacle;
    // `contact` is where.
    bool Blocked(engine::Vector3 direction, float distance, engine::Vector3* contact = nullptr) const;

private:
    engine::Routine Dashing();
    void RestoreMotor() const;
    void ReleaseLine();
    void EndDash();
    bool ended_ = false;  // the behaviour completed or terminated since this dash began
};

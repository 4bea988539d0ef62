#pragma once
// Character motors: what moves and turns one character. CharacterMotor holds what every kind
// shares: facing (the movement direction, a fixed direction or a point, turning at a set speed
// that ramps up again when returning to the movement direction), the speed and its multiplier,
// the controllable and frozen switches, the moving events and the knock-back that attacks,
// explosions and area weapons use. A motor stops taking control when the health on its object
// dies and takes it back on revive.
//
// NavCharacterMotor walks a navigation agent (enemies, wolves, pets); RigidCharacterMotor sets a
// rigid body's velocity each physics step from an input direction; PlayerMotor is the hero's rigid
// motor, fed by the on-screen joystick turned into the camera's frame.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavPath.h"
#include "engine/physics/Rigidbody.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tween/MotionEquations.h"
#include "kit/tween/QTweenPlayer.h"
#include "kit/tween/QTweens.h"

namespace engine {
class NavMesh;
}

namespace NorvoKit {

class Healthy;
class Joystick;

class CharacterMotor : public engine::Component {
public:
    enum class LookType : int { MovementDirection = 0, TargetDirection = 1, TargetPoint = 2 };

    // Units per second.
    float movementSpeed = 10;
    engine::Handle<ScriptableFloat> movementSpeedMultiplierSF;
    // Share of a knock-back the character resists: 0 none, 1 all.
    float pushBackResistance = 0;
    // Knock-backs stay inside the inner navigation area.
    bool pushInsideOnly = false;
    float lookAtMovementDirSpeed = 10;
    float lookAtTargetDirSpeed = 10;
    // Seconds over which the turning speed ramps from 0 when returning to the movement direction.
    float switchToMovementDirDuration = 0.5f;
    engine::Event<> OnStartedMoving;
    engine::Event<> OnStoppedMoving;
    int innerNavMeshAreaMask = 8;
    int bothNavMeshAreaMask = 9;
    EasingType pushBackEasing{MotionType::EaseOut, EasingEquationsParameters()};

    // Run-time state.
    float movementSpeedMultiplier = 1;
    engine::Handle<Healthy> myHealthy;
    bool controllable = true;
    bool isMoving = false;
    engine::Vector3 movementDir;
    float curLookSpeed = 0;
    LookType lookType = LookType::MovementDirection;
    engine::Vector3 targetDir;
    engine::Handle<engine::Transform> targetPoint;
    engine::Vector3 inputDirection;
    engine::RoutineHandle changingLookSpeedEnum;
    bool isFrozen = false;
    int navMeshAreaMask = 9;
    std::unique_ptr<QTweeners::QTweenVector3> pushBackTween = std::make_unique<QTweeners::QTweenVector3>();

    CharacterMotor();
    ~CharacterMotor() override;

    // Subclasses that override it call it first.
    void Awake() override;
    void Start() override;
    virtual void ApplyInput(engine::Vector3 value) { inputDirection = value; }
    void SetLookType(LookType lType);
    virtual void LookAtFixedDirection(engine::Vector3 dir) { targetDir = {dir.x, 0, dir.z}; }
    virtual void LookAtFixedPoint(engine::Transform* point) { targetPoint = engine::Handle<engine::Transform>(point); }
    virtual void SetMovementSpeed(float speed) { movementSpeed = speed; }
    void ResetMovementSpeedMultiplier();
    void SetMovementSpeedMultiplier(float value) { movementSpeedMultiplier = value; }
    void SetIsControllable(bool on) { controllable = on; }
    void SetIsFrozen(bool on) { isFrozen = on; }
    // Knocks the character away from the pusher over `duration` seconds (horizontal, clipped to
    // the navigation mesh).
    void PushBack(engine::Vector3 pusherPos, float pushPower, float duration, bool ignoreResistance);
    void PushBackImmediate(engine::Vector3 pusherPos, float pushPower, bool ignoreResistance);
    LookType GetLookType() const { return lookType; }
    engine::Vector3 GetTargetLookDirection() const { return targetDir; }
    engine::Transform* GetTargetLookPoint() const { return targetPoint.Get(); }
    float GetPushBackResistance() const { return pushBackResistance; }
    bool IsMoving() const { return isMoving; }
    bool IsControllable() const { return controllable; }
    bool IsFrozen() const { return isFrozen; }
    float GetNormalMovementSpeed() const { return movementSpeed; }
    float GetCurrentMovementSpeed() const { return movementSpeed * movementSpeedMultiplier; }
    virtual float GetCurrentNormalizedSpeed() const { return 0; }
    // Where a knock-back of that power from that pusher ends (what PushBack moves to).
    engine::Vector3 PushBackTarget(engine::Vector3 pusherPos, float pushPower, bool ignoreResistance) const;

protected:
    virtual void OnDeath() { controllable = false; }
    virtual void OnRevive() { controllable = true; }
    virtual void OnMovementMultiplierSFValueChanged(bool hidden);
    virtual void HandleRotation();
    // Called after a knock-back has moved the object (the navigation motor re-seats its agent).
    virtual void OnPushedTo(engine::Vector3 position) { (void)position; }
    void SetMovingState(bool moving);

private:
    engine::Routine RampLookSpeed();
    // The component the knock-back's tween runs on (on the character's own object), found or
    // added once.
    QTweeners::QTweenPlayer* PushBackHost();

    engine::Handle<QTweeners::QTweenPlayer> pushBackHost_;
    // The run's navigation mesh the knock-backs are clipped to, once there is one.
    mutable const engine::NavMesh* navMesh_ = nullptr;
    // The knock-back tween has its writer and the motor's listener (set by the first knock-back
    // on the current host), so later ones replay it in place.
    bool pushBackReplayable_ = false;
    // Set while a knock-back starts: its first step, which writes the start, leaves the agent be.
    bool pushBackStarting_ = false;
};

class NavCharacterMotor : public CharacterMotor {
public:
    // Restart also turns the moving state on.
    bool setAsMovingOnRestart = false;
    engine::Handle<engine::NavMeshAgent> agent;
    engine::Handle<engine::Transform> chaseTarget;
    bool healthyExists = false;
    engine::NavPath meshPath;

    void Awake() override;
    void Start() override;
    void Update() override;
    void SetMovementSpeed(float speed) override;
    void GoToPoint(engine::Vector3 point);
    void ChaseTarget(engine::Transform* target);
    void StopChasing();
    bool IsChasing() const { return chaseTarget && isMoving; }
    void Stop(bool zeroOutVelocity);
    void Restart();
    engine::NavMeshAgent* Agent() const { return agent.Get(); }

protected:
    void OnDeath() override;
    void OnRevive() override;
    void OnPushedTo(engine::Vector3 position) override;

private:
    bool AgentEnabled() const;
    void SetPathTo(engine::Vector3 point);
};

class RigidCharacterMotor : public CharacterMotor {
public:
    engine::Handle<engine::Rigidbody> myRigidbody;

    void Start() override;
    void FixedUpdate() override;
    float GetCurrentNormalizedSpeed() const override;
    engine::Rigidbody* GetRigidbody() const { return myRigidbody.Get(); }
    float GetCurrentSqrVelocityMagnitude() const;

protected:
    void OnDeath() override;
    virtual void PhysicsStep();
};

class PlayerMotor : public RigidCharacterMotor {
public:
    // How far off the navigation mesh the hero may be pressed before it is put back on the mesh's
    // edge, in units.
    static constexpr float kOffMeshTolerance = 0.25f;

    // The hero on the floor stays on the navigation mesh: a crowd that never gives way, pressing
    // it into a wall or an obstacle, would otherwise squeeze it in and out through the far side
    // (the enemies stand up to the mesh's edge, the hero's width from the wall). Off while the
    // hero is carried by code with its gravity off (the jetpack's flight) or with no mesh near.
    bool stayOnNavMesh = false;
    engine::Handle<Joystick> joystick;
    engine::Handle<engine::Transform> mainCamTrans;

    void Start() override;
    void FixedUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    // A joystick value (length at most 1) turned into the camera's frame.
    void OnJoystickValueChanged(engine::Vector3 value);
    // Puts a hero pressed more than kOffMeshTolerance off the navigation mesh back on its nearest
    // point (keeping its height); whether it moved it.
    bool StayOnNavMesh();

private:
    engine::ListenerId multiplierListener_ = 0;
};

}  // namespace NorvoKit

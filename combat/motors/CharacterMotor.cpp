#include "combat/motors/CharacterMotor.h"

#include <cmath>

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/Navigation.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "kit/tween/QTweenerExtentions.h"
#include "kit/ui/input/Joystick.h"

namespace NorvoKit {

CharacterMotor::CharacterMotor() {
    pushBackEasing.Parameters.EaseInOut.EasingPower = 2;
}

CharacterMotor::~CharacterMotor() {
    if (pushBackTween) pushBackTween->Stop();
}

void CharacterMotor::Awake() {
    // The knock-back's host and room for its run, its listener and its easing are made with the
    // character (a pooled enemy is knocked back in the physics steps before its start step), so a
    // character's first knock-back in a fight allocates nothing.
    QTweeners::QTweenPlayer* host = PushBackHost();
    host->Reserve(2);
    pushBackTween->OnUpdated().Reserve(2);  // the move's own writer and the motor's listener
    pushBackTween->easingType = pushBackEasing;  // the curve's storage, reused by every knock-back
}

void CharacterMotor::Start() {
    navMeshAreaMask = pushInsideOnly ? innerNavMeshAreaMask : bothNavMeshAreaMask;
    ResetMovementSpeedMultiplier();
    myHealthy = engine::Handle<Healthy>(GetComponent<Healthy>());
    SetLookType(LookType::MovementDirection);
    if (Healthy* h = myHealthy.Get()) {
        h->OnDeath.AddListener([self = engine::Handle<CharacterMotor>(this)] {
            if (CharacterMotor* m = self.Get()) m->OnDeath();
        });
        h->OnRevive.AddListener([self = engine::Handle<CharacterMotor>(this)] {
            if (CharacterMotor* m = self.Get()) m->OnRevive();
        });
    }
}

void CharacterMotor::ResetMovementSpeedMultiplier() {
    ScriptableFloat* sf = movementSpeedMultiplierSF.Get();
    movementSpeedMultiplier = sf ? sf->GetValue() : 1.0f;
}

void CharacterMotor::OnMovementMultiplierSFValueChanged(bool /*hidden*/) {
    if (ScriptableFloat* sf = movementSpeedMultiplierSF.Get()) movementSpeedMultiplier = sf->GetValue();
}

void CharacterMotor::SetMovingState(bool moving) {
    if (moving == isMoving) return;
    isMoving = moving;
    if (moving) OnStartedMoving.Invoke();
    else OnStoppedMoving.Invoke();
}

void CharacterMotor::SetLookType(LookType lType) {
    if (changingLookSpeedEnum.IsValid()) {
        StopRoutine(changingLookSpeedEnum);
        changingLookSpeedEnum = {};
    }
    const LookType previous = lookType;
    lookType = lType;
    if (lType != LookType::MovementDirection) {
        curLookSpeed = lookAtTargetDirSpeed;
    } else if (previous == LookType::MovementDirection) {
        curLookSpeed = lookAtMovementDirSpeed;
    } else {
        curLookSpeed = 0;
        changingLookSpeedEnum = StartRoutine(RampLookSpeed());
    }
}

engine::Routine CharacterMotor::RampLookSpeed() {
    const double start = engine::Time::TimeAsDouble();
    const double end = start + switchToMovementDirDuration;
    while (engine::Time::TimeAsDouble() < end) {
        const float t = static_cast<float>((engine::Time::TimeAsDouble() - start) / switchToMovementDirDuration);
        curLookSpeed = lookAtMovementDirSpeed * t;
        co_await engine::NextFrame{};
    }
    curLookSpeed = lookAtMovementDirSpeed;
    changingLookSpeedEnum = {};
}

void CharacterMotor::HandleRotation() {
    if (!controllable) return;
    engine::Vector3 wanted;
    switch (lookType) {
        case LookType::TargetPoint: {
            engine::Transform* p = targetPoint.Get();
            if (!p) return;
            wanted = p->Position() - GetTransform()->Position();
            wanted.y = 0;
            break;
        }
        case LookType::TargetDirection: wanted = targetDir; break;
        case LookType::MovementDirection: wanted = movementDir; break;
    }
    // No direction to face: keep the current facing (a zero look rotation would be undefined).
    if (wanted.SqrMagnitude() < 1e-12f) return;
    engine::Transform* t = GetTransform();
    const engine::Quaternion to = engine::Quaternion::LookRotation(wanted, engine::Vector3::Up());
    t->SetRotation(engine::Quaternion::Slerp(t->Rotation(), to, curLookSpeed * engine::Time::DeltaTime()));
}

engine::Vector3 CharacterMotor::PushBackTarget(engine::Vector3 pusherPos, float pushPower, bool ignoreResistance) const {
    const engine::Vector3 own = GetTransform()->Position();
    engine::Vector3 dir = pusherPos - own;
    dir.y = 0;
    // A pusher at the character's own horizontal position gives no direction: nothing moves.
    if (dir.SqrMagnitude() < 1e-12f) return own;
    dir = dir.Normalized();
    const float power = ignoreResistance ? pushPower : (1 - pushBackResistance) * pushPower;
    engine::Vector3 target = own - dir * power;
    // A knock-back is horizontal: the character keeps its height. Where the mesh stops the push,
    // the stop lies on the mesh, at an enemy's feet but half a body below the hero's pivot:
    // taking its height sank the hero into the floor at the arena's edge. So only its x and z
    // are taken, and the ray does not look the height up.
    engine::Vector3 stop;
    // The run's mesh, kept once found: a blade ring knocks back dozens of characters in one step
    // and looking the navigation service up among the run's services cost as much as a ray that
    // stays in the open. The mesh lives as long as the run, which outlives its characters.
    if (!navMesh_) navMesh_ = engine::Navigation::CurrentMesh();
    if (!navMesh_) {
        target = own;  // no navigation: the ray stops at once
    } else if (navMesh_->RaycastFlat(own, target, navMeshAreaMask, stop)) {
        target = stop;
    }
    target.y = own.y;
    return target;
}

void CharacterMotor::PushBack(engine::Vector3 pusherPos, float pushPower, float duration, bool ignoreResistance) {
    const engine::Vector3 target = PushBackTarget(pusherPos, pushPower, ignoreResistance);
    // The knock-back runs on the character itself, so it ends with it.
    QTweeners::QTweenPlayer* host = PushBackHost();
    pushBackTween->Stop();
    // Copied into the tween's own easing (the curve only when the easing is the curve, its
    // storage reused): a knock-back allocates nothing once this character has had one.
    pushBackTween->easingType.AssignInUse(pushBackEasing);
    // The first step (inside the start) writes the start and does not re-seat the agent: only the
    // steps that move the character do.
    pushBackStarting_ = true;
    if (pushBackReplayable_ && pushBackTween->Player() == host) {
        // A blade ring knocks back dozens of characters in one step: the tween keeps its writer
        // and listener instead of clearing and adding them at every push.
        pushBackTween->Replay(GetTransform()->Position(), target, duration);
    } else {
        // The tween is the motor's own and is stopped in its destructor, so its listener never
        // outlives the motor and reads it directly (a handle look-up per step missed the cache
        // for every character a blade ring knocks back).
        QTweeners::QTweenerExtentions::QTweenMove(GetTransform(), pushBackTween.get(), target, duration, host)
            ->SetOnUpdated([this] {
                if (!pushBackStarting_) OnPushedTo(GetTransform()->Position());
            });
        pushBackReplayable_ = true;
    }
    pushBackStarting_ = false;
}

QTweeners::QTweenPlayer* CharacterMotor::PushBackHost() {
    // Kept from the first look-up: a blade ring knocks back dozens of characters in one step, and
    // searching each one's components for its host cost more than the rest of the knock-back.
    if (QTweeners::QTweenPlayer* kept = pushBackHost_.Get()) return kept;
    QTweeners::QTweenPlayer* host = GetComponent<QTweeners::QTweenPlayer>();
    if (!host) host = GetGameObject()->AddComponent<QTweeners::QTweenPlayer>();
    pushBackHost_ = engine::Handle<QTweeners::QTweenPlayer>(host);
    return host;
}

void CharacterMotor::PushBackImmediate(engine::Vector3 pusherPos, float pushPower, bool ignoreResistance) {
    const engine::Vector3 target = PushBackTarget(pusherPos, pushPower, ignoreResistance);
    GetTransform()->SetPosition(target);
    OnPushedTo(target);
}

// Navigation motor.

bool NavCharacterMotor::AgentEnabled() const {
    engine::NavMeshAgent* a = agent.Get();
    return a && a->IsActiveAndEnabled();
}

void NavCharacterMotor::Awake() {
    CharacterMotor::Awake();
    agent = engine::Handle<engine::NavMeshAgent>(GetComponent<engine::NavMeshAgent>());
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->updateRotation = false;
        a->speed = movementSpeed;
        // Sized now (pooled enemies are made ahead of play), not at the first chase.
        engine::NavMesh::ReservePath(meshPath);
    }
}

void NavCharacterMotor::Start() {
    CharacterMotor::Start();
    healthyExists = static_cast<bool>(myHealthy);
}

void NavCharacterMotor::Update() {
    if (!controllable || isFrozen) return;
    if (healthyExists) {
        Healthy* h = myHealthy.Get();
        if (!h || h->IsDead()) return;
    }
    engine::NavMeshAgent* a = agent.Get();
    if (!a) return;
    if (engine::Transform* target = chaseTarget.Get())
        if (AgentEnabled() && a->CalculatePath(target->Position(), meshPath)) a->SetPath(meshPath);
    movementDir = a->DesiredVelocity();
    HandleRotation();
}

void NavCharacterMotor::SetMovementSpeed(float speed) {
    CharacterMotor::SetMovementSpeed(speed);
    if (engine::NavMeshAgent* a = agent.Get()) a->speed = speed;
}

void NavCharacterMotor::SetPathTo(engine::Vector3 point) {
    engine::NavMeshAgent* a = agent.Get();
    if (a->CalculatePath(point, meshPath)) a->SetPath(meshPath);
}

void NavCharacterMotor::GoToPoint(engine::Vector3 point) {
    if (!AgentEnabled() || isFrozen) return;
    agent->isStopped = false;
    SetPathTo(point);
    SetMovingState(true);
}

void NavCharacterMotor::ChaseTarget(engine::Transform* target) {
    if (!target || !AgentEnabled()) return;
    chaseTarget = engine::Handle<engine::Transform>(target);
    if (isFrozen) return;
    agent->isStopped = false;
    SetMovingState(true);
}

void NavCharacterMotor::StopChasing() {
    chaseTarget.Reset();
    if (AgentEnabled()) agent->ResetPath();
    SetMovingState(false);
}

void NavCharacterMotor::Stop(bool zeroOutVelocity) {
    if (AgentEnabled()) {
        agent->isStopped = true;
        if (zeroOutVelocity) agent->SetVelocity(engine::Vector3::Zero());
    }
    SetMovingState(false);
}

void NavCharacterMotor::Restart() {
    if (AgentEnabled()) agent->isStopped = false;
    if (setAsMovingOnRestart) SetMovingState(true);
}

void NavCharacterMotor::OnDeath() {
    Stop(true);
    CharacterMotor::OnDeath();
}

void NavCharacterMotor::OnRevive() {
    Restart();
    CharacterMotor::OnRevive();
}

void NavCharacterMotor::OnPushedTo(engine::Vector3 position) {
    // The crowd owns the agent's position: seat it where the knock-back put the object.
    if (AgentEnabled()) agent->Warp(position);
}

// Rigid motor.

void RigidCharacterMotor::Start() {
    CharacterMotor::Start();
    myRigidbody = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
}

void RigidCharacterMotor::FixedUpdate() { PhysicsStep(); }

void RigidCharacterMotor::PhysicsStep() {
    if (!controllable) return;
    movementDir = inputDirection * (movementSpeed * movementSpeedMultiplier);
    HandleRotation();
    if (engine::Rigidbody* body = myRigidbody.Get()) {
        const engine::Vector3 v = body->Velocity();
        body->SetVelocity({movementDir.x, v.y, movementDir.z});
    }
}

void RigidCharacterMotor::OnDeath() {
    CharacterMotor::OnDeath();
    if (engine::Rigidbody* body = myRigidbody.Get()) body->SetVelocity({0, body->Velocity().y, 0});
}

float RigidCharacterMotor::GetCurrentNormalizedSpeed() const {
    // A motor with no speed is standing still, not dividing by zero.
    if (movementSpeed == 0) return 0;
    engine::Rigidbody* body = myRigidbody.Get();
    return body ? body->Velocity().Magnitude() / movementSpeed : 0.0f;
}

float RigidCharacterMotor::GetCurrentSqrVelocityMagnitude() const {
    engine::Rigidbody* body = myRigidbody.Get();
    return body ? body->Velocity().SqrMagnitude() : 0.0f;
}

// Hero motor.

void PlayerMotor::Start() {
    RigidCharacterMotor::Start();
    engine::World* world = engine::World::Current();
    joystick = engine::Handle<Joystick>(world ? world->FindObjectOfType<Joystick>() : nullptr);
    engine::Camera* cam = engine::Camera::Main();
    mainCamTrans = engine::Handle<engine::Transform>(cam ? cam->GetTransform() : nullptr);
    if (Joystick* j = joystick.Get()) j->OnValueChange.AddListener(this, &PlayerMotor::OnJoystickValueChanged);
}

void PlayerMotor::FixedUpdate() {
    if (stayOnNavMesh) StayOnNavMesh();
    RigidCharacterMotor::FixedUpdate();
}

bool PlayerMotor::StayOnNavMesh() {
    engine::Rigidbody* body = myRigidbody.Get();
    if (!body || !body->useGravity || body->isKinematic) return false;
    engine::Transform* t = GetTransform();
    const engine::Vector3 at = t->Position();
    // The mesh lies at the hero's feet, its body's height below its pivot.
    constexpr float kReach = 3.0f;
    engine::NavHit hit;
    if (!engine::Navigation::SamplePosition(at, kReach, navMeshAreaMask, hit)) return false;
    const float dx = at.x - hit.position.x, dz = at.z - hit.position.z;
    if (dx * dx + dz * dz <= kOffMeshTolerance * kOffMeshTolerance) return false;
    t->SetPosition({hit.position.x, at.y, hit.position.z});
    return true;
}

void PlayerMotor::OnEnable() {
    if (ScriptableFloat* sf = movementSpeedMultiplierSF.Get())
        multiplierListener_ = sf->OnChange.AddListener([self = engine::Handle<PlayerMotor>(this)](bool hidden) {
            if (PlayerMotor* m = self.Get()) m->OnMovementMultiplierSFValueChanged(hidden);
        });
}

void PlayerMotor::OnDisable() {
    if (ScriptableFloat* sf = movementSpeedMultiplierSF.Get()) sf->OnChange.RemoveListener(multiplierListener_);
    multiplierListener_ = 0;
}

void PlayerMotor::OnJoystickValueChanged(engine::Vector3 value) {
    engine::Vector3 forward = engine::Vector3::Forward();
    if (engine::Transform* cam = mainCamTrans.Get()) {
        forward = cam->Forward();
        forward.y = 0;
        if (forward.SqrMagnitude() < 1e-12f) forward = cam->Up();  // looking straight down
        forward.y = 0;
    }
    const engine::Quaternion frame = engine::Quaternion::LookRotation(forward, engine::Vector3::Up());
    ApplyInput(frame * engine::Vector3{value.x, 0, value.y});
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::CharacterMotor) {
    using T = NorvoKit::CharacterMotor;
    engine::Registry::DefineEnum<T::LookType>("NorvoKit.CharacterMotor.LookType",
                                              {{"MovementDirection", 0}, {"TargetDirection", 1}, {"TargetPoint", 2}});
    type.Name("NorvoKit.CharacterMotor")
        .Base<engine::Component>()
        .Field("movementSpeed", &T::movementSpeed, "units per second")
        .Field("movementSpeedMultiplierSF", &T::movementSpeedMultiplierSF, "optional saved speed multiplier")
        .Field("pushBackResistance", &T::pushBackResistance, "share of a knock-back resisted, 0..1")
        .Field("pushInsideOnly", &T::pushInsideOnly, "knock-backs stay inside the inner navigation area")
        .Field("lookAtMovementDirSpeed", &T::lookAtMovementDirSpeed, "turning speed facing the movement")
        .Field("lookAtTargetDirSpeed", &T::lookAtTargetDirSpeed, "turning speed facing a direction or point")
        .Field("switchToMovementDirDuration", &T::switchToMovementDirDuration, "seconds of the turning-speed ramp")
        .Field("innerNavMeshAreaMask", &T::innerNavMeshAreaMask)
        .Field("bothNavMeshAreaMask", &T::bothNavMeshAreaMask)
        .Field("pushBackEasing", &T::pushBackEasing)
        .Event("OnStartedMoving", &T::OnStartedMoving)
        .Event("OnStoppedMoving", &T::OnStoppedMoving)
        .Method("ResetMovementSpeedMultiplier", &T::ResetMovementSpeedMultiplier)
        .Method("SetMovementSpeedMultiplier", &T::SetMovementSpeedMultiplier)
        .Method("SetIsControllable", &T::SetIsControllable)
        .Method("SetIsFrozen", &T::SetIsFrozen);
}

ENGINE_REGISTER(NorvoKit::NavCharacterMotor) {
    using T = NorvoKit::NavCharacterMotor;
    type.Name("NorvoKit.NavCharacterMotor")
        .Base<NorvoKit::CharacterMotor>()
        .Field("setAsMovingOnRestart", &T::setAsMovingOnRestart, "Restart also turns the moving state on")
        .Method("StopChasing", &T::StopChasing)
        .Method("Restart", &T::Restart)
        .Method("Stop", &T::Stop);
}

ENGINE_REGISTER(NorvoKit::RigidCharacterMotor) {
    type.Name("NorvoKit.RigidCharacterMotor").Base<NorvoKit::CharacterMotor>();
}

ENGINE_REGISTER(NorvoKit::PlayerMotor) {
    type.Name("NorvoKit.PlayerMotor")
        .Base<NorvoKit::RigidCharacterMotor>()
        .Field("stayOnNavMesh", &NorvoKit::PlayerMotor::stayOnNavMesh,
               "the hero on the floor is never pressed more than a quarter unit off the navigation mesh");
}

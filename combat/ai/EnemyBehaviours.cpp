/*
 * Moves an enemy through its navigation motor while it chases the hero or walks to a random point,
 * and lets it stand idle. The moving behaviours look up the hero once at initialization, save the
 * motor's speed and set their own on execution, then test on each tick whether they have arrived.
 * Completing and terminating both lead to the same stop method, which gives the saved speed back.
 * That speed is 0 until an execution has read it, so a stop belongs after a start. The helpers at
 * the top also serve the enemy conditions.
 */
#include "combat/ai/EnemyBehaviours.h"

#include "combat/ai/AIController.h"
#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/Random.h"
#include "engine/nav/Navigation.h"
#include "engine/time/Time.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/Enemy.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete

using NorvoKit::CharacterMotor;
using NorvoKit::NavCharacterMotor;

namespace enemyai {

engine::Vector3 EnemyPosition(const NorvoKit::AI::AIController* controller) {
    return controller ? controller->GetTransform()->Position() : engine::Vector3{};
}

float SqrDistance(const NorvoKit::AI::AIController* controller, const NorvoKit::CharacterMotor* hero) {
    const engine::Vector3 heroPos = hero ? hero->GetTransform()->Position() : engine::Vector3{};
    // The result is squared, so an offset of (1, 2, 2) gives 9 and must be compared with a squared
    // threshold.
    return (heroPos - EnemyPosition(controller)).SqrMagnitude();
}

float HealthFraction(const NorvoKit::Healthy* health) {
    // A missing health reads as empty, not as full.
    if (!health) return 0;
    // The death test separates a health not yet started from one that has run out. Without this
    // line a low-health condition could hold as soon as the enemy is created.
    if (!health->IsDead() && health->GetCurHealth() == 0) return 1;
    return health->GetCurHealthNormalized();
}

engine::Vector3 RandomFlatDirection() {
    engine::Vector2 d = engine::Random::InsideUnitCircle();
    // The centre itself has no direction: take any.
    if (d.SqrMagnitude() < 1e-12f) d = {1, 0};
    d = d.Normalized();
    // The circle's second axis becomes world z, so the direction stays level.
    return {d.x, 0, d.y};
}

void LookAlongMovement(NorvoKit::CharacterMotor& motor) {
    if (motor.GetLookType() != CharacterMotor::LookType::MovementDirection) motor.SetLookType(CharacterMotor::LookType::MovementDirection);
}

bool SampleNavPoint(engine::Vector3 candidate, float maxDistance, int areaMask, engine::Vector3& point) {
    engine::NavHit hit;
    // On a miss `point` keeps the caller's value; it is written only after a hit.
    if (!engine::Navigation::SamplePosition(candidate, maxDistance, areaMask, hit)) return false;
    point = hit.position;
    return true;
}

}  // namespace enemyai

// ---- chase ---------------------------------------------------------------------------------------

void ChasePlayerBehaviour::OnInitialize() { playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor()); }

void ChasePlayerBehaviour::OnExecute() {
    if (NavCharacterMotor* motor = controller ? controller->NavMotor() : nullptr) {
        // Read before the next line overwrites it; in the other order StopChase would restore the
        // chase speed.
        defaultMovementSpeed = motor->GetNormalMovementSpeed();
        motor->SetMovementSpeed(movementSpeed);
        enemyai::LookAlongMovement(*motor);
    }
    if (!controller) return;
    // A blend from an earlier execution may still be running, and two of them would write the same
    // animator parameter with different values.
    if (blendingMovementEnumerator.IsValid()) controller->StopRoutine(blendingMovementEnumerator);
    blendingMovementEnumerator = controller->StartRoutine(BlendMovement(running ? 1.0f : 0.0f));
}

engine::Routine ChasePlayerBehaviour::BlendMovement(float target) {
    constexpr float kBlendDuration = 0.25f;
    // An animator not bound yet (an enemy whose chase starts as it is created) or one without the
    // parameter is left alone.
    auto blendable = [this]() -> engine::Animator* {
        // Looked up again for each write, so an animator bound halfway through the blend is picked
        // up. The controller is not tested here because OnExecute starts this routine only when
        // there is one.
        engine::Animator* a = controller->MyAnimator();
        return a && a->HasParameter(MovementBlendSpeed) ? a : nullptr;
    };
    engine::Animator* animator = blendable();
    const float from = animator ? animator->GetFloat(MovementBlendSpeed) : 0;
    const float start = engine::Time::TimeSinceStart();
    for (;;) {
        const float elapsed = engine::Time::TimeSinceStart() - start;
        if (elapsed >= kBlendDuration) break;
        // Linear from the value found at the start: going from 0 to 1, 0.1 s into the 0.25 s gives
        // 0.4.
        if (engine::Animator* a = blendable()) a->SetFloat(MovementBlendSpeed, from + (target - from) * (elapsed / kBlendDuration));
        co_await engine::NextFrame{};
    }
    // The loop leaves before writing its last step, so the exact target is set here.
    if (engine::Animator* a = blendable()) a->SetFloat(MovementBlendSpeed, target);
    // Forgets the finished routine, so the next execution does not try to stop it.
    blendingMovementEnumerator = {};
}

void ChasePlayerBehaviour::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    NavCharacterMotor* motor = controller ? controller->NavMotor() : nullptr;
    if (!hero || !motor) return;
    sqrDistanceToPlayer = enemyai::SqrDistance(controller, hero);
    // With the default of 2 the chase ends about 1.41 units from the hero. At exact equality
    // neither branch runs and the next tick decides.
    if (sqrDistanceToPlayer > sqrStoppingDistance) {
        enemyai::LookAlongMovement(*motor);
        motor->ChaseTarget(hero->GetTransform());
    } else if (sqrDistanceToPlayer < sqrStoppingDistance) {
        // Runs StopChase before onCompleted is raised, so the motor has been told to stop when the
        // state moves on.
        Complete();
    }
}

void ChasePlayerBehaviour::StopChase() {
    NavCharacterMotor* motor = controller ? controller->NavMotor() : nullptr;
    if (!motor) return;
    motor->SetMovementSpeed(defaultMovementSpeed);
    motor->Stop(false);
    motor->SetLookType(CharacterMotor::LookType::TargetPoint);
    // Without a hero the motor still switches to TargetPoint but is given no new target.
    if (NorvoKit::PlayerMotor* hero = playerMotor.Get()) motor->LookAtFixedPoint(hero->GetTransform());
    motor->StopChasing();
}

// ---- random walk ---------------------------------------------------------------------------------

void GoToRandomPointBehaviour::OnInitialize() {
    playerMotor = engine::Handle<CharacterMotor>(LevelManager::PlayerMotor());
}

bool GoToRandomPointBehaviour::FindPoint(engine::Vector3& point) {
    const engine::Vector3 from = enemyai::EnemyPosition(controller);
    if (stayAwayFromPlayer) {
        const CharacterMotor* hero = playerMotor.Get();
        // Without a hero the world's origin takes its place, and the walk leads away from there.
        const engine::Vector3 heroPos = hero ? hero->GetTransform()->Position() : engine::Vector3{};
        midDir = (from - heroPos).Normalized();
    }
    // Each try draws a new direction and the first one that reaches the mesh wins.
    for (int i = 0; i < kTries; ++i) {
        if (stayAwayFromPlayer) {
            const int degrees = engine::Random::Range(-45, 45);
            // Turns the away direction about the vertical axis by up to 45 degrees to either side,
            // which makes the 90-degree cone.
            targetDir = engine::Quaternion::AngleAxis(static_cast<float>(degrees), engine::Vector3::Up()) * midDir;
        } else {
            targetDir = enemyai::RandomFlatDirection();
        }
        // The hit may lie up to 5 units from the candidate, so searchRadius is only approximate:
        // with a radius of 5 the point can be anywhere from 0 to 10 units from the enemy.
        if (enemyai::SampleNavPoint(from + targetDir * searchRadius, 5, navmeshLayerMask, point)) return true;
    }
    return false;
}

void GoToRandomPointBehaviour::OnExecute() {
    NavCharacterMotor* motor = controller ? controller->NavMotor() : nullptr;
    // Without a motor nothing completes, here or in OnTick, so the walk lasts until the state ends
    // it.
    if (!motor) return;
    // Saved before the search, because a failed search completes at once and StopWalk then needs
    // the speed.
    defaultMovementSpeed = motor->GetNormalMovementSpeed();
    motor->SetMovementSpeed(movementSpeed);
    motor->SetLookType(CharacterMotor::LookType::MovementDirection);
    engine::Vector3 point;
    // No navigable point around: stay put rather than walk to the world's origin.
    if (!FindPoint(point)) {
        // This happens inside Execute, so onCompleted is raised before onExecuted. Listeners must
        // not count on the opposite order.
        Complete();
        return;
    }
    motor->GoToPoint(point);
}

void GoToRandomPointBehaviour::OnTick() {
    NavCharacterMotor* motor = controller ? controller->NavMotor() : nullptr;
    engine::NavMeshAgent* agent = motor ? motor->Agent() : nullptr;
    // While the path is still being computed, the remaining distance does not yet describe this
    // walk and could pass for an arrival.
    if (!agent || agent->PathPending()) return;
    if (agent->RemainingDistance() < stoppingDistance) Complete();
}

void GoToRandomPointBehaviour::StopWalk() {
    NavCharacterMotor* motor = controller ? controller->NavMotor() : nullptr;
    if (!motor) return;
    motor->SetMovementSpeed(defaultMovementSpeed);
    motor->Stop(false);
    // Unlike StopChase, this names no point to look at, so the enemy is not turned to the hero.
    motor->SetLookType(CharacterMotor::LookType::TargetPoint);
}

// ---- idle ----------------------------------------------------------------------------------------

void IdleBehaviour::OnExecute() { remainingTime = engine::Time::TimeSinceStart() + duration; }

void IdleBehaviour::OnTick() {
    // remainingTime stays a future game time, so this never completes; duration is left as
    // authored so every execution idles alike.
    if (remainingTime <= 0) Complete();
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(ChasePlayerBehaviour) {
    using B = ChasePlayerBehaviour;
    type.Name("ChasePlayerBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    // Only authored values are listed; the saved speed, the hero's handle and the last distance
    // are run-time state.
    type.Field("sqrStoppingDistance", &B::sqrStoppingDistance, "squared distance at which the chase ends")
        .Field("movementSpeed", &B::movementSpeed, "motor speed while chasing")
        .Field("running", &B::running, "blend the movement animation to running");
}

ENGINE_REGISTER(GoToRandomPointBehaviour) {
    using B = GoToRandomPointBehaviour;
    type.Name("GoToRandomPointBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    // The area mask and the number of tries are constants shared by all enemies, so they are not
    // offered to the designer.
    type.Field("stoppingDistance", &B::stoppingDistance, "remaining path length at which it arrives")
        .Field("searchRadius", &B::searchRadius, "distance of the candidate points")
        .Field("movementSpeed", &B::movementSpeed, "motor speed while walking")
        .Field("stayAwayFromPlayer", &B::stayAwayFromPlayer, "pick points on the side away from the hero");
}

ENGINE_REGISTER(IdleBehaviour) {
    type.Name("IdleBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    type.Field("duration", &IdleBehaviour::duration, "seconds");
}

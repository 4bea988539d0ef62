/*
 * Moves an enemy through its navigation motor and times its strikes at the hero. The motor,
 * animator and health are reached through the controller, while the chase and the attacks take the
 * hero from the level hub once, at initialization. Executing starts a walk or arms the attack
 * timer, and each tick then measures progress and decides whether the run ends. A strike is spread
 * over the tick that starts it and two animation events that land and finish it, with isAttacking
 * marking the time between. The ranged form replaces the strike and its hit but inherits the
 * timing, the listeners and the ending.
 */
#include "combat/ai/EnemyCustomBehaviours.h"

#include "combat/ai/AIController.h"
#include "combat/ai/EnemyBehaviours.h"
#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "kit/core/SmallBehaviours.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/Enemy.h"
#include "level/enemies/projectiles/ProjectileDropHandler.h"
#include "level/enemies/projectiles/ThrownProjectiles.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete

using NorvoKit::CharacterMotor;
using NorvoKit::AI::CharacterCustomBehaviour;
using NorvoKit::NavCharacterMotor;

namespace {
// Null both without a controller and without a motor, so callers have one pointer to check.
NavCharacterMotor* MotorOf(NorvoKit::AI::AIController* controller) { return controller ? controller->NavMotor() : nullptr; }

// One random point `distance` away sampled within 100 units; false on a miss.
bool OnePoint(NorvoKit::AI::AIController* controller, float distance, int areaMask, engine::Vector3& point) {
    // Sampling can move the candidate onto the mesh as far as 100 units off, so the walk may turn
    // out much shorter or longer than distance.
    const engine::Vector3 candidate = enemyai::EnemyPosition(controller) + enemyai::RandomFlatDirection() * distance;
    return enemyai::SampleNavPoint(candidate, 100, areaMask, point);
}

// A missing motor or agent counts as not arrived, so such a walk lasts until something else ends
// it. The pending check matters on the first ticks: a remaining distance read before the new path
// is ready could pass for an arrival.
bool Arrived(NorvoKit::AI::AIController* controller, float stoppingDistance) {
    NavCharacterMotor* motor = MotorOf(controller);
    engine::NavMeshAgent* agent = motor ? motor->Agent() : nullptr;
    return agent && !agent->PathPending() && agent->RemainingDistance() < stoppingDistance;
}
}  // namespace

// ---- chase ---------------------------------------------------------------------------------------

void ChaseCustomBehaviour::OnInitialize() { playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor()); }

// Sets the facing only; the order to chase comes from the first tick that finds the hero too far
// away.
void ChaseCustomBehaviour::OnExecute() {
    if (NavCharacterMotor* motor = MotorOf(controller)) enemyai::LookAlongMovement(*motor);
}

void ChaseCustomBehaviour::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    NavCharacterMotor* motor = MotorOf(controller);
    if (!hero || !motor) return;
    sqrDistanceToPlayer = enemyai::SqrDistance(controller, hero);
    // Both sides are squared. With the default of 2, a hero 1.5 units away gives 2.25 and is
    // chased, while 1.4 units gives 1.96 and completes. The chase order and the facing are renewed
    // on every tick spent out of range.
    if (sqrDistanceToPlayer > sqrStoppingDistance) {
        enemyai::LookAlongMovement(*motor);
        motor->ChaseTarget(hero->GetTransform());
    } else if (sqrDistanceToPlayer < sqrStoppingDistance) {
        Complete();
    }
}

// Shared by completion and termination, so a chase that is cut off leaves the motor in the same
// condition as one that succeeds. The order began with ChaseTarget, hence StopChasing in addition
// to the plain Stop.
void ChaseCustomBehaviour::StopChase() {
    NavCharacterMotor* motor = MotorOf(controller);
    if (!motor) return;
    motor->Stop(false);
    motor->SetLookType(CharacterMotor::LookType::TargetPoint);
    // If the hero is gone, the look type has still changed but no new point is given.
    if (NorvoKit::PlayerMotor* hero = playerMotor.Get()) motor->LookAtFixedPoint(hero->GetTransform());
    motor->StopChasing();
}

// ---- walks ---------------------------------------------------------------------------------------

void GoToRandomPointCustomBehaviour::OnExecute() {
    NavCharacterMotor* motor = MotorOf(controller);
    if (!motor) return;
    motor->SetLookType(CharacterMotor::LookType::MovementDirection);
    engine::Vector3 point;
    if (!OnePoint(controller, searchRadius, navmeshLayerMask, point)) {
        // This ends the run from inside its own start, so the return must follow: a GoToPoint
        // after it would set a finished behaviour walking.
        Complete();  // nowhere to go: stay put
        return;
    }
    motor->GoToPoint(point);
}

void GoToRandomPointCustomBehaviour::OnTick() {
    if (Arrived(controller, stoppingDistance)) Complete();
}

// Undoes the movement-direction facing set at the start. It names no point to look at, so that is
// left to the motor or to the next behaviour.
void GoToRandomPointCustomBehaviour::StopWalk() {
    NavCharacterMotor* motor = MotorOf(controller);
    if (!motor) return;
    motor->Stop(false);
    motor->SetLookType(CharacterMotor::LookType::TargetPoint);
}

// The point is picked here and nowhere else, so one run covers one point and the next needs a new
// execution. On a miss the motor gets no new order.
void WanderCustomBehaviour::OnExecute() {
    NavCharacterMotor* motor = MotorOf(controller);
    if (!motor) return;
    motor->SetLookType(CharacterMotor::LookType::MovementDirection);
    engine::Log::Info("Set new wonder point");
    engine::Vector3 point;
    if (!OnePoint(controller, wanderPointDistance, navmeshLayerMask, point)) {
        Complete();  // nowhere to go: stay put
        return;
    }
    motor->GoToPoint(point);
}

void WanderCustomBehaviour::OnTick() {
    if (Arrived(controller, wanderPointStoppingDistance)) Complete();
}

// ---- simple attacks ------------------------------------------------------------------------------

void MeleeAttackCustomBehaviour::OnInitialize() {
    // Looked up once and kept as handles. Ticks and hits test them again, because the hero can
    // disappear while the enemy lives on.
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
}

void MeleeAttackCustomBehaviour::OnExecute() {
    // Completion has no hook here that removes the listeners, so a new execution may find the old
    // ones in place. Adding a second pair would make one hit event deal its damage twice.
    StopListening();
    if (NorvoKit::AnimationClipEventRedirector* redirector = controller ? controller->AnimEventRedirector() : nullptr) {
        // The record lives inside the controller: the calls last while the controller does.
        listenedRedirector_ = engine::Handle<NorvoKit::AnimationClipEventRedirector>(redirector);
        damageListener_ = redirector->OnEvent1.AddListener<&MeleeAttackCustomBehaviour::SendDamage>(controller, this);
        endListener_ = redirector->OnEvent2.AddListener<&MeleeAttackCustomBehaviour::EndAttack>(controller, this);
    }
    // Entering at 10 s with the default delay of 0.25 allows the first strike after 10.25 s, even
    // if an earlier run's cooldown would have ended sooner or later.
    nextAttackTime = engine::Time::TimeSinceStart() + firstAttackDelay;
}

void MeleeAttackCustomBehaviour::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!hero || !controller) return;
    sqrDistanceToPlayer = enemyai::SqrDistance(controller, hero);
    // A hero who steps away during a strike does not end the run; the range counts again once
    // isAttacking is cleared. The return keeps a terminated run from striking in the same tick.
    if (!isAttacking && sqrDistanceToPlayer > sqrAttackDistance) {
        Terminate();
        return;
    }
    const float now = engine::Time::TimeSinceStart();
    if (sqrDistanceToPlayer < sqrAttackDistance && now > nextAttackTime) {
        // The cooldown runs from the start of a strike, not its end: one begun at 12 s with the
        // default of 2 allows the next after 14 s.
        nextAttackTime = now + attackCooldown;
        Attack();
    }
}

void MeleeAttackCustomBehaviour::Attack() {
    isAttacking = true;
    // Hit reactions are switched off for the length of the strike, so being hit does not play over
    // the attack; EndAttack turns them back on.
    SetGotHitAnimation(false);
    if (engine::Animator* a = controller ? controller->MyAnimator() : nullptr) a->SetTrigger(animatorAttackTrigger);
}

void MeleeAttackCustomBehaviour::SendDamage() {
    HealthyTarget* own = controller ? controller->Healthy() : nullptr;
    // The event comes some time after the strike began, and the enemy may have died in between.
    if (own && own->IsDead()) return;
    // Uses the distance from the latest tick, not the one at the start of the strike, so the hero
    // can dodge by moving off. With the default of 2, a hero 1.5 units away gives 2.25 and is
    // spared.
    if (sqrDistanceToPlayer >= sqrSendDamageDistance) return;
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) hero->TakeDamage(attackDamage, false, false);
}

void MeleeAttackCustomBehaviour::EndAttack() {
    isAttacking = false;
    SetGotHitAnimation(true);
}

void MeleeAttackCustomBehaviour::OnTerminate() {
    StopListening();
    // A strike cut off before its end event would otherwise leave the enemy "attacking" (so it
    // could never end itself again) and deaf to hits.
    if (isAttacking) EndAttack();
}

void MeleeAttackCustomBehaviour::SetGotHitAnimation(bool on) const {
    if (HealthyTarget* own = controller ? controller->Healthy() : nullptr) own->SetCanPlayGotHitAnimation(on);
}

// Works on the redirector that was actually subscribed to instead of asking the controller again.
// The ids go back to 0, meaning no listener, so a repeated call removes nothing.
void MeleeAttackCustomBehaviour::StopListening() {
    if (NorvoKit::AnimationClipEventRedirector* redirector = listenedRedirector_.Get()) {
        if (damageListener_) redirector->OnEvent1.RemoveListener(damageListener_);
        if (endListener_) redirector->OnEvent2.RemoveListener(endListener_);
    }
    listenedRedirector_.Reset();
    damageListener_ = 0;
    endListener_ = 0;
}

void RangeAttackCustomBehaviour::Attack() {
    // No animation trigger: the strike is the throw. A copy of projectileTemplate 1 unit above
    // the enemy, with no rotation, is lobbed near the hero by the projectile-drop host, on the
    // controller; the drop deals its own damage and gives the copy back when it is over or cut
    // off, to be thrown again (a throw a frame with a big crowd would otherwise copy a tree a frame).
    isAttacking = true;
    SetGotHitAnimation(false);
    engine::Template* projectile = projectileTemplate.Get();
    engine::Runtime* rt = engine::Runtime::Current();
    if (!projectile || !controller || !rt) return;
    ThrownProjectiles& thrown = rt->GetService<ThrownProjectiles>();
    const engine::Vector3 at = controller->GetTransform()->Position() + engine::Vector3(0, 1, 0);
    engine::GameObject* copy = thrown.Take(projectile, at);
    if (!copy) return;
    engine::Collider* collider = copy->GetComponent<engine::Collider>();
    // The drop routine is driven by the collider, so a copy without one cannot be thrown. It goes
    // back to the pool here, since no drop will return it.
    if (!collider) {
        engine::Log::Error("The ranged attack's projectile \"" + projectile->Name() + "\" has no collider; nothing is thrown.");
        thrown.Give(copy);
        return;
    }
    // Without authored data the force is that of a default-constructed DropLootAnimationData.
    const float force = ProjectileAnimData.Get() ? ProjectileAnimData.Get()->ThrowForce() : DropLootAnimationData().ThrowForce();
    // The lob runs as a routine beside the behaviour, so the attack timing does not wait for the
    // landing.
    controller->StartRoutine(ProjectileDropHandler::DroppingProjectile(collider, force));
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(ChaseCustomBehaviour) {
    // The hero handle and the measured distance are not registered, as they are filled in at run
    // time.
    type.Name("ChaseCustomBehaviour")
        .Base<CharacterCustomBehaviour>()
        .Field("sqrStoppingDistance", &ChaseCustomBehaviour::sqrStoppingDistance, "squared distance at which the chase ends");
}

ENGINE_REGISTER(GoToRandomPointCustomBehaviour) {
    using B = GoToRandomPointCustomBehaviour;
    type.Name("GoToRandomPointCustomBehaviour")
        .Base<CharacterCustomBehaviour>()
        .Field("stoppingDistance", &B::stoppingDistance, "arrival distance")
        .Field("searchRadius", &B::searchRadius, "distance of the point")
        .Field("navmeshLayerMask", &B::navmeshLayerMask, "navigation area mask");
}

ENGINE_REGISTER(WanderCustomBehaviour) {
    using B = WanderCustomBehaviour;
    type.Name("WanderCustomBehaviour")
        .Base<CharacterCustomBehaviour>()
        .Field("wanderPointStoppingDistance", &B::wanderPointStoppingDistance, "arrival distance")
        .Field("wanderPointDistance", &B::wanderPointDistance, "distance of the point")
        .Field("navmeshLayerMask", &B::navmeshLayerMask, "navigation area mask");
}

ENGINE_REGISTER(MeleeAttackCustomBehaviour) {
    using B = MeleeAttackCustomBehaviour;
    // Only tuning values are listed; the timer, the strike flag and the handles belong to a single
    // run or enemy.
    type.Name("MeleeAttackCustomBehaviour")
        .Base<CharacterCustomBehaviour>()
        .Field("attackDamage", &B::attackDamage, "damage of one hit")
        .Field("sqrAttackDistance", &B::sqrAttackDistance, "squared range in which it attacks")
        .Field("sqrSendDamageDistance", &B::sqrSendDamageDistance, "squared range in which the hit lands")
        .Field("attackCooldown", &B::attackCooldown, "seconds between attacks")
        .Field("firstAttackDelay", &B::firstAttackDelay, "seconds before the first attack");
}

ENGINE_REGISTER(RangeAttackCustomBehaviour) {
    using B = RangeAttackCustomBehaviour;
    // The melee fields come along through the base. Range, cooldown and first delay apply here
    // too, but attackDamage and sqrSendDamageDistance have no effect, because this form's
    // SendDamage is empty.
    type.Name("RangeAttackCustomBehaviour")
        .Base<MeleeAttackCustomBehaviour>()
        .Field("projectileTemplate", &B::projectileTemplate, "the projectile")
        .Field("ProjectileAnimData", &B::ProjectileAnimData, "its throwForce shapes the lob")
        .Field("indicatorTemplate", &B::indicatorTemplate, "authored, not used");
}

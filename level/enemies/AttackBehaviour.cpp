/*
 * Runs an enemy's strikes: the behaviour decides when one starts and when the state ends, and the
 * listener carries it out. OnInitialize links the two, OnExecute resets the timers and subscribes
 * to the animation events, and OnTick checks the hero, lets the listener tick and starts strikes.
 * The enemy's attack state ties them together: Attack sets it, the end event clears it, and while
 * it is set the hero's distance cannot end the behaviour. Terminating and completing both clear it
 * and drop the subscriptions.
 */
#include "level/enemies/AttackBehaviour.h"

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/time/Time.h"
#include "kit/core/SmallBehaviours.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/Enemy.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete

using NorvoKit::AI::AIController;

// ---- listener ------------------------------------------------------------------------------------

void AttackBehaviourListener::Initialize(AIController* owner, AttackBehaviour* attackBehaviour) {
    controller = engine::Handle<AIController>(owner);
    behaviour_ = attackBehaviour;
    // The hero is looked up here and not again later, so the level hub must already know him when
    // the controller initializes its behaviours.
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
}

AIController* AttackBehaviourListener::Controller() const { return controller.Get(); }

// The raw pointer leads into the controller's own memory, so the controller's handle decides
// whether it may still be used. Reading behaviour_ directly could follow it after the enemy is
// destroyed.
AttackBehaviour* AttackBehaviourListener::Behaviour() const { return controller.Get() ? behaviour_ : nullptr; }

SmartEnemy* AttackBehaviourListener::OwnEnemy() const {
    AIController* c = controller.Get();
    return c ? c->SmartEnemy() : nullptr;
}

HealthyTarget* AttackBehaviourListener::OwnHealth() const {
    AIController* c = controller.Get();
    return c ? c->Healthy() : nullptr;
}

NorvoKit::NavCharacterMotor* AttackBehaviourListener::Motor() const {
    AIController* c = controller.Get();
    return c ? c->NavMotor() : nullptr;
}

engine::Animator* AttackBehaviourListener::EnemyAnimator() const {
    AIController* c = controller.Get();
    return c ? c->MyAnimator() : nullptr;
}

// An enemy without a controller or health counts as alive, so null does not stop a routine that
// asks this.
bool AttackBehaviourListener::EnemyDead() const {
    HealthyTarget* h = OwnHealth();
    return h && h->IsDead();
}

// Falls back to the listener's own position when the controller is gone, so a routine that
// outlives it still gets a usable point.
engine::Vector3 AttackBehaviourListener::EnemyPosition() const {
    AIController* c = controller.Get();
    return c ? c->GetTransform()->Position() : GetTransform()->Position();
}

engine::Vector3 AttackBehaviourListener::HeroPosition() const {
    NorvoKit::PlayerMotor* m = playerMotor.Get();
    return m ? m->GetTransform()->Position() : engine::Vector3{};
}

void AttackBehaviourListener::DamageHero(int damage) const {
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) hero->TakeDamage(damage, false, false);
}

void AttackBehaviourListener::PushHero(engine::Vector3 from, float power, float duration, bool ignoreResistance) const {
    if (NorvoKit::PlayerMotor* m = playerMotor.Get()) m->PushBack(from, power, duration, ignoreResistance);
}

void AttackBehaviourListener::ShakeCamera(float duration) {
    if (::CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(duration);
}

void AttackBehaviourListener::SetGotHitAnimation(bool on) const {
    if (HealthyTarget* h = OwnHealth()) h->SetCanPlayGotHitAnimation(on);
}

void AttackBehaviourListener::SetAgentEnabled(bool on) const {
    if (NorvoKit::NavCharacterMotor* m = Motor())
        if (engine::NavMeshAgent* agent = m->Agent()) agent->SetEnabled(on);
}

void AttackBehaviourListener::CompleteBehaviour() const {
    if (AttackBehaviour* b = Behaviour()) b->Complete();
}

void AttackBehaviourListener::TerminateBehaviour() const {
    if (AttackBehaviour* b = Behaviour()) b->Terminate();
}

// ---- behaviour -----------------------------------------------------------------------------------

void AttackBehaviour::OnInitialize() {
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) {
        listener->Initialize(controller, this);
        return;
    }
    // Reported but not stopped: pacing, counting and the attack state go on as usual, and each
    // call to the listener is skipped by its null check.
    engine::Log::Error("An attack behaviour has no attack listener (attackBehaviourListener); the enemy never strikes.",
                       controller ? controller->GetGameObject() : nullptr);
}

void AttackBehaviour::OnExecute() {
    // Drops what an earlier run may have left; otherwise one animation event would deal its damage
    // twice.
    StopListening();
    if (NorvoKit::AnimationClipEventRedirector* redirector = controller ? controller->AnimEventRedirector() : nullptr) {
        // The record lives inside the controller: the calls last while the controller does.
        listenedRedirector_ = engine::Handle<NorvoKit::AnimationClipEventRedirector>(redirector);
        damageListener_ = redirector->OnEvent1.AddListener<&AttackBehaviour::SendAttackDamage>(controller, this);
        endListener_ = redirector->OnEvent2.AddListener<&AttackBehaviour::EndAttack>(controller, this);
    }
    const float now = engine::Time::TimeSinceStart();
    curAttacks = 0;
    nextAttackTime = now + firstAttackDelay;
    // Attack moves this on at the last strike. It counts as set here only when attacksCount is 0:
    // no strike is made, and the behaviour completes after one cooldown.
    completionTime = now + attackCooldown;
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) listener->Execute();
}

void AttackBehaviour::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    NorvoKit::Healthy* heroHealth = playerHealthy.Get();
    if (!controller) return;
    if (hero) sqrDistanceToPlayer = (hero->GetTransform()->Position() - controller->GetTransform()->Position()).SqrMagnitude();
    const SmartEnemy* enemy = controller->SmartEnemy();
    // A strike under way is allowed to finish when the hero steps out of reach; only his death or
    // absence cuts it short.
    const bool attacking = enemy && enemy->GetAttackState();
    // No hero counts as a dead one: there is nobody to strike.
    if (!hero || !heroHealth || heroHealth->IsDead() || (!attacking && sqrDistanceToPlayer > sqrAttackDistance)) {
        Terminate();
        return;
    }
    AttackBehaviourListener* listener = attackBehaviourListener.Get();
    // Ticks ahead of the cooldown checks, so the listener is also driven in the middle of a strike
    // and between strikes.
    if (listener) listener->Tick();
    // The attack state is read again because the listener's tick may have changed it. With the
    // flag false, the end event has to clear the state before another strike or the completion can
    // follow.
    if (!cooldownInterruptsAnimation && enemy && enemy->GetAttackState()) return;
    const float now = engine::Time::TimeSinceStart();
    // With -1 this branch is taken every time, so the count never completes the behaviour; it ends
    // by termination or through the listener.
    if (attacksCount == -1 || curAttacks < attacksCount) {
        // Both sides are squared, which saves a root: the default 2 is a reach of about 1.41
        // units. At exactly that distance no strike starts, yet the behaviour does not end either.
        if (sqrDistanceToPlayer < sqrAttackDistance && now > nextAttackTime) {
            // Counted from the actual start: with a cooldown of 2, a strike at 10.3 allows the
            // next after 12.3, so a late frame delays the following strikes and never bunches
            // them.
            nextAttackTime = now + attackCooldown;
            Attack();
        }
        return;
    }
    if (now > completionTime) Complete();
}

void AttackBehaviour::Attack() {
    SetAttackState(true);
    // The listener is called before the count goes up, so during OnAttack curAttacks holds the
    // strikes made before this one.
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) listener->OnAttack();
    ++curAttacks;
    // With 3 attacks and a cooldown of 2, a third strike at 20 lets the behaviour complete after
    // 22. With -1 the test is true at each strike, but OnTick does not read the time then.
    if (curAttacks >= attacksCount) completionTime = engine::Time::TimeSinceStart() + attackCooldown;
}

void AttackBehaviour::SendAttackDamage() {
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) listener->SendAttackDamage();
}

void AttackBehaviour::EndAttack() {
    // Cleared before the transition check, so the enemy stops attacking even if the listener is
    // not told. Otherwise a behaviour that waits for its animation would be held up in OnTick.
    SetAttackState(false);
    engine::Animator* animator = controller ? controller->MyAnimator() : nullptr;
    // An end that arrives while the animator blends between states is not passed on (kept as the
    // designers know it: a melee enemy then keeps its got-hit animation off until its next end).
    if (animator && animator->IsInTransition(0)) return;
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) listener->EndAttack();
}

void AttackBehaviour::OnTerminate() {
    // A strike that is cut off still gets its end, under the same transition rule, before the
    // listener hears of the termination.
    EndAttack();
    StopListening();
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) listener->Terminate();
}

void AttackBehaviour::OnComplete() {
    // Clears the state directly instead of calling EndAttack, so completing raises no OnEndAttack;
    // the listener hears only Complete.
    SetAttackState(false);
    StopListening();
    if (AttackBehaviourListener* listener = attackBehaviourListener.Get()) listener->Complete();
}

void AttackBehaviour::SetAttackState(bool attacking) const {
    if (SmartEnemy* enemy = controller ? controller->SmartEnemy() : nullptr) enemy->SetAttackState(attacking);
}

// An id of 0 means no subscription. Handle and ids are cleared together, so a repeated call finds
// nothing to remove, and a redirector that is already gone is skipped.
void AttackBehaviour::StopListening() {
    if (NorvoKit::AnimationClipEventRedirector* redirector = listenedRedirector_.Get()) {
        if (damageListener_) redirector->OnEvent1.RemoveListener(damageListener_);
        if (endListener_) redirector->OnEvent2.RemoveListener(endListener_);
    }
    listenedRedirector_.Reset();
    damageListener_ = 0;
    endListener_ = 0;
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(AttackBehaviourListener) {
    type.Name("AttackBehaviourListener")
        .Base<engine::Component>()
        .Event("OnAttackStart", &AttackBehaviourListener::OnAttackStart, "a strike starts")
        .Event("OnSendAttackDamage", &AttackBehaviourListener::OnSendAttackDamage, "the strike's damage moment")
        .Event("OnEndAttack", &AttackBehaviourListener::OnEndAttack, "the strike is over");
}

ENGINE_REGISTER(AttackBehaviour) {
    using B = AttackBehaviour;
    type.Name("AttackBehaviour");
    // Adds the fields shared by the behaviours. The hero handles and timers are not registered,
    // because OnInitialize, OnExecute and OnTick fill them at run time.
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    type.Field("attacksCount", &B::attacksCount, "strikes before the behaviour completes; -1 = no limit")
        .Field("sqrAttackDistance", &B::sqrAttackDistance, "squared reach: strikes start below it, beyond it the behaviour ends")
        .Field("attackCooldown", &B::attackCooldown, "seconds between strike starts, and after the last before completing")
        .Field("firstAttackDelay", &B::firstAttackDelay, "seconds before the first strike")
        .Field("cooldownInterruptsAnimation", &B::cooldownInterruptsAnimation, "false: no new strike and no completion while one runs")
        .Field("attackBehaviourListener", &B::attackBehaviourListener, "the component that performs the strikes");
}

#pragma once
// An enemy's attack as an AI behaviour: AttackBehaviour keeps the distance to the hero, paces
// strikes by a cooldown, counts them and ends its state (completing when every strike is made,
// terminating when the hero dies or walks out of reach between strikes). What a strike looks like
// is delegated to an AttackBehaviourListener on the enemy (the swing, the slam, the leap, the
// self-destruct, the dash, projectiles...). While the behaviour executes it forwards the enemy's
// animation events 1 (deal the damage) and 2 (the strike is over) to the listener.
//
// The behaviour is an inline record inside the enemy's AI controller; the listener is a component
// of the same enemy, wired by path in the template.

#include "combat/ai/CharacterBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

class AttackBehaviour;
class HealthyTarget;
class SmartEnemy;
namespace engine {
class Animator;
}
namespace NorvoKit {
class AnimationClipEventRedirector;
class Healthy;
class NavCharacterMotor;
class PlayerMotor;
namespace AI {
class AIController;
}
}  // namespace NorvoKit

// The scene component that performs an enemy's strikes for its AttackBehaviour. Only that
// behaviour (and the listener's own routines) calls it. The designer-wired events tell the enemy's
// effects about each strike; the base versions of OnAttack, SendAttackDamage and EndAttack raise
// them, so kinds call the base first.
class AttackBehaviourListener : public engine::Component {
public:
    engine::Handle<NorvoKit::AI::AIController> controller;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::Event<> OnAttackStart;
    engine::Event<> OnSendAttackDamage;
    engine::Event<> OnEndAttack;

    // Stores the controller and the behaviour and takes the hero's motor and health from the
    // level hub.
    virtual void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour);
    virtual void Execute() {}
    virtual void Tick() {}
    // Never called by AttackBehaviour; kept for kinds driven by physics steps.
    virtual void FixedTick() {}
    virtual void Terminate() {}
    virtual void Complete() {}
    // A strike starts: raises OnAttackStart.
    virtual void OnAttack() { OnAttackStart.Invoke(); }
    // Animation event 1: raises OnSendAttackDamage.
    virtual void SendAttackDamage() { OnSendAttackDamage.Invoke(); }
    // Animation event 2 (outside an animator transition): raises OnEndAttack.
    virtual void EndAttack() { OnEndAttack.Invoke(); }

    // The behaviour this listener strikes for; null before initialization or once the
    // controller that holds it is gone.
    AttackBehaviour* Behaviour() const;

protected:
    // The pieces of the enemy the kinds work with; each may be null.
    NorvoKit::AI::AIController* Controller() const;
    ::SmartEnemy* OwnEnemy() const;
    ::HealthyTarget* OwnHealth() const;
    NorvoKit::NavCharacterMotor* Motor() const;
    engine::Animator* EnemyAnimator() const;
    bool EnemyDead() const;
    // The controller's position (the enemy's root).
    engine::Vector3 EnemyPosition() const;
    // The hero motor's position (the origin when there is no hero).
    engine::Vector3 HeroPosition() const;
    float SqrDistanceToHero() const { return (HeroPosition() - EnemyPosition()).SqrMagnitude(); }
    // The only way an enemy hurts the hero: not by the player, never critical.
    void DamageHero(int damage) const;
    // Pushes the hero away from `from` through its motor.
    void PushHero(engine::Vector3 from, float power, float duration, bool ignoreResistance) const;
    // The level's camera shake, when there is one.
    static void ShakeCamera(float duration);
    // Lets the enemy's got-hit animation play (true) or keeps it from cutting a strike (false).
    void SetGotHitAnimation(bool on) const;
    // Switches the enemy's navigation agent.
    void SetAgentEnabled(bool on) const;

    // Complete or terminate the behaviour from the listener (the state then moves on).
    void CompleteBehaviour() const;
    void TerminateBehaviour() const;

private:
    AttackBehaviour* behaviour_ = nullptr;  // a record inside `controller`; read through Behaviour()
};

class AttackBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    AttackBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    int attacksCount = 1;                    // strikes before completing; -1 = no limit
    float sqrAttackDistance = 2;             // squared reach: strikes start below it
    float attackCooldown = 2;                // seconds between strike starts, and after the last
    float firstAttackDelay = 0.25f;          // seconds before the first strike
    bool cooldownInterruptsAnimation = true; // false: no new strike and no completion while one runs
    engine::Handle<AttackBehaviourListener> attackBehaviourListener;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    float nextAttackTime = 0;   // game time when the next strike may start
    float completionTime = 0;   // game time after which the behaviour may complete
    float sqrDistanceToPlayer = 0;
    int curAttacks = 0;         // strikes started since execution

    const char* BehaviourName() const override { return "AttackBehaviour"; }

    // A strike: the enemy is attacking, the listener strikes, the count goes up.
    virtual void Attack();
    // Animation event 1: the listener deals the strike's damage.
    virtual void SendAttackDamage();
    // Animation event 2: the enemy stops attacking; the listener hears it unless the animator's
    // base layer is in a transition.
    virtual void EndAttack();

protected:
    void OnInitialize() override;
    void OnExecute() override;
    void OnTick() override;
    void OnTerminate() override;
    void OnComplete() override;

private:
    void SetAttackState(bool attacking) const;
    void StopListening();
    engine::Handle<NorvoKit::AnimationClipEventRedirector> listenedRedirector_;
    engine::ListenerId damageListener_ = 0;
    engine::ListenerId endListener_ = 0;
};

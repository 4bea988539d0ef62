#pragma once
// The enemies' data-asset behaviours, copied per enemy: chase, walk to a random point, wander,
// and the simple melee and ranged attacks. Like the inline ones they drive the navigation motor
// through the controller and read the hero from the level hub.

#include "combat/ai/CharacterBehaviour.h"
#include "engine/anim/Animator.h"
#include "engine/data/Resources.h"
#include "rewards/loot/DropLootAnimationData.h"

namespace NorvoKit {
class AnimationClipEventRedirector;
class Healthy;
class PlayerMotor;
}  // namespace NorvoKit

// Chases the hero until within sqrStoppingDistance, then stops and turns to it (no speed change,
// no animation blend).
class ChaseCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    float sqrStoppingDistance = 2;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    float sqrDistanceToPlayer = 0;
    const char* BehaviourName() const override { return "ChaseCustomBehaviour"; }

protected:
    void OnInitialize() override;
    void OnExecute() override;
    void OnTick() override;
    void OnComplete() override { StopChase(); }
    void OnTerminate() override { StopChase(); }

private:
    void StopChase();
};

// Walks to one random navigable point searchRadius away and completes on arrival; when the point
// misses the mesh it stays put and completes.
class GoToRandomPointCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    float stoppingDistance = 0.25f;
    float searchRadius = 5;
    int navmeshLayerMask = 8;
    const char* BehaviourName() const override { return "GoToRandomPointCustomBehaviour"; }

protected:
    void OnExecute() override;
    void OnTick() override;
    void OnComplete() override { StopWalk(); }
    void OnTerminate() override { StopWalk(); }

private:
    void StopWalk();
};

// Walks to one random point after another: it leaves the motor moving when it completes, so a
// looping wander state goes from point to point without stopping.
class WanderCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    float wanderPointStoppingDistance = 0.25f;
    float wanderPointDistance = 5;
    int navmeshLayerMask = 8;
    const char* BehaviourName() const override { return "WanderCustomBehaviour"; }

protected:
    void OnExecute() override;
    void OnTick() override;
};

// A simple melee attack of its own (without listener): strikes every attackCooldown while the
// hero is within sqrAttackDistance, the hit (animation event 1) lands within
// sqrSendDamageDistance, and the strike's end (event 2) lets the next one be cut short again.
// It ends itself when the hero is out of reach between strikes.
class MeleeAttackCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    int attackDamage = 10;
    float sqrAttackDistance = 2;
    float sqrSendDamageDistance = 2;
    float attackCooldown = 2;     // seconds between attacks
    float firstAttackDelay = 0.25f;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    static constexpr int animatorAttackTrigger = engine::Animator::StringToHash("Attack");
    float nextAttackTime = 0;     // game time of the next allowed attack
    float sqrDistanceToPlayer = 0;
    bool isAttacking = false;     // between the attack and the end-of-attack event
    const char* BehaviourName() const override { return "MeleeAttackCustomBehaviour"; }

protected:
    void OnInitialize() override;
    void OnExecute() override;
    void OnTick() override;
    // Stops listening to the animation events and clears a strike cut short, so the next
    // execution can strike and be hit again.
    void OnTerminate() override;
    // The strike itself: the melee form triggers the animation.
    virtual void Attack();
    // Animation event 1.
    virtual void SendDamage();
    // Animation event 2.
    void EndAttack();
    void SetGotHitAnimation(bool on) const;

private:
    void StopListening();
    engine::Handle<NorvoKit::AnimationClipEventRedirector> listenedRedirector_;
    engine::ListenerId damageListener_ = 0;
    engine::ListenerId endListener_ = 0;
};

// The ranged form: each strike lobs a copy of projectileTemplate at the hero, which deals its own
// damage where it lands; the animation's hit event does nothing.
class RangeAttackCustomBehaviour : public MeleeAttackCustomBehaviour {
public:
    engine::Handle<engine::Template> projectileTemplate;
    engine::Handle<engine::Template> indicatorTemplate;  // authored, not used
    engine::Handle<DropLootAnimationData> ProjectileAnimData;  // its throwForce shapes the lob
    const char* BehaviourName() const override { return "RangeAttackCustomBehaviour"; }

protected:
    void Attack() override;
    void SendDamage() override {}
};

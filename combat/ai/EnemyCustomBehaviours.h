#pragma once
// The enemies' data-asset behaviours, copied per enemy: chase, walk to a random point, wander,
// and the simple melee and ranged attacks. They hold their authored fields; the moving, the
// hero's motor and health and the projectile lob come with the motors and the enemy attacks, and
// until then they run without completing.

#include "combat/ai/CharacterBehaviour.h"
#include "engine/data/Resources.h"

class ChaseCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    float sqrStoppingDistance = 2;
    float sqrDistanceToPlayer = 0;
    const char* BehaviourName() const override { return "ChaseCustomBehaviour"; }
};

class GoToRandomPointCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    float stoppingDistance = 0.25f;
    float searchRadius = 5;
    int navmeshLayerMask = 8;
    const char* BehaviourName() const override { return "GoToRandomPointCustomBehaviour"; }
};

class WanderCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    float wanderPointStoppingDistance = 0.25f;
    float wanderPointDistance = 5;
    int navmeshLayerMask = 8;
    const char* BehaviourName() const override { return "WanderCustomBehaviour"; }
};

class MeleeAttackCustomBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    int attackDamage = 10;
    float sqrAttackDistance = 2;
    float sqrSendDamageDistance = 2;
    float attackCooldown = 2;     // seconds between attacks
    float firstAttackDelay = 0.25f;
    float nextAttackTime = 0;     // game time of the next allowed attack
    float sqrDistanceToPlayer = 0;
    bool isAttacking = false;     // between the attack trigger and the end-of-attack event
    const char* BehaviourName() const override { return "MeleeAttackCustomBehaviour"; }
};

class RangeAttackCustomBehaviour : public MeleeAttackCustomBehaviour {
public:
    engine::Handle<engine::Template> projectileTemplate;
    engine::Handle<engine::Template> indicatorTemplate;  // authored, not used
    const char* BehaviourName() const override { return "RangeAttackCustomBehaviour"; }
};

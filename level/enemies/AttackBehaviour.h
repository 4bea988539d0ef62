#pragma once
// An enemy's attack as an AI behaviour: it keeps the distance to the hero, paces strikes by a
// cooldown, counts them and ends its state; what a strike looks like is delegated to an
// AttackBehaviourListener on the enemy. This holds the authored fields the enemy templates set;
// the pacing and striking come with the enemy attacks, and until then it runs without completing.

#include "combat/ai/CharacterBehaviour.h"
#include "engine/core/Component.h"

// The scene component that performs an enemy's strikes for its AttackBehaviour (the swing, the
// slam, the leap...). Its designer-wired events tell the enemy's effects about each strike.
class AttackBehaviourListener : public engine::Component {
public:
    engine::Event<> OnAttackStart;
    engine::Event<> OnSendAttackDamage;
    engine::Event<> OnEndAttack;
};

class AttackBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    AttackBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    int attacksCount = 1;                    // strikes before completing; -1 = no limit
    float sqrAttackDistance = 2;             // squared reach
    float attackCooldown = 2;                // seconds between strike starts
    float firstAttackDelay = 0.25f;          // seconds before the first strike
    bool cooldownInterruptsAnimation = true; // false: no new strike while one runs
    engine::Handle<AttackBehaviourListener> attackBehaviourListener;
    float nextAttackTime = 0;
    float completionTime = 0;
    float sqrDistanceToPlayer = 0;
    int curAttacks = 0;

    const char* BehaviourName() const override { return "AttackBehaviour"; }
};

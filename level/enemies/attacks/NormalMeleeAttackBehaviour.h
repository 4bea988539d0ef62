#pragma once
// The plain melee swing: the strike plays the attack animation, and its hit (animation event 1)
// lands when the hero is still within reach, optionally shaking the camera and pushing the hero.
// The got-hit animation stays off from the swing's start to its end.

#include <string>

#include "level/enemies/AttackBehaviour.h"

class NormalMeleeAttackBehaviour : public AttackBehaviourListener {
public:
    int attackDamage = 10;
    std::string attackTrigger = "Attack";
    float sqrSendDamageDistance = 2;  // squared reach of the hit
    bool pushBackTarget = false;
    float pushBackPower = 2.5f;
    float pushBackDuration = 0.2f;    // seconds
    bool ignorePushBackResistance = true;
    bool shakeOnPlayerDamage = false;
    float shakeDuration = 0.5f;       // seconds
    int animatorAttackTrigger = 0;    // hash of attackTrigger, made at creation

    void Awake() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
};

/*
 * Plays a swing and settles its damage later, when SendAttackDamage runs, so the hero can step out
 * of reach between the two. OnAttack turns the got-hit animation off and EndAttack turns it on
 * again.
 */
#include "level/enemies/attacks/NormalMeleeAttackBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/data/Registry.h"

// Hashed once, so changing attackTrigger afterwards does not change the trigger that is fired.
void NormalMeleeAttackBehaviour::Awake() { animatorAttackTrigger = engine::Animator::StringToHash(attackTrigger); }

void NormalMeleeAttackBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    SetGotHitAnimation(false);
    if (engine::Animator* a = EnemyAnimator()) a->SetTrigger(animatorAttackTrigger);
}

void NormalMeleeAttackBehaviour::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    // An enemy killed during its own swing deals nothing.
    if (EnemyDead()) return;
    // The limit itself misses: with 2, a hero 1.4 units away (1.96 squared) is hit and one at
    // exactly 2 squared is not. The shake and the push below follow only a hit.
    if (SqrDistanceToHero() >= sqrSendDamageDistance) return;
    DamageHero(attackDamage);
    if (shakeOnPlayerDamage) ShakeCamera(shakeDuration);
    if (pushBackTarget) PushHero(EnemyPosition(), pushBackPower, pushBackDuration, ignorePushBackResistance);
}

void NormalMeleeAttackBehaviour::EndAttack() {
    AttackBehaviourListener::EndAttack();
    SetGotHitAnimation(true);
}

ENGINE_REGISTER(NormalMeleeAttackBehaviour) {
    using B = NormalMeleeAttackBehaviour;
    type.Name("NormalMeleeAttackBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &B::attackDamage, "damage of the hit")
        .Field("attackTrigger", &B::attackTrigger, "animator trigger of the swing")
        .Field("sqrSendDamageDistance", &B::sqrSendDamageDistance, "squared reach of the hit")
        .Field("pushBackTarget", &B::pushBackTarget, "push the hero on the hit")
        .Field("pushBackPower", &B::pushBackPower, "distance of the push")
        .Field("pushBackDuration", &B::pushBackDuration, "seconds of the push")
        .Field("ignorePushBackResistance", &B::ignorePushBackResistance, "push whatever the hero's resistance")
        .Field("shakeOnPlayerDamage", &B::shakeOnPlayerDamage, "shake the camera on the hit")
        .Field("shakeDuration", &B::shakeDuration, "seconds of the shake");
}

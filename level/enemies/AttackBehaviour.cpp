#include "level/enemies/AttackBehaviour.h"

ENGINE_REGISTER(AttackBehaviourListener) {
    type.Name("AttackBehaviourListener")
        .Base<engine::Component>()
        .Event("OnAttackStart", &AttackBehaviourListener::OnAttackStart)
        .Event("OnSendAttackDamage", &AttackBehaviourListener::OnSendAttackDamage)
        .Event("OnEndAttack", &AttackBehaviourListener::OnEndAttack);
}

ENGINE_REGISTER(AttackBehaviour) {
    using B = AttackBehaviour;
    type.Name("AttackBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    type.Field("attacksCount", &B::attacksCount, "strikes before the behaviour completes; -1 = no limit")
        .Field("sqrAttackDistance", &B::sqrAttackDistance, "squared reach")
        .Field("attackCooldown", &B::attackCooldown, "seconds between strike starts")
        .Field("firstAttackDelay", &B::firstAttackDelay, "seconds before the first strike")
        .Field("cooldownInterruptsAnimation", &B::cooldownInterruptsAnimation, "false: no new strike while one runs")
        .Field("attackBehaviourListener", &B::attackBehaviourListener, "the component that performs the strikes");
}

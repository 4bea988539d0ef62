#include "combat/ai/EnemyCustomBehaviours.h"

using NorvoKit::AI::CharacterCustomBehaviour;

ENGINE_REGISTER(ChaseCustomBehaviour) {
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
    type.Name("RangeAttackCustomBehaviour")
        .Base<MeleeAttackCustomBehaviour>()
        .Field("projectileTemplate", &B::projectileTemplate, "the projectile")
        .Field("indicatorTemplate", &B::indicatorTemplate, "authored, not used");
}

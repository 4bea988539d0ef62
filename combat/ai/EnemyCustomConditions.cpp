#include "combat/ai/EnemyCustomConditions.h"

using NorvoKit::AI::CustomStateCondition;

ENGINE_REGISTER(DistanceFromPlayerCustomCondition) {
    using C = DistanceFromPlayerCustomCondition;
    engine::Registry::DefineEnum<C::NumberRelations>("DistanceFromPlayerCustomCondition.NumberRelations",
                                                     {{"Equals", 0}, {"GreaterThan", 1}, {"LessThan", 2},
                                                      {"GreaterThanOrEqual", 3}, {"LessThanOrEqual", 4}});
    type.Name("DistanceFromPlayerCustomCondition")
        .Base<CustomStateCondition>()
        .Field("operation", &C::operation, "how the squared distance compares with the target")
        .Field("sqrTargetValue", &C::sqrTargetValue, "squared distance to the hero");
}

ENGINE_REGISTER(PlayerInRangeCondition) {
    type.Name("PlayerInRangeCondition")
        .Base<CustomStateCondition>()
        .Field("detectionRange", &PlayerInRangeCondition::detectionRange, "distance to the hero below which it holds");
}

ENGINE_REGISTER(PlayerOutOfRangeCondition) {
    type.Name("PlayerOutOfRangeCondition")
        .Base<CustomStateCondition>()
        .Field("detectionRange", &PlayerOutOfRangeCondition::detectionRange, "distance to the hero from which it holds");
}

ENGINE_REGISTER(SelfHealthCustomCondition) {
    type.Name("SelfHealthCustomCondition")
        .Base<CustomStateCondition>()
        .Field("targetHealthNormalized", &SelfHealthCustomCondition::targetHealthNormalized, "fraction of the maximum health");
}

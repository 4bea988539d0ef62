#include "combat/ai/EnemyConditions.h"

ENGINE_REGISTER(DistanceFromPlayerCondition) {
    type.Name("DistanceFromPlayerCondition");
    AddValueComparableFields(type);
    type.Field("sqrTargetValue", &DistanceFromPlayerCondition::sqrTargetValue, "squared distance to the hero");
}

ENGINE_REGISTER(SelfHealthCondition) {
    type.Name("SelfHealthCondition");
    AddValueComparableFields(type);
    type.Field("targetHealthNormalized", &SelfHealthCondition::targetHealthNormalized, "fraction of the maximum health");
}

ENGINE_REGISTER(ScriptableFloatCondition) {
    type.Name("ScriptableFloatCondition");
    AddValueComparableFields(type);
    type.Field("targetSF", &ScriptableFloatCondition::targetSF, "the saved number watched")
        .Field("targetValue", &ScriptableFloatCondition::targetValue, "the value it is compared with");
}

ENGINE_REGISTER(PlayerHealthCondition) {
    type.Name("PlayerHealthCondition");
    AddValueComparableFields(type);
    type.Field("targetHealthNormalized", &PlayerHealthCondition::targetHealthNormalized, "fraction of the hero's maximum health");
}

ENGINE_REGISTER(StateElapsedTimeCondition) {
    type.Name("StateElapsedTimeCondition");
    AddValueComparableFields(type);
    type.Field("targetValue", &StateElapsedTimeCondition::targetValue, "seconds in the current state");
}

ENGINE_REGISTER(AttackStateCondition) {
    type.Name("AttackStateCondition");
    AddBoolComparableFields(type);
}

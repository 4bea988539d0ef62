/*
 * Maps the condition type to the kind of check that would watch it and registers the class with
 * its enums. Execute only writes selectedCheck; ElapsedTime maps to None.
 */
#include "combat/ai/StateConditionHandler.h"

#include "engine/data/Registry.h"

void StateConditionHandler::Execute() {
    switch (conditionType) {
        case ConditionType::SelfHealth: selectedCheck = Check::PerFrame; break;
        case ConditionType::DistanceFromPlayer: selectedCheck = Check::PerPhysicsStep; break;
        case ConditionType::ElapsedTime: selectedCheck = Check::None; break;
    }
}

ENGINE_REGISTER(StateConditionHandler) {
    using H = StateConditionHandler;
    engine::Registry::DefineEnum<H::ConditionType>("StateConditionHandler.ConditionType",
                                                   {{"SelfHealth", 0}, {"DistanceFromPlayer", 1}, {"ElapsedTime", 2}});
    // This numbering differs from ValueComparableCondition's: Equal is 2 here and Equals is 0
    // there, so stored numbers cannot be carried from one to the other.
    engine::Registry::DefineEnum<H::NumberRelations>(
        "StateConditionHandler.NumberRelations",
        {{"Greater", 0}, {"GreaterOrEqual", 1}, {"Equal", 2}, {"LessOrEqual", 3}, {"Less", 4}});
    type.Name("StateConditionHandler")
        .Field("conditionType", &H::conditionType, "what it would watch")
        .Field("numberRelation", &H::numberRelation, "how it would compare")
        .Field("targetValue", &H::targetValue, "the value it would compare with")
        .Field("targetPercentage", &H::targetPercentage, "the health share it would compare with")
        .Field("OnObserveCompleted", &H::OnObserveCompleted);
}

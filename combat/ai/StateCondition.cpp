/*
 * Sets up, disarms and compares for the condition bases, whose change-only reporting is in the
 * ConditionParts template. An owner calls Initialize to store the controller and layer, Activate
 * to clear the flag, and later Deactivate. The comparers feed Fulfill and UnFulfill, which drop
 * repeats.
 */
#include "combat/ai/StateCondition.h"

#include "engine/core/Log.h"

namespace NorvoKit::AI {

template <class Root>
void ConditionParts<Root>::LogChange(const char* line) {
    engine::Log::Info(line);
}
// LogChange's body is visible only here, so each asset-type Root needs its own instantiation line
// or it fails to link.
template class ConditionParts<InlineConditionRecord>;
template class ConditionParts<engine::Asset>;

void StateCondition::Initialize(AIController* aiController, int layerIndex) {
    controller = aiController;
    statesLayerIndex = layerIndex;
    OnInitialize();
}

// Clears the flag directly instead of through UnFulfill, so disarming raises no OnUnFulfilled.
void StateCondition::Deactivate() {
    isFulfilled = false;
    OnDeactivate();
}

void CustomStateCondition::Initialize(AIController* aiController, int layerIndex) {
    controller = aiController;
    statesLayer = layerIndex;
    OnInitialize();
}

void CustomStateCondition::Deactivate() { OnDeactivate(); }

}  // namespace NorvoKit::AI

// Equality is exact: 0.5 matches 0.5 but not 0.4999. With LessThan, a measured 3 against a target
// of 5 holds.
bool ValueComparableCondition::CompareValue(float targetValue) const {
    switch (operation) {
        case NumberRelations::Equals: return currentValue == targetValue;
        case NumberRelations::GreaterThan: return currentValue > targetValue;
        case NumberRelations::LessThan: return currentValue < targetValue;
        case NumberRelations::GreaterThanOrEqual: return currentValue >= targetValue;
        case NumberRelations::LessThanOrEqual: return currentValue <= targetValue;
    }
    return false;
}

// With target False, a false value gives false == false, so it fulfils.
void BoolComparableCondition::OnValueChanged(bool boolValue) {
    if (CompareBool(boolValue)) Fulfill();
    else UnFulfill();
}

ENGINE_REGISTER(NorvoKit::AI::CustomStateCondition) {
    using C = NorvoKit::AI::CustomStateCondition;
    engine::Registry::DefineEnum<ValueComparableCondition::NumberRelations>(
        "ValueComparableCondition.NumberRelations",
        {{"Equals", 0}, {"GreaterThan", 1}, {"LessThan", 2}, {"GreaterThanOrEqual", 3}, {"LessThanOrEqual", 4}});
    engine::Registry::DefineEnum<BoolComparableCondition::BoolRelation>("BoolComparableCondition.BoolRelation",
                                                                        {{"False", 0}, {"True", 1}});
    // The casts are needed because these members belong to the ConditionParts base, while the
    // builder is handed pointers typed on C.
    type.Name("NorvoKit.AI.CustomStateCondition")
        .Base<engine::Asset>()
        .Field("updateMethod", static_cast<NorvoKit::AI::UpdateMethod C::*>(&C::updateMethod), "when the transition ticks it")
        .Event("OnFulfilled", static_cast<engine::Event<> C::*>(&C::OnFulfilled))
        .Event("OnUnFulfilled", static_cast<engine::Event<> C::*>(&C::OnUnFulfilled));
}

#include "combat/ai/StateCondition.h"

#include "engine/core/Log.h"

namespace NorvoKit::AI {

void StateCondition::Initialize(AIController* aiController, int layerIndex) {
    controller = aiController;
    statesLayerIndex = layerIndex;
    OnInitialize();
}

void StateCondition::Activate() {
    isFulfilled = false;
    OnActivate();
}

void StateCondition::Deactivate() {
    isFulfilled = false;
    OnDeactivate();
}

void StateCondition::Fulfill() {
    if (isFulfilled) return;
    isFulfilled = true;
    OnFulfilled.Invoke();
}

void StateCondition::UnFulfill() {
    if (!isFulfilled) return;
    isFulfilled = false;
    OnUnFulfilled.Invoke();
}

void CustomStateCondition::Initialize(AIController* aiController, int layerIndex) {
    controller = aiController;
    statesLayer = layerIndex;
    OnInitialize();
}

void CustomStateCondition::Activate() {
    isFulfilled = false;
    OnActivate();
}

void CustomStateCondition::Deactivate() { OnDeactivate(); }

void CustomStateCondition::Fulfill() {
    if (isFulfilled) return;
    engine::Log::Info("Fulfill Condition");
    isFulfilled = true;
    OnFulfilled.Invoke();
}

void CustomStateCondition::UnFulfill() {
    if (!isFulfilled) return;
    engine::Log::Info("UnFulfill Condition");
    isFulfilled = false;
    OnUnFulfilled.Invoke();
}

}  // namespace NorvoKit::AI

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
    type.Name("NorvoKit.AI.CustomStateCondition")
        .Base<engine::Asset>()
        .Field("updateMethod", &C::updateMethod, "when the transition ticks it")
        .Event("OnFulfilled", &C::OnFulfilled)
        .Event("OnUnFulfilled", &C::OnUnFulfilled);
}

#pragma once
// AI conditions: the tests a transition waits on (the hero is near, health fell below half, time
// in the state ran out...). A condition is armed by its transition while the transition's state
// plays; it reports only changes, Fulfill and UnFulfill, either from its ticks (polled
// conditions) or from an event of what it watches (update method None).
//
// As with behaviours, StateCondition is written inline in the enemy's template and
// CustomStateCondition is a data asset copied for each enemy.

#include <type_traits>

#include "combat/ai/UpdateMethod.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "engine/data/Registry.h"

namespace NorvoKit::AI {

class AIController;

class IStateCondition {
public:
    virtual ~IStateCondition() = default;
    virtual void Initialize(AIController* aiController, int layerIndex) = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Fulfill() = 0;
    virtual void UnFulfill() = 0;
    virtual void Tick() = 0;
    virtual UpdateMethod GetUpdateMethod() const = 0;
    virtual bool IsFulfilled() const = 0;
    virtual engine::Event<>& GetOnFulfilledEvent() = 0;
    virtual engine::Event<>& GetOnUnFulfilledEvent() = 0;
};

// The members and plumbing both condition forms share: the update method, the two change events,
// the fulfilled flag, the owner, arming and the change-only reports. `Root` is a plain record
// (inline) or a data asset; the asset form also writes each change to the engine log.
template <class Root>
class ConditionParts : public Root, public IStateCondition {
public:
    UpdateMethod updateMethod = UpdateMethod::PerFrame;
    engine::Event<> OnFulfilled;
    engine::Event<> OnUnFulfilled;
    bool isFulfilled = false;
    AIController* controller = nullptr;

    // Starts unfulfilled, then OnActivate (which may fulfil at once).
    void Activate() override {
        isFulfilled = false;
        OnActivate();
    }
    // Raises OnFulfilled on a change only.
    void Fulfill() override {
        if (isFulfilled) return;
        if constexpr (kIsAsset) LogChange("Fulfill Condition");
        isFulfilled = true;
        OnFulfilled.Invoke();
    }
    // Raises OnUnFulfilled on a change only.
    void UnFulfill() override {
        if (!isFulfilled) return;
        if constexpr (kIsAsset) LogChange("UnFulfill Condition");
        isFulfilled = false;
        OnUnFulfilled.Invoke();
    }
    void Tick() override { OnTick(); }
    UpdateMethod GetUpdateMethod() const override { return updateMethod; }
    bool IsFulfilled() const override { return isFulfilled; }
    engine::Event<>& GetOnFulfilledEvent() override { return OnFulfilled; }
    engine::Event<>& GetOnUnFulfilledEvent() override { return OnUnFulfilled; }

protected:
    static constexpr bool kIsAsset = std::is_base_of_v<engine::Asset, Root>;
    virtual void OnInitialize() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnTick() {}

private:
    static void LogChange(const char* line);
};

// What an inline condition is besides a condition: nothing, a record inside the template.
struct InlineConditionRecord {};

// The inline condition base: a plain serializable record inside a transition of the template;
// `controller` is its owner, set at initialization.
class StateCondition : public ConditionParts<InlineConditionRecord> {
public:
    int statesLayerIndex = 0;

    // Stores both, then OnInitialize.
    void Initialize(AIController* aiController, int layerIndex) override;
    // Unfulfilled again, then OnDeactivate.
    void Deactivate() override;
};

// The data-asset condition base; enemies arm copies, never the asset itself.
class CustomStateCondition : public ConditionParts<engine::Asset> {
public:
    int statesLayer = 0;

    void Initialize(AIController* aiController, int layerIndex) override;
    // OnDeactivate only: the copy keeps its fulfilled flag until it is armed again.
    void Deactivate() override;
};

// Registers the inline base's authored fields on a derived record.
template <class T>
void AddStateConditionFields(engine::ClassBuilder<T>& type) {
    type.Field("updateMethod", static_cast<UpdateMethod T::*>(&T::updateMethod), "when the transition ticks it")
        .Field("OnFulfilled", static_cast<engine::Event<> T::*>(&T::OnFulfilled))
        .Field("OnUnFulfilled", static_cast<engine::Event<> T::*>(&T::OnUnFulfilled));
}

}  // namespace NorvoKit::AI

// A condition that measures a number and compares it with a target.
class ValueComparableCondition : public NorvoKit::AI::StateCondition {
public:
    enum class NumberRelations { Equals = 0, GreaterThan = 1, LessThan = 2, GreaterThanOrEqual = 3, LessThanOrEqual = 4 };
    NumberRelations operation = NumberRelations::Equals;
    float currentValue = 0;  // the last measured value

    // currentValue against targetValue by operation.
    bool CompareValue(float targetValue) const;
};

// A condition that watches a yes/no state and compares it with a target.
class BoolComparableCondition : public NorvoKit::AI::StateCondition {
public:
    enum class BoolRelation { False = 0, True = 1 };
    BoolRelation targetBoolValue = BoolRelation::False;

    // Whether currentBool equals the target.
    bool CompareBool(bool currentBool) const { return currentBool == (targetBoolValue == BoolRelation::True); }
    // Fulfils when boolValue equals the target, else unfulfils.
    void OnValueChanged(bool boolValue);
};

template <class T>
void AddValueComparableFields(engine::ClassBuilder<T>& type) {
    NorvoKit::AI::AddStateConditionFields(type);
    type.Field("operation", static_cast<ValueComparableCondition::NumberRelations T::*>(&T::operation),
               "how the measured value compares with the target");
}

template <class T>
void AddBoolComparableFields(engine::ClassBuilder<T>& type) {
    NorvoKit::AI::AddStateConditionFields(type);
    type.Field("targetBoolValue", static_cast<BoolComparableCondition::BoolRelation T::*>(&T::targetBoolValue),
               "the state that fulfils the condition");
}

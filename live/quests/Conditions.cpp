/*
 * Decides whether saved numbers meet a set of authored rules and keeps owners informed when those
 * numbers change. A check runs downward: the handler asks its containers, a container asks its
 * conditions, and a condition compares two floats. Subscribing takes the same path, but the
 * listener ids end up in the container that made them, so stopping must go through the same
 * handler object that started. Start and stop calls should be paired, because nothing here rejects
 * a second start.
 */
#include "live/quests/Conditions.h"

#include "engine/data/FieldCodecs.h"
#include "engine/data/Registry.h"
#include "kit/core/ScriptableFloat.h"

namespace NorvoKit::Quests {

// A missing number or an empty function leaves no entry, so Count() can be lower than the number
// of conditions.
void ConditionSubscriptions::Add(NorvoKit::ScriptableFloat* number, const ConditionsCallback& callback) {
    if (!number || !callback.onChange) return;
    engine::ListenerId id = number->OnChange.AddListener(callback.onChange);
    entries_.push_back(Entry{engine::Handle<NorvoKit::ScriptableFloat>(number), callback.owner, id});
}

// Removing one entry per call mirrors adding one per condition: two conditions on the same number
// give one owner two entries, and two calls remove them.
bool ConditionSubscriptions::RemoveOne(NorvoKit::ScriptableFloat* number, const void* owner) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->owner != owner || it->number.Get() != number) continue;
        number->OnChange.RemoveListener(it->id);
        // The erase invalidates the iterator, so the loop has to end here.
        entries_.erase(it);
        return true;
    }
    return false;
}

// The handle is tested because a number may be gone before its subscribers.
void ConditionSubscriptions::Clear() {
    for (Entry& e : entries_)
        if (NorvoKit::ScriptableFloat* number = e.number.Get()) number->OnChange.RemoveListener(e.id);
    entries_.clear();
}

// A missing number fails even NotEquals. With a value of 4.5 and an amount of 5, LessThan passes
// and Equals fails, as nothing is rounded.
bool Condition::Check() const {
    NorvoKit::ScriptableFloat* number = floatChange.GetFloat();
    if (!number) return false;
    const float left = number->GetValue();
    const float right = floatChange.GetChangeAmount(false);
    switch (operation) {
        case NumberRelations::Equals: return left == right;
        case NumberRelations::NotEquals: return left != right;
        case NumberRelations::GreaterThan: return left > right;
        case NumberRelations::LessThan: return left < right;
        case NumberRelations::GreaterThanOrEqual: return left >= right;
        case NumberRelations::LessThanOrEqual: return left <= right;
    }
    return false;
}

// Both loops stop at the first deciding condition, so later amounts may not be evaluated. If the
// first condition fails and the second passes, AND returns false after one check and OR returns
// true after two.
bool ConditionsContainer::CheckConditions() const {
    if (!conditions) return true;
    if (checkOperator == CheckOperator::AND) {
        for (const Condition& c : *conditions)
            if (!c.Check()) return false;
        return true;
    }
    if (checkOperator == CheckOperator::OR) {
        for (const Condition& c : *conditions)
            if (c.Check()) return true;
        return false;
    }
    // An operator value outside the enum fails, unlike absent conditions, which passed above.
    return false;
}

// Two conditions on one number make the callback run twice per change, so it must tolerate
// repeated calls.
void ConditionsContainer::StartListeningToConditions(const ConditionsCallback& onChangeAction) {
    if (!conditions) return;
    for (const Condition& c : *conditions) subscriptions_.Add(c.floatChange.GetFloat(), onChangeAction);
}

void ConditionsContainer::StopListeningToConditions(const ConditionsCallback& onChangeAction) {
    if (!conditions) return;
    for (const Condition& c : *conditions) subscriptions_.RemoveOne(c.floatChange.GetFloat(), onChangeAction.owner);
}

// Containers are joined by AND whatever their own operators, so (A or B) and (C or D) takes two OR
// containers.
bool ConditionsHandler::CheckConditions() const {
    if (!containers) return true;
    for (const ConditionsContainer& container : *containers)
        if (!container.CheckConditions()) return false;
    return true;
}

void ConditionsHandler::StartListeningToContainers(const ConditionsCallback& onChangeAction) {
    if (!containers) return;
    // The reference matters: a copied container would start without subscriptions and drop its new
    // ones at the end of each pass.
    for (ConditionsContainer& container : *containers) container.StartListeningToConditions(onChangeAction);
}

void ConditionsHandler::StopListeningToContainers(const ConditionsCallback& onChangeAction) {
    if (!containers) return;
    for (ConditionsContainer& container : *containers) container.StopListeningToConditions(onChangeAction);
}

}  // namespace NorvoKit::Quests

ENGINE_REGISTER(NorvoKit::Quests::Condition) {
    using C = NorvoKit::Quests::Condition;
    engine::Registry::DefineEnum<C::NumberRelations>("NorvoKit.Quests.Condition.NumberRelations",
                                                     {{"Equals", 0}, {"NotEquals", 1}, {"GreaterThan", 2}, {"LessThan", 3},
                                                      {"GreaterThanOrEqual", 4}, {"LessThanOrEqual", 5}});
    type.Name("NorvoKit.Quests.Condition")
        .Field("floatChange", &C::floatChange, "the saved number (left) and the amount (right)")
        .Field("operation", &C::operation, "how the saved number compares with the amount");
}

ENGINE_REGISTER(NorvoKit::Quests::ConditionsContainer) {
    using C = NorvoKit::Quests::ConditionsContainer;
    engine::Registry::DefineEnum<C::CheckOperator>("NorvoKit.Quests.ConditionsContainer.CheckOperator",
                                                   {{"AND", 0}, {"OR", 1}});
    type.Name("NorvoKit.Quests.ConditionsContainer")
        .Field("checkOperator", &C::checkOperator, "AND: every condition; OR: any condition")
        .Field("conditions", &C::conditions, "the conditions, in order; left out passes");
}

// canUnmeetConditions does not affect CheckConditions; the owner applies it, as Quest::CheckLock
// does.
ENGINE_REGISTER(NorvoKit::Quests::ConditionsHandler) {
    using H = NorvoKit::Quests::ConditionsHandler;
    type.Name("NorvoKit.Quests.ConditionsHandler")
        .Field("canUnmeetConditions", &H::canUnmeetConditions, "met conditions may become unmet again")
        .Field("containers", &H::containers, "every container must pass; left out passes");
}

#pragma once
// Conditions on saved numbers, the availability rule shared by loot items, quests and quest
// categories. A Condition compares a saved number's current value (left) with an amount (right,
// fixed or read from its linked equation at check time); a ConditionsContainer combines its
// conditions with AND or OR; a ConditionsHandler passes when every container passes. Owners can
// subscribe a re-check callback to the change event of every saved number their conditions read.
//
// All three are plain values embedded in their owner and copied with it; a copy never carries the
// original's subscriptions. Main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "kit/core/FloatChange.h"

namespace NorvoKit::Quests {

// An owner's re-check: called with the saved number's "hidden" flag on each change. `owner`
// identifies the subscription, so the same owner stops what it started.
struct ConditionsCallback {
    const void* owner = nullptr;
    std::function<void(bool)> onChange;
};

// The change-event subscriptions made for owners; copying a condition does not copy them.
class ConditionSubscriptions {
public:
    ConditionSubscriptions() = default;
    ConditionSubscriptions(const ConditionSubscriptions&) {}
    ConditionSubscriptions& operator=(const ConditionSubscriptions&) { return *this; }
    ~ConditionSubscriptions() { Clear(); }

    void Add(NorvoKit::ScriptableFloat* number, const ConditionsCallback& callback);
    // Removes one subscription of `owner` on `number` (the oldest); false when there is none.
    bool RemoveOne(NorvoKit::ScriptableFloat* number, const void* owner);
    void Clear();
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        engine::Handle<NorvoKit::ScriptableFloat> number;
        const void* owner;
        engine::ListenerId id;
    };
    std::vector<Entry> entries_;
};

class Condition {
public:
    // How the saved number (left) compares with the amount (right).
    enum class NumberRelations { Equals = 0, NotEquals = 1, GreaterThan = 2, LessThan = 3, GreaterThanOrEqual = 4, LessThanOrEqual = 5 };

    FloatChange floatChange;
    NumberRelations operation = NumberRelations::Equals;

    // Compares exactly, as floats; a missing saved number or an unknown relation fails.
    bool Check() const;
};

class ConditionsContainer {
public:
    enum class CheckOperator { AND = 0, OR = 1 };

    CheckOperator checkOperator = CheckOperator::AND;
    // Absent (not authored) passes whatever the operator; empty passes with AND, fails with OR.
    std::optional<std::vector<Condition>> conditions;

    bool CheckConditions() const;
    // Adds the callback to the change event of each condition's saved number, once per condition.
    void StartListeningToConditions(const ConditionsCallback& onChangeAction);
    // Removes what StartListeningToConditions added for the same owner, once per condition.
    void StopListeningToConditions(const ConditionsCallback& onChangeAction);

private:
    ConditionSubscriptions subscriptions_;
};

class ConditionsHandler {
public:
    // False: once the owner found the conditions met they count as met for good.
    bool canUnmeetConditions = false;
    // Absent or empty passes; otherwise every container must pass.
    std::optional<std::vector<ConditionsContainer>> containers;

    bool CheckConditions() const;
    void StartListeningToContainers(const ConditionsCallback& onChangeAction);
    void StopListeningToContainers(const ConditionsCallback& onChangeAction);
    bool CanUnmeetConditions() const { return canUnmeetConditions; }
};

}  // namespace NorvoKit::Quests

/*
 * Keeps an upgrade card's charges, enabled state and availability, and applies the card when it is
 * taken. Init loads the saved state and, for an enabled card with charges, tests the conditions
 * and starts listening to their numbers; each change then leads back to CheckAvailability, which
 * raises an event only when the result flips. Reward spends a charge, calls the subclass's
 * OnReward and then raises the rewarded events. Charges, enabled and unlocked states are written
 * to the preferences as they change, while availability stays in memory.
 */
#include "rewards/awards/Award.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "rewards/awards/AwardsCategory.h"

bool Award::Condition::Check() const {
    NorvoKit::ScriptableFloat* number = Type.Get();
    if (!number) return false;
    const float v = number->GetValue();
    // Equality is exact, so a number built from fractional steps can miss it: 0.1 added ten times
    // in float does not give exactly 1. At a value of 3, GreaterThan 3 fails and
    // GreaterThanOrEqual 3 holds.
    switch (Operation) {
        case NumberRelations::Equals: return v == Value;
        case NumberRelations::GreaterThan: return v > Value;
        case NumberRelations::LessThan: return v < Value;
        case NumberRelations::GreaterThanOrEqual: return v >= Value;
        case NumberRelations::LessThanOrEqual: return v <= Value;
    }
    return false;
}

void Award::Init(AwardsCategory* targetCategory) {
    category = targetCategory;
    isEnabled = engine::PlayerPrefs::GetInt(EnabledKey(), enabledByDefault ? 1 : 0) == 1;
    isAvailable = false;
    // With nothing saved the card starts on its full charges. A maxUsageCount of -1 loads as -1,
    // which passes the zero test below and is never counted down.
    usageCounter = engine::PlayerPrefs::GetInt(CounterKey(), maxUsageCount);
    if (usageCounter == 0) {
        // Used up: nothing to watch until a data reset gives the charges back. A listener set
        // from an earlier scene would only re-check a card that can never be taken.
        StopListening();
        return;
    }
    isUnlocked = engine::PlayerPrefs::GetInt(UnlockedKey(), 0) == 1;
    if (isEnabled) {
        // Tested once before listening, because a condition that already holds would raise no
        // change event to announce it.
        CheckAvailability();
        StartListening();
    } else {
        StopListening();
    }
    isInitialized = true;
}

void Award::CheckAvailability(bool) {
    if (isUnlocked && !canUnmeetConditions) return;
    const bool met = CheckConditions();
    // Several conditions may change without altering the overall result; returning here keeps the
    // two events to real transitions.
    if (met == isAvailable) return;
    isAvailable = met;
    if (met) {
        // Unlocked is set and saved before the event, so a listener that calls IsUnlockedOrEnabled
        // already gets true. Losing availability later does not clear it; OnDataReset does.
        isUnlocked = true;
        engine::PlayerPrefs::SetInt(UnlockedKey(), 1);
        OnBecameAvailable.Invoke(this);
    } else {
        OnBecameUnavailable.Invoke(this);
    }
}

bool Award::CheckConditions() const {
    for (const Condition& c : conditions)
        if (!c.Check()) return false;
    return true;
}

void Award::Reward() {
    if (usageCounter != -1) {
        // The upper bound is at least 0 because std::clamp needs its low limit not to exceed its
        // high one, and maxUsageCount may be -1. The clamp also trims a saved count above a
        // lowered maximum: with 5 saved and a maximum of 3, taking the card leaves 3.
        usageCounter = std::clamp(usageCounter - 1, 0, std::max(maxUsageCount, 0));
        engine::PlayerPrefs::SetInt(CounterKey(), usageCounter);
    }
    if (NorvoKit::ScriptableFloat* counter = capCounterSF.Get()) counter->Add(1, false);
    // The charge and the cap counter are already updated when the effect runs, so code reacting to
    // the effect or to the events below sees the counts after this card.
    OnReward();
    OnRewarded.Invoke();
    OnRewardedId.Invoke(Name());
    OnRewardedSelf.Invoke(this);
}

// The state is saved first and the event comes last. When enabling, OnBecameAvailable can
// therefore arrive before OnEnabled.
void Award::SetEnabled(bool state) {
    isEnabled = state;
    engine::PlayerPrefs::SetInt(EnabledKey(), state ? 1 : 0);
    if (state) {
        CheckAvailability();
        StartListening();
        OnEnabled.Invoke(this);
    } else {
        StopListening();
        OnDisabled.Invoke(this);
    }
}

// Reading the store instead of the fields gives a right answer for a card that Init has not loaded
// yet, whose fields still hold their defaults.
bool Award::IsUnlockedOrEnabled() const {
    if (engine::PlayerPrefs::GetInt(UnlockedKey(), 0) == 1) return true;
    return engine::PlayerPrefs::GetInt(EnabledKey(), enabledByDefault ? 1 : 0) == 1;
}

bool Award::IsCapConditionMet() const {
    NorvoKit::ScriptableFloat* counter = capCounterSF.Get();
    if (!counter) return true;
    // The comparison is strict, and Reward adds 1 per card taken: with a cap of 3, a count of 2
    // allows one more and a count of 3 refuses.
    return counter->GetValue() < counter->GetCap();
}

// Writes the charges and the unlocked state both to memory and to the store, so a later Init reads
// the same values back. The condition listeners are left as they are; Init or SetEnabled sets them
// up again.
void Award::OnDataReset() {
    usageCounter = maxUsageCount;
    engine::PlayerPrefs::SetInt(CounterKey(), usageCounter);
    isUnlocked = false;
    engine::PlayerPrefs::SetInt(UnlockedKey(), 0);
    isAvailable = false;
}

void Award::OnDisable() { StopListening(); }

void Award::StartListening() {
    // One set only: the same card is initialised again by every level scene and may be enabled
    // while it already watches.
    StopListening();
    // Two conditions on the same number add two listeners, each with its own id. One change then
    // runs the check twice, and the second run finds nothing new. Missing numbers get no listener,
    // though Check still fails them.
    for (const Condition& c : conditions)
        if (NorvoKit::ScriptableFloat* number = c.Type.Get())
            conditionListeners_.emplace_back(c.Type, number->OnChange.AddListener(this, &Award::CheckAvailability));
}

void Award::StopListening() {
    // Numbers that no longer resolve are skipped, and the list is cleared regardless, so calling
    // this twice is harmless.
    for (auto& [number, id] : conditionListeners_)
        if (NorvoKit::ScriptableFloat* n = number.Get()) n->OnChange.RemoveListener(id);
    conditionListeners_.clear();
}

void AwardUnlocker::OnReward() {
    if (NorvoKit::ScriptableFloat* target = targetAwardSF.Get()) {
        switch (unlockOperation) {
            case Operation::Set: target->Set(unlockValue, false); break;
            // A target of 10 with unlockValue 1.5 becomes 15. Multiply goes through Set, so
            // listeners get one change with the final value.
            case Operation::Multiply: target->Set(target->GetValue() * unlockValue, false); break;
            case Operation::Add:
                // Deduct is given the positive size: an unlockValue of -3 becomes Deduct(3).
                if (unlockValue > 0) target->Add(unlockValue, false);
                else if (unlockValue < 0) target->Deduct(-unlockValue, false);
                break;
        }
    }
    OnUnlocked.Invoke();
}

ENGINE_REGISTER(Award::Condition) {
    using C = Award::Condition;
    // The numbers repeat the enumerators' values in Award.h; change both together.
    engine::Registry::DefineEnum<C::NumberRelations>(
        "Award.Condition.NumberRelations",
        {{"Equals", 0}, {"GreaterThan", 1}, {"LessThan", 2}, {"GreaterThanOrEqual", 3}, {"LessThanOrEqual", 4}});
    type.Name("Award.Condition")
        .Field("Type", &C::Type, "the saved number tested")
        .Field("Operation", &C::Operation, "how its value compares with Value (exactly)")
        .Field("Value", &C::Value);
}

// Only designer fields are registered. Charges left, the flags and the listeners are run-time
// state that Init rebuilds.
ENGINE_REGISTER(Award) {
    using A = Award;
    engine::Registry::DefineEnum<Badges>("Badges", {{"None", 0},
                                                    {"Damage", 1},
                                                    {"Range", 2},
                                                    {"Speed", 3},
                                                    {"Time", 4},
                                                    {"SecondaryWeapon", 5},
                                                    {"PlayerUpgrade", 6}});
    type.Name("Award")
        .Base<NorvoKit::ResettableAsset>()
        .Field("titleId", &A::titleId, "the card's title in the localization tables")
        .Field("icon", &A::icon, "sprite of the card")
        .Field("badge", &A::badge, "badge shown on the card")
        .Field("newBadge", &A::newBadge, "the card carries the \"new\" marker")
        .Field("enabledByDefault", &A::enabledByDefault, "enabled while nothing is saved")
        .Field("highPriority", &A::highPriority, "offered ahead of ordinary cards")
        .Field("targetAwardSF", &A::targetAwardSF, "the saved number the card changes")
        .Field("capCounterSF", &A::capCounterSF, "optional shared counter of taken cards with a cap")
        .Field("descriptionId", &A::descriptionId, "the card's description in the localization tables")
        .Field("maxUsageCount", &A::maxUsageCount, "charges; -1 is unlimited")
        .Field("conditions", &A::conditions, "all must hold for the card to become available")
        .Field("canUnmeetConditions", &A::canUnmeetConditions, "an unlocked card may become unavailable again")
        .Event("OnEnabled", &A::OnEnabled)
        .Event("OnDisabled", &A::OnDisabled)
        .Event("OnRewarded", &A::OnRewarded)
        .Event("OnRewardedId", &A::OnRewardedId)
        .Event("OnRewardedSelf", &A::OnRewardedSelf)
        .Event("OnBecameAvailable", &A::OnBecameAvailable)
        .Event("OnBecameUnavailable", &A::OnBecameUnavailable)
        .Method("Reward", &A::Reward)
        .Method("SetEnabled", &A::SetEnabled);
}

ENGINE_REGISTER(AwardUnlocker) {
    using U = AwardUnlocker;
    engine::Registry::DefineEnum<U::Operation>("AwardUnlocker.Operation", {{"Add", 0}, {"Multiply", 1}, {"Set", 2}});
    type.Name("AwardUnlocker")
        .Base<Award>()
        .Field("unlockOperation", &U::unlockOperation, "Add, Multiply or Set the target")
        .Field("unlockValue", &U::unlockValue)
        .Event("OnUnlocked", &U::OnUnlocked);
}

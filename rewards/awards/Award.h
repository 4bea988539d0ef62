#pragma once
// Award: an upgrade card the player can take during a run. It carries its title, description,
// icon and badge, how many times it can be taken (its charges, -1 for unlimited), the saved-number
// conditions under which it becomes available, and what taking it does (the abstract OnReward;
// AwardUnlocker changes a saved number). Cards are data assets, so their run-time state lives for
// the whole process; every level scene initialises them again from the preferences store, where
// each card keeps, under its asset name N:
//   N + "_IS_ENABLED_AWARD"  1 enabled, 0 disabled (default enabledByDefault)
//   N + "_COUNTER_AWARD"     charges left, -1 unlimited (default maxUsageCount)
//   N + "_UNLOCKED_AWARD"    1 once its conditions have held while enabled (default 0)
// Availability itself is worked out at run time and never saved.
//
// While enabled and initialised a card watches the change event of every condition's saved
// number. It keeps exactly one set of those listeners however often it is initialised or enabled
// (every level scene initialises the same card again), and drops them when disabled or unloaded.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"

class AwardsCategory;

// The badge kinds a card can wear; AwardBadges maps each to its icon and slot background.
enum class Badges { None = 0, Damage = 1, Range = 2, Speed = 3, Time = 4, SecondaryWeapon = 5, PlayerUpgrade = 6 };

class Award : public NorvoKit::ResettableAsset {
public:
    static constexpr const char* kEnabledKeySuffix = "_IS_ENABLED_AWARD";
    static constexpr const char* kCounterKeySuffix = "_COUNTER_AWARD";
    static constexpr const char* kUnlockedKeySuffix = "_UNLOCKED_AWARD";

    // One test on a saved number: its current value against Value, compared exactly.
    struct Condition {
        enum class NumberRelations { Equals = 0, GreaterThan = 1, LessThan = 2, GreaterThanOrEqual = 3, LessThanOrEqual = 4 };
        engine::Handle<NorvoKit::ScriptableFloat> Type;
        NumberRelations Operation = NumberRelations::Equals;
        float Value = 0;

        // Whether the relation holds; false for a missing number or a relation outside the five.
        bool Check() const;
    };

    // Designer fields, in declaration order.
    NorvoKit::LocalizedString titleId;
    std::string icon;  // sprite name
    Badges badge = Badges::None;
    bool newBadge = false;
    bool enabledByDefault = true;
    bool highPriority = false;
    engine::Handle<NorvoKit::ScriptableFloat> targetAwardSF;
    engine::Handle<NorvoKit::ScriptableFloat> capCounterSF;
    NorvoKit::LocalizedString descriptionId;
    int maxUsageCount = 1;
    std::vector<Condition> conditions;
    bool canUnmeetConditions = false;

    // Run-time state (public as the level-start perks read isEnabled; change it only through
    // SetEnabled).
    int usageCounter = 0;
    bool isEnabled = false;
    bool isInitialized = false;
    bool isUnlocked = false;
    bool isAvailable = false;
    AwardsCategory* category = nullptr;  // assets live as long as the resource store

    engine::Event<Award*> OnEnabled;
    engine::Event<Award*> OnDisabled;
    engine::Event<> OnRewarded;
    engine::Event<std::string> OnRewardedId;  // the card's asset name
    engine::Event<Award*> OnRewardedSelf;
    engine::Event<Award*> OnBecameAvailable;
    engine::Event<Award*> OnBecameUnavailable;

    // Binds the card to its category (none allowed) and loads its saved state; a card with no
    // charges left stops after loading them and stays uninitialised and unavailable.
    void Init(AwardsCategory* targetCategory);
    // Re-evaluates availability (bound to the conditions' change events; the flag is ignored).
    void CheckAvailability(bool hidden = false);
    // True when every condition holds (a card without conditions always meets them).
    bool CheckConditions() const;
    bool IsConditionsMet() const { return CheckConditions(); }
    // Uses one charge (unless unlimited), counts on the cap counter, applies the card and raises
    // the rewarded events. Checks nothing: its callers do.
    void Reward();
    // Saves the enabled state; enabling checks availability and watches the conditions.
    void SetEnabled(bool state);
    void SetEnabledByDefault(bool state) { enabledByDefault = state; }
    // Read from the store at each call: unlocked, else the saved enabled state.
    bool IsUnlockedOrEnabled() const;
    // True without a cap counter; else the counter is below its cap (0 for an uncapped number).
    bool IsCapConditionMet() const;

    void OnDataReset() override;
    // The store releases the card: it stops watching its conditions.
    void OnDisable() override;

    bool IsInitialized() const { return isInitialized; }
    bool IsEnabled() const { return isEnabled; }
    bool IsAvailable() const { return isAvailable; }
    bool IsUnlocked() const { return isUnlocked; }
    AwardsCategory* GetCategory() const { return category; }
    std::string GetTitle() const { return titleId.GetLocalizedString(); }
    std::string GetDescription() const { return descriptionId.GetLocalizedString(); }
    const std::string& GetIcon() const { return icon; }
    int GetUsageCounter() const { return usageCounter; }
    int GetMaxUsages() const { return maxUsageCount; }
    Badges GetBadge() const { return badge; }
    bool HasHighPriority() const { return highPriority; }
    bool ShouldDisplayNewBadge() const { return newBadge; }
    NorvoKit::ScriptableFloat* GetCapCounterSF() const { return capCounterSF.Get(); }
    // Charges are left: unlimited or above 0.
    bool HasCharges() const { return usageCounter == -1 || usageCounter > 0; }
    // How many condition listeners the card holds now (one per condition while it watches).
    size_t ConditionListenerCount() const { return conditionListeners_.size(); }

    std::string EnabledKey() const { return Name() + kEnabledKeySuffix; }
    std::string CounterKey() const { return Name() + kCounterKeySuffix; }
    std::string UnlockedKey() const { return Name() + kUnlockedKeySuffix; }

protected:
    // What taking the card does.
    virtual void OnReward() = 0;

private:
    void StartListening();
    void StopListening();
    std::vector<std::pair<engine::Handle<NorvoKit::ScriptableFloat>, engine::ListenerId>> conditionListeners_;
};

// AwardUnlocker: the card that changes a saved number: Set writes unlockValue, Multiply scales
// the current value by it, Add adds it (or deducts its size when negative; 0 changes nothing).
// OnUnlocked follows every reward, with or without a target.
class AwardUnlocker : public Award {
public:
    enum class Operation { Add = 0, Multiply = 1, Set = 2 };

    Operation unlockOperation = Operation::Add;
    float unlockValue = 0;
    engine::Event<> OnUnlocked;

protected:
    void OnReward() override;
};

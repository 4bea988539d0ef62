#pragma once
// Quest: one task of the quest system (count a saved number's changes, wait for a value, wait for
// a game event). The base owns what every kind shares: its saved state under "<cat>_<q>_*", the
// lock check against its availability conditions, activation by its category, completion with a
// usage limit, the claim of its awards and the reset that offers it again. The kinds
// (QuestKinds.h) decide how progress is tracked and when the quest completes.
//
// The quest system works on copies (Asset::Clone) made by its category, so the authored asset
// never changes at run time; all state below belongs to the copy. Saved keys are composed once,
// when the copy is initialised, so progress saves allocate nothing. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Asset.h"
#include "kit/core/FloatChange.h"
#include "kit/core/LocalizedString.h"
#include "live/quests/Conditions.h"

namespace NorvoKit::Quests {

class QuestsManager;

class Quest : public engine::Asset {
public:
    // How a quest row shows progress.
    enum class ProgressType { None = 0, Bar = 1, XOutOfY = 2 };

    static constexpr const char* PrefsIsActivatedPostfix = "_IsActivated";
    static constexpr const char* PrefsIsCompletedPostfix = "_IsCompleted";
    static constexpr const char* PrefsIsRewardedPostfix = "_IsRewarded";
    static constexpr const char* PrefsIsUnlockedPostfix = "_IsUnlocked";
    static constexpr const char* PrefsRemainingUsageCountPostfix = "_RemainingUsageCount";

    // Authored.
    std::string questID;
    std::string description;
    NorvoKit::LocalizedString descriptionLoc;
    ProgressType progressType = ProgressType::None;
    // Completions allowed; 0 means without limit.
    int maxUsageCount = 0;
    ConditionsHandler conditionHandler;
    std::vector<FloatChange> awards;

    // State of the copy.
    std::string categoryID;
    bool isActivated = false;
    bool isEnabled = false;  // usage left
    bool isUnlocked = false;
    bool isCompleted = false;
    bool isRewarded = false;
    engine::Handle<QuestsManager> questsManager;
    int remainingUsageCount = -1;  // -1: no limit

    engine::Event<Quest*> OnUnlocked;
    engine::Event<Quest*> OnLocked;
    engine::Event<Quest*> OnActivated;
    engine::Event<Quest*> OnDeactivated;
    engine::Event<Quest*> OnCompleted;
    engine::Event<Quest*> OnAwardsClaimed;
    // The displayed description changed (language switch, or a kind's text update).
    engine::Event<> OnDescriptionLangChanged;

    Quest() = default;
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;
    ~Quest() override;

    const std::string& ID() const { return questID; }
    const std::string& CategoryID() const { return categoryID; }
    ProgressType QuestProgressType() const { return progressType; }
    bool IsActivated() const { return isActivated; }
    bool IsCompleted() const { return isCompleted; }
    bool IsRewarded() const { return isRewarded; }
    bool IsUnlocked() const { return isUnlocked; }
    bool IsEnabled() const { return isEnabled; }
    int RemainingUsageCount() const { return remainingUsageCount; }
    const NorvoKit::LocalizedString& DescriptionLoc() const { return descriptionLoc; }

    // Stores the category and manager, keys the award equations and this copy's saved keys.
    void Initialize(const std::string& categoryId, QuestsManager* manager);
    // Loads, checks the lock and follows the conditions' numbers and the language.
    void Enable();
    // Saves and drops both subscriptions.
    void Disable();
    void Load();
    void Save();
    void Pause() { Save(); }
    void Resume() { Load(); }
    // The lock check; `hidden` is ignored.
    void CheckLock(bool hidden);
    void Activate();
    void Deactivate();
    void Complete();
    // Completes the quest whatever its progress (the categories' developer operation).
    void ForceComplete() { Complete(); }
    // Adds every award to its saved number (the hidden flag passes to their change events).
    void ClaimAwards(bool hidden);
    // Back to inactive, uncompleted and unrewarded; the lock and the usage left stay.
    void ResetSavedData();
    const std::vector<FloatChange>& GetAwards() const { return awards; }
    std::vector<FloatChange>& GetAwards() { return awards; }
    const std::string& GetDescription() const { return description; }
    // The localized description (or the plain one when none is set), after the kind's placeholders.
    std::string GetDisplayedDescription() const;

    // The kinds' operations.
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
    virtual void UpdateProgress(int progressValue) = 0;
    virtual void VerifyProgress() = 0;
    virtual void OnComplete() = 0;
    virtual void OnInitialize() = 0;
    virtual void OnSave() {}
    virtual void OnLoad() {}
    virtual void OnClaimAwards() {}
    virtual void OnResetSavedData() {}
    virtual std::string ProcessDescriptionText(const std::string& text) const { return text; }

protected:
    // "<cat>_<q>": the prefix of every key of this copy.
    const std::string& KeyPrefix() const { return keyPrefix_; }
    // Writes one line when the manager's quest logs are on.
    void LogQuest(std::string_view ending) const;
    bool ShowLogs() const;

private:
    void OnLanguageChanged();
    std::string keyPrefix_;
    std::string keyActivated_, keyCompleted_, keyRewarded_, keyUnlocked_, keyRemaining_;
    bool followingConditions_ = false;
    int languageListener_ = 0;
};

}  // namespace NorvoKit::Quests

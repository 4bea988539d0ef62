#pragma once
// QuestsCategory: a group of quests and the rule of which are active. It picks up to
// `maxActiveQuestsCount` available quests (shuffled or in order), counts completions toward
// category rewards the player claims, reuses rewarded quests when it runs short, and is itself
// available only while its conditions hold. TimingQuestsCategory runs a countdown ticked once a
// second: at its end unfinished quests are dropped and new ones picked; it pauses while rewards
// wait to be claimed. ArenaQuestsCategory unlocks the next arena when it completes.
//
// The manager clones each category asset; the copy clones each of its quests at Initialize and
// owns those copies. Saved keys "<cat>_*" are composed once per copy. Besides the authored keys,
// a category saves "<cat>_IsCompleted", so completing again after a restart (when its restore
// finds nothing left to pick) neither repeats its completion work (an arena unlock) nor raises
// OnCompleted; a timed category also saves "<cat>_EndTime", the UTC end of a running period, so
// the time away is taken off once, however often it is loaded. Main thread only.

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "kit/core/FloatChange.h"
#include "live/quests/Conditions.h"
#include "live/quests/Quest.h"

namespace NorvoKit::Quests {

class QuestsManager;

class QuestsCategory : public engine::Asset {
public:
    std::string categoryID;
    // Availability of the category (the data field "ConditionsHandler").
    ConditionsHandler conditionsHandler;
    // Quests one activation picks; -1 means no limit.
    int maxActiveQuestsCount = 3;
    bool shuffleQuests = false;
    bool endlessQuests = false;
    bool autoActivateQuests = false;
    std::vector<FloatChange> rewards;
    // The authored quests; replaced by this copy's own copies at Initialize.
    std::vector<engine::Handle<Quest>> quests;

    int targetcompletedQuestsCount = 3;
    int currentCompletedQuestsCount = 0;
    bool canClaimRewards = false;
    bool isActivated = false;
    bool isUnlocked = false;
    std::vector<Quest*> availableQuests;
    std::vector<Quest*> pickedQuests;
    std::vector<Quest*> activeQuests;
    std::vector<std::string> savedQuestIDs;
    std::unordered_map<std::string, Quest*> questsDic;
    bool isCompleted = false;
    engine::Handle<QuestsManager> questsManager;

    engine::Event<QuestsCategory*> OnBecameAvailable;
    engine::Event<QuestsCategory*> OnBecameUnavailable;
    engine::Event<QuestsCategory*> OnActivated;
    engine::Event<QuestsCategory*> OnDeactivated;
    engine::Event<QuestsCategory*> OnCompleted;
    engine::Event<QuestsCategory*> OnRewardsBecameClaimable;
    engine::Event<QuestsCategory*> OnRewardsClaimed;
    engine::Event<QuestsCategory*> OnNewQuestsActivated;

    QuestsCategory() = default;
    QuestsCategory(const QuestsCategory&) = delete;
    QuestsCategory& operator=(const QuestsCategory&) = delete;
    ~QuestsCategory() override;

    const std::string& ID() const { return categoryID; }
    bool CanClaimAwards() const { return canClaimRewards; }
    bool IsUnlocked() const { return isUnlocked; }
    bool IsCompleted() const { return isCompleted; }
    bool IsActivated() const { return isActivated; }

    // Copies and initialises the quests, keys the rewards and this copy's saved keys.
    void Initialize(QuestsManager* manager);
    void Enable();
    void Disable();
    void Pause();
    void Resume();
    void CheckLock(bool hidden);
    void Activate();
    void Deactivate();
    void ActivateNewQuests();
    void ActivateQuest(Quest* quest);
    void DeactivateQuest(Quest* quest);
    void DeactivateAllActiveQuests();
    void CheckCompletion();
    void Complete();
    void EnableRewardsClaim();
    void ClaimRewards(bool hidden);
    bool HasUnclaimedRewards() const;
    int GetActiveQuestsCount() const;
    const std::vector<Quest*>& GetActiveQuests() const { return activeQuests; }
    const std::vector<engine::Handle<Quest>>& GetQuests() const { return quests; }
    const std::vector<FloatChange>& GetRewards() const { return rewards; }
    int GetTargetQuestsToCompleteCount() const { return targetcompletedQuestsCount; }
    int GetCurrentCompletedQuests() const { return currentCompletedQuestsCount; }
    void ResetRewardedQuests();
    bool HasAnyRewardedQuests() const;
    void ResetCategoryRewardsRequirement();
    // Developer operation: completes every uncompleted quest of the active list.
    void CompleteAllActiveQuests();

    void OnQuestCompleted(Quest* quest);
    virtual void OnQuestAwardsClaimed(Quest* quest);
    void OnQuestBecameAvailable(Quest* quest);
    void OnQuestBecameUnavailable(Quest* quest);

    virtual void Save();
    virtual void Load();
    virtual void OnInitialize() {}
    virtual void OnComplete() {}
    virtual void OnActivateQuest(Quest*) {}
    virtual void OnDeactivateQuest(Quest*) {}
    virtual void OnEnableRewardsClaim() {}
    virtual void OnClaimRewards() {}
    virtual void Tick() {}

protected:
    bool ShowLogs() const;
    void LogCategory(const char* ending) const;
    void StopListeningToClaim(Quest* quest);
    const std::string& KeyOf(const char* postfix);
    std::string keyIsCompleted_;

private:
    struct Links {
        bool completion = false;
        bool claim = false;
        bool availability = false;
    };
    void ListenToCompletion(Quest* quest);
    void StopListeningToCompletion(Quest* quest);
    void ListenToClaim(Quest* quest);
    void MoveToFront(Quest* quest);
    bool InActiveList(const Quest* quest) const;
    void RemoveFromActiveList(Quest* quest);
    const std::string& QuestKey(size_t index);

    std::vector<std::unique_ptr<Quest>> ownedQuests_;
    std::unordered_map<const Quest*, Links> links_;
    std::vector<std::string> questKeys_;
    std::string keyUnlocked_, keyActivated_, keyQuestCount_, keyCanClaim_, keyCurrent_, keyTarget_;
    bool followingConditions_ = false;
};

class TimingQuestsCategory : public QuestsCategory {
public:
    struct CategoryDuration {
        int days = 0;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int64_t TotalSeconds() const {
            return static_cast<int64_t>(days) * 86400 + static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds;
        }
    };
    using Span = std::chrono::duration<double>;
    static constexpr const char* PrefsIsTimerPausedPostfix = "_IsTimerPaused";
    static constexpr const char* PrefsRemainingTimePostfix = "_RemainingTime";
    static constexpr const char* PrefsEndTimePostfix = "_EndTime";

    bool resetTimerOnAllQuestsClaimed = false;
    CategoryDuration categoryDuration;
    bool timerPaused = false;
    Span remainingTime{0};
    engine::Event<bool> OnTimerStateChanged;  // true when paused

    // Once a second: ends the period at 1 second or less left, else takes a second off.
    void Tick() override;
    void SetTimerState(bool isPaused);
    void ResetRemainingTime();
    void LoadRemainingTime();
    void SaveRemainingTime();
    // Takes the time away (from the launch clock) off the remaining time, in whole seconds.
    void RefreshRemainingTime();
    Span GetRemainingTime() const { return remainingTime; }
    const CategoryDuration& GetTimerDuration() const { return categoryDuration; }
    bool IsTimerPaused() const { return timerPaused; }

    void Load() override;
    void Save() override;
    void OnInitialize() override;
    void OnEnableRewardsClaim() override { SetTimerState(true); }
    void OnClaimRewards() override;
    void OnQuestAwardsClaimed(Quest* quest) override;

private:
    std::string keyPaused_, keyRemaining_, keyEnd_;
};

class ArenaQuestsCategory : public QuestsCategory {
public:
    // Unlocks the next arena (the arena service raises the arena trigger and counts it).
    void OnComplete() override;
};

}  // namespace NorvoKit::Quests

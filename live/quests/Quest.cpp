/*
 * Runs the shared life cycle of a quest and writes its state to the player prefs after each
 * change. Initialize must come first because it builds the keys that Load and Save use; Enable
 * then loads, checks the lock and subscribes, and Disable undoes that. Activation, completion,
 * claiming and reset change the flags, call the kind's hook, save, and, except for reset, raise an
 * event. Completion passes through Deactivate, so listeners hear OnDeactivated before OnCompleted.
 */
#include "live/quests/Quest.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/prefs/PlayerPrefs.h"
#include "live/quests/QuestsManager.h"

namespace NorvoKit::Quests {

namespace {
// Saved flags are true only when the stored value is exactly 1.
bool ReadFlag(const std::string& key) { return engine::PlayerPrefs::GetInt(key, 0) == 1; }
void WriteFlag(const std::string& key, bool value) { engine::PlayerPrefs::SetInt(key, value ? 1 : 0); }
}  // namespace

// The language listener captures this, so it must not outlive the quest. The condition
// subscriptions are cleared by their containers' own destruction.
Quest::~Quest() {
    if (languageListener_)
        if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(languageListener_);
}

bool Quest::ShowLogs() const {
    const QuestsManager* manager = questsManager.Get();
    return manager && manager->ShowQuestLogs();
}

// The early return avoids building the string when logs are off or no manager is set.
void Quest::LogQuest(std::string_view ending) const {
    if (!ShowLogs()) return;
    std::string line = "<Color=cyan>Quests System : </color>Quest : \"";
    line += categoryID;
    line += "\"-\"";
    line += Name();
    line += "\" ";
    line += ending;
    engine::Log::Info(line);
}

void Quest::Initialize(const std::string& categoryId, QuestsManager* manager) {
    categoryID = categoryId;
    questsManager = manager;
    // Category "daily" and quest "wins" give "daily_wins", then "daily_wins_IsActivated" and so
    // on. An underscore inside an id could make two quests share keys: "a_b" with "c" and "a" with
    // "b_c" both give "a_b_c".
    keyPrefix_ = categoryID + "_" + questID;
    keyActivated_ = keyPrefix_ + PrefsIsActivatedPostfix;
    keyCompleted_ = keyPrefix_ + PrefsIsCompletedPostfix;
    keyRewarded_ = keyPrefix_ + PrefsIsRewardedPostfix;
    keyUnlocked_ = keyPrefix_ + PrefsIsUnlockedPostfix;
    keyRemaining_ = keyPrefix_ + PrefsRemainingUsageCountPostfix;
    // The award's position is part of its key, so reordering awards changes which saved equation
    // value each one reads.
    for (size_t i = 0; i < awards.size(); ++i) awards[i].InitializeEquationSF(keyPrefix_ + "_Award_" + std::to_string(i));
    OnInitialize();
    LogQuest("is Initialized.");
}

void Quest::Enable() {
    Load();
    // Must follow Load: the check compares against the saved isUnlocked, so a quest unlocked
    // earlier does not announce it again.
    CheckLock(false);
    // The flag keeps a repeated Enable from subscribing twice.
    if (!followingConditions_) {
        conditionHandler.StartListeningToContainers(ConditionsCallback{this, [this](bool hidden) { CheckLock(hidden); }});
        followingConditions_ = true;
    }
    if (!languageListener_)
        if (engine::Localization* loc = engine::GameLocalization::Current())
            languageListener_ = loc->AddChangeListener([this](const std::string&) { OnLanguageChanged(); });
}

void Quest::Disable() {
    Save();
    if (followingConditions_) {
        // Removal matches on the owner alone, so the callback can stay empty.
        conditionHandler.StopListeningToContainers(ConditionsCallback{this, {}});
        followingConditions_ = false;
    }
    if (languageListener_) {
        if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(languageListener_);
        languageListener_ = 0;
    }
}

void Quest::OnLanguageChanged() { OnDescriptionLangChanged.Invoke(); }

void Quest::Load() {
    isActivated = ReadFlag(keyActivated_);
    isCompleted = ReadFlag(keyCompleted_);
    isRewarded = ReadFlag(keyRewarded_);
    isUnlocked = ReadFlag(keyUnlocked_);
    // Without a saved count, a limit of 3 starts at 3 and a limit of 0 starts at -1, meaning
    // unlimited. A count of 0 means used up, which is why it cannot also stand for unlimited.
    remainingUsageCount = engine::PlayerPrefs::GetInt(keyRemaining_, maxUsageCount == 0 ? -1 : maxUsageCount);
    isEnabled = remainingUsageCount > 0 || remainingUsageCount == -1;
    // Award equation values are read only while active, matching the condition under which Save
    // writes them.
    if (isActivated)
        for (FloatChange& award : awards) award.LoadEquationSFValue();
    OnLoad();
    LogQuest("is Loaded.");
}

void Quest::Save() {
    WriteFlag(keyActivated_, isActivated);
    WriteFlag(keyCompleted_, isCompleted);
    WriteFlag(keyRewarded_, isRewarded);
    WriteFlag(keyUnlocked_, isUnlocked);
    engine::PlayerPrefs::SetInt(keyRemaining_, remainingUsageCount);
    if (isActivated)
        for (FloatChange& award : awards) award.SaveEquationSFValue();
    OnSave();
    LogQuest("is Saved.");
}

// A used-up quest raises OnLocked on each call and leaves isUnlocked as it was. Otherwise an event
// goes out only when the result differs from the stored flag, after saving, so listeners find the
// new state already stored.
void Quest::CheckLock(bool) {
    if (!isEnabled) {
        OnLocked.Invoke(this);
        return;
    }
    // This makes an unlock permanent unless the conditions are allowed to become unmet.
    if (isUnlocked && !conditionHandler.CanUnmeetConditions()) return;
    const bool unlocked = conditionHandler.CheckConditions();
    if (unlocked == isUnlocked) return;
    isUnlocked = unlocked;
    Save();
    if (isUnlocked) OnUnlocked.Invoke(this);
    else OnLocked.Invoke(this);
}

void Quest::Activate() {
    // Set before the hook, because a kind may complete the quest inside OnActivate, which clears
    // the flag again; setting it afterwards would leave a completed quest active.
    isActivated = true;
    OnActivate();
    Save();
    OnActivated.Invoke(this);
    LogQuest("is Activated.");
}

void Quest::Deactivate() {
    isActivated = false;
    OnDeactivate();
    Save();
    OnDeactivated.Invoke(this);
    LogQuest("is Deactivated.");
}

void Quest::Complete() {
    isCompleted = true;
    // A limit of 2 goes 2, 1, 0; the unlimited -1 is not above 0 and never moves.
    if (remainingUsageCount > 0) --remainingUsageCount;
    // Saving before Deactivate stores the completion while the quest is still active, so the award
    // equation values are written too.
    Save();
    Deactivate();
    OnComplete();
    isEnabled = remainingUsageCount > 0 || remainingUsageCount == -1;
    // With no usage left this call takes the first branch of CheckLock and raises OnLocked, before
    // OnCompleted goes out.
    if (!isEnabled) CheckLock(false);
    OnCompleted.Invoke(this);
    LogQuest("is Completed.");
}

void Quest::ClaimAwards(bool hidden) {
    isRewarded = true;
    // Each award is added before its saved equation value is cleared. An award without a number is
    // skipped, but its saved value is still cleared.
    for (FloatChange& award : awards) {
        if (award.GetFloat()) award.Add(hidden);
        award.ClearSavedEquationSFValue();
    }
    OnClaimAwards();
    Save();
    OnAwardsClaimed.Invoke(this);
    LogQuest("Awards are Claimed.");
}

void Quest::ResetSavedData() {
    // Cleared before the final Save, which would otherwise write the award equation values back.
    isActivated = false;
    isCompleted = false;
    isRewarded = false;
    for (FloatChange& award : awards) award.ClearSavedEquationSFValue();
    OnResetSavedData();
    Save();
}

// Both text sources pass through the kind's placeholder step, so the plain description may hold
// placeholders too.
std::string Quest::GetDisplayedDescription() const {
    return ProcessDescriptionText(descriptionLoc.IsEmpty() ? description : descriptionLoc.GetLocalizedString());
}

}  // namespace NorvoKit::Quests

ENGINE_REGISTER(NorvoKit::Quests::Quest) {
    using Q = NorvoKit::Quests::Quest;
    engine::Registry::DefineEnum<Q::ProgressType>("NorvoKit.Quests.Quest.ProgressType", {{"None", 0}, {"Bar", 1}, {"XOutOfY", 2}});
    type.Name("NorvoKit.Quests.Quest")
        .Base<engine::Asset>()
        .Field("questID", &Q::questID, "unique within its category; part of every saved key (no \"_\")")
        .Field("description", &Q::description, "plain description, used when descriptionLoc is empty")
        .Field("descriptionLoc", &Q::descriptionLoc, "localized description; may hold {VALUE}")
        .Field("progressType", &Q::progressType, "how a quest row shows progress")
        .Field("maxUsageCount", &Q::maxUsageCount, "completions allowed; 0 means without limit")
        .Field("conditionHandler", &Q::conditionHandler, "availability conditions")
        .Field("awards", &Q::awards, "what claiming adds, in order")
        .Method("ForceComplete", &Q::ForceComplete);
}

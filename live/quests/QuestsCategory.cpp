/*
 * Runs a category of quests: it clones the authored quests, keeps a pool of available ones and a
 * list of active ones, picks sets from the pool, counts completions and opens the category's
 * rewards. Initialize comes first, since it builds the copies and the saved-key names; Enable then
 * loads the saved state and follows the quests' locks, and Activate restores the saved active list
 * or picks a new one. After that, quest events drive it: a completion raises the count, a claim
 * removes the quest, and either may pick again. The timing variant wraps this in a countdown that
 * ends a period, and the arena variant unlocks an arena on completion.
 */
#include "live/quests/QuestsCategory.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/QHelper.h"
#include "level/arenas/ArenaManager.h"
#include "live/TimeSpanText.h"
#include "live/quests/QuestsManager.h"
#include "services/clock/DateTimeManager.h"
#include "services/clock/UtcTimeText.h"

namespace NorvoKit::Quests {

namespace {
// A key that was never saved reads as false, and so does any stored number other than 1.
bool ReadFlag(const std::string& key) { return engine::PlayerPrefs::GetInt(key, 0) == 1; }
void WriteFlag(const std::string& key, bool value) { engine::PlayerPrefs::SetInt(key, value ? 1 : 0); }
constexpr const char* kPrefix = "<Color=cyan>Quests System : </color>";
}  // namespace

QuestsCategory::~QuestsCategory() {
    // The copies go with the category; cut what they and the conditions still hold of it.
    for (auto& q : ownedQuests_) {
        q->OnCompleted.RemoveAllListeners();
        q->OnAwardsClaimed.RemoveAllListeners();
        q->OnUnlocked.RemoveAllListeners();
        q->OnLocked.RemoveAllListeners();
    }
}

// Having no manager means no logs, not an error.
bool QuestsCategory::ShowLogs() const {
    const QuestsManager* manager = questsManager.Get();
    return manager && manager->ShowCategoryLogs();
}

void QuestsCategory::LogCategory(const char* ending) const {
    if (!ShowLogs()) return;
    engine::Log::Info(std::string(kPrefix) + "Category : \"" + categoryID + "\"" + ending);
}

// Swaps the authored quests for copies owned by the category, so progress is kept on the copies.
// The saved-key names are built here too, and Load and Save use them, so both need this to have
// run.
void QuestsCategory::Initialize(QuestsManager* manager) {
    questsManager = manager;
    questsDic.clear();
    activeQuests.clear();
    ownedQuests_.clear();
    links_.clear();
    std::vector<engine::Handle<Quest>> copies;
    for (const engine::Handle<Quest>& authored : quests) {
        const Quest* original = authored.Get();
        if (!original) continue;
        // The id is how Activate finds a saved quest again, so it has to name one quest. The first
        // quest with an id wins.
        if (questsDic.count(original->questID)) {
            engine::Log::Error(std::string(kPrefix) + "Category : \"" + categoryID + "\" has two quests with the id \"" +
                               original->questID + "\"; the later one (" + original->Name() + ") is left out.");
            continue;
        }
        std::unique_ptr<Quest> copy = original->CloneAs<Quest>();
        if (!copy) continue;
        copy->Initialize(categoryID, manager);
        // The map, the links and the handle all refer to the copy by address. Moving the
        // unique_ptr into ownedQuests_ afterwards passes on ownership without moving the quest
        // itself, so those addresses stay valid.
        questsDic.emplace(copy->questID, copy.get());
        links_.emplace(copy.get(), Links{});
        copies.emplace_back(copy.get());
        ownedQuests_.push_back(std::move(copy));
    }
    // From here the category walks its copies. Null entries, repeated ids and failed clones are
    // gone, so an index here may differ from the authored one.
    quests = std::move(copies);
    availableQuests.reserve(quests.size());
    pickedQuests.reserve(quests.size());
    activeQuests.reserve(quests.size());
    // Rewards are named by position: in a category "Daily" the first gets "Daily_Reward_0".
    // Inserting one at the front shifts the names of all the rest.
    for (size_t i = 0; i < rewards.size(); ++i) rewards[i].InitializeEquationSF(categoryID + "_Reward_" + std::to_string(i));
    keyUnlocked_ = categoryID + "_IsUnlocked";
    keyActivated_ = categoryID + "_IsActivated";
    keyQuestCount_ = categoryID + "_QuestCount";
    keyCanClaim_ = categoryID + "_CanClaimRewards";
    keyCurrent_ = categoryID + "_CurrentCompletedQuestsCount";
    keyTarget_ = categoryID + "_TargetCompletedQuestsCount";
    keyIsCompleted_ = categoryID + "_IsCompleted";
    for (size_t i = 0; i < quests.size(); ++i) QuestKey(i);
    OnInitialize();
    LogCategory(" is Initialized");
}

// Builds key names on demand and keeps them: asking for index 3 with an empty cache adds 0 to 3.
// Load may ask past the number of quests when a longer list was saved. Use the reference at once,
// since a later call with a higher index may grow the cache.
const std::string& QuestsCategory::QuestKey(size_t index) {
    while (questKeys_.size() <= index) questKeys_.push_back(categoryID + "_Quest_" + std::to_string(questKeys_.size()));
    return questKeys_[index];
}

// ---- saved state ----

void QuestsCategory::Load() {
    isUnlocked = ReadFlag(keyUnlocked_);
    isActivated = ReadFlag(keyActivated_);
    canClaimRewards = ReadFlag(keyCanClaim_);
    currentCompletedQuestsCount = engine::PlayerPrefs::GetInt(keyCurrent_, 0);
    // Without a saved target, the size of a set is the target: a category that picks 3 quests
    // needs 3 completions.
    targetcompletedQuestsCount = engine::PlayerPrefs::GetInt(keyTarget_, maxActiveQuestsCount);
    const int count = std::max(0, engine::PlayerPrefs::GetInt(keyQuestCount_, 0));
    // Only the ids are read here. activeQuests stays as it is until Activate turns the ids back
    // into quests.
    savedQuestIDs.clear();
    for (int i = 0; i < count; ++i) savedQuestIDs.push_back(engine::PlayerPrefs::GetString(QuestKey(static_cast<size_t>(i))));
    for (FloatChange& reward : rewards) reward.LoadEquationSFValue();
    LogCategory(" is Loaded");
}

void QuestsCategory::Save() {
    WriteFlag(keyUnlocked_, isUnlocked);
    WriteFlag(keyActivated_, isActivated);
    // The count decides how many ids Load reads. When the list shrinks from 3 to 1, the ids at 1
    // and 2 stay in the prefs but are ignored.
    engine::PlayerPrefs::SetInt(keyQuestCount_, static_cast<int>(activeQuests.size()));
    WriteFlag(keyCanClaim_, canClaimRewards);
    engine::PlayerPrefs::SetInt(keyCurrent_, currentCompletedQuestsCount);
    engine::PlayerPrefs::SetInt(keyTarget_, targetcompletedQuestsCount);
    for (size_t i = 0; i < activeQuests.size(); ++i) engine::PlayerPrefs::SetString(QuestKey(i), activeQuests[i]->questID);
    for (FloatChange& reward : rewards) reward.SaveEquationSFValue();
    LogCategory(" is Saved");
}

// ---- enabling and availability ----

void QuestsCategory::Enable() {
    // Load has to come before CheckLock, which compares against isUnlocked and saves on a change;
    // the other way round it would write unloaded state over the saved one.
    Load();
    CheckLock(false);
    for (const engine::Handle<Quest>& handle : quests) {
        Quest* q = handle.Get();
        if (!q) continue;
        q->Enable();
        Links& links = links_[q];
        // The flag keeps a second Enable from adding the same listeners twice.
        if (!links.availability) {
            q->OnUnlocked.AddListener(this, &QuestsCategory::OnQuestBecameAvailable);
            q->OnLocked.AddListener(this, &QuestsCategory::OnQuestBecameUnavailable);
            links.availability = true;
        }
        // The events tell of later changes, so the quest's present state is applied by hand once.
        // Both handlers accept being told the same thing again.
        if (q->IsUnlocked()) OnQuestBecameAvailable(q);
        else OnQuestBecameUnavailable(q);
    }
    if (!followingConditions_) {
        conditionsHandler.StartListeningToContainers(ConditionsCallback{this, [this](bool hidden) { CheckLock(hidden); }});
        followingConditions_ = true;
    }
    LogCategory(" is Enabled");
}

// Undoes the lock and condition listeners of Enable and clears their flags, so a later Enable adds
// them again. Completion and claim listeners are left in place.
void QuestsCategory::Disable() {
    Save();
    for (const engine::Handle<Quest>& handle : quests) {
        Quest* q = handle.Get();
        if (!q) continue;
        q->Disable();
        Links& links = links_[q];
        if (links.availability) {
            q->OnUnlocked.RemoveListener(this, &QuestsCategory::OnQuestBecameAvailable);
            q->OnLocked.RemoveListener(this, &QuestsCategory::OnQuestBecameUnavailable);
            links.availability = false;
        }
    }
    if (followingConditions_) {
        conditionsHandler.StopListeningToContainers(ConditionsCallback{this, {}});
        followingConditions_ = false;
    }
    LogCategory(" is Disabled");
}

void QuestsCategory::Pause() {
    Save();
    for (const engine::Handle<Quest>& handle : quests)
        if (Quest* q = handle.Get()) q->Pause();
}

// Brings back the flags and counts that Pause saved. The active list is not rebuilt, since Load
// refills savedQuestIDs, which Activate consumes.
void QuestsCategory::Resume() {
    Load();
    for (const engine::Handle<Quest>& handle : quests)
        if (Quest* q = handle.Get()) q->Resume();
}

void QuestsCategory::CheckLock(bool) {
    // Once unlocked, the category stays so unless its conditions are of the kind that can be unmet
    // again.
    if (isUnlocked && !conditionsHandler.CanUnmeetConditions()) return;
    const bool unlocked = conditionsHandler.CheckConditions();
    if (unlocked == isUnlocked) return;
    isUnlocked = unlocked;
    // Saved before the event goes out, so a listener that reads the prefs finds the new state. No
    // change means neither a save nor an event.
    Save();
    if (isUnlocked) OnBecameAvailable.Invoke(this);
    else OnBecameUnavailable.Invoke(this);
}

void QuestsCategory::OnQuestBecameAvailable(Quest* quest) {
    // A completed quest still waiting for its claim stays out of the pool. A claimed one may
    // enter, and ActivateNewQuests passes over it until it is reset.
    if (quest->IsCompleted() && !quest->IsRewarded()) return;
    if (std::find(availableQuests.begin(), availableQuests.end(), quest) == availableQuests.end()) availableQuests.push_back(quest);
    if (ShowLogs()) engine::Log::Info(std::string(kPrefix) + "Quest : \"" + quest->GetDescription() + "\" Became available.");
}

// Touches the pool alone: a quest that is already active stays active when it locks.
void QuestsCategory::OnQuestBecameUnavailable(Quest* quest) {
    auto it = std::find(availableQuests.begin(), availableQuests.end(), quest);
    if (it != availableQuests.end()) availableQuests.erase(it);
    if (ShowLogs()) engine::Log::Info(std::string(kPrefix) + "Quest : \"" + quest->GetDescription() + "\" Became unavailable.");
}

// ---- listening to quests ----

void QuestsCategory::ListenToCompletion(Quest* quest) {
    Links& links = links_[quest];
    if (links.completion) return;
    quest->OnCompleted.AddListener(this, &QuestsCategory::OnQuestCompleted);
    links.completion = true;
}

void QuestsCategory::StopListeningToCompletion(Quest* quest) {
    Links& links = links_[quest];
    if (!links.completion) return;
    quest->OnCompleted.RemoveListener(this, &QuestsCategory::OnQuestCompleted);
    links.completion = false;
}

// Works like ListenToCompletion with a flag of its own. OnQuestCompleted hands a quest over from
// that subscription to this one.
void QuestsCategory::ListenToClaim(Quest* quest) {
    Links& links = links_[quest];
    if (links.claim) return;
    quest->OnAwardsClaimed.AddListener(this, &QuestsCategory::OnQuestAwardsClaimed);
    links.claim = true;
}

void QuestsCategory::StopListeningToClaim(Quest* quest) {
    Links& links = links_[quest];
    if (!links.claim) return;
    quest->OnAwardsClaimed.RemoveListener(this, &QuestsCategory::OnQuestAwardsClaimed);
    links.claim = false;
}

bool QuestsCategory::InActiveList(const Quest* quest) const {
    return std::find(activeQuests.begin(), activeQuests.end(), quest) != activeQuests.end();
}

void QuestsCategory::RemoveFromActiveList(Quest* quest) {
    auto it = std::find(activeQuests.begin(), activeQuests.end(), quest);
    if (it != activeQuests.end()) activeQuests.erase(it);
}

void QuestsCategory::MoveToFront(Quest* quest) {
    auto it = std::find(activeQuests.begin(), activeQuests.end(), quest);
    // Rotating the range up to and including the quest puts it first and keeps the order of the
    // others: moving c in [a, b, c] gives [c, a, b].
    if (it != activeQuests.end()) std::rotate(activeQuests.begin(), it, it + 1);
}

// ---- activation ----

void QuestsCategory::Activate() {
    isActivated = true;
    // No saved ids means a first run or a list that was empty when saved, so a fresh set is
    // picked.
    if (savedQuestIDs.empty()) {
        ActivateNewQuests();
    } else {
        // Restore the saved active list. A completed quest waiting for its claim goes back in
        // without being activated again: activating it would let a quest whose number still
        // stands on its target complete (and use up a completion) a second time.
        for (const std::string& id : savedQuestIDs) {
            auto it = questsDic.find(id);
            if (it == questsDic.end()) {
                engine::Log::Warning(std::string(kPrefix) + "Category : \"" + categoryID + "\" has a saved quest id \"" + id +
                                     "\" that names none of its quests; it is skipped.");
                continue;
            }
            Quest* q = it->second;
            if (q->IsCompleted()) {
                if (!InActiveList(q)) activeQuests.push_back(q);
            } else {
                ActivateQuest(q);
            }
        }
        // Walks by index because ActivateNewQuests may append to activeQuests inside the loop,
        // which would invalidate an iterator.
        for (size_t i = 0; i < activeQuests.size(); ++i) {
            Quest* q = activeQuests[i];
            if (!q->IsCompleted()) continue;
            // GetActiveQuestsCount counts activated quests, so a completed one must not stay
            // activated and take up a place.
            if (q->IsActivated()) q->Deactivate();
            StopListeningToCompletion(q);
            if (!q->IsRewarded()) ListenToClaim(q);
            CheckCompletion();
            if (autoActivateQuests) ActivateNewQuests();
            else if (currentCompletedQuestsCount >= targetcompletedQuestsCount) EnableRewardsClaim();
        }
    }
    Save();
    OnActivated.Invoke(this);
    LogCategory(" is Activated");
}

void QuestsCategory::ActivateNewQuests() {
    if (maxActiveQuestsCount != -1 && GetActiveQuestsCount() == maxActiveQuestsCount) return;
    // While the category's rewards wait to be claimed, no new set starts; ClaimRewards clears the
    // flag before it picks.
    if (canClaimRewards) return;
    pickedQuests.clear();
    // With a set size of 3 and 2 quests in the pool, the claimed quests are reset before picking.
    // The pool's size includes completed quests that the loop below passes over.
    if (maxActiveQuestsCount != -1 && static_cast<int>(availableQuests.size()) < maxActiveQuestsCount) ResetRewardedQuests();
    if (shuffleQuests) QHelper::ShuffleList(availableQuests);
    // This walk gathers without activating. A quest may complete inside its activation and lead
    // back here, where the pool can be shuffled in the middle of the loop.
    for (Quest* q : availableQuests) {
        if (maxActiveQuestsCount != -1 && static_cast<int>(pickedQuests.size()) >= maxActiveQuestsCount) break;
        if (!q->IsActivated() && !q->IsCompleted()) pickedQuests.push_back(q);
    }
    if (pickedQuests.empty()) {
        if (!endlessQuests) {
            // Recycling asks for at least one claimed quest first; without that test, an endless
            // category with nothing to pick would keep calling itself.
            Complete();
        } else if (HasAnyRewardedQuests()) {
            ResetRewardedQuests();
            ActivateNewQuests();
        }
        currentCompletedQuestsCount = 0;
    } else {
        // The new set's count starts here, so a quest completing inside its own activation
        // (a number already on its target) counts toward it. A copy of the picks: such a
        // completion may pick again (auto-activation).
        currentCompletedQuestsCount = 0;
        const std::vector<Quest*> picked = pickedQuests;
        for (Quest* q : picked) ActivateQuest(q);
    }
    Save();
    OnNewQuestsActivated.Invoke(this);
}

void QuestsCategory::ActivateQuest(Quest* quest) {
    if (!quest || InActiveList(quest)) return;
    // Listed before it is activated, so a completion raised inside Activate finds the quest there
    // to move to the front. A quest already in the list was turned away above, which keeps entries
    // unique.
    activeQuests.push_back(quest);
    // Listen first: a quest may complete inside its own activation (a number already on target).
    ListenToCompletion(quest);
    quest->Activate();
    OnActivateQuest(quest);
    Save();
}

void QuestsCategory::DeactivateQuest(Quest* quest) {
    if (!quest || !InActiveList(quest)) return;
    // Listening stops first, so nothing the quest raises while being deactivated can count as a
    // completion.
    StopListeningToCompletion(quest);
    RemoveFromActiveList(quest);
    quest->Deactivate();
    OnDeactivateQuest(quest);
    Save();
}

void QuestsCategory::DeactivateAllActiveQuests() {
    // Goes backwards because a removal shifts the entries after it, and checks the bound again in
    // case more than one has gone. With [a, b, c] and b waiting for its claim, c goes, b is passed
    // over, a goes, and [b] remains.
    for (size_t i = activeQuests.size(); i-- > 0;) {
        if (i >= activeQuests.size()) continue;
        Quest* q = activeQuests[i];
        if (q->IsCompleted() && !q->IsRewarded()) continue;  // stays for the player to claim
        DeactivateQuest(q);
    }
}

void QuestsCategory::Deactivate() {
    isActivated = false;
    DeactivateAllActiveQuests();
    Save();
    OnDeactivated.Invoke(this);
    LogCategory(" is Deactivated");
}

// ---- completion and claims ----

void QuestsCategory::OnQuestCompleted(Quest* quest) {
    StopListeningToCompletion(quest);
    ListenToClaim(quest);
    MoveToFront(quest);
    ++currentCompletedQuestsCount;
    Save();
    CheckCompletion();
    if (autoActivateQuests) ActivateNewQuests();
    else if (currentCompletedQuestsCount >= targetcompletedQuestsCount) EnableRewardsClaim();
}

// A finished quest leaves the active list here, at its claim, not at its completion. The shorter
// list is saved before new quests are picked.
void QuestsCategory::OnQuestAwardsClaimed(Quest* quest) {
    StopListeningToClaim(quest);
    RemoveFromActiveList(quest);
    Save();
    if (autoActivateQuests) ActivateNewQuests();
}

// Completes the category once no quest is left uncompleted, claimed or not. A category without
// quests passes the loop as well, while an endless one stops at the first line.
void QuestsCategory::CheckCompletion() {
    if (endlessQuests) return;
    for (const engine::Handle<Quest>& handle : quests)
        if (const Quest* q = handle.Get(); q && !q->IsCompleted()) return;
    Complete();
}

void QuestsCategory::Complete() {
    // The stored flag, not the member, decides whether the completion work runs, so it runs once
    // across sessions. isCompleted is still set on a repeat, because ClaimRewards reads it.
    const bool completedBefore = ReadFlag(keyIsCompleted_);
    isCompleted = true;
    if (completedBefore) {
        // Completed in an earlier session (or earlier in this one): its work is done already.
        Save();
        return;
    }
    // Written before the hook and the event, so a call that comes back here from either one stops
    // at the check above.
    WriteFlag(keyIsCompleted_, true);
    OnComplete();
    Save();
    OnCompleted.Invoke(this);
    LogCategory(" is Completed");
}

// The flag set here also holds back ActivateNewQuests until the claim.
void QuestsCategory::EnableRewardsClaim() {
    canClaimRewards = true;
    OnEnableRewardsClaim();
    OnRewardsBecameClaimable.Invoke(this);
}

void QuestsCategory::ClaimRewards(bool hidden) {
    // Cleared first, since ActivateNewQuests below returns at once while it is set.
    canClaimRewards = false;
    for (FloatChange& reward : rewards) {
        // A reward without a saved number pays nothing, yet its saved equation value is cleared
        // all the same.
        if (reward.GetFloat()) reward.Add(hidden);
        reward.ClearSavedEquationSFValue();
    }
    // A new set starts here when the active list is empty; a quest that is still listed, even one
    // just waiting for its claim, holds it back.
    if (!isCompleted && activeQuests.empty()) ActivateNewQuests();
    OnClaimRewards();
    Save();
    OnRewardsClaimed.Invoke(this);
}

// True for either kind of debt: the category's own rewards, or the awards of any completed quest,
// whether or not it is in the active list.
bool QuestsCategory::HasUnclaimedRewards() const {
    if (canClaimRewards) return true;
    for (const engine::Handle<Quest>& handle : quests)
        if (const Quest* q = handle.Get(); q && q->IsCompleted() && !q->IsRewarded()) return true;
    return false;
}

// Can be less than the list's size, because finished quests stay listed until they are claimed.
int QuestsCategory::GetActiveQuestsCount() const {
    int n = 0;
    for (const Quest* q : activeQuests) n += q->IsActivated() ? 1 : 0;
    return n;
}

// Completed quests that are still unclaimed are left alone, so their awards are not lost to the
// reset.
void QuestsCategory::ResetRewardedQuests() {
    for (const engine::Handle<Quest>& handle : quests)
        if (Quest* q = handle.Get(); q && q->IsRewarded()) q->ResetSavedData();
}

bool QuestsCategory::HasAnyRewardedQuests() const {
    for (const engine::Handle<Quest>& handle : quests)
        if (const Quest* q = handle.Get(); q && q->IsRewarded()) return true;
    return false;
}

// Starts the count over but leaves the target as it is, and rewards already open stay claimable.
void QuestsCategory::ResetCategoryRewardsRequirement() {
    currentCompletedQuestsCount = 0;
    Save();
}

void QuestsCategory::CompleteAllActiveQuests() {
    // Works on a copy, since a completion reorders activeQuests and may add to it. Quests picked
    // along the way are not in the copy and are not forced; one that has left the list meanwhile
    // is skipped.
    const std::vector<Quest*> active = activeQuests;
    for (Quest* q : active)
        if (!q->IsCompleted() && InActiveList(q)) q->ForceComplete();
}

// ---- TimingQuestsCategory ----

namespace {
// Uses the clock set on DateTimeManager if there is one, else the system clock.
DateTimeManager::TimePoint Now() { return DateTimeManager::clock ? DateTimeManager::clock() : std::chrono::system_clock::now(); }
}  // namespace

void TimingQuestsCategory::OnInitialize() {
    keyPaused_ = categoryID + PrefsIsTimerPausedPostfix;
    keyRemaining_ = categoryID + PrefsRemainingTimePostfix;
    keyEnd_ = categoryID + PrefsEndTimePostfix;
}

// Takes off one second per call, so it expects to be called once a second. From 3 seconds, two
// calls lead to 1 and the third ends the period. A time below zero, as after a long absence, ends
// it on the first call.
void TimingQuestsCategory::Tick() {
    if (timerPaused) return;
    if (remainingTime.count() <= 1.0) {
        DeactivateAllActiveQuests();
        // Deactivation has left completed, unclaimed quests in place. If anything is owed, the
        // timer stops here and a claim starts the next period; otherwise the next period begins at
        // once.
        if (HasUnclaimedRewards()) {
            SetTimerState(true);
            return;
        }
        ResetRemainingTime();
        ActivateNewQuests();
        return;
    }
    remainingTime -= Span(1.0);
}

void TimingQuestsCategory::SetTimerState(bool isPaused) {
    timerPaused = isPaused;
    // The flag is set before saving because SaveRemainingTime writes a new end time just when the
    // timer runs. Resuming with 90 seconds left therefore stores an end 90 seconds from now.
    Save();
    OnTimerStateChanged.Invoke(isPaused);
}

void TimingQuestsCategory::ResetRemainingTime() {
    remainingTime = Span(static_cast<double>(categoryDuration.TotalSeconds()));
    Save();
}

void TimingQuestsCategory::Load() {
    QuestsCategory::Load();
    // Read before the remaining time, which is worked out differently for a paused timer.
    timerPaused = engine::PlayerPrefs::GetInt(keyPaused_, 0) == 1;
    LoadRemainingTime();
}

// Finds the time left from what was saved: as stored for a paused timer, else from the saved end
// time, else from the stored time less the pause. A missing or unreadable remaining time starts a
// full period.
void TimingQuestsCategory::LoadRemainingTime() {
    const Span full(static_cast<double>(categoryDuration.TotalSeconds()));
    std::optional<Span> saved;
    if (engine::PlayerPrefs::HasKey(keyRemaining_)) {
        const std::string text = engine::PlayerPrefs::GetString(keyRemaining_);
        if (std::optional<int64_t> ticks = TimeSpanText::ReadConstant(text))
            saved = Span(static_cast<double>(*ticks) / static_cast<double>(TimeSpanText::kTicksPerSecond));
        if (!saved)
            engine::Log::Warning(std::string(kPrefix) + "Category : \"" + categoryID + "\" has a remaining time \"" + text +
                                 "\" that does not read; a new countdown starts.");
    }
    if (!saved) {
        remainingTime = full;
        SaveRemainingTime();
        return;
    }
    remainingTime = *saved;
    if (timerPaused) return;  // a paused period keeps its time
    if (engine::PlayerPrefs::HasKey(keyEnd_)) {
        if (std::optional<UtcTimeText::TimePoint> end = UtcTimeText::Read(engine::PlayerPrefs::GetString(keyEnd_))) {
            // With 600 seconds left at 12:00:00 the saved end is 12:10:00, so loading at 12:04:00
            // gives 360. Loading at 12:15:00 gives -300, which the next Tick treats as over. The
            // minimum caps the result at one full period, should the clock stand earlier than it
            // did at the save.
            const double left = std::trunc(std::chrono::duration<double>(*end - Now()).count());
            remainingTime = Span(std::min(left, full.count()));
            return;
        }
    }
    // Reached when the timer runs but has no readable end time; the length of the pause is taken
    // off instead, in whole seconds.
    RefreshRemainingTime();
}

void TimingQuestsCategory::RefreshRemainingTime() {
    remainingTime -= Span(std::trunc(DateTimeManager::PauseDuration().count()));
}

void TimingQuestsCategory::SaveRemainingTime() {
    engine::PlayerPrefs::SetString(keyRemaining_, TimeSpanText::WriteConstant(TimeSpanText::ToTicks(remainingTime.count())));
    // A paused timer has no fixed end, so the old end time stays stored, and LoadRemainingTime
    // returns before reading it.
    if (!timerPaused)
        engine::PlayerPrefs::SetString(
            keyEnd_, UtcTimeText::Write(Now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(remainingTime)));
}

void TimingQuestsCategory::Save() {
    QuestsCategory::Save();
    engine::PlayerPrefs::SetInt(keyPaused_, timerPaused ? 1 : 0);
    SaveRemainingTime();
}

void TimingQuestsCategory::OnClaimRewards() {
    // ClaimRewards has already cleared the category's own flag, so what can still hold here is a
    // completed quest's unclaimed award. The timer waits for that too.
    if (HasUnclaimedRewards()) return;
    // Filled up before the timer is released, so the end time saved by SetTimerState counts from a
    // full period.
    ResetRemainingTime();
    SetTimerState(false);
}

void TimingQuestsCategory::OnQuestAwardsClaimed(Quest* quest) {
    StopListeningToClaim(quest);
    auto it = std::find(activeQuests.begin(), activeQuests.end(), quest);
    if (it != activeQuests.end()) activeQuests.erase(it);
    Save();
    // While the category's rewards are open, a quest claim starts nothing; ClaimRewards does that
    // through OnClaimRewards.
    if (canClaimRewards) return;
    // Claiming the last listed quest starts a new period at once, even with time left on the
    // countdown, and releases a timer that Tick had stopped.
    if (activeQuests.empty() && resetTimerOnAllQuestsClaimed) {
        ResetRemainingTime();
        ActivateNewQuests();
        SetTimerState(false);
    } else if (autoActivateQuests) {
        ActivateNewQuests();
    }
}

// ---- ArenaQuestsCategory ----

void ArenaQuestsCategory::OnComplete() {
    engine::Log::Info("New Arena Unlocked!");
    if (ArenaManager* arenas = ArenaManager::Instance.Get()) arenas->UnlockNextArena();
    else engine::Log::Error(std::string(kPrefix) + "Category : \"" + categoryID + "\" completed with no arena manager to unlock an arena.");
}

}  // namespace NorvoKit::Quests

// Registers the authored settings. Running state such as the lock, the counts and the active list
// is left out, as it lives in the prefs. The quoted names stand apart from the members:
// "ConditionsHandler" maps to conditionsHandler, so renaming a member need not change its
// registered name.
ENGINE_REGISTER(NorvoKit::Quests::QuestsCategory) {
    using C = NorvoKit::Quests::QuestsCategory;
    type.Name("NorvoKit.Quests.QuestsCategory")
        .Base<engine::Asset>()
        .Field("categoryID", &C::categoryID, "id; prefix of every saved key (no \"_\")")
        .Field("ConditionsHandler", &C::conditionsHandler, "availability of the category")
        .Field("maxActiveQuestsCount", &C::maxActiveQuestsCount, "quests one activation picks; -1 means no limit")
        .Field("shuffleQuests", &C::shuffleQuests, "shuffle the available quests before picking")
        .Field("endlessQuests", &C::endlessQuests, "never complete; recycle claimed quests instead")
        .Field("autoActivateQuests", &C::autoActivateQuests, "pick new quests after every completion and claim")
        .Field("rewards", &C::rewards, "category rewards, claimable once enough quests completed")
        .Field("quests", &C::quests, "the category's quests")
        .Method("CompleteAllActiveQuests", &C::CompleteAllActiveQuests)
        .Method("ResetCategoryRewardsRequirement", &C::ResetCategoryRewardsRequirement);
}

ENGINE_REGISTER(NorvoKit::Quests::TimingQuestsCategory::CategoryDuration) {
    using D = NorvoKit::Quests::TimingQuestsCategory::CategoryDuration;
    type.Name("NorvoKit.Quests.TimingQuestsCategory.CategoryDuration")
        .Field("days", &D::days)
        .Field("hours", &D::hours)
        .Field("minutes", &D::minutes)
        .Field("seconds", &D::seconds);
}

ENGINE_REGISTER(NorvoKit::Quests::TimingQuestsCategory) {
    using C = NorvoKit::Quests::TimingQuestsCategory;
    type.Name("NorvoKit.Quests.TimingQuestsCategory")
        .Base<NorvoKit::Quests::QuestsCategory>()
        .Field("resetTimerOnAllQuestsClaimed", &C::resetTimerOnAllQuestsClaimed, "claiming the last active quest starts a new period")
        .Field("categoryDuration", &C::categoryDuration, "the period");
}

// Adds no settings of its own; it differs from its base in what OnComplete does.
ENGINE_REGISTER(NorvoKit::Quests::ArenaQuestsCategory) {
    type.Name("NorvoKit.Quests.ArenaQuestsCategory").Base<NorvoKit::Quests::QuestsCategory>();
}

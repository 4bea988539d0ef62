/*
 * Drains the player's currencies into the current level's requirements and moves the area up a
 * level once they are paid. Start keys and loads the saved amounts, SetUpLevel subscribes to the
 * currencies and picks the drain rate, and the trigger callbacks turn draining on and off. Update
 * then turns elapsed time into units and hands them to Requirement::Consume until CompleteLevel
 * rolls over to the next entry. The drain timer is the pair dragTime and lastDragTime, which must
 * be restarted together whenever draining resumes. The applier sets the table in Awake, before
 * Start reads it, and the ad locker acts only through SetLock.
 */
#include "meta/areas/ConsumableArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "level/run/LevelManager.h"
#include "services/ads/OrlumAdsManager.h"

// ---- Requirement ----

bool Requirement::IsFulfilled() const {
    NorvoKit::ScriptableFloat* sf = scriptableFloat.Get();
    // A paid requirement has 0 remaining, so any purse of 0 or more satisfies it. Without a
    // currency the answer is false, even when nothing is left to pay.
    return sf && sf->GetValue() >= static_cast<float>(remainingRequirements);
}

// The payment is the smallest of the units offered, the units left and the whole units in the
// purse. With 7 left, 10 offered and a purse of 4.6, it pays 4 and 3 remain.
void Requirement::Consume(int units) {
    NorvoKit::ScriptableFloat* sf = scriptableFloat.Get();
    if (!sf) return;
    int pay = std::min(remainingRequirements, units);
    pay = std::min(pay, static_cast<int>(sf->GetValue()));
    // A paid requirement, a purse below 1 or zero units ends here, so nothing is deducted or
    // written to the save.
    if (pay <= 0) return;
    sf->Deduct(static_cast<float>(pay), false);
    currentAmount += pay;
    ComputeRemainingRequirements();
    SaveProgress();
}

void Requirement::SaveProgress() const { engine::PlayerPrefs::SetInt(requirementID, currentAmount); }

void Requirement::ResetProgress() {
    currentAmount = 0;
    ComputeRemainingRequirements();
    SaveProgress();
}

void Requirement::LoadProgress() {
    // A saved amount past the target (a table changed since) counts as paid, never as a debt.
    currentAmount = std::clamp(engine::PlayerPrefs::GetInt(requirementID, 0), 0, std::max(targetAmount, 0));
    // The remainder is not saved, so it has to be derived again each time currentAmount changes;
    // IsPaid and IsFulfilled read only the remainder.
    ComputeRemainingRequirements();
}

bool LevelRequirements::IsFulfilled() const {
    // A level with an empty requirement list counts as fulfilled, because all_of is true for an
    // empty range.
    return std::all_of(requirements.begin(), requirements.end(), [](const Requirement& r) { return r.IsFulfilled(); });
}

// ---- ConsumableArea ----

ConsumableArea::~ConsumableArea() { StopListeningToCurrencies(); }

void ConsumableArea::Awake() {
    if (!areaCollider) areaCollider = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
}

int ConsumableArea::CurrentLevel() const {
    NorvoKit::ScriptableFloat* sf = level.Get();
    // A missing level number reads as level 1; a fractional one is cut to its whole part.
    return sf ? static_cast<int>(sf->GetValue()) : 1;
}

// Levels count from 1 and entries from 0, with both ends clamped. In a table of 3 entries, level 1
// gives index 0, level 3 gives index 2, and level 9 also gives index 2. The pointer leads into
// levelsRequirements, so replacing the table invalidates it.
LevelRequirements* ConsumableArea::GetCurrentLevelRequirements() {
    if (levelsRequirements.empty()) return nullptr;
    const int last = static_cast<int>(levelsRequirements.size()) - 1;
    const int index = std::clamp(CurrentLevel() - 1, 0, last);
    return &levelsRequirements[static_cast<size_t>(index)];
}

float ConsumableArea::RateFor(int target) {
    if (target < 25) return 0.05f;
    if (target < 50) return 0.025f;
    if (target < 100) return 0.01f;
    if (target < 250) return 0.005f;
    return 0.0025f;
}

void ConsumableArea::Start() {
    playerMotor = engine::Handle<NorvoKit::RigidCharacterMotor>(LevelManager::PlayerMotor());
    if (!playerMotor) {
        engine::Log::Error("ConsumableArea " + id + ": the level has no player motor; the area stays idle", this);
        // An idle area ignores the trigger and Update. Since started_ also stays false,
        // ResetProgress still clears the saved numbers but does not open the area.
        idle_ = true;
        return;
    }
    if (levelsRequirements.empty() || !level) {
        engine::Log::Error("ConsumableArea " + id + (level ? ": no requirement table" : ": no level number") +
                               "; the area stays idle",
                           this);
        idle_ = true;
        return;
    }
    // Keys come before loading, since LoadProgress reads under requirementID. The entry cannot be
    // null here because an empty table has already returned.
    KeyRequirements();
    for (Requirement& r : GetCurrentLevelRequirements()->requirements) r.LoadProgress();
    started_ = true;
    SetUpLevel();
    // Comes last so that an area saved at its maximum level first announces its level and then
    // closes.
    CheckMaxLevel();
}

// Drops the restart that CompleteLevel may have scheduled, so draining is not switched on while
// the component is disabled.
void ConsumableArea::OnDisable() { CancelInvoke("ActivateDragging"); }

// The key holds the position but not the level: with id "shop", the second requirement of every
// level is saved as "shop_1". Levels therefore share their keys, and a new level must overwrite
// the amounts of the one before it.
void ConsumableArea::KeyRequirements() {
    LevelRequirements* current = GetCurrentLevelRequirements();
    if (!current) return;
    for (size_t i = 0; i < current->requirements.size(); ++i) current->requirements[i].SetID(id + "_" + std::to_string(i));
}

// The purse is checked directly because the listeners react only to later changes. The event goes
// out last, when the subscriptions, the fulfilled state and the rate already belong to the new
// level. Only the first requirement's target sets the rate for the whole level.
void ConsumableArea::SetUpLevel() {
    ListenToCurrencies();
    CheckRequirementsFulfilled(false);
    LevelRequirements* current = GetCurrentLevelRequirements();
    if (current && !current->requirements.empty()) consumeRate = RateFor(current->requirements.front().targetAmount);
    OnConsumableAreaLevelStarted.Invoke();
}

void ConsumableArea::ListenToCurrencies() {
    // Clearing first lets this run again for every level or reset without leaving a currency
    // subscribed twice for the same requirement.
    StopListeningToCurrencies();
    LevelRequirements* current = GetCurrentLevelRequirements();
    if (!current) return;
    for (Requirement& r : current->requirements)
        if (NorvoKit::ScriptableFloat* sf = r.GetFloat())
            listened_.emplace_back(r.scriptableFloat, sf->OnChange.AddListener(this, &ConsumableArea::CheckRequirementsFulfilled));
}

// Each listener is kept with the currency it was added to, so removal works even after the current
// level has moved on to other currencies.
void ConsumableArea::StopListeningToCurrencies() {
    for (auto& [sf, listener] : listened_)
        if (NorvoKit::ScriptableFloat* f = sf.Get()) f->OnChange.RemoveListener(listener);
    listened_.clear();
}

// Both the currency listeners and SetUpLevel call this, and the argument is not used. Only a
// change of answer raises an event; isFulfilled begins as false, so an area that cannot be paid at
// the start reports nothing.
void ConsumableArea::CheckRequirementsFulfilled(bool) {
    LevelRequirements* current = GetCurrentLevelRequirements();
    const bool fulfilled = current && current->IsFulfilled();
    if (fulfilled == isFulfilled) return;
    isFulfilled = fulfilled;
    if (fulfilled) OnRequirementsFulfilled.Invoke();
    else OnRequirementsUnFulfilled.Invoke();
}

void ConsumableArea::OnTriggerEnter(engine::Collider* other) {
    if (idle_ || !other || other->GetGameObject()->Layer() != kPlayerLayer) return;
    // A restart still pending from a level-up is dropped, since entering starts draining and its
    // timer right here.
    CancelInvoke("ActivateDragging");
    const double now = engine::Time::TimeAsDouble();
    dragTime = now + consumeRate;
    lastDragTime = now;
    isDragging = true;
    isInsideArea = true;
    OnEntered.Invoke();
}

void ConsumableArea::OnTriggerExit(engine::Collider* other) {
    if (idle_ || !other || other->GetGameObject()->Layer() != kPlayerLayer) return;
    CancelInvoke("ActivateDragging");
    // The flags are cleared even when the exit event is held back below, so ActivateDragging finds
    // nobody inside.
    isDragging = false;
    isInsideArea = false;
    // Switching the trigger off at the maximum reports the player as leaving; that is no exit,
    // and the maxed-out look must stay.
    if (!maxLevelReached) OnExited.Invoke();
}

void ConsumableArea::SetLock(bool status) {
    // Back from a lock the timer starts again: the locked time is not drained in one lump.
    if (isLocked && !status) {
        // Only a change from locked to unlocked restarts the timer. At 0.05 s per unit, a 3 s lock
        // would otherwise come due as 60 units in one step.
        const double now = engine::Time::TimeAsDouble();
        dragTime = now + consumeRate;
        lastDragTime = now;
    }
    isLocked = status;
}

void ConsumableArea::Update() {
    if (idle_ || !started_ || maxLevelReached || isLocked || !isDragging) return;
    NorvoKit::RigidCharacterMotor* motor = playerMotor.Get();
    if (!motor) return;
    const double now = engine::Time::TimeAsDouble();
    // Walking only marks the player as moving; the timer is left stale and is restarted on the
    // first frame of standing still, so walking time is never charged.
    if (motor->GetCurrentNormalizedSpeed() >= kMovingSpeed) {
        playerStationary = false;
        return;
    }
    if (!playerStationary) {
        dragTime = now + consumeRate;
        lastDragTime = now;
        playerStationary = true;
    }
    if (now < dragTime) return;
    // Whole units are drained per step, however long the frame was. At 0.0025 s per unit, a frame
    // of 0.0167 s gives 6.68, rounded to 7. The rounding difference is not carried over, because
    // lastDragTime moves to now.
    const int units = static_cast<int>(engine::Mathf::RoundHalfEven(static_cast<float>((now - lastDragTime) / consumeRate)));
    lastDragTime = now;
    dragTime = now + consumeRate;
    LevelRequirements* current = GetCurrentLevelRequirements();
    if (!current) return;
    bool allDone = true;
    // Every unpaid requirement is offered the full number of units, so they drain side by side
    // rather than in turn. One with an empty or missing currency stays unpaid and holds the level
    // open, while a level without requirements completes at the first step.
    for (Requirement& r : current->requirements) {
        if (r.IsPaid()) continue;
        NorvoKit::ScriptableFloat* sf = r.GetFloat();
        if (sf && sf->GetValue() != 0) {
            r.Consume(units);
            OnStepCompleted.Invoke();
        }
        if (!r.IsPaid()) allDone = false;
    }
    if (allDone) CompleteLevel();
}

// Called from Update once nothing is left to pay. The finished entry is fetched before the level
// number rises, because the same call afterwards returns the next one. Listeners hear of the new
// level's start before they hear that the old one was completed.
void ConsumableArea::CompleteLevel() {
    isDragging = false;
    StopListeningToCurrencies();
    LevelRequirements* finished = GetCurrentLevelRequirements();
    if (NorvoKit::ScriptableFloat* sf = level.Get()) sf->Add(1, false);
    // Past the end of the table, next is the same entry as finished, so resetting it is what makes
    // its requirements payable again. The reset also overwrites the finished level's amounts under
    // the shared keys.
    KeyRequirements();
    if (LevelRequirements* next = GetCurrentLevelRequirements())
        for (Requirement& r : next->requirements) r.ResetProgress();
    // Paying may have left the purse short of the new level: the reported state starts over.
    SetUpLevel();
    // Draining stays off until this fires. The name is a string shared with the CancelInvoke
    // calls, so all of them must change together.
    Invoke("ActivateDragging", levelUPConsumeCooldown);
    if (finished) finished->OnCompleted.Invoke();
    OnConsumableAreaCompleted.Invoke();
    CheckMaxLevel();
}

void ConsumableArea::ActivateDragging() {
    // The player may have left during the cooldown; the next entry then starts draining instead.
    if (!isInsideArea) return;
    isDragging = true;
    const double now = engine::Time::TimeAsDouble();
    dragTime = now + consumeRate;
    lastDragTime = now;
}

// The maximum closes the area on arrival: with maxLevel 50, paying for level 49 reaches 50, and
// level 50 itself is never paid.
void ConsumableArea::CheckMaxLevel() {
    if (maxLevel <= 0 || CurrentLevel() < maxLevel) return;
    // Set before the collider goes off, because OnTriggerExit reads it to tell this switch-off
    // from a real exit.
    maxLevelReached = true;
    if (engine::Collider* c = areaCollider.Get()) c->SetEnabled(false);
    OnMaxLevelReached.Invoke();
    StopListeningToCurrencies();
}

void ConsumableArea::ResetProgress() {
    if (NorvoKit::ScriptableFloat* sf = level.Get()) sf->Set(1, false);
    KeyRequirements();
    if (LevelRequirements* current = GetCurrentLevelRequirements())
        for (Requirement& r : current->requirements) r.ResetProgress();
    // Before Start only the saved numbers are cleared; Start then loads the zeros and sets the
    // level up itself.
    if (!started_) return;
    // A reset during play opens the area again at level 1.
    maxLevelReached = false;
    if (engine::Collider* c = areaCollider.Get()) c->SetEnabled(true);
    SetUpLevel();
}

// ---- ConsumableAreaRequirementsApplier ----

void ConsumableAreaRequirementsApplier::Awake() {
    if (!consumableArea) consumableArea = engine::Handle<ConsumableArea>(GetComponent<ConsumableArea>());
    ConsumableArea* area = consumableArea.Get();
    if (requirementsGroup.empty() || !area) return;
    // The choice is not part of the progress keys, so an amount saved under one table is loaded
    // against another: 80 paid counts as 50 when the new target is 50.
    groupIndex = engine::Random::Range(0, static_cast<int>(requirementsGroup.size()));
    area->SetLevelsRequirements(requirementsGroup[static_cast<size_t>(groupIndex)].levelRequirements);
}

// ---- ConsumableAreaPostAdLocker ----

void ConsumableAreaPostAdLocker::Awake() {
    if (!consumableArea) consumableArea = engine::Handle<ConsumableArea>(GetComponent<ConsumableArea>());
}

// Attaching is tried here and again in Start, in case the ads manager was not there yet; Attach
// ignores a manager it already listens to.
void ConsumableAreaPostAdLocker::OnEnable() { Attach(); }
void ConsumableAreaPostAdLocker::Start() { Attach(); }

void ConsumableAreaPostAdLocker::Attach() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads || listenedAds_.Get() == ads) return;
    listenedAds_ = engine::Handle<engine::Component>(ads);
    inter_ = ads->OnInterHidden.AddListener(this, &ConsumableAreaPostAdLocker::TimedLock);
    rv_ = ads->OnRVHidden.AddListener(this, &ConsumableAreaPostAdLocker::TimedLock);
}

void ConsumableAreaPostAdLocker::OnDisable() {
    // The cast holds because Attach is the only place that fills this handle, and it stores an
    // OrlumAdsManager.
    if (auto* ads = static_cast<OrlumAdsManager*>(listenedAds_.Get())) {
        ads->OnInterHidden.RemoveListener(inter_);
        ads->OnRVHidden.RemoveListener(rv_);
    }
    listenedAds_.Reset();
    // The routine ends with its host: the area must not stay locked.
    if (timedLockEnum.IsValid()) Unlock();
    timedLockEnum = {};
}

void ConsumableAreaPostAdLocker::Lock() {
    if (ConsumableArea* a = consumableArea.Get()) a->SetLock(true);
}

void ConsumableAreaPostAdLocker::Unlock() {
    if (ConsumableArea* a = consumableArea.Get()) a->SetLock(false);
}

engine::Routine ConsumableAreaPostAdLocker::LockFor(float seconds) {
    Lock();
    co_await engine::WaitForSeconds(seconds);
    Unlock();
    timedLockEnum = {};
}

// A second ad restarts the wait instead of letting the first routine unlock early: with a
// lockingTime of 1 s and closings at 0 s and 0.6 s, the area unlocks at 1.6 s.
void ConsumableAreaPostAdLocker::TimedLock() {
    if (timedLockEnum.IsValid()) StopRoutine(timedLockEnum);
    timedLockEnum = StartRoutine(LockFor(lockingTime));
}

ENGINE_REGISTER(Requirement) {
    using T = Requirement;
    type.Name("ConsumableArea.Requirement")
        .Field("targetAmount", &T::targetAmount, "units to pay")
        .Field("scriptableFloat", &T::scriptableFloat, "the currency paid")
        .Field("currentAmount", &T::currentAmount, "paid so far (read from the save at start)")
        .Field("requirementID", &T::requirementID, "its progress key (set at start)");
}

ENGINE_REGISTER(LevelRequirements) {
    type.Name("ConsumableArea.LevelRequirements")
        .Field("requirements", &LevelRequirements::requirements, "what the level asks for")
        .Field("OnCompleted", &LevelRequirements::OnCompleted);
}

ENGINE_REGISTER(ConsumableArea) {
    using T = ConsumableArea;
    // The drain timer, the state flags and playerMotor are not registered; they are set while the
    // area runs.
    type.Name("ConsumableArea")
        .Base<ResettableComponent>()
        .Field("id", &T::id, "the area's id, first part of its progress keys")
        .Field("level", &T::level, "the area's level, from 1")
        .Field("maxLevel", &T::maxLevel, "last level; 0 or less for none")
        .Field("levelsRequirements", &T::levelsRequirements, "entry l - 1 holds level l; later levels reuse the last")
        .Field("levelUPConsumeCooldown", &T::levelUPConsumeCooldown, "seconds after a level-up before draining resumes")
        .Field("areaCollider", &T::areaCollider, "the trigger; the object's own collider when empty")
        .Event("OnConsumableAreaLevelStarted", &T::OnConsumableAreaLevelStarted)
        .Event("OnConsumableAreaCompleted", &T::OnConsumableAreaCompleted)
        .Event("OnEntered", &T::OnEntered)
        .Event("OnExited", &T::OnExited)
        .Event("OnStepCompleted", &T::OnStepCompleted)
        .Event("OnRequirementsFulfilled", &T::OnRequirementsFulfilled)
        .Event("OnRequirementsUnFulfilled", &T::OnRequirementsUnFulfilled)
        .Event("OnMaxLevelReached", &T::OnMaxLevelReached)
        .Method("ResetProgress", &T::ResetProgress)
        .Method("ActivateDragging", &T::ActivateDragging);
}

ENGINE_REGISTER(ConsumableAreaRequirements) {
    type.Name("ConsumableAreaRequirements")
        .Field("levelRequirements", &ConsumableAreaRequirements::levelRequirements, "one requirement table");
}

ENGINE_REGISTER(ConsumableAreaRequirementsApplier) {
    using T = ConsumableAreaRequirementsApplier;
    type.Name("ConsumableAreaRequirementsApplier")
        .Base<engine::Component>()
        .Field("requirementsGroup", &T::requirementsGroup, "the tables, one picked at random per scene load")
        .Field("consumableArea", &T::consumableArea, "the area; the one on this object when empty");
}

ENGINE_REGISTER(ConsumableAreaPostAdLocker) {
    using T = ConsumableAreaPostAdLocker;
    type.Name("ConsumableAreaPostAdLocker")
        .Base<engine::Component>()
        .Field("lockingTime", &T::lockingTime, "seconds of game time draining stays blocked after an ad")
        .Field("consumableArea", &T::consumableArea, "the area; the one on this object when empty")
        .Method("TimedLock", &T::TimedLock)
        .Method("Lock", &T::Lock)
        .Method("Unlock", &T::Unlock);
}

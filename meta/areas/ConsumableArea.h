#pragma once
// A consumable area: a trigger zone in the world that the player feeds with currency. While the
// player stands still inside it, units drain from the currencies' saved numbers into the
// requirements of the area's current level; when every requirement is paid the area's level goes
// up and the next level starts from zero. Each requirement's paid amount is saved under
// "<area id>_<position>", so a partly paid level survives a restart; the area's level is a saved
// number of its own. Both outlive runs. Draining runs on game time: a paused game drains nothing.
//
// Two companions sit on the same object: `ConsumableAreaRequirementsApplier` picks one of several
// requirement tables when the scene loads, `ConsumableAreaPostAdLocker` blocks draining for a
// moment after an advertisement closes.

#include <string>
#include <vector>

#include "combat/motors/CharacterMotor.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"

// One currency amount a level asks for, and what has been paid of it.
class Requirement {
public:
    int targetAmount = 0;
    engine::Handle<NorvoKit::ScriptableFloat> scriptableFloat;
    int currentAmount = 0;
    std::string requirementID;
    int remainingRequirements = 0;

    // The currency holds at least what is left to pay.
    bool IsFulfilled() const;
    bool IsPaid() const { return remainingRequirements <= 0; }
    void ComputeRemainingRequirements() { remainingRequirements = targetAmount - currentAmount; }
    void SetID(std::string id) { requirementID = std::move(id); }
    // Pays up to `units` (never more than is left, nor than the currency holds) and saves.
    void Consume(int units);
    void SaveProgress() const;
    void ResetProgress();
    void LoadProgress();
    int GetCurrentAmount() const { return currentAmount; }
    NorvoKit::ScriptableFloat* GetFloat() const { return scriptableFloat.Get(); }
    int GetTargetAmount() const { return targetAmount; }
    int GetRemainingAmount() const { return remainingRequirements; }
};

// What one level of an area asks for.
class LevelRequirements {
public:
    std::vector<Requirement> requirements;
    engine::Event<> OnCompleted;

    std::vector<Requirement>& GetRequirements() { return requirements; }
    bool IsFulfilled() const;
};

class ConsumableArea : public ResettableComponent {
public:
    // The player's layer, reported by the trigger.
    static constexpr int kPlayerLayer = 8;
    // At or above this normalised speed the player counts as walking.
    static constexpr float kMovingSpeed = 0.2f;

    std::string id;
    engine::Handle<NorvoKit::ScriptableFloat> level;
    int maxLevel = 50;
    std::vector<LevelRequirements> levelsRequirements;
    float levelUPConsumeCooldown = 0.25f;
    engine::Event<> OnConsumableAreaLevelStarted;
    engine::Event<> OnConsumableAreaCompleted;
    engine::Event<> OnEntered;
    engine::Event<> OnExited;
    engine::Event<> OnStepCompleted;
    engine::Event<> OnRequirementsFulfilled;
    engine::Event<> OnRequirementsUnFulfilled;
    engine::Event<> OnMaxLevelReached;
    engine::Handle<engine::Collider> areaCollider;
    engine::Handle<NorvoKit::RigidCharacterMotor> playerMotor;
    float consumeRate = 0.25f;
    double dragTime = 0;
    double lastDragTime = 0;
    bool isDragging = false;
    bool isInsideArea = false;
    bool playerStationary = false;
    bool isFulfilled = false;
    bool maxLevelReached = false;
    bool isLocked = false;

    ~ConsumableArea() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDataReset() override { ResetProgress(); }

    // The current level's entry (levels past the table reuse its last entry); null without a table.
    LevelRequirements* GetCurrentLevelRequirements();
    void SetLevelsRequirements(std::vector<LevelRequirements> newRequirements) { levelsRequirements = std::move(newRequirements); }
    // Blocks or allows draining; an unlock starts the drain timer again.
    void SetLock(bool status);
    bool IsLocked() const { return isLocked; }
    const std::string& GetID() const { return id; }
    bool IsIdle() const { return idle_; }
    int CurrentLevel() const;
    // Back to level 1 with nothing paid (also the data reset).
    void ResetProgress();
    // Draining goes on after a level-up's cooldown, when the player is still inside.
    void ActivateDragging();
    // Raises OnRequirementsFulfilled / OnRequirementsUnFulfilled when the player's purse changes sides.
    void CheckRequirementsFulfilled(bool hidden);
    // Seconds per unit for a first requirement of `target` units.
    static float RateFor(int target);

private:
    void KeyRequirements();
    void SetUpLevel();
    void CompleteLevel();
    void CheckMaxLevel();
    void ListenToCurrencies();
    void StopListeningToCurrencies();
    bool started_ = false;
    bool idle_ = false;
    std::vector<std::pair<engine::Handle<NorvoKit::ScriptableFloat>, engine::ListenerId>> listened_;
};

// One requirement table (a level list) among which the applier picks.
struct ConsumableAreaRequirements {
    std::vector<LevelRequirements> levelRequirements;
};

// Picks one of its tables at random when the scene loads (the choice is not saved) and gives it to
// the area on the same object before the area reads it.
class ConsumableAreaRequirementsApplier : public engine::Component {
public:
    std::vector<ConsumableAreaRequirements> requirementsGroup;
    int groupIndex = -1;
    engine::Handle<ConsumableArea> consumableArea;

    void Awake() override;
};

// Blocks the area's draining for `lockingTime` seconds of game time after an interstitial or a
// rewarded ad closes, so a player back from an ad does not lose currency before looking.
class ConsumableAreaPostAdLocker : public engine::Component {
public:
    float lockingTime = 1;
    engine::Handle<ConsumableArea> consumableArea;
    engine::RoutineHandle timedLockEnum;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void TimedLock();
    void Lock();
    void Unlock();

private:
    void Attach();
    engine::Routine LockFor(float seconds);
    engine::Handle<engine::Component> listenedAds_;
    engine::ListenerId inter_ = 0;
    engine::ListenerId rv_ = 0;
};

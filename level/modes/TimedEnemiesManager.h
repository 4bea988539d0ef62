#pragma once
// TimedEnemiesManager: the director of a timed-survival level. The level lasts a fixed time on its
// run clock. A difficulty number follows the time survived; it sets a strength budget and the
// average strength the live enemies should have, and whenever the live enemies' total strength
// drops below half the budget a burst is composed to refill it, strong or weak kinds by whether
// the burst's average is under or over the required one. Kinds may have a cap on live copies.
//
// Bosses arrive at authored times on the run clock: the arena is cleared, the clock stands still
// until the boss dies, and bursts resume after a short pause. When the clock reaches the limit the
// level is won. The clock's seconds and the next boss survive a reload through saved keys.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/core/Equation.h"
#include "kit/core/Ranges.h"
#include "kit/core/Timer.h"
#include "kit/ui/widgets/TimerDisplayer.h"
#include "level/modes/EnemiesManager.h"

class TimedEnemiesManager : public EnemiesManager {
public:
    struct EnemyProperties {
        std::string Id;  // pool id
        int FirstAppearanceDifficulty = 0;
        int Strength = 0;
        bool LimitLiveCount = false;
        Equation MaxLiveCountByDifficulty;  // x: difficulty above the first appearance
        bool PreferPacks = false;
        // Run time.
        int CurrentLiveCount = 0;
        bool ReachedLiveCountLimit = false;
    };
    struct BossProperties {
        std::string Id;  // pool id
        int ApperanceTime = 0;  // run-clock second of its arrival
    };
    enum class DifficultyIncreaseType { OverTime = 0 };

    static constexpr const char* kTimerKey = "TIMED_ENEMIES_MANAGER_TIMER";
    static constexpr const char* kNextBossKey = "NEXT_BOSS_INDEX";
    static constexpr const char* kActiveBossKey = "ACTIVE_BOSS_INDEX";

    static engine::Handle<TimedEnemiesManager> Instance;

    // Settings.
    float timeLimit = 1800;
    std::vector<EnemyProperties> enemyProperties;
    std::vector<BossProperties> bossProperties;
    Equation strengthAtDifficulty;
    Equation averageMonsterStrengthAtDifficulty;
    NorvoKit::FloatRange outterSpawnRadius;
    NorvoKit::FloatRange innerSpawnRadius;
    bool useInnerRadiusForFirstBurst = true;
    int startDifficulty = 0;
    DifficultyIncreaseType difficultyIncreaseType = DifficultyIncreaseType::OverTime;
    Equation difficultyAtTime;
    engine::Handle<NorvoKit::Timer> timer;
    engine::Handle<NorvoKit::ScriptableFloat> playTimeSF;
    float afterBossDelay = 3;
    bool debugLogs = false;

    EnemyIntEvent OnBossSpawned;
    EnemyIntEvent OnBossDeath;

    // Run-time state.
    int curMaxStrength = 0;
    int curRequiredAverageMonsterStrength = 0;
    int totalLiveEnemies = 0;
    int curTotalStrength = 0;
    int curAverageMonsterStrength = 0;
    std::vector<int> curAvailableEnemiesSorted;  // indexes into enemyProperties, by strength
    std::vector<int> curUnavailableEnemies;
    std::vector<int> tempEnemiesToSpawn;
    int curDifficulty = 0;
    int lastDifficulty = -1;
    bool spawnedInnerCircle = false;
    int nextBossIndex = 0;
    int nextBossTime = 0;
    bool activeBoss = false;
    float lastDifficultyTimeChecked = 0;
    float playTimeCheck = 0;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    float GetSurvivedTime() const;
    float GetTimeLimit() const { return timeLimit; }
    NorvoKit::Timer* GetTimer() const { return timer.Get(); }
    const std::vector<BossProperties>& GetBossesProperties() const { return bossProperties; }
    int GetNextBossIndex() const { return nextBossIndex; }
    bool IsBossAlive() const { return activeBoss; }
    // The kind of a pool id, or null.
    EnemyProperties* KindById(const std::string& poolId);

    // Spawns a unit at the point and counts it when its id is a known kind.
    Enemy* Spawn(const std::string& poolId, engine::Vector3 spawnPoint);
    // At a point of the ring of that radius; a negative angle draws one, else radians.
    Enemy* Spawn(const std::string& poolId, float radius, float angle);
    // Clears the arena, stops the clock and brings the boss in (angle in degrees, negative random).
    Enemy* SpawnBoss(const std::string& poolId, float radius, float angle);
    void SpawnBurst();
    void UpdateDifficulty();
    void OnDifficultyUpdated();
    // Takes every live enemy off the field: they sink and go back to their pools.
    void DespawnEnemies();
    void DeactivateEnemies();
    void ActivateEnemies();
    void Save();
    void Load();
    void PauseTimer();
    void ResumeTimer();
    // Wins the level: held, cleared, dropped loot gathered.
    void Complete();
    void OnSpawnedBossDeath(HealthyTarget* bossHealthy);

protected:
    void OnCreated() override;
    void OnLevelHold() override;
    void OnLevelUnhold() override;
    void ClearSavedData() override;
    void OnSpawnedEnemyDeath(HealthyTarget* enemyHealthy) override;
    void OnActivated() override;
    void OnDeactivated() override;

private:
    void InsertSorted(int kind);
    void AddToBurst(int kind, float& sum, int& average);
    void RecomputeAverage();
    void AdvanceBoss();
    // Logs when debugLogs is on; callers build formatted lines only then (a burst logs nothing otherwise).
    void Trace(std::string_view line) const;
    engine::Routine CompletionRoutine();
    engine::Routine AfterBossDelay();
    void HandleFocus(bool hasFocus);

    std::unordered_map<std::string, int> enemyPropertiesById_;
    std::unordered_map<std::string, int> bossPropertiesById_;
    engine::RoutineHandle resettingActiveBossFlagEnum_;
    engine::RoutineHandle completion_;
    engine::ListenerId focusListener_ = 0;
    engine::Handle<HealthyTarget> bossHealthy_;
    bool completing_ = false;
};

// Hands the timed director's run clock to a timer display of the scene.
class EnemiesManagerTimerAssigner : public engine::Component {
public:
    engine::Handle<NorvoKit::TimerDisplayer> displayer;
    void Awake() override;
};

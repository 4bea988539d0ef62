#pragma once
// EndlessHandler: the director of the endless ("nightmare") mode of a completed wave level. Wave
// after wave is composed at random under a strength budget; every number of a wave (the budget,
// the spread of its spawns, the delay before it, the live cap) is a curve of a difficulty number
// that itself follows the wave number. The run ends only with the hero's death or a quit; the best
// wave reached is kept per level.
//
// A wave cut off on the phone resumes: the difficulty, the remaining and total counts and the
// strength already killed are saved on focus loss while the run is in progress, and a resumed wave
// is rebuilt from single units for the remaining count.

#include <string>
#include <vector>

#include "level/modes/EnemiesHandler.h"

class EndlessHandler : public EnemiesHandler {
public:
    // A value following a power curve of x: InitValue + Coeff x Direction x x^Power, optionally
    // stopped at LimitValue.
    struct EndlessParam {
        enum class Directions { None = 0, Increasing = 1, Decreasing = -1 };
        float InitValue = 0;
        Directions RateEquationDirection = Directions::None;
        float RateEquationCoeff = 1;
        float RateEquationPower = 1;
        bool IsLimited = false;
        float LimitValue = 0;
        engine::Color VisualizationColor{1, 0, 0, 1};
        // The last value computed; not part of the stored settings.
        float Value = 0;

        // Computes, stores in Value and returns the curve at x.
        float CalcValueAt(float x);
        std::string ToString() const;
    };
    // One enemy kind the mode can spawn.
    struct EndlessEnemy {
        std::string Name;
        int PoolIndex = 0;
        int SpawnDifficulty = 0;  // first difficulty at which the kind takes part
        int Strength = 0;         // budget cost of one unit
        int SpawnCount = 1;       // units in one group
        EndlessParam Weight;      // pick weight, a curve of the difficulty above SpawnDifficulty
    };

    static constexpr const char* kDifficultyKey = "Endless_d";
    static constexpr const char* kProgCountKey = "Endless_progCount";
    static constexpr const char* kProgTotalKey = "Endless_progTotal";
    static constexpr const char* kProgStrengthKey = "Endless_progStren";
    // Composing a wave stops here whatever the budget says.
    static constexpr int kMaxGroupsPerWave = 1000;

    static engine::Handle<EndlessHandler> Instance;

    // Settings.
    engine::Handle<NorvoKit::ScriptableFloat> totalSurvivedMinutesSF;
    engine::Handle<NorvoKit::ScriptableFloat> survivedMinutesSingleRunSF;
    EndlessParam difficultyIncreaseRate;
    float spawnRadius = 40;
    std::vector<engine::Handle<NorvoKit::ScriptableFloat>> highScores;  // best wave per level
    EndlessParam spawnDuration;
    EndlessParam spawnMaxStrength;
    EndlessParam spawnCooldown;
    EndlessParam maxLivingEnemies;
    std::vector<EndlessEnemy> enemies;

    // Run-time state.
    int difficulty = 0;
    int spawnIndex = 0;
    std::vector<SpawnedData> spawnedEnemies;  // the current wave's groups in spawn order
    float spawnTimer = 0;
    float spawnTimeStamp = 0;
    int savedTotalStrength = 0;
    int loadedTotalStrength = 0;
    bool newHighScoreAchieved = false;
    int currentlyAlive = 0;

    void OnEnable() override;
    void OnDisable() override;

    EndlessParam& GetDifficultyIncreaseRate() { return difficultyIncreaseRate; }
    EndlessParam& GetSpawnDuration() { return spawnDuration; }
    EndlessParam& GetSpawnMaxStrength() { return spawnMaxStrength; }
    EndlessParam& GetSpawnCooldown() { return spawnCooldown; }
    EndlessParam& GetMaxLivingEnemies() { return maxLivingEnemies; }
    const std::vector<EndlessEnemy>& GetEnemiesProperties() const { return enemies; }
    bool IsNewHighScoreAchieved() const { return newHighScoreAchieved; }
    int GetWavesCount() override { return 2147483647; }
    // On the hero's death: the wave reached becomes the level's best when it is higher.
    void CheckHighScore();
    // A weighted index pick: entry i is taken with the share probs[i] of the sum.
    static int GetRandProbability(const std::vector<float>& probs);
    // The kind of a live unit by the pool index it was registered with, or null.
    const EndlessEnemy* EnemyToEndlessEnemy(const Enemy* enemy) const;

    // The wave's numbers at the current difficulty.
    void AdjustDifficultyParams();
    // Composes a new wave under the budget.
    void AdjustSpawnParams();
    // Rebuilds a resumed wave of single units for the loaded remaining count.
    void AdjustSpawnParamsLoad();
    // Spawns the next group of the wave on the spawn circle.
    void Spawn();

    void Save() override;
    void StartCurrentWave(float timeElapsed) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnSpawnedDeath(Enemy* dead) override;
    void OnOneMinuteCompleted() override;
    void Load() override;
    void Clear() override;
    void CurrentWaveCompleted() override;

private:
    // The eligible kinds' indexes and pick probabilities; false (logged) when none can fill a budget.
    bool PrepareEligible();
    void AppendGroup(const EndlessEnemy& kind, int count, int& spent);
    engine::Routine WaveDelay(float delay);
    bool IsOwnUnit(const Enemy* enemy) const;
    void HandleHeroDeath() { CheckHighScore(); }
    void HandleLevelReplayed();
    void HandleLevelQuit();

    std::vector<int> eligible_;     // indexes into enemies
    std::vector<float> probs_;      // their pick probabilities
    std::vector<engine::Handle<Enemy>> ownUnits_;  // live units this director spawned
    engine::Handle<NorvoKit::Healthy> deathListened_;
    engine::ListenerId deathListener_ = 0;
    engine::ListenerId replayedListener_ = 0, quitListener_ = 0;
};

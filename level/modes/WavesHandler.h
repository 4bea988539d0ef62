#pragma once
// WavesHandler: the director of the authored-wave mode. A level's waves are authored on it: each
// wave has a start delay and spawn groups; a group is a list of bursts and starts when the group
// before it is down to its activation count; a burst spawns units of given pools around a spawn
// point after its delay. The run is won when the last wave is cleared.
//
// When the application loses focus during a run, the wave's state (time in the wave, live units
// with where they came from, the started groups with their timers) goes to the preferences store,
// so a run cut off on the phone resumes in the same wave with the same live units. The best wave
// reached per level is kept too, under the level index taken when the director is created.

#include <string>
#include <vector>

#include "level/modes/EnemiesHandler.h"

class WavesHandler : public EnemiesHandler {
public:
    struct SpawnBurst {
        engine::Handle<engine::Transform> SpawnPoint;
        float SpawnRadius = 0;
        float SpawnDelay = 0;  // seconds after its group starts
        std::vector<SpawnedData> Spawned;
    };
    struct SpawnGroup {
        int ActivationCount = 0;
        std::vector<SpawnBurst> SpawnBursts;
        // Run time: seconds since the group started, and its units alive or still to spawn.
        float Timer = 0;
        int SpawnCount = 0;
        int GetSpawnsTotal() const;
    };
    struct SpawnWave {
        float StartDelay = 0;
        std::vector<SpawnGroup> SpawnGroups;
        int GetSpawnsTotal() const;
    };
    // A wave without groups; no level uses it.
    struct Wave {
        float StartDelay = 0;
        std::vector<SpawnBurst> SpawnBursts;
        int GetSpawnsTotal() const;
    };

    static engine::Handle<WavesHandler> Instance;

    engine::Handle<NorvoKit::ScriptableFloat> totalCompletedWavesSF;
    std::vector<SpawnWave> spawnWaves;
    float waveTimer = 0;  // seconds since the current wave's start delay began
    int waveGroupIndex = 0;
    std::vector<UnitPosData> loadedUnits;
    std::vector<int> activeSpawnGroups;  // in the order the groups started
    std::string prefs_waveLatestTime = "Wave_t";
    std::string prefs_waveGroupsTime = "Wave_gt";
    std::string prefs_waveLatestSpawns = "Wave_s";
    std::string prefs_waveHighScorePrefix = "Wave_hs";

    void OnEnable() override;
    void OnDisable() override;

    void StartSavedWave() { StartCurrentWave(waveTimer); }
    int GetWavesCount() override { return static_cast<int>(spawnWaves.size()); }
    // The best wave saved for a level index; 0 or less means the level this director plays.
    float GetHighScore(int lvlNum) const;
    // Writes the current wave number as the best of this level when it is higher.
    void CheckHighScore();
    // The key of a level's best wave ("Wave_hs_<index>").
    std::string HighScoreKey(int levelIndex) const;
    int LevelIndex() const { return levelIndex_; }
    // Runs a wave without groups (offered for designers; the game starts none).
    void StartingWaveBursts(const Wave& wave, float timeElapsed);
    bool IsActiveGroup(int group) const;

    void Save() override;
    void StartCurrentWave(float timeElapsed) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void Load() override;
    void Clear() override;
    void CurrentWaveCompleted() override;

private:
    SpawnWave* CurrentWave();
    SpawnGroup* Group(int index);
    void ActivateGroup(int index);
    void DeactivateGroup(int index);
    // Drops a loaded state that does not fit the authored waves, with a log line.
    bool LoadedStateFits(std::string& why) const;
    void DropLoadedState();
    engine::Routine WaveRoutine(float timeElapsed);
    engine::Routine GroupRoutine(int waveIndex, int groupIndex);
    engine::Routine BurstRoutine(int waveIndex, int groupIndex, int burstIndex, float startTime, bool flat);
    engine::Routine FlatWaveRoutine(const Wave* wave, float timeElapsed);
    engine::Routine WaitStartDelay(float remaining);
    void SpawnBurstUnits(const SpawnBurst& burst, int groupIndex, int burstIndex);
    engine::Vector3 SpawnPointOf(int groupIndex, int burstIndex) const;

    void HandleUnitDeath(UnitPosData data);
    void HandleLevelReplayed();
    void HandleLevelCompleted();
    void HandleLevelFailed();
    void HandleLevelQuit();
    static void SwitchOffLiveEnemies();

    int levelIndex_ = 0;
    engine::ListenerId deathDataListener_ = 0;
    std::vector<engine::ListenerId> levelListeners_;
};

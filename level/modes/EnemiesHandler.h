#pragma once
// EnemiesHandler: the base of the wave directors (authored waves, endless waves). A level scene
// has one director; it owns the enemy pools, the table of live units it spawned with the pool,
// group and burst each came from, the current wave's remaining and total unit counts and the wave
// index saved under "CurrentWave". It raises the wave events the displays and rewards listen to,
// plays the slow-motion shot on the last kill of a wave, sends dead units back to their pools,
// counts played minutes per arena and takes in the units a spawning enemy throws out (foreign
// units, which only join the wave when their spawner dies).
//
// The virtual steps below are what the wave directors refine; the listeners the director puts
// on health events call them, so a subclass's override is the one that runs.

#include <string>
#include <utility>
#include <vector>

#include "combat/health/Healthy.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/KitEvents.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/DynamicPool.h"
#include "level/enemies/Enemy.h"

class HealthyTarget;

class EnemiesHandler : public ResettableComponent {
public:
    // Units of one pool in a burst.
    struct SpawnedData {
        int PoolIndex = 0;
        int Qty = 0;
        SpawnedData() = default;
        SpawnedData(int poolIndex, int qty) : PoolIndex(poolIndex), Qty(qty) {}
    };
    // Where a live unit came from: its pool, and the group and burst of the wave that spawned it
    // (0 and 0 for units that are not from an authored burst).
    struct UnitPosData {
        int PoolIndex = 0;
        int GroupIndex = 0;
        int BurstIndex = 0;
        UnitPosData() = default;
        UnitPosData(int pool, int group, int burst) : PoolIndex(pool), GroupIndex(group), BurstIndex(burst) {}
        bool operator==(const UnitPosData&) const = default;
    };
    using UnitPosDataEvent = engine::Event<UnitPosData>;

    static constexpr const char* kSlowMoControllerId = "enemiesHandlerSlowMo";
    static constexpr float kSlowMoTimeScale = 0.1f;
    static constexpr float kSecondsPerMinute = 60;
    // Seconds between the last wave's end and the level's completion: the last kills drop their
    // loot, then the level-end gathering flies it in.
    static constexpr float kLootDropWait = 1;
    static constexpr float kLootGatherWait = 1.25f;

    // The latest created wave director.
    static engine::Handle<EnemiesHandler> BaseInstance;

    // Settings.
    bool playOnStart = true;
    bool allowSaveAndLoad = false;
    float deadReleaseDelay = 3;  // seconds before a dead unit sinks and returns to its pool
    std::string moveCycleOffsetParam = "MoveCycleOffset";
    std::vector<NorvoKit::DynamicPool<Enemy>> pools;
    engine::Handle<NorvoKit::ScriptableFloat> totalMonstersKilledSF;
    int expPerEnemy = 0;
    engine::Handle<engine::VirtualCamera> waveCompletedCam;
    float waveCompletedCinematicDuration = 1;  // real seconds of the last-kill shot
    NorvoKit::SFXClip swishSFX;
    engine::Handle<engine::GameObject> lastEnemyStandVFX;
    engine::Handle<NorvoKit::ScriptableFloat> currentArenaIndexSF;  // numbered from 1
    engine::Handle<NorvoKit::ScriptableFloat> totalPlayedMinutesArenaF;
    std::vector<engine::Handle<NorvoKit::ScriptableFloat>> totalPlayedMinutesArenasSFs;  // arena number - 1
    EnemyEvent OnSpawnedUnitRegistered;

    // Run-time state.
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    bool isComplete = false;
    float totalTime = 0;  // seconds played while the hero is alive
    bool dontSave = false;
    int spawnedCounter = 0;  // units of the current wave alive or still to spawn
    int spawnedTotal = 0;    // all units of the current wave
    bool skipWaveDelay = false;
    float waveDelayTimer = 0;
    int wavesCount = 0;  // 0: waves go on without end
    // The live units this director registered, in the order they joined.
    std::vector<std::pair<engine::Handle<Enemy>, UnitPosData>> spawnedPools;
    int currentWaveIndex = 0;
    std::string currentWavePrefsKey = "CurrentWave";
    int expCounter = 0;
    float remainingSecondsToCompleteMinute = kSecondsPerMinute;

    EnemyEvent OnEnemyDeath;
    UnitPosDataEvent OnEnemyDeathData;
    NorvoKit::IntFloatEvent OnWaveStartedTimer;  // wave number, start delay
    NorvoKit::IntEvent OnWaveCompletedTimer;     // the start delay is over and spawning has begun
    NorvoKit::IntEvent OnWaveStarted;
    NorvoKit::FloatEvent OnWaveProgress;  // share of the wave killed, 0 to 1
    NorvoKit::IntEvent OnWaveCompleted;
    engine::Event<> OnAllWavesCompleted;

    void Awake() final;
    void OnEnable() override;
    void OnDisable() override;
    void Start() final;
    void Update() final;
    void OnDataReset() override { Clear(); }

    // Places and activates a unit taken from pools[poolIndex] and makes it part of the wave; the
    // caller counts it into spawnedCounter.
    void RegisterSpawnedUnit(Enemy* spawnedUnit, engine::Vector3 position, int poolIndex, int groupIndex, int burstIndex);
    int CurrentWaveNumber() const { return currentWaveIndex + 1; }
    int CurrentWaveIndex() const { return currentWaveIndex; }
    // Stores the index and writes "CurrentWave".
    void CurrentWaveIndex(int index);
    bool IsComplete() const { return isComplete; }
    // The share of the current wave killed; 0 for a wave without units.
    float GetCurrentWaveProgress() const;
    virtual int GetWavesCount() { return 0; }
    void SkipCurrentWaveDelay() { skipWaveDelay = true; }
    float GetTotalTime() const { return totalTime; }
    float GetCurrentWaveDelayTimer() const { return waveDelayTimer; }
    // Returns the accumulated experience and empties it.
    int PopAccumulatedEXP();
    void PlayWaveCompletedCinematic(Enemy* lastEnemy);
    // A unit for a spawning enemy to throw: active, listened to, not placed, not counted.
    Enemy* SpawnForeignerEnemy(int poolIndex);
    // A thrown unit still alive when its spawner dies joins the current wave.
    void RegisterForeignEnemy(Enemy* enemy, int poolIndex);
    // The entry of a live unit, or null.
    const UnitPosData* FindUnit(const Enemy* enemy) const;
    bool IsShotPlaying() const { return shotRoutine_.IsValid() && shotPlaying_; }

protected:
    virtual void OnCreated();
    virtual void OnFirstFrame();
    virtual void OnFrame();
    virtual void OnFocusChanged(bool hasFocus);
    virtual void OnPlayerRevive();
    virtual void OnSpawnedDeath(Enemy* dead);
    virtual void OnForeignerSpawnedDeath(Enemy* dead);
    virtual engine::Routine ReleaseDeadUnit(engine::Handle<Enemy> enemy);
    virtual void OnOneMinuteCompleted();
    virtual void Save() {}
    virtual void Load();
    virtual void Clear();
    virtual void CurrentWaveCompleted();
    virtual void StartCurrentWave(float timeElapsed);
    virtual void AllWavesCompleted();

    bool IsPlayerDead() const;
    // True while the level's run is in progress (no hub counts as in progress).
    static bool IsRunActive();

private:
    void HandleSpawnedDeath(HealthyTarget* dead);
    void HandleForeignerDeath(HealthyTarget* dead);
    void HandleFocus(bool hasFocus) { OnFocusChanged(hasFocus); }
    void HandlePlayerRevive() { OnPlayerRevive(); }
    void PrepareUnit(Enemy* unit);
    void AddUnit(Enemy* unit, UnitPosData data);
    void RemoveUnit(const Enemy* unit);
    void CountKill();
    engine::Routine WaveCompletedCinematic(engine::Handle<Enemy> lastEnemy);
    void EndShot();
    // Holds the level, lets the last kills drop their loot, gathers the loot the level's end
    // collects, then completes the level: the run's conclusion resets the in-level experience,
    // so skulls must land before it.
    engine::Routine LevelCompletion();

    engine::Handle<NorvoKit::Healthy> listenedPlayer_;
    engine::ListenerId reviveListener_ = 0;
    engine::ListenerId focusListener_ = 0;
    engine::RoutineHandle shotRoutine_;
    bool shotPlaying_ = false;
    bool completionOnRevive_ = false;  // the wave's last unit died while the hero was down
};

#pragma once
// EnemiesManager: the base of the timed director. It serves enemies by pool id, one at a time,
// counts the run's kills (kept under "SESSION_KILLS_COUNT" across reloads of the level when
// saving is on, until the end screen resets the count), follows the level's hold and unhold, and
// sends dead enemies back to their pool after they sink.
//
// The wave levels carry one as the run's kill counter beside their wave directors: it spawns
// nothing, and the directors' enemy-death events are wired to CountKill, so the end screen turns a
// wave or endless run's kills into the player's experience exactly as it does a timed run's.
//
// EnemiesPropertiesApplier holds alternative groups of enemy attack parameters and picks one at
// creation; nothing applies the chosen group to the enemies yet.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/game/EnemyPool.h"
#include "level/enemies/Enemy.h"

class HealthyTarget;

class EnemiesManager : public ResettableComponent {
public:
    static constexpr const char* kKillsCountKey = "SESSION_KILLS_COUNT";
    static constexpr const char* kPoolErrorMessage = "Couldn't spawn an enemy because the pool returned a null one.";

    // The latest created timed director.
    static engine::Handle<EnemiesManager> BaseInstance;

    std::vector<engine::Handle<EnemyPool>> enemyPools;
    bool activateOnStart = true;
    bool allowSaveAndLoad = false;
    float deadReleaseDelay = 3;
    engine::Handle<NorvoKit::ScriptableFloat> totalMonstersKilledSF;
    EnemyEvent OnEnemyDeath;

    // Run-time state.
    bool isLevelActiveMode = false;
    bool isActive = false;
    std::vector<std::pair<std::string, engine::Handle<EnemyPool>>> enemyPoolById;
    std::vector<std::pair<engine::Handle<Enemy>, engine::Handle<EnemyPool>>> spawnedPools;
    int killsCount = 0;
    std::string moveCycleOffsetParam = "MoveCycleOffset";

    void Awake() final { OnCreated(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDataReset() override { ClearSavedData(); }

    // The enemy from the pool at that index of enemyPools, placed at the point and switched on.
    Enemy* SpawnEnemy(int poolIndex, engine::Vector3 spawnPoint);
    // The enemy from the pool of that id, or null (logged) when the pool gives none.
    virtual Enemy* SpawnEnemy(const std::string& poolId, engine::Vector3 spawnPoint);
    void SetActive(bool active);
    // One kill of the run: the count (saved when saving is on), the lifetime kills when set, then
    // OnEnemyDeath. A timed director counts its own units' deaths through it; a wave level's
    // counter gets its directors' deaths by wiring. No enemy, no kill.
    void CountKill(Enemy* enemy);
    int GetKillsCount() const { return killsCount; }
    // Back to 0, also in the saved count.
    void ResetKillsCount();
    bool IsLevelActiveMode() const { return isLevelActiveMode; }
    EnemyPool* PoolById(const std::string& poolId) const;

protected:
    virtual void OnCreated();
    virtual void OnLevelHold() {}
    virtual void OnLevelUnhold() {}
    virtual void ClearSavedData();
    virtual void OnSpawnedEnemyDeath(HealthyTarget* enemyHealthy);
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    // Stops following a unit's death (a unit taken off the field without dying).
    void StopListeningToDeath(HealthyTarget* enemyHealthy);
    // The pool that gave a live unit, or null.
    EnemyPool* PoolOf(const Enemy* enemy) const;

private:
    void HandleHold() { OnLevelHold(); }
    void HandleUnhold() { OnLevelUnhold(); }
    void HandleDeath(HealthyTarget* dead) { OnSpawnedEnemyDeath(dead); }
    engine::ListenerId holdListener_ = 0, unholdListener_ = 0;
};

class EnemiesPropertiesApplier : public engine::Component {
public:
    struct EnemyAttackParams {
        int AttackDamage = 0;
        float SqrAttackDistance = 0;
        float SqrSendDamageDistance = 0;
        float AttackCooldown = 0;
        float FirstAttackDelay = 0;
    };
    std::vector<EnemyAttackParams> attackParamsGroups;
    int groupIndex = 0;

    void Awake() override;
};

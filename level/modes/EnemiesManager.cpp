/*
 * Hands out enemies from pools and follows them until they die. SpawnEnemy finds a pool by id,
 * places and switches on a unit, then records it in spawnedPools, in the tracker and through a
 * death listener. The death comes back through OnSpawnedEnemyDeath, which undoes those records,
 * passes the kill to CountKill and starts a routine that later returns the unit to its pool.
 * OnCreated has to run first, because it fills the id table that SpawnEnemy searches. A second
 * component draws a random attack group at creation.
 */
#include "level/modes/EnemiesManager.h"

#include <algorithm>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/CompactRoutines.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"

engine::Handle<EnemiesManager> EnemiesManager::BaseInstance;

void EnemiesManager::OnCreated() {
    BaseInstance = engine::Handle<EnemiesManager>(this);
    // OnActivated runs here before the pools are initialised and the saved kills are read, so an
    // override must not spawn or rely on killsCount.
    if (activateOnStart && !isActive) {
        isActive = true;
        OnActivated();
    }
    for (const engine::Handle<EnemyPool>& pool : enemyPools) {
        EnemyPool* p = pool.Get();
        if (!p) continue;
        p->Initialize();
        // The first pool with an id wins; a later pool with the same id is initialised but can't
        // be reached by that id.
        if (!PoolById(p->GetId())) enemyPoolById.emplace_back(p->GetId(), pool);
    }
    if (allowSaveAndLoad) killsCount = engine::PlayerPrefs::GetInt(kKillsCountKey, 0);
}

void EnemiesManager::OnEnable() {
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        // The ids are kept because OnDisable needs them to detach these two listeners.
        holdListener_ = hub->OnLevelHold.AddListener(this, &EnemiesManager::HandleHold);
        unholdListener_ = hub->OnLevelUnhold.AddListener(this, &EnemiesManager::HandleUnhold);
    }
}

void EnemiesManager::OnDisable() {
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        hub->OnLevelHold.RemoveListener(holdListener_);
        hub->OnLevelUnhold.RemoveListener(unholdListener_);
    }
}

EnemyPool* EnemiesManager::PoolById(const std::string& poolId) const {
    for (const auto& [id, pool] : enemyPoolById)
        if (id == poolId) return pool.Get();
    return nullptr;
}

Enemy* EnemiesManager::SpawnEnemy(int poolIndex, engine::Vector3 spawnPoint) {
    if (poolIndex < 0 || poolIndex >= static_cast<int>(enemyPools.size()) || !enemyPools[static_cast<size_t>(poolIndex)].Get()) {
        engine::Log::Error(kPoolErrorMessage);
        return nullptr;
    }
    // Going through the id ends in the virtual overload, so an override in a derived director also
    // catches spawns by index.
    return SpawnEnemy(enemyPools[static_cast<size_t>(poolIndex)]->GetId(), spawnPoint);
}

Enemy* EnemiesManager::SpawnEnemy(const std::string& poolId, engine::Vector3 spawnPoint) {
    EnemyPool* pool = PoolById(poolId);
    Enemy* enemy = pool ? pool->RequestEnemy() : nullptr;
    if (!enemy) {
        engine::Log::Error(kPoolErrorMessage);
        return nullptr;
    }
    // Place and pool id are set before the object is switched on, so code that runs on activation
    // already finds them. A unit still dead from an earlier use is revived before the new death
    // listener is added.
    enemy->GetTransform()->SetPosition(spawnPoint);
    enemy->SetPoolId(poolId);
    enemy->GetGameObject()->SetActive(true);
    enemy->SetActiveState(true);
    if (engine::Animator* animator = enemy->GetAnimator()) animator->SetFloat(moveCycleOffsetParam, engine::Random::Range(0.0f, 1.0f));
    HealthyTarget* health = enemy->GetHealthyTarget();
    if (health && health->IsDead()) health->Respawn();
    spawnedPools.emplace_back(engine::Handle<Enemy>(enemy), engine::Handle<EnemyPool>(pool));
    EnemiesTracker::RegisterLiveEnemy(enemy);
    if (health) health->OnDeathSelf.AddListener(this, &EnemiesManager::HandleDeath);
    return enemy;
}

void EnemiesManager::StopListeningToDeath(HealthyTarget* enemyHealthy) {
    if (enemyHealthy) enemyHealthy->OnDeathSelf.RemoveListener(this, &EnemiesManager::HandleDeath);
}

EnemyPool* EnemiesManager::PoolOf(const Enemy* enemy) const {
    // A unit is found until its entry is erased at its death or cleared with the field. Pass a
    // live unit: null would match an entry whose handle has expired.
    for (const auto& [unit, pool] : spawnedPools)
        if (unit.Get() == enemy) return pool.Get();
    return nullptr;
}

void EnemiesManager::SetActive(bool active) {
    // The hooks run only on a real change, and isActive already holds the new value when they do.
    if (active == isActive) return;
    isActive = active;
    if (active) OnActivated();
    else OnDeactivated();
}

void EnemiesManager::CountKill(Enemy* enemy) {
    if (!enemy) return;
    // The count is raised and stored before the event, so a listener that calls GetKillsCount
    // finds this kill included.
    ++killsCount;
    if (allowSaveAndLoad) engine::PlayerPrefs::SetInt(kKillsCountKey, killsCount);
    if (NorvoKit::ScriptableFloat* kills = totalMonstersKilledSF.Get()) kills->Add(1);
    OnEnemyDeath.Invoke(enemy);
}

void EnemiesManager::ResetKillsCount() {
    killsCount = 0;
    if (allowSaveAndLoad) engine::PlayerPrefs::SetInt(kKillsCountKey, 0);
}

// Only the stored number goes; killsCount in memory stays as it is.
void EnemiesManager::ClearSavedData() { engine::PlayerPrefs::DeleteKey(kKillsCountKey); }

void EnemiesManager::OnSpawnedEnemyDeath(HealthyTarget* enemyHealthy) {
    if (!enemyHealthy) return;
    // SpawnEnemy adds the listener again when the pool reuses the unit, so keeping this one would
    // count its next death twice.
    enemyHealthy->OnDeathSelf.RemoveListener(this, &EnemiesManager::HandleDeath);
    Enemy* enemy = enemyHealthy->GetEnemy();
    if (!enemy) return;
    EnemiesTracker::UnregisterLiveEnemy(enemy);
    engine::Handle<EnemyPool> pool;
    auto it = std::find_if(spawnedPools.begin(), spawnedPools.end(), [enemy](const auto& e) { return e.first.Get() == enemy; });
    if (it != spawnedPools.end()) {
        // The handle is copied out before the erase because the release happens later, when the
        // entry is gone.
        pool = it->second;
        spawnedPools.erase(it);
    }
    CountKill(enemy);
    const engine::Handle<Enemy> unit(enemy);
    const engine::Vector3 from = enemy->GetTransform()->Position();
    // The sinking routine keeps its callbacks in its own frame, so a kill allocates nothing.
    StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
        deadReleaseDelay, 1,
        [unit, from](float t) {
            // The position is worked out from the stored place of death, not from the current one,
            // so uneven frames add no drift: t = 0.25 puts the unit 0.25 lower, and the clamp
            // stops it at 1.
            if (Enemy* e = unit.Get()) e->GetTransform()->SetPosition(from - engine::Vector3{0, std::clamp(t, 0.0f, 1.0f), 0});
        },
        NorvoKit::CompactRoutines::Nothing{},
        [unit, pool] {
            if (EnemyPool* p = pool.Get()) p->ReleaseEnemy(unit.Get());
        }));
}

void EnemiesPropertiesApplier::Awake() {
    // The upper bound is exclusive, so three groups give 0, 1 or 2. Without groups, groupIndex
    // keeps its value.
    if (!attackParamsGroups.empty()) groupIndex = engine::Random::Range(0, static_cast<int>(attackParamsGroups.size()));
    // The chosen group is not applied to the children: no enemy reads it.
}

// Run-time state such as isActive, killsCount and spawnedPools is left out; only settings, the
// event and CountKill are registered.
ENGINE_REGISTER(EnemiesManager) {
    using T = EnemiesManager;
    type.Name("EnemiesManager")
        .Base<ResettableComponent>()
        .Field("enemyPools", &T::enemyPools, "the pools, each with its id")
        .Field("activateOnStart", &T::activateOnStart, "active from creation")
        .Field("allowSaveAndLoad", &T::allowSaveAndLoad, "keep the run's kills in the preferences")
        .Field("deadReleaseDelay", &T::deadReleaseDelay, "seconds before a dead enemy sinks and returns to its pool")
        .Field("totalMonstersKilledSF", &T::totalMonstersKilledSF, "lifetime kills, +1 per kill")
        .Event("OnEnemyDeath", &T::OnEnemyDeath)
        .Method("CountKill", &T::CountKill);
}

ENGINE_REGISTER(EnemiesPropertiesApplier::EnemyAttackParams) {
    using P = EnemiesPropertiesApplier::EnemyAttackParams;
    type.Name("EnemiesPropertiesApplier.EnemyAttackParams")
        .Field("AttackDamage", &P::AttackDamage)
        .Field("SqrAttackDistance", &P::SqrAttackDistance)
        .Field("SqrSendDamageDistance", &P::SqrSendDamageDistance)
        .Field("AttackCooldown", &P::AttackCooldown, "seconds")
        .Field("FirstAttackDelay", &P::FirstAttackDelay, "seconds");
}

// A registered groupIndex survives only when attackParamsGroups is empty, since Awake draws a new
// one otherwise.
ENGINE_REGISTER(EnemiesPropertiesApplier) {
    using T = EnemiesPropertiesApplier;
    type.Name("EnemiesPropertiesApplier")
        .Base<engine::Component>()
        .Field("attackParamsGroups", &T::attackParamsGroups, "alternative attack parameters")
        .Field("groupIndex", &T::groupIndex, "the chosen group");
}

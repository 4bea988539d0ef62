/*
 * Runs the shared life of a wave: units enter through registration, die through health listeners
 * and go back to their pools through a routine. Each registered unit has an entry in spawnedPools,
 * which tells the release routine which pool takes the body back. The remaining and total counts
 * drive progress, and when the remaining count reaches zero the last-kill shot starts and the next
 * wave or the level's completion follows. A subclass counts its units into both numbers and does
 * the spawning, since the base start of a wave raises just an event. If the hero is dead at the
 * last kill, completion waits for the revive.
 */
#include "level/modes/EnemiesHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/TimeMachine.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/CinematicManager.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootCollector.h"

engine::Handle<EnemiesHandler> EnemiesHandler::BaseInstance;

void EnemiesHandler::Awake() { OnCreated(); }
void EnemiesHandler::Start() { OnFirstFrame(); }
void EnemiesHandler::Update() { OnFrame(); }

// The hero's health is taken from the level hub once, here; the revive listener and the dead-hero
// checks work from this handle. Pools are initialised before Load, so an overriding Load can
// already count on them.
void EnemiesHandler::OnCreated() {
    BaseInstance = engine::Handle<EnemiesHandler>(this);
    playerHealthy = LevelManager::playerHealthy;
    for (NorvoKit::DynamicPool<Enemy>& pool : pools) pool.Initialize();
    Load();
}

void EnemiesHandler::OnEnable() {
    // The revive listener follows the director's enabled state, so a director switched off by the
    // level's mode switch does not complete waves it is not running.
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        // The hero listened to is remembered apart from playerHealthy, so OnDisable takes the
        // listener off the same object even if playerHealthy has been changed since.
        listenedPlayer_ = playerHealthy;
        reviveListener_ = hero->OnRevive.AddListener(this, &EnemiesHandler::HandlePlayerRevive);
    }
    focusListener_ = engine::Application::focusChanged.AddListener(this, &EnemiesHandler::HandleFocus);
}

void EnemiesHandler::OnDisable() {
    if (NorvoKit::Healthy* hero = listenedPlayer_.Get()) hero->OnRevive.RemoveListener(reviveListener_);
    listenedPlayer_.Reset();
    engine::Application::focusChanged.RemoveListener(focusListener_);
    // A director switched off in the middle of the last-kill shot must not leave the slow motion
    // held into the next scene.
    if (shotPlaying_) {
        // Stopping the routine skips its last step, so EndShot has to be called by hand to release
        // the camera, joystick and time scale.
        if (shotRoutine_.IsValid()) StopRoutine(shotRoutine_);
        EndShot();
    }
}

void EnemiesHandler::OnFirstFrame() {
    if (playOnStart) StartCurrentWave(0);
    remainingSecondsToCompleteMinute = kSecondsPerMinute;
}

// Time stands still for the director while the hero is dead: neither totalTime nor the minute
// countdown moves. The frame that finds the countdown at zero or below restarts it and reports the
// minute.
void EnemiesHandler::OnFrame() {
    if (IsPlayerDead()) return;
    totalTime += engine::Time::DeltaTime();
    if (remainingSecondsToCompleteMinute > 0) {
        remainingSecondsToCompleteMinute -= engine::Time::DeltaTime();
    } else {
        remainingSecondsToCompleteMinute = kSecondsPerMinute;
        OnOneMinuteCompleted();
    }
}

void EnemiesHandler::OnFocusChanged(bool hasFocus) {
    // A concluded run has nothing to resume: saving then would bring dead units back next run.
    if (!hasFocus && allowSaveAndLoad && !dontSave && IsRunActive()) Save();
}

void EnemiesHandler::OnOneMinuteCompleted() {
    if (NorvoKit::ScriptableFloat* all = totalPlayedMinutesArenaF.Get()) all->Add(1);
    if (NorvoKit::ScriptableFloat* arena = currentArenaIndexSF.Get()) {
        // The arena number is cut to a whole number and must lie between 1 and the number of
        // counters. With three counters, 3.0 goes to index 2, while 0 and 4 are logged. The
        // all-arenas total has already been raised by then.
        const int a = static_cast<int>(std::trunc(arena->GetValue()));
        if (a < 1 || a > static_cast<int>(totalPlayedMinutesArenasSFs.size())) {
            engine::Log::Error("EnemiesHandler: arena " + std::to_string(a) + " has no played-minutes counter (" +
                               std::to_string(totalPlayedMinutesArenasSFs.size()) + " configured); the minute is not counted for it.");
            return;
        }
        if (NorvoKit::ScriptableFloat* minutes = totalPlayedMinutesArenasSFs[static_cast<size_t>(a - 1)].Get()) minutes->Add(1);
    }
}

void EnemiesHandler::OnPlayerRevive() {
    // The last unit died while the hero was down: the wave ends now, without the shot. Only then:
    // during a start delay the count is 0 too, and a revive there must not skip the wave.
    if (completionOnRevive_ && spawnedCounter <= 0 && !isComplete) {
        // Cleared before completing, because completion can start the next wave, and a later
        // revive must not complete that one on the strength of this flag.
        completionOnRevive_ = false;
        CurrentWaveCompleted();
    }
}

// A missing hero counts as alive, so waves still run and complete in a scene without one.
bool EnemiesHandler::IsPlayerDead() const {
    const NorvoKit::Healthy* hero = playerHealthy.Get();
    return hero && hero->IsDead();
}

bool EnemiesHandler::IsRunActive() {
    const LevelManager* hub = LevelManager::Instance.Get();
    return !hub || hub->GetRunState() == RunState::Active;
}

// Memory and preferences are written together, so the saved wave follows each advance without
// waiting for Save.
void EnemiesHandler::CurrentWaveIndex(int index) {
    currentWaveIndex = index;
    engine::PlayerPrefs::SetInt(currentWavePrefsKey, currentWaveIndex);
}

// With 8 units in total and 6 remaining, the result is 1 - 6/8 = 0.25. The zero check keeps a wave
// without units from dividing by zero.
float EnemiesHandler::GetCurrentWaveProgress() const {
    if (spawnedTotal == 0) return 0;
    return 1.0f - static_cast<float>(spawnedCounter) / static_cast<float>(spawnedTotal);
}

int EnemiesHandler::PopAccumulatedEXP() {
    const int exp = expCounter;
    expCounter = 0;
    return exp;
}

// A missing key reads as 0, the first wave, and the setter writes that value straight back.
void EnemiesHandler::Load() { CurrentWaveIndex(engine::PlayerPrefs::GetInt(currentWavePrefsKey, 0)); }

// Deletes the stored index only; currentWaveIndex in memory keeps its value.
void EnemiesHandler::Clear() { engine::PlayerPrefs::DeleteKey(currentWavePrefsKey); }

// The returned pointer leads into the spawnedPools vector, so adding or removing a unit can
// invalidate it. Copy what is needed before calling AddUnit or RemoveUnit.
const EnemiesHandler::UnitPosData* EnemiesHandler::FindUnit(const Enemy* enemy) const {
    for (const auto& [unit, data] : spawnedPools)
        if (unit.Get() == enemy) return &data;
    return nullptr;
}

// A unit already in the table keeps its first entry, and the new data is dropped. This is what
// lets a thrown unit join the wave later without a second entry or a second tracker registration.
void EnemiesHandler::AddUnit(Enemy* unit, UnitPosData data) {
    if (FindUnit(unit)) return;
    spawnedPools.emplace_back(engine::Handle<Enemy>(unit), data);
    EnemiesTracker::RegisterLiveEnemy(unit);
}

// Entries whose unit no longer exists are swept out in the same pass.
void EnemiesHandler::RemoveUnit(const Enemy* unit) {
    std::erase_if(spawnedPools, [unit](const auto& entry) { return entry.first.Get() == unit || !entry.first.Get(); });
}

void EnemiesHandler::PrepareUnit(Enemy* unit) {
    if (engine::Animator* animator = unit->GetAnimator())
        animator->SetFloat(moveCycleOffsetParam, engine::Random::Range(0.0f, 1.0f));
}

// The unit is moved before it is activated, so it does not appear for a moment where it was last
// left. OnSpawnedUnitRegistered comes last, when the unit is alive, in the table and listened to.
void EnemiesHandler::RegisterSpawnedUnit(Enemy* spawnedUnit, engine::Vector3 position, int poolIndex, int groupIndex,
                                         int burstIndex) {
    if (!spawnedUnit) return;
    spawnedUnit->GetTransform()->SetPosition(position);
    spawnedUnit->GetGameObject()->SetActive(true);
    if (HealthyTarget* health = spawnedUnit->GetHealthyTarget()) {
        // Removing before adding keeps a single listener on a unit registered twice; two would
        // take one death off the wave's count twice.
        health->OnDeathSelf.RemoveListener(this, &EnemiesHandler::HandleSpawnedDeath);
        health->OnDeathSelf.AddListener(this, &EnemiesHandler::HandleSpawnedDeath);
        // A pooled unit can come back still dead from its previous use.
        if (health->IsDead()) health->Respawn();
    }
    AddUnit(spawnedUnit, UnitPosData(poolIndex, groupIndex, burstIndex));
    PrepareUnit(spawnedUnit);
    OnSpawnedUnitRegistered.Invoke(spawnedUnit);
}

// Turns the health component back into its unit and calls the virtual step. A health component
// without an enemy is ignored.
void EnemiesHandler::HandleSpawnedDeath(HealthyTarget* dead) {
    if (dead && dead->GetEnemy()) OnSpawnedDeath(dead->GetEnemy());
}

void EnemiesHandler::HandleForeignerDeath(HealthyTarget* dead) {
    if (dead && dead->GetEnemy()) OnForeignerSpawnedDeath(dead->GetEnemy());
}

void EnemiesHandler::CountKill() {
    expCounter += expPerEnemy;
    if (NorvoKit::ScriptableFloat* kills = totalMonstersKilledSF.Get()) kills->Add(1);
}

// The count drops first, so the progress event and the completion checks below already see this
// death.
void EnemiesHandler::OnSpawnedDeath(Enemy* dead) {
    --spawnedCounter;
    const UnitPosData* entry = FindUnit(dead);
    // The entry must be read before the release routine removes it from the table. A unit without
    // an entry is reported with pool, group and burst 0.
    OnEnemyDeathData.Invoke(entry ? *entry : UnitPosData{});
    if (HealthyTarget* health = dead->GetHealthyTarget()) health->OnDeathSelf.RemoveListener(this, &EnemiesHandler::HandleSpawnedDeath);
    StartRoutine(ReleaseDeadUnit(engine::Handle<Enemy>(dead)));
    OnEnemyDeath.Invoke(dead);
    OnWaveProgress.Invoke(GetCurrentWaveProgress());
    // The wave is not completed under a dead hero; the flag leaves that to OnPlayerRevive.
    if (spawnedCounter <= 0 && IsPlayerDead()) completionOnRevive_ = true;
    if (spawnedCounter <= 0 && !IsPlayerDead()) {
        // The next wave starts (and its start delay runs) inside the slow motion.
        PlayWaveCompletedCinematic(dead);
        CurrentWaveCompleted();
    }
    CountKill();
}

// A thrown unit that dies before joining the wave counts as a kill and gives experience, but
// leaves the wave's counts and progress untouched.
void EnemiesHandler::OnForeignerSpawnedDeath(Enemy* dead) {
    if (HealthyTarget* health = dead->GetHealthyTarget())
        health->OnDeathSelf.RemoveListener(this, &EnemiesHandler::HandleForeignerDeath);
    StartRoutine(ReleaseDeadUnit(engine::Handle<Enemy>(dead)));
    OnEnemyDeath.Invoke(dead);
    CountKill();
}

// Takes the unit out of the live table and the tracker before the first wait, so a body lying or
// sinking is no longer treated as live. It then waits, sinks the body and hands it back to its
// pool.
engine::Routine EnemiesHandler::ReleaseDeadUnit(engine::Handle<Enemy> enemy) {
    const UnitPosData* entry = FindUnit(enemy.Get());
    // The index is copied out because RemoveUnit erases the entry that the pointer leads to.
    // Without an entry it is -1, and the pool step at the end is skipped.
    const int poolIndex = entry ? entry->PoolIndex : -1;
    RemoveUnit(enemy.Get());
    EnemiesTracker::UnregisterLiveEnemy(enemy.Get());
    co_await engine::WaitForSeconds(deadReleaseDelay);
    // The unit can be destroyed during any wait, so the handle is checked again after each one.
    if (!enemy.Get()) co_return;
    const engine::Vector3 from = enemy->GetTransform()->Position();
    const engine::Vector3 to = from - engine::Vector3{0, 1, 0};
    // Sinks the body one unit down in one second. With frames of 0.25 s, t goes 0.25, 0.5, 0.75,
    // 1; the cap stops a long frame from carrying it lower.
    for (float t = 0; t < 1;) {
        co_await engine::NextFrame{};
        if (!enemy.Get()) co_return;
        t = std::min(1.0f, t + engine::Time::DeltaTime());
        enemy->GetTransform()->SetPosition(from + (to - from) * t);
    }
    if (poolIndex >= 0 && poolIndex < static_cast<int>(pools.size()))
        pools[static_cast<size_t>(poolIndex)].ReleaseUnit(enemy, true);
}

// Listeners get the wave number counted from 1. With wavesCount 5, index 3 advances to 4 and
// starts the next wave, while index 4 ends the level and stays saved as 4. A wavesCount of 0 never
// takes the ending branch.
void EnemiesHandler::CurrentWaveCompleted() {
    OnWaveCompleted.Invoke(currentWaveIndex + 1);
    if (wavesCount != 0 && currentWaveIndex + 1 == wavesCount) {
        AllWavesCompleted();
        return;
    }
    CurrentWaveIndex(currentWaveIndex + 1);
    StartCurrentWave(0);
}

// The base step only announces the wave and ignores the elapsed time; the units come from the
// overriding director.
void EnemiesHandler::StartCurrentWave(float timeElapsed) {
    (void)timeElapsed;
    OnWaveStarted.Invoke(CurrentWaveNumber());
}

void EnemiesHandler::AllWavesCompleted() {
    // Set before the event and before the shot ends: EndShot reads it to leave the joystick off,
    // and OnPlayerRevive reads it so that a revive cannot complete the wave again.
    isComplete = true;
    OnAllWavesCompleted.Invoke();
    StartRoutine(LevelCompletion());
}

engine::Routine EnemiesHandler::LevelCompletion() {
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->HoldLevel();
    co_await engine::WaitForSeconds(kLootDropWait);
    LootCollector* collector = nullptr;
    if (::Player* player = LevelManager::Player()) collector = player->GetGameObject()->GetComponent<LootCollector>();
    // The second wait happens only when the collector reports that it gathered something, so the
    // two waits add up to 1 or 2.25 seconds.
    if (collector && collector->CollectAutoCollectLoot()) co_await engine::WaitForSeconds(kLootGatherWait);
    // The hub is looked up again because it may have gone during the waits.
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->CompleteLevel();
}

// A shot still playing is stopped and undone first, so its routine cannot end the new shot early.
void EnemiesHandler::PlayWaveCompletedCinematic(Enemy* lastEnemy) {
    if (shotPlaying_) {
        if (shotRoutine_.IsValid()) StopRoutine(shotRoutine_);
        EndShot();
    }
    shotRoutine_ = StartRoutine(WaveCompletedCinematic(engine::Handle<Enemy>(lastEnemy)));
}

engine::Routine EnemiesHandler::WaveCompletedCinematic(engine::Handle<Enemy> lastEnemy) {
    shotPlaying_ = true;
    if (CinematicManager* cinematic = CinematicManager::Instance.Get()) cinematic->Activate();
    if (LevelManager* hub = LevelManager::Instance.Get())
        if (NorvoKit::Joystick* stick = hub->Joystick()) stick->Deactivate();
    // The camera aims at the unit's damage target if it has one, otherwise at its own transform. A
    // unit without health leaves the target null, and the effect then stays where it was.
    engine::Transform* target = nullptr;
    if (Enemy* enemy = lastEnemy.Get())
        if (HealthyTarget* health = enemy->GetHealthyTarget())
            target = health->damageTarget.Get() ? health->damageTarget.Get() : enemy->GetTransform();
    if (engine::VirtualCamera* cam = waveCompletedCam.Get()) {
        cam->follow = engine::Handle<engine::Transform>(target);
        cam->lookAt = engine::Handle<engine::Transform>(target);
        cam->GetGameObject()->SetActive(true);
    }
    if (swishSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(swishSFX);
    if (engine::GameObject* vfx = lastEnemyStandVFX.Get()) {
        if (target) vfx->GetTransform()->SetPosition(target->Position());
        vfx->SetActive(true);
    }
    NorvoKit::TimeMachine::SetTimeScale(kSlowMoControllerId, kSlowMoTimeScale);
    // The wait runs on slowed time, so the real duration is multiplied by the time scale: 1 real
    // second at 0.1 is a wait of 0.1.
    co_await engine::WaitForSeconds(waveCompletedCinematicDuration * kSlowMoTimeScale);
    EndShot();
}

// Undoes the shot for all three ways it can end: running out, being replaced by a new shot, or the
// director being disabled.
void EnemiesHandler::EndShot() {
    shotPlaying_ = false;
    if (engine::VirtualCamera* cam = waveCompletedCam.Get()) cam->GetGameObject()->SetActive(false);
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kSlowMoControllerId);
    if (!isComplete)
        if (LevelManager* hub = LevelManager::Instance.Get())
            if (NorvoKit::Joystick* stick = hub->Joystick()) stick->Activate();
    if (CinematicManager* cinematic = CinematicManager::Instance.Get()) cinematic->Deactivate();
}

// Returns null, after logging, for an index outside the pools, and also null when the pool gives
// no unit, so the caller must check. The unit's death goes to the foreign handler until
// RegisterForeignEnemy moves it over.
Enemy* EnemiesHandler::SpawnForeignerEnemy(int poolIndex) {
    if (poolIndex < 0 || poolIndex >= static_cast<int>(pools.size())) {
        engine::Log::Error("EnemiesHandler: no enemy pool " + std::to_string(poolIndex) + " for a thrown unit.");
        return nullptr;
    }
    Enemy* unit = pools[static_cast<size_t>(poolIndex)].RequestUnit(nullptr, true, false).Get();
    if (!unit) return nullptr;
    unit->GetGameObject()->SetActive(true);
    if (HealthyTarget* health = unit->GetHealthyTarget()) {
        health->OnDeathSelf.AddListener(this, &EnemiesHandler::HandleForeignerDeath);
        if (health->IsDead()) health->Respawn();
    }
    AddUnit(unit, UnitPosData(poolIndex, 0, 0));
    PrepareUnit(unit);
    return unit;
}

// Switches the unit's death from the foreign handler to the wave's handler. Both are removed
// first, so one death is handled once, even if the unit already belonged to the wave.
void EnemiesHandler::RegisterForeignEnemy(Enemy* enemy, int poolIndex) {
    if (!enemy) return;
    // Both counts grow together, so progress can step back: 2 left of 8 is 0.75, and after one
    // unit joins, 3 left of 9 is about 0.67.
    ++spawnedCounter;
    ++spawnedTotal;
    if (HealthyTarget* health = enemy->GetHealthyTarget()) {
        health->OnDeathSelf.RemoveListener(this, &EnemiesHandler::HandleForeignerDeath);
        health->OnDeathSelf.RemoveListener(this, &EnemiesHandler::HandleSpawnedDeath);
        health->OnDeathSelf.AddListener(this, &EnemiesHandler::HandleSpawnedDeath);
    }
    // A unit from SpawnForeignerEnemy is already in the table and keeps that entry; this adds one
    // just for a unit that is not.
    AddUnit(enemy, UnitPosData(poolIndex, 0, 0));
    OnSpawnedUnitRegistered.Invoke(enemy);
    OnWaveProgress.Invoke(GetCurrentWaveProgress());
}

ENGINE_REGISTER(NorvoKit::DynamicPool<Enemy>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Enemy"); }

ENGINE_REGISTER(EnemiesHandler::SpawnedData) {
    using D = EnemiesHandler::SpawnedData;
    type.Name("EnemiesHandler.SpawnedData")
        .Field("PoolIndex", &D::PoolIndex, "index into the director's pools")
        .Field("Qty", &D::Qty, "units of that pool");
}

// Binds names to the settings, most of the events and the delay skip. Run-time state such as the
// unit counts and the wave index is not among the fields.
ENGINE_REGISTER(EnemiesHandler) {
    using T = EnemiesHandler;
    type.Name("EnemiesHandler")
        .Base<ResettableComponent>()
        .Field("playOnStart", &T::playOnStart, "start the current wave on the first frame")
        .Field("allowSaveAndLoad", &T::allowSaveAndLoad, "save the wave state when the application loses focus")
        .Field("deadReleaseDelay", &T::deadReleaseDelay, "seconds before a dead unit sinks and returns to its pool")
        .Field("moveCycleOffsetParam", &T::moveCycleOffsetParam, "animator float given a random phase per unit")
        .Field("pools", &T::pools, "the enemy pools, indexed by PoolIndex")
        .Field("totalMonstersKilledSF", &T::totalMonstersKilledSF, "lifetime kills, +1 per kill")
        .Field("expPerEnemy", &T::expPerEnemy, "experience accumulated per kill")
        .Field("waveCompletedCam", &T::waveCompletedCam, "the camera of the last-kill shot")
        .Field("waveCompletedCinematicDuration", &T::waveCompletedCinematicDuration, "real seconds of the last-kill shot")
        .Field("swishSFX", &T::swishSFX, "sound of the last-kill shot")
        .Field("lastEnemyStandVFX", &T::lastEnemyStandVFX, "optional effect placed at the last killed unit")
        .Field("currentArenaIndexSF", &T::currentArenaIndexSF, "the selected arena, numbered from 1")
        .Field("totalPlayedMinutesArenaF", &T::totalPlayedMinutesArenaF, "minutes played in all arenas")
        .Field("totalPlayedMinutesArenasSFs", &T::totalPlayedMinutesArenasSFs, "minutes played per arena (arena number - 1)")
        .Event("OnSpawnedUnitRegistered", &T::OnSpawnedUnitRegistered)
        .Event("OnEnemyDeath", &T::OnEnemyDeath)
        .Event("OnWaveStartedTimer", &T::OnWaveStartedTimer)
        .Event("OnWaveCompletedTimer", &T::OnWaveCompletedTimer)
        .Event("OnWaveStarted", &T::OnWaveStarted)
        .Event("OnWaveProgress", &T::OnWaveProgress)
        .Event("OnWaveCompleted", &T::OnWaveCompleted)
        .Event("OnAllWavesCompleted", &T::OnAllWavesCompleted)
        .Method("SkipCurrentWaveDelay", &T::SkipCurrentWaveDelay);
}

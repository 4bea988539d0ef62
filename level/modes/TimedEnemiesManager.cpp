/*
 * Runs a level against a clock, keeping the arena filled to a strength budget that follows a
 * difficulty curve. Update is the hub: it looks first for a due boss, then for the time limit,
 * then for a rise in difficulty, and last for a field weak enough to need a burst. SpawnBurst
 * picks kinds by strength, Spawn adds them to the live totals and OnSpawnedEnemyDeath takes them
 * off, which makes room for the next burst. A boss stops the clock and empties the field until it
 * dies. The clock, the next boss and the kills can be saved between sessions.
 */
#include "level/modes/TimedEnemiesManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/core/CompactRoutines.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootCollector.h"
#include "services/analytics/AnalyticsManager.h"

engine::Handle<TimedEnemiesManager> TimedEnemiesManager::Instance;

namespace {
constexpr float kSecondsPerMinute = 60;
// Despawned units go down 2 units in half a second, deeper and faster than dead ones, which sink
// by 1.
constexpr float kDespawnSinkDepth = 2;
constexpr float kDespawnSinkSeconds = 0.5f;
// Completion waits 1 second after the field is cleared, and 1.25 more if loot was set moving, so
// 2.25 seconds at the longest.
constexpr float kCompletionWait = 1;
constexpr float kLootGatherWait = 1.25f;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// A scene without a LevelManager counts as active, so saving still works there.
bool IsRunActive() {
    const LevelManager* hub = LevelManager::Instance.Get();
    return !hub || hub->GetRunState() == RunState::Active;
}
}  // namespace

// --- Creation ------------------------------------------------------------------------------

void TimedEnemiesManager::OnCreated() {
    // The base comes first: it prepares the pools and may call OnActivated, which resumes the
    // clock before any saved time is loaded.
    EnemiesManager::OnCreated();
    Instance = engine::Handle<TimedEnemiesManager>(this);
    isLevelActiveMode = true;
    // These lists hold indexes into enemyProperties, not pointers. A kind sits in one or the
    // other, or in neither while its live limit is reached, so this room is enough for moving
    // kinds without allocating.
    curAvailableEnemiesSorted.reserve(enemyProperties.size());
    curUnavailableEnemies.reserve(enemyProperties.size());
    tempEnemiesToSpawn.reserve(256);
    for (size_t i = 0; i < enemyProperties.size(); ++i) {
        const EnemyProperties& kind = enemyProperties[i];
        // A kind that costs nothing never fills a budget: a burst of it would never end.
        if (kind.Strength < 1) {
            engine::Log::Error("TimedEnemiesManager: enemy kind \"" + kind.Id + "\" has strength " + std::to_string(kind.Strength) +
                               " (at least 1 is needed); it is left out.");
            continue;
        }
        // A kind gets into both the id lookup and the waiting list here; one skipped above is in
        // neither, so bursts can't draw it and KindById returns null for it.
        enemyPropertiesById_.emplace(kind.Id, static_cast<int>(i));
        curUnavailableEnemies.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < bossProperties.size(); ++i) bossPropertiesById_.emplace(bossProperties[i].Id, static_cast<int>(i));
    // The saved time has to be in the clock before the difficulty is worked out from it: a run
    // resumed at 300 seconds starts at the difficulty of second 300, with the kinds of that level
    // unlocked.
    if (allowSaveAndLoad) Load();
    UpdateDifficulty();
    OnDifficultyUpdated();
    // An index of -1 means that no boss is left. A saved -1 is kept, while any other index outside
    // the list, such as 3 with two bosses, falls back to 0.
    if (bossProperties.empty()) {
        nextBossIndex = -1;
    } else if (nextBossIndex != -1) {
        if (nextBossIndex < 0 || nextBossIndex >= static_cast<int>(bossProperties.size())) {
            engine::Log::Error("TimedEnemiesManager: the saved next boss " + std::to_string(nextBossIndex) + " is not one of the " +
                               std::to_string(bossProperties.size()) + " bosses; the first boss is next.");
            nextBossIndex = 0;
        }
        nextBossTime = bossProperties[static_cast<size_t>(nextBossIndex)].ApperanceTime;
    }
}

void TimedEnemiesManager::OnEnable() {
    EnemiesManager::OnEnable();
    focusListener_ = engine::Application::focusChanged.AddListener(this, &TimedEnemiesManager::HandleFocus);
    // The source captures a handle instead of this, so a call after the director is gone gives 0
    // rather than reading a destroyed object.
    AnalyticsManager::RegisterSurvivedTimeSource(this, [handle = engine::Handle<TimedEnemiesManager>(this)] {
        const TimedEnemiesManager* self = handle.Get();
        return self ? self->GetSurvivedTime() : 0.0f;
    });
}

void TimedEnemiesManager::OnDisable() {
    AnalyticsManager::UnregisterSurvivedTimeSource(this);
    engine::Application::focusChanged.RemoveListener(focusListener_);
    EnemiesManager::OnDisable();
}

void TimedEnemiesManager::Start() {
    if (NorvoKit::Timer* clock = timer.Get()) {
        clock->SetLimit(timeLimit);
        clock->StartTimer();
    }
}

// Without a clock the run stays at second 0, so the difficulty doesn't rise and a positive time
// limit is never reached.
float TimedEnemiesManager::GetSurvivedTime() const {
    const NorvoKit::Timer* clock = timer.Get();
    return clock ? static_cast<float>(clock->GetTime()) : 0.0f;
}

// --- Saved state ---------------------------------------------------------------------------

void TimedEnemiesManager::Load() {
    if (NorvoKit::Timer* clock = timer.Get()) clock->SetTime(engine::PlayerPrefs::GetFloat(kTimerKey, 0));
    // With nothing saved the first boss is next.
    nextBossIndex = engine::PlayerPrefs::GetInt(kNextBossKey, 0);
}

void TimedEnemiesManager::Save() {
    // Only the clock is written here, and only while the run is active; kills and the next boss
    // are stored at the moment they change.
    if (allowSaveAndLoad && IsRunActive()) engine::PlayerPrefs::SetFloat(kTimerKey, GetSurvivedTime());
}

// Losing focus can be the last event before the process ends. Between these saves Update stores
// the clock about once per minute of play.
void TimedEnemiesManager::HandleFocus(bool hasFocus) {
    if (!hasFocus) Save();
}

// The base removes the kill count, so an override has to call it as well as drop its own keys.
void TimedEnemiesManager::ClearSavedData() {
    EnemiesManager::ClearSavedData();
    engine::PlayerPrefs::DeleteKey(kTimerKey);
    engine::PlayerPrefs::DeleteKey(kNextBossKey);
}

// --- Difficulty ----------------------------------------------------------------------------

void TimedEnemiesManager::UpdateDifficulty() {
    // The curve is rounded down, so 3.9 still counts as difficulty 3.
    curDifficulty = static_cast<int>(std::floor(difficultyAtTime.ValueAt(GetSurvivedTime())));
    OnDifficultyUpdated();
}

void TimedEnemiesManager::InsertSorted(int kind) {
    const int strength = enemyProperties[static_cast<size_t>(kind)].Strength;
    // Looking for the first strictly stronger kind puts equals in order of arrival: a new 4 in 2,
    // 4, 7 lands just before the 7. SpawnBurst depends on this order, because it treats a range of
    // indexes as a range of strengths.
    const auto at = std::find_if(curAvailableEnemiesSorted.begin(), curAvailableEnemiesSorted.end(),
                                 [&](int other) { return enemyProperties[static_cast<size_t>(other)].Strength > strength; });
    curAvailableEnemiesSorted.insert(at, kind);
}

void TimedEnemiesManager::OnDifficultyUpdated() {
    // The budget and the unlocked kinds depend only on the whole difficulty, so an unchanged one
    // leaves nothing to do.
    if (curDifficulty == lastDifficulty) return;
    if (curDifficulty > lastDifficulty) {
        // Kinds are unlocked on a rise and are not locked again if the difficulty falls. The erase
        // returns the next element, which is why the iterator advances only in the other branch.
        for (auto it = curUnavailableEnemies.begin(); it != curUnavailableEnemies.end();) {
            if (enemyProperties[static_cast<size_t>(*it)].FirstAppearanceDifficulty <= curDifficulty) {
                InsertSorted(*it);
                it = curUnavailableEnemies.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
    curMaxStrength = engine::Mathf::RoundHalfEven(strengthAtDifficulty.ValueAt(static_cast<float>(curDifficulty)));
    curRequiredAverageMonsterStrength =
        engine::Mathf::RoundHalfEven(averageMonsterStrengthAtDifficulty.ValueAt(static_cast<float>(curDifficulty)));
    lastDifficulty = curDifficulty;
}

// --- The frame -----------------------------------------------------------------------------

void TimedEnemiesManager::Update() {
    if (!isActive) return;
    const float s = GetSurvivedTime();
    // The check restarts from s, so a crossing at 60.02 makes the next one due at 120.02, and a
    // long jump of the clock still adds a single minute.
    if (s - playTimeCheck >= kSecondsPerMinute) {
        if (NorvoKit::ScriptableFloat* minutes = playTimeSF.Get()) minutes->Add(1);
        playTimeCheck = s;
        Save();
    }
    // activeBoss stays set for afterBossDelay seconds beyond the death, which holds back bursts,
    // the next boss and completion during that pause.
    if (activeBoss || completing_) return;
    // Bosses are tested before the time limit, so a boss due exactly at the limit is still fought,
    // and the level completes after it.
    if (nextBossIndex != -1 && s >= static_cast<float>(nextBossTime)) {
        // At 90 degrees the boss arrives at about x = 0 and z = outterSpawnRadius.Min.
        SpawnBoss(bossProperties[static_cast<size_t>(nextBossIndex)].Id, outterSpawnRadius.Min, 90);
        return;
    }
    if (s >= timeLimit) {
        Complete();
        return;
    }
    const float now = engine::Time::TimeSinceStart();
    // The curve is looked at about once a second of engine time, not every frame. At difficulty 2
    // a value of 3.0 changes nothing, while 3.1 leads to difficulty 3.
    if (now - lastDifficultyTimeChecked > 1) {
        // The difficulty moves up only once the curve has passed the next whole number.
        if (difficultyAtTime.ValueAt(s) > static_cast<float>(curDifficulty + 1)) UpdateDifficulty();
        lastDifficultyTimeChecked = now;
    }
    // A burst waits until the field is below half its budget. With a budget of 20, a live strength
    // of 10 brings nothing; at 9 a burst of about 20 is added, so the total may go well over the
    // budget for a while.
    if (static_cast<float>(curMaxStrength) * 0.5f > static_cast<float>(curTotalStrength)) SpawnBurst();
}

// --- Bursts --------------------------------------------------------------------------------

void TimedEnemiesManager::Trace(std::string_view line) const {
    // Callers that format a line test debugLogs first, so that no text is built when tracing is
    // off; plain literals can come straight here.
    if (debugLogs) engine::Log::Info(line);
}

void TimedEnemiesManager::AddToBurst(int kindIndex, float& sum, int& average) {
    EnemyProperties& kind = enemyProperties[static_cast<size_t>(kindIndex)];
    tempEnemiesToSpawn.push_back(kindIndex);
    sum += static_cast<float>(kind.Strength);
    // The average is cut to a whole number: strengths 5 and 2 sum to 7 and give 3.
    average = static_cast<int>(sum / static_cast<float>(tempEnemiesToSpawn.size()));
    // The live count rises when the kind is picked, before the unit exists, so the limit also
    // holds within one burst. With a limit of 2 and one alive, a single pick takes the kind off
    // the list. The limit curve starts at 0 for the kind's first difficulty.
    ++kind.CurrentLiveCount;
    if (kind.LimitLiveCount &&
        kind.MaxLiveCountByDifficulty.ValueAt(static_cast<float>(curDifficulty - kind.FirstAppearanceDifficulty)) <=
            static_cast<float>(kind.CurrentLiveCount)) {
        // This shortens the list that SpawnBurst is drawing from, so its loops must not trust an
        // earlier size after a call.
        std::erase(curAvailableEnemiesSorted, kindIndex);
        kind.ReachedLiveCountLimit = true;
    }
}

void TimedEnemiesManager::SpawnBurst() {
    // The inner ring is used for one burst at most, and only in the first round.
    const bool inner = useInnerRadiusForFirstBurst && !spawnedInnerCircle && LevelManager::IsFirstRound();
    if (inner) spawnedInnerCircle = true;
    const NorvoKit::FloatRange& range = inner ? innerSpawnRadius : outterSpawnRadius;
    tempEnemiesToSpawn.clear();
    float sum = 0;
    int a = 0;
    const float M = static_cast<float>(curMaxStrength);
    const int R = curRequiredAverageMonsterStrength;
    auto strengthAt = [this](size_t i) { return enemyProperties[static_cast<size_t>(curAvailableEnemiesSorted[i])].Strength; };
    if (curMaxStrength > 0) {
        // Picks alternate to steer the average towards R while the sum climbs to M. With strengths
        // 1, 2, 5, M = 10 and R = 3: the average starts at 0, so 5 is drawn; 5 is above 3, so a
        // weak kind follows, say 2, giving sum 7 and average 3; that is not above 3, so 5 is drawn
        // again and the sum of 12 ends the burst. It also ends early if every kind reaches its
        // live limit.
        while (!curAvailableEnemiesSorted.empty() && sum < M) {
            Trace("<color=red>Didn't reach max strength, looking for an enemy to spawn.</color>");
            const int n = static_cast<int>(curAvailableEnemiesSorted.size());
            if (a > R) {
                if (debugLogs) Trace(engine::Format("<color=red>Average monster strength ({0}) is higher than the required one ({1}). Looking for low strenth enemies to spawn.</color>", a, R));
                int first = -1;
                // The list is sorted, so the kinds before the first one at or above R are the weak
                // ones. With strengths 1, 2, 3, 5 and R = 3, first is 2 and b is 1, so 1 or 2 is
                // drawn. If there is no weaker kind, b is 0 and the weakest is taken.
                for (int i = 0; i < n; ++i)
                    if (strengthAt(static_cast<size_t>(i)) >= R) {
                        first = i;
                        break;
                    }
                const int b = first <= 0 ? 0 : first - 1;
                Trace(first < 0 ? "<color=red>Didn't find enemies that are lower than or equal the required strength.</color>"
                                : "<color=red>Found enemies that are lower than or equal  the required strength.</color>");
                while (a > R && sum < M && !curAvailableEnemiesSorted.empty()) {
                    // A kind that reached its live limit leaves the list: the range follows its size.
                    const int hi = std::min(b, static_cast<int>(curAvailableEnemiesSorted.size()) - 1);
                    // The upper bound is exclusive, hence hi + 1.
                    const int k = engine::Random::Range(0, hi + 1);
                    AddToBurst(curAvailableEnemiesSorted[static_cast<size_t>(k)], sum, a);
                    if (debugLogs) Trace(engine::Format("<color=red>Spawned an enemy ({0}), now the average strength is {1}.</color>",
                                         enemyProperties[static_cast<size_t>(tempEnemiesToSpawn.back())].Id, a));
                }
            } else {
                if (debugLogs) Trace(engine::Format("<color=red>Average monster strength ({0}) is lower than the required one ({1}). Looking for high strenth enemies to spawn.</color>", a, R));
                int last = -1;
                // Here the draw is from the kinds above R: with 1, 2, 3, 5 and R = 3, last is 2
                // and b is 3, leaving only the 5.
                for (int i = 0; i < n; ++i)
                    if (strengthAt(static_cast<size_t>(i)) <= R) last = i;
                int b = 1 + last;
                const bool strongestBelow = strengthAt(static_cast<size_t>(n - 1)) <= R;
                // When no kind is above R, or when all are, the draw narrows to the single
                // strongest kind.
                if (strongestBelow || last < 0) b = n - 1;
                Trace(last < 0 || strongestBelow ? "<color=red>Didn't find enemies that are higher than or equal the required strength.</color>"
                                                 : "<color=red>Found enemies that are higher than or equal the required strength.</color>");
                while (a <= R && sum < M) {
                    if (debugLogs) Trace(engine::Format("<color=red>Average strength is {0}.</color>", a));
                    const int k = engine::Random::Range(b, n);
                    const int kind = curAvailableEnemiesSorted[static_cast<size_t>(k)];
                    AddToBurst(kind, sum, a);
                    if (debugLogs) Trace(engine::Format("<color=red>Spawned an enemy ({0}), now the average strength is {1}.</color>",
                                         enemyProperties[static_cast<size_t>(kind)].Id, a));
                    // The kind has just left the list, so b and n no longer fit it; the outer loop
                    // measures the list again, and stops if it is empty.
                    if (enemyProperties[static_cast<size_t>(kind)].ReachedLiveCountLimit) break;
                }
            }
        }
    }
    // Units are created only once the whole burst is composed. Each gets its own radius from the
    // range, and the -1 asks for a random angle.
    for (int kind : tempEnemiesToSpawn) Spawn(enemyProperties[static_cast<size_t>(kind)].Id, range.GetRandomValue(), -1);
    Trace("<color=red>Done.</color>");
}

// --- Spawning and deaths -------------------------------------------------------------------

TimedEnemiesManager::EnemyProperties* TimedEnemiesManager::KindById(const std::string& poolId) {
    // The answer is null for an id that is not an accepted kind, and callers use that to leave
    // such a unit out of the strength totals. The pointer goes into enemyProperties, so it holds
    // only while that vector isn't resized.
    const auto it = enemyPropertiesById_.find(poolId);
    return it == enemyPropertiesById_.end() ? nullptr : &enemyProperties[static_cast<size_t>(it->second)];
}

void TimedEnemiesManager::RecomputeAverage() {
    // Whole-number division, so 17 over 3 units gives 5; an empty field gives 0 instead of
    // dividing by zero.
    curAverageMonsterStrength = totalLiveEnemies > 0 ? curTotalStrength / totalLiveEnemies : 0;
}

Enemy* TimedEnemiesManager::Spawn(const std::string& poolId, engine::Vector3 spawnPoint) {
    Enemy* enemy = SpawnEnemy(poolId, spawnPoint);
    if (!enemy) return nullptr;
    // The totals grow only after the unit has really been handed out, so a failed spawn doesn't
    // use up strength budget.
    if (const EnemyProperties* kind = KindById(poolId)) {
        ++totalLiveEnemies;
        curTotalStrength += kind->Strength;
        RecomputeAverage();
    }
    return enemy;
}

Enemy* TimedEnemiesManager::Spawn(const std::string& poolId, float radius, float angle) {
    // A negative angle stands for a random direction. Any other value is used as it is, in
    // radians, unlike SpawnBoss, which takes degrees.
    if (angle < 0) angle = engine::Random::Range(0.0f, 360.0f) * kDegToRad;
    return Spawn(poolId, engine::Vector3{radius * std::cos(angle), 1, radius * std::sin(angle)});
}

void TimedEnemiesManager::OnSpawnedEnemyDeath(HealthyTarget* enemyHealthy) {
    // The base counts the kill and only schedules the release, so the unit still carries its pool
    // id for the lookup below.
    EnemiesManager::OnSpawnedEnemyDeath(enemyHealthy);
    Enemy* enemy = enemyHealthy ? enemyHealthy->GetEnemy() : nullptr;
    if (!enemy) return;
    EnemyProperties* kind = KindById(enemy->GetPoolId());
    if (!kind) return;
    --totalLiveEnemies;
    curTotalStrength -= kind->Strength;
    RecomputeAverage();
    if (!kind->LimitLiveCount) return;
    --kind->CurrentLiveCount;
    // A kind taken off the list comes back once its live count is below the limit: with a limit of
    // 2, the death that brings the count from 2 to 1 is enough. The flag keeps a kind that never
    // left from being inserted twice.
    if (kind->ReachedLiveCountLimit &&
        kind->MaxLiveCountByDifficulty.ValueAt(static_cast<float>(curDifficulty - kind->FirstAppearanceDifficulty)) >
            static_cast<float>(kind->CurrentLiveCount)) {
        kind->ReachedLiveCountLimit = false;
        // Subtracting the start of the vector turns the pointer back into the index that the lists
        // hold.
        InsertSorted(static_cast<int>(kind - enemyProperties.data()));
    }
}

// --- Bosses --------------------------------------------------------------------------------

Enemy* TimedEnemiesManager::SpawnBoss(const std::string& poolId, float radius, float angle) {
    PauseTimer();
    // The field is cleared before the boss is requested, because SpawnEnemy registers the boss
    // with the tracker too and a later clearing would take it away.
    DespawnEnemies();
    if (angle < 0) angle = engine::Random::Range(0.0f, 360.0f);
    const float rad = angle * kDegToRad;
    Enemy* boss = SpawnEnemy(poolId, engine::Vector3{radius * std::cos(rad), 1, radius * std::sin(rad)});
    if (!boss) {
        // No boss came: the clock must not stay stopped over an empty arena.
        engine::Log::Error("TimedEnemiesManager: boss \"" + poolId + "\" could not be spawned; the run goes on to the next boss.");
        ResumeTimer();
        // Moving on here also keeps Update from trying the same failed boss again every frame.
        AdvanceBoss();
        if (allowSaveAndLoad) engine::PlayerPrefs::SetInt(kNextBossKey, nextBossIndex);
        return nullptr;
    }
    if (HealthyTarget* health = boss->GetHealthyTarget()) {
        bossHealthy_ = engine::Handle<HealthyTarget>(health);
        // This comes on top of the ordinary death listener from SpawnEnemy, so a boss also counts
        // as a kill and returns to its pool; this one moves the run forward.
        health->OnDeathSelf.AddListener(this, &TimedEnemiesManager::OnSpawnedBossDeath);
    }
    activeBoss = true;
    if (allowSaveAndLoad) engine::PlayerPrefs::SetInt(kActiveBossKey, nextBossIndex);
    OnBossSpawned.Invoke(boss, nextBossIndex);
    return boss;
}

void TimedEnemiesManager::AdvanceBoss() {
    // With three bosses the index goes 0, 1, 2 and then -1, where it stays.
    if (nextBossIndex + 1 < static_cast<int>(bossProperties.size()) && nextBossIndex != -1) {
        ++nextBossIndex;
        nextBossTime = bossProperties[static_cast<size_t>(nextBossIndex)].ApperanceTime;
    } else {
        nextBossIndex = -1;
    }
}

void TimedEnemiesManager::OnSpawnedBossDeath(HealthyTarget* bossHealthy) {
    // One death per arrival: a pool that hands the same unit to a later boss must not count twice.
    if (bossHealthy) bossHealthy->OnDeathSelf.RemoveListener(this, &TimedEnemiesManager::OnSpawnedBossDeath);
    bossHealthy_.Reset();
    // The index is kept before AdvanceBoss changes it, because the event reports the boss that
    // died, not the next one.
    const int died = nextBossIndex;
    // The clock runs again at once, although activeBoss still blocks spawning. With a delay of 3
    // seconds, about 3 seconds of the run pass on an empty field.
    ResumeTimer();
    AdvanceBoss();
    // A delay still running from an earlier death is stopped first, or it would clear the flag too
    // soon for this one.
    if (resettingActiveBossFlagEnum_.IsValid()) StopRoutine(resettingActiveBossFlagEnum_);
    resettingActiveBossFlagEnum_ = StartRoutine(AfterBossDelay());
    if (allowSaveAndLoad) engine::PlayerPrefs::SetInt(kNextBossKey, nextBossIndex);
    OnBossDeath.Invoke(bossHealthy ? bossHealthy->GetEnemy() : nullptr, died);
}

engine::Routine TimedEnemiesManager::AfterBossDelay() {
    co_await engine::WaitForSeconds(afterBossDelay);
    activeBoss = false;
    resettingActiveBossFlagEnum_ = {};
}

// --- The field -----------------------------------------------------------------------------

void TimedEnemiesManager::DespawnEnemies() {
    // The loop works on its own copy of the handles, so changes to the tracker's list can't
    // disturb it.
    const std::vector<engine::Handle<Enemy>> units = EnemiesTracker::SpawnedUnits();
    for (const engine::Handle<Enemy>& handle : units) {
        Enemy* enemy = handle.Get();
        if (!enemy) continue;
        // A despawned unit is not a kill: without its listener it can't reach CountKill or be
        // taken off the totals a second time.
        StopListeningToDeath(enemy->GetHealthyTarget());
        enemy->SetActiveState(false);
        enemy->Despawned();
        // The pool is looked up now, since spawnedPools is already cleared by the time the sinking
        // ends.
        const engine::Handle<EnemyPool> pool(PoolOf(enemy));
        const engine::Vector3 from = enemy->GetTransform()->Position();
        // The routine holds handles because the unit or its pool may be destroyed while it sinks.
        // Halfway through, the unit is 1 lower; at the end it goes back to its pool, or is simply
        // switched off if it has none.
        NorvoKit::CompactRoutines::StartCompactRoutine(
            this, 0, kDespawnSinkSeconds,
            [handle, from](float t) {
                if (Enemy* e = handle.Get())
                    e->GetTransform()->SetPosition(from - engine::Vector3{0, kDespawnSinkDepth * std::clamp(t, 0.0f, 1.0f), 0});
            },
            {},
            [handle, pool] {
                Enemy* e = handle.Get();
                if (!e) return;
                if (EnemyPool* p = pool.Get()) p->ReleaseEnemy(e);
                else e->GetGameObject()->SetActive(false);
            });
    }
    // Clearing waits until the loop is over because PoolOf reads this list. The totals are then
    // set to zero directly, as no death will lower them for these units.
    spawnedPools.clear();
    EnemiesTracker::UnregisterAllLiveEnemy();
    totalLiveEnemies = 0;
    curTotalStrength = 0;
    curAverageMonsterStrength = 0;
}

void TimedEnemiesManager::DeactivateEnemies() {
    // spawnedPools also holds a live boss, so a hold freezes it along with the rest.
    for (const auto& [unit, pool] : spawnedPools)
        if (Enemy* e = unit.Get()) e->SetActiveState(false);
}

void TimedEnemiesManager::ActivateEnemies() {
    for (const auto& [unit, pool] : spawnedPools)
        if (Enemy* e = unit.Get()) e->SetActiveState(true);
}

void TimedEnemiesManager::OnLevelHold() {
    // Going inactive stops Update and pauses the clock through OnDeactivated; the units have to be
    // stopped separately.
    SetActive(false);
    DeactivateEnemies();
}

void TimedEnemiesManager::OnLevelUnhold() {
    SetActive(true);
    ActivateEnemies();
}

void TimedEnemiesManager::OnActivated() {
    // During a boss fight the clock is stopped on purpose, so returning from a hold must not start
    // it; the boss's death does that.
    if (!activeBoss) ResumeTimer();
}

void TimedEnemiesManager::OnDeactivated() { PauseTimer(); }

void TimedEnemiesManager::PauseTimer() {
    if (NorvoKit::Timer* clock = timer.Get()) clock->PauseTimer();
}

void TimedEnemiesManager::ResumeTimer() {
    if (NorvoKit::Timer* clock = timer.Get()) clock->ResumeTimer();
}

void TimedEnemiesManager::Complete() {
    // Completion can be asked for from outside as well as by Update, and only the first request
    // starts the routine.
    if (completing_) return;
    completing_ = true;
    completion_ = StartRoutine(CompletionRoutine());
}

engine::Routine TimedEnemiesManager::CompletionRoutine() {
    // The level is held and the director made inactive before the field is emptied. The inactive
    // step is also what stops the director when there is no LevelManager to hold the level.
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->HoldLevel();
    SetActive(false);
    DespawnEnemies();
    co_await engine::WaitForSeconds(kCompletionWait);
    LootCollector* collector = nullptr;
    // The player's own collector is preferred; the scene is searched only if that gives none.
    if (::Player* player = LevelManager::Player())
        collector = player->GetGameObject()->GetComponent<LootCollector>();
    if (!collector)
        if (engine::World* world = engine::World::Current()) collector = world->FindObjectOfType<LootCollector>();
    // The extra wait happens only when the collector reports that it has loot to bring in, so the
    // level doesn't complete before it has time to arrive.
    if (collector && collector->CollectAutoCollectLoot()) co_await engine::WaitForSeconds(kLootGatherWait);
    // The handle is read again because the LevelManager may have gone during the waits.
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->CompleteLevel();
}

// --- The timer display ---------------------------------------------------------------------

void EnemiesManagerTimerAssigner::Awake() {
    engine::World* world = engine::World::Current();
    TimedEnemiesManager* timed = world ? world->FindObjectOfType<TimedEnemiesManager>() : nullptr;
    // In a level without a timed director the display is left untouched.
    if (!timed) return;
    if (NorvoKit::TimerDisplayer* display = displayer.Get()) display->SetTimer(timed->GetTimer());
}

// --- Registration --------------------------------------------------------------------------

ENGINE_REGISTER(TimedEnemiesManager::EnemyProperties) {
    using P = TimedEnemiesManager::EnemyProperties;
    // CurrentLiveCount and ReachedLiveCountLimit are left out, as they are counted during the run.
    type.Name("TimedEnemiesManager.EnemyProperties")
        .Field("Id", &P::Id, "This enemy's pool id.")
        .Field("FirstAppearanceDifficulty", &P::FirstAppearanceDifficulty, "the first difficulty at which the kind is available")
        .Field("Strength", &P::Strength,
               "Used to make the system understand how difficult this enemy is, to balance the total difficulty of the spawned enemies.")
        .Field("LimitLiveCount", &P::LimitLiveCount, "Should there be a maximum number of live copies of this enemy?")
        .Field("MaxLiveCountByDifficulty", &P::MaxLiveCountByDifficulty,
               "The maximum number of live copies of this enemy at difficulty level (starting at apperance difficulty).")
        .Field("PreferPacks", &P::PreferPacks, "Does this enemy prefer to come in packs instead of singles?");
}

// The order of the list decides who comes next, not the times. With times 300 and 200, the second
// boss is already due when the first one's delay ends.
ENGINE_REGISTER(TimedEnemiesManager::BossProperties) {
    using P = TimedEnemiesManager::BossProperties;
    type.Name("TimedEnemiesManager.BossProperties")
        .Field("Id", &P::Id, "This boss's pool id.")
        .Field("ApperanceTime", &P::ApperanceTime, "run-clock second of the boss's arrival");
}

// The clock controls and Complete are registered as methods, so they can be called from outside
// the frame loop.
ENGINE_REGISTER(TimedEnemiesManager) {
    using T = TimedEnemiesManager;
    engine::Registry::DefineEnum<T::DifficultyIncreaseType>("TimedEnemiesManager.DifficultyIncreaseType", {{"OverTime", 0}});
    type.Name("TimedEnemiesManager")
        .Base<EnemiesManager>()
        .Field("timeLimit", &T::timeLimit, "How long should the level last in seconds?")
        .Field("enemyProperties", &T::enemyProperties, "the kinds")
        .Field("bossProperties", &T::bossProperties, "the bosses in appearance order")
        .Field("strengthAtDifficulty", &T::strengthAtDifficulty, "To calculate the total strength of spawned enemies at current difficulty level.")
        .Field("averageMonsterStrengthAtDifficulty", &T::averageMonsterStrengthAtDifficulty,
               "To calculate the average strength total spawned enemies at current difficulty level.")
        .Field("outterSpawnRadius", &T::outterSpawnRadius, "The radius used to spawn enemies, typically slightly bigger than the arena's radius.")
        .Field("innerSpawnRadius", &T::innerSpawnRadius,
               "The radius used to spawn enemies inside the arena, used for the very first enemies spawned to have them nearer to players to avoid having to make them wait.")
        .Field("useInnerRadiusForFirstBurst", &T::useInnerRadiusForFirstBurst, "Should the level's first burst be spawned in the inner spawn raidus?")
        .Field("startDifficulty", &T::startDifficulty, "The starting difficulty of the level.")
        .Field("difficultyIncreaseType", &T::difficultyIncreaseType, "how the difficulty grows")
        .Field("difficultyAtTime", &T::difficultyAtTime, "The difficulty based on seconds passed.")
        .Field("timer", &T::timer, "the run clock")
        .Field("playTimeSF", &T::playTimeSF, "minutes played in timed levels")
        .Field("afterBossDelay", &T::afterBossDelay, "seconds after a boss's death before spawning resumes")
        .Field("debugLogs", &T::debugLogs, "trace the composition of bursts")
        .Event("OnBossSpawned", &T::OnBossSpawned)
        .Event("OnBossDeath", &T::OnBossDeath)
        .Method("PauseTimer", &T::PauseTimer)
        .Method("ResumeTimer", &T::ResumeTimer)
        .Method("Complete", &T::Complete);
}

// Only the display is configured; the clock itself is found in Awake.
ENGINE_REGISTER(EnemiesManagerTimerAssigner) {
    type.Name("EnemiesManagerTimerAssigner")
        .Base<engine::Component>()
        .Field("displayer", &EnemiesManagerTimerAssigner::displayer, "the display that shows the run clock");
}

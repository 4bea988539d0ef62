/*
 * Runs endless waves whose size, pace and mix of enemies come from curves of a difficulty number,
 * which itself follows the wave number. The curves are evaluated first, then a wave is composed as
 * a list of groups bought from a strength budget, and the frame step releases one group per tick
 * once the start delay has run out. Deaths lower the live count that gates further ticks, and a
 * completed wave raises the difficulty and composes the next. Counts and strength are kept in the
 * player preferences, so an unfinished wave can be resumed with newly drawn kinds.
 */
#include "level/modes/EndlessHandler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "services/analytics/AnalyticsManager.h"

engine::Handle<EndlessHandler> EndlessHandler::Instance;

// --- Curves --------------------------------------------------------------------------------

float EndlessHandler::EndlessParam::CalcValueAt(float x) {
    // The curve is InitValue + sign * Coeff * x^Power. With InitValue 10, Coeff 2, Power 1,
    // Increasing and a limit of 15, x = 2 gives 14, while x = 3 gives 16 and is held at 15.
    const float power = (x == 0 && RateEquationPower == 0) ? 1.0f : std::pow(x, RateEquationPower);
    const float v = RateEquationCoeff * static_cast<float>(static_cast<int>(RateEquationDirection)) * power + InitValue;
    Value = v;
    // The limit acts only in the direction of travel: a ceiling for a rising curve, a floor for a
    // falling one. With direction None the curve term is multiplied by 0, so Value is InitValue
    // and the limit is ignored.
    if (IsLimited) {
        if (RateEquationDirection == Directions::Increasing && v > LimitValue) Value = LimitValue;
        if (RateEquationDirection == Directions::Decreasing && v < LimitValue) Value = LimitValue;
    }
    return Value;
}

// Prints the result of the latest CalcValueAt; it does not evaluate the curve again.
std::string EndlessHandler::EndlessParam::ToString() const { return std::to_string(Value); }

// --- Creation and the frame ----------------------------------------------------------------

void EndlessHandler::OnCreated() {
    Instance = engine::Handle<EndlessHandler>(this);
    spawnedEnemies.reserve(64);
    EnemiesHandler::OnCreated();
}

void EndlessHandler::OnEnable() {
    EnemiesHandler::OnEnable();
    // The source captures a handle instead of the raw pointer, so a query after this object is
    // gone reports 0 seconds rather than touching freed memory.
    AnalyticsManager::RegisterSurvivedTimeSource(this, [handle = engine::Handle<EndlessHandler>(this)] {
        const EndlessHandler* self = handle.Get();
        return self ? self->GetTotalTime() : 0.0f;
    });
    replayedListener_ = NorvoKit::ProgressManager::OnLevelReplayed.AddListener(this, &EndlessHandler::HandleLevelReplayed);
    quitListener_ = NorvoKit::ProgressManager::OnLevelQuit.AddListener(this, &EndlessHandler::HandleLevelQuit);
}

void EndlessHandler::OnDisable() {
    NorvoKit::ProgressManager::OnLevelReplayed.RemoveListener(replayedListener_);
    NorvoKit::ProgressManager::OnLevelQuit.RemoveListener(quitListener_);
    // The listener is removed from the hero it was added to, remembered in deathListened_, and not
    // from whatever playerHealthy refers to by now.
    if (NorvoKit::Healthy* hero = deathListened_.Get()) hero->OnDeath.RemoveListener(deathListener_);
    deathListened_.Reset();
    AnalyticsManager::UnregisterSurvivedTimeSource(this);
    EnemiesHandler::OnDisable();
}

void EndlessHandler::OnFirstFrame() {
    // The curves have not been computed in this scene yet: the first wave starts without delay.
    if (playOnStart) StartCurrentWave(0);
    // From here the order matters: the curves must hold values for the current difficulty before a
    // wave is composed, because composing reads the budget and the duration from them.
    remainingSecondsToCompleteMinute = kSecondsPerMinute;
    AdjustDifficultyParams();
    // A counter of 1 or more at this point means Load brought back an unfinished wave, so only its
    // remaining units are drawn. Otherwise a full wave is composed.
    if (spawnedCounter >= 1) AdjustSpawnParamsLoad();
    else AdjustSpawnParams();
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        deathListened_ = playerHealthy;
        deathListener_ = hero->OnDeath.AddListener(this, &EndlessHandler::HandleHeroDeath);
    }
}

void EndlessHandler::OnFrame() {
    if (IsPlayerDead()) return;
    EnemiesHandler::OnFrame();
    const float dt = engine::Time::DeltaTime();
    // While the delay lasts, spawnTimer stands still, so the first group appears one full interval
    // after the delay ends. WaveDelay sets this timer and clears it on a skip.
    if (waveDelayTimer > 0) {
        waveDelayTimer -= dt;
        return;
    }
    spawnTimer += dt;
    // An interval of 0 marks a wave without units and keeps Spawn from being called. The cap is
    // tested before the group and not per unit: with a cap of 10 and 9 alive, a group of 3 still
    // appears whole. When a tick is skipped, spawnIndex stays put, so the same group is next in
    // line.
    if (spawnTimeStamp > 0 && spawnTimer >= spawnTimeStamp) {
        // A tick skipped for the live cap is lost, not retried.
        if (maxLivingEnemies.Value > static_cast<float>(currentlyAlive)) Spawn();
        spawnTimer = 0;
    }
}

// --- Composing ------------------------------------------------------------------------------

void EndlessHandler::AdjustDifficultyParams() {
    // Refreshes the stored Value of the four curves that the rest of the class reads. Whenever
    // difficulty changes, this must run before AdjustSpawnParams, or the wave is composed with the
    // old budget and duration.
    const float d = static_cast<float>(difficulty);
    spawnDuration.CalcValueAt(d);
    spawnMaxStrength.CalcValueAt(d);
    spawnCooldown.CalcValueAt(d);
    maxLivingEnemies.CalcValueAt(d);
}

// Weighted pick: a random point in the sum of the weights is walked down entry by entry. With
// weights 0.5, 0.3, 0.2 and a point of 0.6, the first entry leaves 0.1, which is below 0.3, so
// index 1 is returned. An empty list gives -1, which callers must rule out before using the result
// as an index.
int EndlessHandler::GetRandProbability(const std::vector<float>& probs) {
    if (probs.empty()) return -1;
    float sum = 0;
    for (float p : probs) sum += p;
    float s = sum * (static_cast<float>(engine::Random::Range(0, 1 << 24)) / 16777216.0f);
    for (size_t i = 0; i < probs.size(); ++i) {
        if (s < probs[i]) return static_cast<int>(i);
        s -= probs[i];
    }
    // Reached when float rounding leaves a remainder after the last subtraction; the last entry
    // then takes it.
    return static_cast<int>(probs.size()) - 1;
}

// Fills eligible_ (indices into enemies) and probs_ (their shares) in step, so that position i in
// both means the same kind. Returns whether the budget loop may run: there must be a kind whose
// group costs strength, or spending would never grow. On false, eligible_ may still hold kinds
// that cost nothing.
bool EndlessHandler::PrepareEligible() {
    eligible_.clear();
    probs_.clear();
    float total = 0;
    bool anyCost = false;
    for (size_t i = 0; i < enemies.size(); ++i) {
        EndlessEnemy& kind = enemies[i];
        // The weight curve starts at 0 on the difficulty where the kind first joins: a kind with
        // SpawnDifficulty 3 is evaluated at x = 2 when the difficulty is 5.
        if (kind.SpawnDifficulty > difficulty) continue;
        // A weight below 0 would make the pick skip kinds unevenly: it counts as 0.
        const float w = std::max(0.0f, kind.Weight.CalcValueAt(static_cast<float>(difficulty - kind.SpawnDifficulty)));
        eligible_.push_back(static_cast<int>(i));
        probs_.push_back(w);
        total += w;
        if (kind.Strength > 0 && kind.SpawnCount > 0) anyCost = true;
    }
    // Weights summing to 0 leave no way to choose: every eligible kind is then as likely.
    for (float& p : probs_) p = total > 0 ? p / total : 1.0f / static_cast<float>(probs_.size());
    if (eligible_.empty()) {
        engine::Log::Error("EndlessHandler: no enemy kind takes part at difficulty " + std::to_string(difficulty) +
                           "; the wave has no units.");
        return false;
    }
    if (!anyCost) {
        engine::Log::Error("EndlessHandler: every enemy kind at difficulty " + std::to_string(difficulty) +
                           " costs 0 strength; the wave holds only its first groups.");
        return false;
    }
    return true;
}

// The two counters grow by units while spent grows by strength: a group of 3 units at strength 4
// adds 3 to each counter and 12 to spent. The caller owns spent, so it carries over from group to
// group.
void EndlessHandler::AppendGroup(const EndlessEnemy& kind, int count, int& spent) {
    spawnedEnemies.emplace_back(kind.PoolIndex, count);
    spawnedCounter += count;
    spawnedTotal += count;
    spent += kind.Strength * count;
}

void EndlessHandler::AdjustSpawnParams() {
    engine::Log::Info("AdjustSpawnParams");
    savedTotalStrength = 0;
    spawnedEnemies.clear();
    spawnedCounter = 0;
    spawnedTotal = 0;
    spawnIndex = 0;
    const bool canFill = PrepareEligible();
    int spent = 0;
    // Every eligible kind gets one group before the budget is looked at, so these groups can
    // exceed it on their own; the loop below then adds nothing.
    for (int index : eligible_) AppendGroup(enemies[static_cast<size_t>(index)], enemies[static_cast<size_t>(index)].SpawnCount, spent);
    if (canFill) {
        const float budget = spawnMaxStrength.Value;
        while (budget > static_cast<float>(spent)) {
            // Ends the loop when spending hardly grows, for example when the only kind that costs
            // strength has a weight of 0 and the free kinds are drawn each time.
            if (static_cast<int>(spawnedEnemies.size()) >= kMaxGroupsPerWave) {
                engine::Log::Error("EndlessHandler: the wave reached " + std::to_string(kMaxGroupsPerWave) +
                                   " groups before its strength budget; composing stops.");
                break;
            }
            int k = eligible_[static_cast<size_t>(GetRandProbability(probs_))];
            const EndlessEnemy* kind = &enemies[static_cast<size_t>(k)];
            // A pick that would overshoot is drawn again once, and the second result is taken
            // whatever it costs. With a budget of 20 and 17 spent, a group costing 5 is redrawn; a
            // 3 then lands exactly on 20, another 5 ends the wave at 22.
            if (budget < static_cast<float>(spent + kind->Strength * kind->SpawnCount)) {
                k = eligible_[static_cast<size_t>(GetRandProbability(probs_))];
                kind = &enemies[static_cast<size_t>(k)];
            }
            AppendGroup(*kind, kind->SpawnCount, spent);
        }
    }
    // Seconds between ticks: 30 seconds and 15 units give a tick every 2 seconds. No units gives
    // 0, which OnFrame takes as nothing to spawn.
    spawnTimeStamp = spawnedCounter > 0 ? spawnDuration.Value / static_cast<float>(spawnedCounter) : 0;
}

// Rebuilds the rest of a resumed wave. The saved data holds counts and not kinds, so the remaining
// units are drawn afresh as groups of one. spawnedCounter and spawnedTotal are left as loaded,
// since they already include these units.
void EndlessHandler::AdjustSpawnParamsLoad() {
    engine::Log::Info("AdjustSpawnParamsLoad");
    const int remaining = spawnedCounter;
    // The result can be ignored here: the loop is bounded by the number of units and not by
    // strength, so kinds that cost nothing cannot keep it running.
    PrepareEligible();
    if (!eligible_.empty()) {
        // Spending starts from the loaded strength of the units already killed. The budget only
        // triggers a second draw for a costly pick; it never shortens the list.
        int spent = loadedTotalStrength;
        const float budget = spawnMaxStrength.Value;
        const int units = std::min(remaining, kMaxGroupsPerWave);
        if (units < remaining)
            engine::Log::Error("EndlessHandler: a resumed wave of " + std::to_string(remaining) + " units is cut to " +
                               std::to_string(units) + " groups.");
        for (int i = 0; i < units; ++i) {
            int k = eligible_[static_cast<size_t>(GetRandProbability(probs_))];
            if (budget < static_cast<float>(spent + enemies[static_cast<size_t>(k)].Strength))
                k = eligible_[static_cast<size_t>(GetRandProbability(probs_))];
            spawnedEnemies.emplace_back(enemies[static_cast<size_t>(k)].PoolIndex, 1);
            spent += enemies[static_cast<size_t>(k)].Strength;
        }
    }
    spawnTimeStamp = remaining > 0 ? spawnDuration.Value / static_cast<float>(remaining) : 0;
}

// --- Spawning and deaths -------------------------------------------------------------------

void EndlessHandler::Spawn() {
    const float angle = engine::Random::Range(0.0f, 360.0f) * std::numbers::pi_v<float> / 180.0f;
    // A point on a circle around the world origin, at height 0. It is drawn once per call, so all
    // units of the group are registered at the same spot.
    const engine::Vector3 point{spawnRadius * std::cos(angle), 0, spawnRadius * std::sin(angle)};
    if (spawnIndex >= static_cast<int>(spawnedEnemies.size())) return;
    const SpawnedData group = spawnedEnemies[static_cast<size_t>(spawnIndex)];
    if (group.PoolIndex < 0 || group.PoolIndex >= static_cast<int>(pools.size())) {
        engine::Log::Error("EndlessHandler: a group names pool " + std::to_string(group.PoolIndex) + " of " +
                           std::to_string(pools.size()) + ".");
    } else {
        NorvoKit::DynamicPool<Enemy>& pool = pools[static_cast<size_t>(group.PoolIndex)];
        for (int i = 0; i < group.Qty; ++i) {
            Enemy* unit = pool.RequestUnit(nullptr, false, false).Get();
            if (!unit) {
                engine::Log::Error("EndlessHandler: pool " + std::to_string(group.PoolIndex) + " gave no unit; the wave cannot be cleared.");
                break;
            }
            RegisterSpawnedUnit(unit, point, group.PoolIndex, 0, 0);
            if (!IsOwnUnit(unit)) ownUnits_.emplace_back(unit);
            ++currentlyAlive;
        }
    }
    // The index advances even when the pool number was bad or the pool ran dry, so one faulty
    // group does not hold up those behind it.
    ++spawnIndex;
}

bool EndlessHandler::IsOwnUnit(const Enemy* enemy) const {
    return std::any_of(ownUnits_.begin(), ownUnits_.end(), [enemy](const engine::Handle<Enemy>& h) { return h.Get() == enemy; });
}

// Finds the kind through the pool index recorded for the unit. Kinds that share a pool cannot be
// told apart, so the first one in the list is returned; a unit without a record gives null.
const EndlessHandler::EndlessEnemy* EndlessHandler::EnemyToEndlessEnemy(const Enemy* enemy) const {
    const UnitPosData* entry = FindUnit(enemy);
    if (!entry) return nullptr;
    for (const EndlessEnemy& kind : enemies)
        if (kind.PoolIndex == entry->PoolIndex) return &kind;
    return nullptr;
}

void EndlessHandler::OnSpawnedDeath(Enemy* dead) {
    // Adds up the strength killed in this wave. Save stores it, and a resumed wave counts it as
    // already spent.
    if (const EndlessEnemy* kind = EnemyToEndlessEnemy(dead)) savedTotalStrength += kind->Strength;
    // Only the units this director counted in leave the live count: a thrown unit that joined
    // the wave was never counted, and lowering for it would let the wave exceed its live cap.
    const auto own = std::find_if(ownUnits_.begin(), ownUnits_.end(), [dead](const engine::Handle<Enemy>& h) { return h.Get() == dead; });
    // Removal overwrites the entry with the last one and drops the tail, which is cheap but does
    // not keep the order of ownUnits_.
    if (own != ownUnits_.end()) {
        *own = ownUnits_.back();
        ownUnits_.pop_back();
        --currentlyAlive;
    }
    EnemiesHandler::OnSpawnedDeath(dead);
}

// --- Waves ---------------------------------------------------------------------------------

void EndlessHandler::StartCurrentWave(float timeElapsed) {
    EnemiesHandler::StartCurrentWave(timeElapsed);
    StartRoutine(WaveDelay(spawnCooldown.Value));
}

// Announces the delay, waits it out and announces its end. The wave number is read once at the
// start, so both events carry the same number. A delay of 0.001 seconds or less fires them back to
// back without waiting for a frame.
engine::Routine EndlessHandler::WaveDelay(float delay) {
    const int wave = CurrentWaveNumber();
    waveDelayTimer = delay;
    OnWaveStartedTimer.Invoke(wave, delay);
    if (delay > 0.001f) {
        float left = delay;
        while (left > 0) {
            co_await engine::NextFrame{};
            left -= engine::Time::DeltaTime();
            // A skip has to zero both clocks: left ends this wait, and waveDelayTimer is what
            // holds back spawning in OnFrame. The flag is cleared so that it does not cut the next
            // wave's delay as well.
            if (skipWaveDelay) {
                left = 0;
                waveDelayTimer = 0;
                skipWaveDelay = false;
            }
        }
    }
    OnWaveCompletedTimer.Invoke(wave);
}

void EndlessHandler::CurrentWaveCompleted() {
    EnemiesHandler::CurrentWaveCompleted();
    // The difficulty is computed anew from the wave number and not accumulated. Halves round to
    // the even number, so 2.5 becomes 2 and 3.5 becomes 4. The two calls below depend on this
    // value and on their order.
    difficulty = engine::Mathf::RoundHalfEven(difficultyIncreaseRate.CalcValueAt(static_cast<float>(CurrentWaveNumber())));
    AdjustDifficultyParams();
    AdjustSpawnParams();
}

void EndlessHandler::OnOneMinuteCompleted() {
    EnemiesHandler::OnOneMinuteCompleted();
    if (NorvoKit::ScriptableFloat* total = totalSurvivedMinutesSF.Get()) total->Add(1);
    if (NorvoKit::ScriptableFloat* run = survivedMinutesSingleRunSF.Get()) run->Add(1);
}

void EndlessHandler::CheckHighScore() {
    const int last = NorvoKit::ProgressManager::GetLastOpenedLevelIndexInBuild();
    const int first = NorvoKit::ProgressManager::GetFirstLevelIndexInBuild();
    const int i = last - first;
    // The score slot is the level's distance from the first level: with the first at build index 2
    // and the last opened at 4, element 2 is used. A level outside the list has no score.
    if (i < 0 || i >= static_cast<int>(highScores.size())) return;
    NorvoKit::ScriptableFloat* best = highScores[static_cast<size_t>(i)].Get();
    // Only a strictly higher wave counts; equalling the best leaves the score and the flag alone.
    if (best && best->GetValue() < static_cast<float>(CurrentWaveNumber())) {
        best->Set(static_cast<float>(CurrentWaveNumber()));
        newHighScoreAchieved = true;
    }
}

// --- Saved state ---------------------------------------------------------------------------

void EndlessHandler::Save() {
    // A lost or quit run has deleted its keys; writing them again would resume dead units.
    if (!IsRunActive()) return;
    engine::PlayerPrefs::SetInt(kDifficultyKey, difficulty);
    engine::PlayerPrefs::SetInt(kProgCountKey, spawnedCounter);
    engine::PlayerPrefs::SetInt(kProgTotalKey, spawnedTotal);
    engine::PlayerPrefs::SetInt(kProgStrengthKey, savedTotalStrength);
}

// Missing keys read as 0, and a spawnedCounter of 0 makes OnFirstFrame compose a full wave instead
// of resuming one.
void EndlessHandler::Load() {
    EnemiesHandler::Load();
    difficulty = engine::PlayerPrefs::GetInt(kDifficultyKey, 0);
    spawnedCounter = engine::PlayerPrefs::GetInt(kProgCountKey, 0);
    spawnedTotal = engine::PlayerPrefs::GetInt(kProgTotalKey, 0);
    loadedTotalStrength = engine::PlayerPrefs::GetInt(kProgStrengthKey, 0);
}

void EndlessHandler::Clear() {
    EnemiesHandler::Clear();
    if (NorvoKit::ScriptableFloat* run = survivedMinutesSingleRunSF.Get()) run->ResetData();
    // These are the four keys Save writes; a key added there must be added here and in Load too,
    // or an old run's value leaks into the next. The all-time minutes are left untouched.
    for (const char* key : {kDifficultyKey, kProgCountKey, kProgTotalKey, kProgStrengthKey}) engine::PlayerPrefs::DeleteKey(key);
}

void EndlessHandler::HandleLevelReplayed() {
    // Set before the units are switched off, so the flag already holds during anything their
    // disabling sets off.
    dontSave = true;
    HandleLevelQuit();
}

void EndlessHandler::HandleLevelQuit() {
    // Loops over a copy, because disabling a unit may change the tracker's own list and invalidate
    // the iteration.
    for (const engine::Handle<Enemy>& enemy : std::vector<engine::Handle<Enemy>>(EnemiesTracker::SpawnedUnits()))
        if (Enemy* e = enemy.Get()) e->SetEnabled(false);
}

ENGINE_REGISTER(EndlessHandler::EndlessParam) {
    using P = EndlessHandler::EndlessParam;
    // The numbers are used as the sign in CalcValueAt, so Decreasing must stay -1 and None 0.
    engine::Registry::DefineEnum<P::Directions>("EndlessHandler.EndlessParam.Directions",
                                                 {{"None", 0}, {"Increasing", 1}, {"Decreasing", -1}});
    type.Name("EndlessHandler.EndlessParam")
        .Field("InitValue", &P::InitValue, "value at x = 0")
        .Field("RateEquationDirection", &P::RateEquationDirection, "sign of the curve")
        .Field("RateEquationCoeff", &P::RateEquationCoeff, "Curve equation var coefficient (Coeff * X). Controls how wide or narrow the curve is")
        .Field("RateEquationPower", &P::RateEquationPower, "Curve equation var Power (X ^ Power). Controls curve/line shape")
        .Field("IsLimited", &P::IsLimited, "stop at LimitValue")
        .Field("LimitValue", &P::LimitValue, "Value to remain at whether curve is increasing or decreasing.")
        .Field("VisualizationColor", &P::VisualizationColor, "colour of the curve in the designers' graph");
}

ENGINE_REGISTER(EndlessHandler::EndlessEnemy) {
    using E = EndlessHandler::EndlessEnemy;
    type.Name("EndlessHandler.EndlessEnemy")
        .Field("Name", &E::Name, "designers' label")
        .Field("PoolIndex", &E::PoolIndex, "index into the director's pools")
        .Field("SpawnDifficulty", &E::SpawnDifficulty, "first difficulty at which the kind takes part")
        .Field("Strength", &E::Strength, "budget cost of one unit")
        .Field("SpawnCount", &E::SpawnCount, "units in one group")
        .Field("Weight", &E::Weight, "pick weight, a curve of the difficulty above SpawnDifficulty");
}

// Run-time state such as difficulty, spawnedCounter and ownUnits_ is not registered here; the
// difficulty and the wave's progress persist through Save and Load instead.
ENGINE_REGISTER(EndlessHandler) {
    using T = EndlessHandler;
    type.Name("EndlessHandler")
        .Base<EnemiesHandler>()
        .Field("totalSurvivedMinutesSF", &T::totalSurvivedMinutesSF, "minutes survived in endless runs, all time")
        .Field("survivedMinutesSingleRunSF", &T::survivedMinutesSingleRunSF, "minutes survived in the current endless run")
        .Field("difficultyIncreaseRate", &T::difficultyIncreaseRate, "difficulty as a curve of the wave number")
        .Field("spawnRadius", &T::spawnRadius, "distance from the world origin at which groups appear")
        .Field("highScores", &T::highScores, "best wave per level; element 0 is the first level")
        .Field("spawnDuration", &T::spawnDuration, "seconds over which a wave's units are spread")
        .Field("spawnMaxStrength", &T::spawnMaxStrength, "the wave's strength budget")
        .Field("spawnCooldown", &T::spawnCooldown, "delay before a wave spawns")
        .Field("maxLivingEnemies", &T::maxLivingEnemies, "cap on live units of the director")
        .Field("enemies", &T::enemies, "the kinds, in order")
        .Method("CheckHighScore", &T::CheckHighScore);
}

/*
 * Runs a level's waves, where a wave holds groups and a group holds timed bursts of pooled units.
 * StartCurrentWave launches WaveRoutine, which restores saved units, resumes started groups and
 * launches a GroupRoutine for the rest; bursts then wait in BurstRoutine and spawn through
 * SpawnBurstUnits. A group's SpawnCount is its units alive plus those still to come: the routines
 * raise it before spawning, deaths lower it, and the next group waits on it. Routines outlive a
 * wave, so they compare the wave index after waiting. Load has to run before the wave starts,
 * since WaveRoutine consumes what it leaves in loadedUnits and activeSpawnGroups.
 */
#include "level/modes/WavesHandler.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/EnemiesTracker.h"
#include "services/analytics/AnalyticsManager.h"

engine::Handle<WavesHandler> WavesHandler::Instance;

namespace {

// Pieces of `text` between `sep`, empty pieces dropped.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    // The pieces are views into the text, so its string must outlive them; Load keeps both saved
    // strings in locals for that reason. Because empty pieces vanish, "1::2" yields two parts and
    // fails Load's count of three.
    std::vector<std::string_view> out;
    size_t start = 0;
    // When the last piece ends at the text's end, start becomes size + 1 and the loop stops. Empty
    // text makes one pass and yields nothing.
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Succeeds only when the whole piece, outer spaces aside, is one number that fits an int: "12x",
// an empty piece and an overflow all fail. The output may already be written on failure, so
// callers must go by the result.
bool ParseInt(std::string_view text, int& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Group timers are written with a '.' whatever the device's number format; a ',' written by an
// older save on a device with a decimal comma is read as the same separator.
bool ParseFloat(std::string_view text, float& out) {
    // Spaces go wherever they stand, so "1 234,5" is read as 1234.5. As in ParseInt, leftover
    // characters make it fail.
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so a
// group's timer survives a save and load exactly. It also ignores the locale and writes a '.'.
std::string FormatFloat(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// Adds up the authored quantities, whatever the pools later deliver: bursts of 3 + 2 and 4 units
// give 9.
template <class Bursts>
int BurstsTotal(const Bursts& bursts) {
    int total = 0;
    for (const WavesHandler::SpawnBurst& burst : bursts)
        for (const EnemiesHandler::SpawnedData& spawned : burst.Spawned) total += spawned.Qty;
    return total;
}

// Seconds. A wait this short or shorter is skipped outright, so a delay-0 burst does not lose a
// frame to a suspended routine.
constexpr float kMinDelay = 0.001f;

}  // namespace

int WavesHandler::SpawnGroup::GetSpawnsTotal() const { return BurstsTotal(SpawnBursts); }
int WavesHandler::Wave::GetSpawnsTotal() const { return BurstsTotal(SpawnBursts); }
// The authored size of the wave. It does not change as units spawn or die, unlike the groups'
// SpawnCount.
int WavesHandler::SpawnWave::GetSpawnsTotal() const {
    int total = 0;
    for (const SpawnGroup& group : SpawnGroups) total += group.GetSpawnsTotal();
    return total;
}

void WavesHandler::OnCreated() {
    Instance = engine::Handle<WavesHandler>(this);
    wavesCount = static_cast<int>(spawnWaves.size());
    // The level is fixed now: by the time the run ends, progression has already moved the last
    // opened level on to the next one.
    const int last = NorvoKit::ProgressManager::GetLastOpenedLevelIndexInBuild();
    const int first = NorvoKit::ProgressManager::GetFirstLevelIndexInBuild();
    // The level's place counted from the first level: last opened 5 and first 2 give 3. If either
    // index is negative it falls back to 0. High scores are stored under this number.
    levelIndex_ = (last >= 0 && first >= 0) ? std::max(0, last - first) : 0;
    EnemiesHandler::OnCreated();
    deathDataListener_ = OnEnemyDeathData.AddListener(this, &WavesHandler::HandleUnitDeath);
}

void WavesHandler::OnEnable() {
    EnemiesHandler::OnEnable();
    // The analytics events of the run report the time this director has played.
    AnalyticsManager::RegisterSurvivedTimeSource(this, [handle = engine::Handle<WavesHandler>(this)] {
        // Reads through a handle, so a director that no longer exists reports 0 instead of being
        // dereferenced.
        const WavesHandler* self = handle.Get();
        return self ? self->GetTotalTime() : 0.0f;
    });
    using PM = NorvoKit::ProgressManager;
    // OnDisable removes these ids by position, so the order here must match the order there.
    levelListeners_ = {PM::OnLevelReplayed.AddListener(this, &WavesHandler::HandleLevelReplayed),
                       PM::OnLevelCompleted.AddListener(this, &WavesHandler::HandleLevelCompleted),
                       PM::OnLevelFailed.AddListener(this, &WavesHandler::HandleLevelFailed),
                       PM::OnLevelQuit.AddListener(this, &WavesHandler::HandleLevelQuit)};
}

void WavesHandler::OnDisable() {
    using PM = NorvoKit::ProgressManager;
    // The list is empty when OnEnable has not run or the ids were already removed, which makes a
    // repeated OnDisable skip this block.
    if (levelListeners_.size() == 4) {
        PM::OnLevelReplayed.RemoveListener(levelListeners_[0]);
        PM::OnLevelCompleted.RemoveListener(levelListeners_[1]);
        PM::OnLevelFailed.RemoveListener(levelListeners_[2]);
        PM::OnLevelQuit.RemoveListener(levelListeners_[3]);
    }
    levelListeners_.clear();
    AnalyticsManager::UnregisterSurvivedTimeSource(this);
    EnemiesHandler::OnDisable();
}

void WavesHandler::OnFirstFrame() {
    // waveTimer holds the time Load read back, so a wave cut off part way resumes from there; a
    // fresh one starts at 0.
    if (playOnStart) StartCurrentWave(waveTimer);
    remainingSecondsToCompleteMinute = kSecondsPerMinute;
}

// Advances the clocks that Save writes. Groups still waiting for their turn keep their timers
// still, as burst delays count from the group's start. waveDelayTimer runs beside WaitStartDelay's
// own countdown and does not end the delay itself.
void WavesHandler::OnFrame() {
    EnemiesHandler::OnFrame();
    if (isComplete) return;
    const float dt = engine::Time::DeltaTime();
    waveTimer += dt;
    if (waveDelayTimer > 0) waveDelayTimer -= dt;
    for (int index : activeSpawnGroups)
        if (SpawnGroup* group = Group(index)) group->Timer += dt;
}

// Null when the index is out of range. The pointer leads into spawnWaves, so it holds only while
// that vector is not resized.
WavesHandler::SpawnWave* WavesHandler::CurrentWave() {
    if (currentWaveIndex < 0 || currentWaveIndex >= static_cast<int>(spawnWaves.size())) return nullptr;
    return &spawnWaves[static_cast<size_t>(currentWaveIndex)];
}

// Looks the index up in the current wave, so the same number means another group once the wave
// changes. That is why the routines check their wave index before they use the result.
WavesHandler::SpawnGroup* WavesHandler::Group(int index) {
    SpawnWave* wave = CurrentWave();
    if (!wave || index < 0 || index >= static_cast<int>(wave->SpawnGroups.size())) return nullptr;
    return &wave->SpawnGroups[static_cast<size_t>(index)];
}

bool WavesHandler::IsActiveGroup(int group) const {
    return std::find(activeSpawnGroups.begin(), activeSpawnGroups.end(), group) != activeSpawnGroups.end();
}

// Keeps the list free of duplicates; a group listed twice would have its timer advanced twice per
// frame and be saved twice.
void WavesHandler::ActivateGroup(int index) {
    if (!IsActiveGroup(index)) activeSpawnGroups.push_back(index);
}

void WavesHandler::DeactivateGroup(int index) { std::erase(activeSpawnGroups, index); }

// --- Saved state ---------------------------------------------------------------------------

void WavesHandler::Load() {
    // Parses everything first, checks it against the level, and only then touches the groups, so a
    // bad entry discards the whole in-wave state instead of restoring half of it.
    EnemiesHandler::Load();
    waveTimer = engine::PlayerPrefs::GetFloat(prefs_waveLatestTime, 0);
    std::string why;
    bool parsed = true;
    const std::string savedUnits = engine::PlayerPrefs::GetString(prefs_waveLatestSpawns);
    const std::string savedGroups = engine::PlayerPrefs::GetString(prefs_waveGroupsTime);
    for (std::string_view entry : Split(savedUnits, '|')) {
        const std::vector<std::string_view> parts = Split(entry, ':');
        UnitPosData unit;
        // An entry reads pool:group:burst, so "2:0:1" is a unit from pool 2, spawned by burst 1 of
        // group 0.
        if (parts.size() != 3 || !ParseInt(parts[0], unit.PoolIndex) || !ParseInt(parts[1], unit.GroupIndex) ||
            !ParseInt(parts[2], unit.BurstIndex)) {
            parsed = false;
            why = "unreadable unit entry \"" + std::string(entry) + "\"";
            break;
        }
        loadedUnits.push_back(unit);
    }
    // The timers wait here because their group indexes have not been checked yet; they are applied
    // at the end.
    std::vector<std::pair<int, float>> groups;
    if (parsed)
        for (std::string_view entry : Split(savedGroups, '|')) {
            const std::vector<std::string_view> parts = Split(entry, ':');
            std::pair<int, float> group;
            if (parts.size() != 2 || !ParseInt(parts[0], group.first) || !ParseFloat(parts[1], group.second)) {
                parsed = false;
                why = "unreadable group entry \"" + std::string(entry) + "\"";
                break;
            }
            groups.push_back(group);
        }
    for (const auto& [index, timer] : groups) {
        (void)timer;
        if (!IsActiveGroup(index)) activeSpawnGroups.push_back(index);
    }
    if (!parsed || !LoadedStateFits(why)) {
        engine::Log::Error("WavesHandler: the saved wave state does not fit this level's waves (" + why +
                           "); the wave starts afresh.");
        DropLoadedState();
        return;
    }
    // LoadedStateFits has checked these indexes, so Group cannot return null here. Only living
    // units are counted now; WaveRoutine adds the bursts still to come.
    for (const UnitPosData& unit : loadedUnits) ++Group(unit.GroupIndex)->SpawnCount;
    for (const auto& [index, timer] : groups) Group(index)->Timer = timer;
}

// Tells whether each saved index exists in the current wave and pools, and names the first misfit
// in why. Load, WaveRoutine and the pool lookups index with these numbers unchecked afterwards.
bool WavesHandler::LoadedStateFits(std::string& why) const {
    // A level without waves accepts only an empty saved state.
    const bool hasSavedUnits = !loadedUnits.empty() || !activeSpawnGroups.empty();
    if (spawnWaves.empty()) {
        if (hasSavedUnits) why = "the level has no waves";
        return !hasSavedUnits;
    }
    if (currentWaveIndex < 0 || currentWaveIndex >= static_cast<int>(spawnWaves.size())) {
        why = "wave index " + std::to_string(currentWaveIndex) + " of " + std::to_string(spawnWaves.size());
        return false;
    }
    const SpawnWave& wave = spawnWaves[static_cast<size_t>(currentWaveIndex)];
    const int groupCount = static_cast<int>(wave.SpawnGroups.size());
    for (const UnitPosData& unit : loadedUnits) {
        if (unit.PoolIndex < 0 || unit.PoolIndex >= static_cast<int>(pools.size())) {
            why = "pool " + std::to_string(unit.PoolIndex);
            return false;
        }
        if (unit.GroupIndex < 0 || unit.GroupIndex >= groupCount) {
            why = "group " + std::to_string(unit.GroupIndex);
            return false;
        }
        // A group with two bursts accepts 0 and 1; a group with none accepts just 0.
        const int bursts = static_cast<int>(wave.SpawnGroups[static_cast<size_t>(unit.GroupIndex)].SpawnBursts.size());
        // A thrown unit is recorded as burst 0, even in a group without bursts.
        if (unit.BurstIndex < 0 || (unit.BurstIndex >= bursts && unit.BurstIndex != 0)) {
            why = "burst " + std::to_string(unit.BurstIndex) + " of group " + std::to_string(unit.GroupIndex);
            return false;
        }
    }
    for (int index : activeSpawnGroups)
        if (index < 0 || index >= groupCount) {
            why = "active group " + std::to_string(index);
            return false;
        }
    return true;
}

// Forgets progress inside the wave but keeps the wave itself: the index goes back to 0 only when
// it is out of range. Counts and timers are zeroed in all waves, and WaveRoutine sets the counts
// again when it starts the groups.
void WavesHandler::DropLoadedState() {
    loadedUnits.clear();
    activeSpawnGroups.clear();
    waveTimer = 0;
    if (currentWaveIndex < 0 || (!spawnWaves.empty() && currentWaveIndex >= static_cast<int>(spawnWaves.size())))
        CurrentWaveIndex(0);
    for (SpawnWave& wave : spawnWaves)
        for (SpawnGroup& group : wave.SpawnGroups) group.Timer = 0, group.SpawnCount = 0;
}

// Writes where each unit came from, not its position or health, so a restored unit reappears at
// its burst's spawn point. Two units of pool 2 from burst 1 of group 0 become "2:0:1|2:0:1".
void WavesHandler::Save() {
    engine::PlayerPrefs::SetFloat(prefs_waveLatestTime, waveTimer);
    std::string units;
    for (const auto& [unit, data] : spawnedPools) {
        if (!units.empty()) units += '|';
        units += std::to_string(data.PoolIndex) + ":" + std::to_string(data.GroupIndex) + ":" + std::to_string(data.BurstIndex);
    }
    engine::PlayerPrefs::SetString(prefs_waveLatestSpawns, units);
    std::string groups;
    for (int index : activeSpawnGroups) {
        const SpawnGroup* group = Group(index);
        if (!groups.empty()) groups += '|';
        // Group 0 at 12.5 s and group 1 at 3 s are written as "0:12.5|1:3". FormatFloat keeps the
        // '.' that ParseFloat expects.
        groups += std::to_string(index) + ":" + FormatFloat(group ? group->Timer : 0);
    }
    engine::PlayerPrefs::SetString(prefs_waveGroupsTime, groups);
}

// Removes the in-wave keys that Save writes. The high scores have keys of their own and are not
// deleted here.
void WavesHandler::Clear() {
    EnemiesHandler::Clear();
    engine::PlayerPrefs::DeleteKey(prefs_waveLatestTime);
    engine::PlayerPrefs::DeleteKey(prefs_waveGroupsTime);
    engine::PlayerPrefs::DeleteKey(prefs_waveLatestSpawns);
}

std::string WavesHandler::HighScoreKey(int levelIndex) const {
    return prefs_waveHighScorePrefix + "_" + std::to_string(levelIndex);
}

// Zero or a negative number asks for the level being played. With nothing stored the score is 1,
// so reaching wave 1 writes no record while reaching wave 2 stores 2.
float WavesHandler::GetHighScore(int lvlNum) const {
    return engine::PlayerPrefs::GetFloat(HighScoreKey(lvlNum <= 0 ? levelIndex_ : lvlNum), 1);
}

void WavesHandler::CheckHighScore() {
    if (GetHighScore(levelIndex_) < static_cast<float>(CurrentWaveNumber()))
        engine::PlayerPrefs::SetFloat(HighScoreKey(levelIndex_), static_cast<float>(CurrentWaveNumber()));
}

// --- Waves ---------------------------------------------------------------------------------

void WavesHandler::StartCurrentWave(float timeElapsed) {
    // timeElapsed is how far into the wave the run already was; WaveRoutine takes it off the start
    // delay.
    EnemiesHandler::StartCurrentWave(timeElapsed);
    StartRoutine(WaveRoutine(timeElapsed));
}

void WavesHandler::CurrentWaveCompleted() {
    EnemiesHandler::CurrentWaveCompleted();
    if (NorvoKit::ScriptableFloat* waves = totalCompletedWavesSF.Get()) waves->Add(1);
    // The next wave's time counts from zero, and a save made now does not carry over the finished
    // wave's time.
    waveTimer = 0;
}

// Counts down frame by frame instead of using one long wait, so that skipWaveDelay can end it
// early. A delay of kMinDelay or less returns without giving up a frame.
engine::Routine WavesHandler::WaitStartDelay(float remaining) {
    if (remaining <= kMinDelay) co_return;
    while (true) {
        co_await engine::NextFrame{};
        remaining -= engine::Time::DeltaTime();
        if (skipWaveDelay) {
            remaining = 0;
            waveDelayTimer = 0;
            // The request is used up here, so it does not skip a later wave's delay as well.
            skipWaveDelay = false;
        }
        if (remaining <= 0) co_return;
    }
}

// Falls back to this object's own position when the group, the burst or its point does not exist,
// as for a thrown unit recorded as burst 0 in a group without bursts.
engine::Vector3 WavesHandler::SpawnPointOf(int groupIndex, int burstIndex) const {
    if (currentWaveIndex >= 0 && currentWaveIndex < static_cast<int>(spawnWaves.size())) {
        const SpawnWave& wave = spawnWaves[static_cast<size_t>(currentWaveIndex)];
        if (groupIndex >= 0 && groupIndex < static_cast<int>(wave.SpawnGroups.size())) {
            const SpawnGroup& group = wave.SpawnGroups[static_cast<size_t>(groupIndex)];
            if (burstIndex >= 0 && burstIndex < static_cast<int>(group.SpawnBursts.size()))
                if (const engine::Transform* point = group.SpawnBursts[static_cast<size_t>(burstIndex)].SpawnPoint.Get())
                    return point->Position();
        }
    }
    return GetTransform()->Position();
}

// Works in a fixed order: wait out the start delay, bring back saved units, resume started groups,
// then start the later ones. The counts have to be complete before a following group compares
// against them.
engine::Routine WavesHandler::WaveRoutine(float timeElapsed) {
    SpawnWave* wave = CurrentWave();
    if (!wave) co_return;
    const int waveIndex = currentWaveIndex;
    spawnedTotal = wave->GetSpawnsTotal();
    // A start delay of 5 s with 2 s elapsed leaves 3; with 8 s elapsed it leaves 0.
    const float remaining = std::max(0.0f, wave->StartDelay - timeElapsed);
    waveDelayTimer = remaining;
    OnWaveStartedTimer.Invoke(CurrentWaveNumber(), remaining);
    co_await WaitStartDelay(remaining);
    // The wave may have changed during the delay, so the routine gives up or fetches its pointer
    // again.
    if (currentWaveIndex != waveIndex || !(wave = CurrentWave())) co_return;

    // Units alive when the run was cut off come back where their burst spawned them.
    waveGroupIndex = -1;
    for (const UnitPosData& unit : loadedUnits) {
        // Placed before it is switched on, so its agent starts where the unit stands.
        Enemy* enemy = pools[static_cast<size_t>(unit.PoolIndex)].RequestUnit(nullptr, false, false).Get();
        if (!enemy) {
            engine::Log::Error("WavesHandler: pool " + std::to_string(unit.PoolIndex) + " gave no unit to restore.");
            // Load already counted this unit. Left in, the count could not reach zero by deaths,
            // and the next group might wait forever.
            if (SpawnGroup* group = Group(unit.GroupIndex)) --group->SpawnCount;
            continue;
        }
        ++spawnedCounter;
        RegisterSpawnedUnit(enemy, SpawnPointOf(unit.GroupIndex, unit.BurstIndex), unit.PoolIndex, unit.GroupIndex,
                            unit.BurstIndex);
        waveGroupIndex = std::max(waveGroupIndex, unit.GroupIndex);
    }
    // Started groups carry on with the bursts they had not spawned yet.
    int highestRestored = waveGroupIndex;
    // A copy, because DeactivateGroup erases from activeSpawnGroups while this loop runs.
    const std::vector<int> resumed = activeSpawnGroups;
    for (int index : resumed) {
        SpawnGroup* group = Group(index);
        highestRestored = std::max(highestRestored, index);
        for (size_t b = 0; b < group->SpawnBursts.size(); ++b) {
            const SpawnBurst& burst = group->SpawnBursts[b];
            // A burst spawns as soon as its group's timer reaches its delay (a delay-0 burst in the
            // frame its group starts, while the timer still reads 0), so one at the timer is done.
            if (burst.SpawnDelay <= group->Timer) continue;
            int qty = 0;
            for (const SpawnedData& spawned : burst.Spawned) qty += spawned.Qty;
            spawnedCounter += qty;
            // Counted before the burst spawns, so the group does not look finished while units are
            // still to come.
            group->SpawnCount += qty;
            StartRoutine(BurstRoutine(waveIndex, index, static_cast<int>(b), group->Timer, false));
        }
        // No living units and no bursts left: the group ended before the save, so its timer need
        // not run.
        if (group->SpawnCount < 1) DeactivateGroup(index);
    }
    // Groups neither resumed nor below the highest restored one start afresh, so the wave's count
    // is exactly the units alive or still to spawn.
    for (int g = highestRestored + 1; g < static_cast<int>(wave->SpawnGroups.size()); ++g) {
        // With group 1 the highest restored of four, groups 2 and 3 start here; with nothing
        // restored the loop begins at group 0. Going upwards matters: a GroupRoutine reads the
        // count of the group before it, which must already be set or it would read 0 and start at
        // once.
        SpawnGroup& group = wave->SpawnGroups[static_cast<size_t>(g)];
        group.SpawnCount = group.GetSpawnsTotal();
        spawnedCounter += group.SpawnCount;
        StartRoutine(GroupRoutine(waveIndex, g));
    }
    // These units are back on the field; kept here, they would be spawned again by the next wave.
    loadedUnits.clear();
    // Fired once the delay is over and the groups are set going, not when the wave is cleared.
    OnWaveCompletedTimer.Invoke(CurrentWaveNumber());
}

// Group 0 starts at once. A later one waits until the group before has at most ActivationCount
// units left, counting those not yet spawned: with 2 against a group of 10, it starts after eight
// deaths.
engine::Routine WavesHandler::GroupRoutine(int waveIndex, int groupIndex) {
    if (groupIndex > 0) {
        co_await engine::WaitUntil([this, waveIndex, groupIndex] {
            // Ends the wait when the wave changes, since the same indexes would then name the new
            // wave's groups; the check after the wait leaves the routine.
            if (currentWaveIndex != waveIndex) return true;
            const SpawnGroup* group = Group(groupIndex);
            const SpawnGroup* before = Group(groupIndex - 1);
            return !group || !before || group->ActivationCount >= before->SpawnCount;
        });
    }
    SpawnGroup* group = Group(groupIndex);
    if (currentWaveIndex != waveIndex || !group) co_return;
    // From here OnFrame advances the group's timer and Save writes it.
    ActivateGroup(groupIndex);
    for (size_t b = 0; b < group->SpawnBursts.size(); ++b)
        if (group->SpawnBursts[b].SpawnDelay >= group->Timer)
            StartRoutine(BurstRoutine(waveIndex, groupIndex, static_cast<int>(b), group->Timer, false));
}

// startTime is the group's timer when the routine was launched: a delay of 10 at timer 6 waits 4
// s. The group is looked up again after the waits, and a burst whose wave has passed spawns
// nothing.
engine::Routine WavesHandler::BurstRoutine(int waveIndex, int groupIndex, int burstIndex, float startTime, bool flat) {
    (void)flat;
    const SpawnGroup* group = Group(groupIndex);
    if (!group) co_return;
    const float wait = group->SpawnBursts[static_cast<size_t>(burstIndex)].SpawnDelay - startTime;
    if (wait > kMinDelay) co_await engine::WaitForSeconds(wait);
    // A burst that comes due while the player is dead is held back, not dropped.
    co_await engine::WaitWhile([this] { return IsPlayerDead(); });
    if (currentWaveIndex != waveIndex || !(group = Group(groupIndex))) co_return;
    SpawnBurstUnits(group->SpawnBursts[static_cast<size_t>(burstIndex)], groupIndex, burstIndex);
}

// Spawns the units around the burst's point, or around this object when the burst has none.
// SpawnCount and spawnedCounter are not raised here; the routine that launched the burst has
// already done that.
void WavesHandler::SpawnBurstUnits(const SpawnBurst& burst, int groupIndex, int burstIndex) {
    const engine::Vector3 centre = burst.SpawnPoint.Get() ? burst.SpawnPoint->Position() : GetTransform()->Position();
    for (const SpawnedData& spawned : burst.Spawned) {
        if (spawned.PoolIndex < 0 || spawned.PoolIndex >= static_cast<int>(pools.size())) {
            engine::Log::Error("WavesHandler: a burst names pool " + std::to_string(spawned.PoolIndex) + " of " +
                               std::to_string(pools.size()) + ".");
            continue;
        }
        std::vector<engine::Handle<Enemy>> units =
            pools[static_cast<size_t>(spawned.PoolIndex)].RequestUnits(spawned.Qty, nullptr, false);
        if (static_cast<int>(units.size()) < spawned.Qty)
            engine::Log::Error("WavesHandler: pool " + std::to_string(spawned.PoolIndex) + " gave " + std::to_string(units.size()) +
                               " of " + std::to_string(spawned.Qty) + " units; the wave cannot be cleared.");
        for (const engine::Handle<Enemy>& unit : units) {
            // The circle's flat x and y become x and z on the ground: with radius 3, (0.5, -0.2)
            // shifts the unit by 1.5 and -0.6. Height is set to 0 whatever the point's own height.
            const engine::Vector2 offset = engine::Random::InsideUnitCircle() * burst.SpawnRadius;
            RegisterSpawnedUnit(unit.Get(), {centre.x + offset.x, 0, centre.z + offset.y}, spawned.PoolIndex, groupIndex,
                                burstIndex);
        }
    }
}

// The routine keeps a pointer to the wave across its waits, so the wave must outlive it.
void WavesHandler::StartingWaveBursts(const Wave& wave, float timeElapsed) { StartRoutine(FlatWaveRoutine(&wave, timeElapsed)); }

// Runs a wave whose bursts sit directly in it, without groups. The burst's index is stored in the
// units' group field and their burst field is 0.
engine::Routine WavesHandler::FlatWaveRoutine(const Wave* wave, float timeElapsed) {
    spawnedTotal = wave->GetSpawnsTotal();
    const float remaining = std::max(0.0f, wave->StartDelay - timeElapsed);
    waveDelayTimer = remaining;
    OnWaveStartedTimer.Invoke(CurrentWaveNumber(), remaining);
    co_await WaitStartDelay(remaining);
    // Time spent in the wave beyond its start delay: 8 s elapsed with a delay of 3 gives 5, so a
    // burst at 4 s is taken as done and one at 5 s spawns at once.
    const float spent = std::max(0.0f, timeElapsed - wave->StartDelay);
    for (size_t b = 0; b < wave->SpawnBursts.size(); ++b) {
        const SpawnBurst& burst = wave->SpawnBursts[b];
        if (burst.SpawnDelay < spent) continue;
        for (const SpawnedData& spawned : burst.Spawned) spawnedCounter += spawned.Qty;
        // The lambda captures nothing and takes all it needs as parameters. A coroutine keeps its
        // parameters in its own frame, while captures would die with this temporary lambda at the
        // first wait.
        StartRoutine([](WavesHandler* self, const SpawnBurst* burst, int index, float startTime) -> engine::Routine {
            const float wait = burst->SpawnDelay - startTime;
            if (wait > kMinDelay) co_await engine::WaitForSeconds(wait);
            co_await engine::WaitWhile([self] { return self->IsPlayerDead(); });
            self->SpawnBurstUnits(*burst, index, 0);
        }(this, &burst, static_cast<int>(b), spent));
    }
    for (const UnitPosData& unit : loadedUnits) {
        if (unit.PoolIndex < 0 || unit.PoolIndex >= static_cast<int>(pools.size())) continue;
        Enemy* enemy = pools[static_cast<size_t>(unit.PoolIndex)].RequestUnit(nullptr, true, false).Get();
        if (!enemy) continue;
        // The group field holds the burst's index here. A negative one turns into a huge size_t,
        // fails the bounds test and falls back to this object's position.
        const size_t b = static_cast<size_t>(unit.GroupIndex);
        const engine::Transform* point = b < wave->SpawnBursts.size() ? wave->SpawnBursts[b].SpawnPoint.Get() : nullptr;
        RegisterSpawnedUnit(enemy, point ? point->Position() : GetTransform()->Position(), unit.PoolIndex, unit.GroupIndex,
                            unit.BurstIndex);
    }
    loadedUnits.clear();
    OnWaveCompletedTimer.Invoke(CurrentWaveNumber());
}

// --- Reactions -----------------------------------------------------------------------------

void WavesHandler::HandleUnitDeath(UnitPosData data) {
    // Lowering the count is what lets the next group's wait in GroupRoutine end. At zero the group
    // leaves the active list, so its timer stops and Save no longer writes it. Units whose group
    // does not exist in the current wave are ignored.
    SpawnGroup* group = Group(data.GroupIndex);
    if (!group) return;
    --group->SpawnCount;
    if (group->SpawnCount < 1) DeactivateGroup(data.GroupIndex);
}

void WavesHandler::SwitchOffLiveEnemies() {
    // Loops over a copy of the tracker's list, so the loop holds even if switching a unit off
    // changes that list.
    for (const engine::Handle<Enemy>& enemy : std::vector<engine::Handle<Enemy>>(EnemiesTracker::SpawnedUnits()))
        if (Enemy* e = enemy.Get()) e->SetEnabled(false);
}

void WavesHandler::HandleLevelReplayed() {
    dontSave = true;
    SwitchOffLiveEnemies();
}

// Records the score as well as setting dontSave; a replay sets the flag without touching the
// score.
void WavesHandler::HandleLevelCompleted() {
    dontSave = true;
    CheckHighScore();
}

void WavesHandler::HandleLevelFailed() { CheckHighScore(); }

// Leaves dontSave as it is, unlike a replay or a completed level.
void WavesHandler::HandleLevelQuit() {
    CheckHighScore();
    SwitchOffLiveEnemies();
}

ENGINE_REGISTER(WavesHandler::SpawnBurst) {
    using B = WavesHandler::SpawnBurst;
    type.Name("WavesHandler.SpawnBurst")
        .Field("SpawnPoint", &B::SpawnPoint, "the point the units spawn around")
        .Field("SpawnRadius", &B::SpawnRadius, "units spawn within this distance of the point")
        .Field("SpawnDelay", &B::SpawnDelay, "seconds after its group starts")
        .Field("Spawned", &B::Spawned, "pools and quantities");
}

// Timer and SpawnCount are left out: they are run-time state, filled by Load and the routines.
ENGINE_REGISTER(WavesHandler::SpawnGroup) {
    using G = WavesHandler::SpawnGroup;
    type.Name("WavesHandler.SpawnGroup")
        .Field("ActivationCount", &G::ActivationCount, "starts once the group before has at most this many units left")
        .Field("SpawnBursts", &G::SpawnBursts, "the group's bursts");
}

ENGINE_REGISTER(WavesHandler::SpawnWave) {
    using W = WavesHandler::SpawnWave;
    type.Name("WavesHandler.SpawnWave")
        .Field("StartDelay", &W::StartDelay, "seconds before the wave's first group starts")
        .Field("SpawnGroups", &W::SpawnGroups, "the wave's groups, in order");
}

// The form without groups, which FlatWaveRoutine plays.
ENGINE_REGISTER(WavesHandler::Wave) {
    using W = WavesHandler::Wave;
    type.Name("WavesHandler.Wave").Field("StartDelay", &W::StartDelay).Field("SpawnBursts", &W::SpawnBursts);
}

ENGINE_REGISTER(WavesHandler) {
    using T = WavesHandler;
    type.Name("WavesHandler")
        .Base<EnemiesHandler>()
        .Field("totalCompletedWavesSF", &T::totalCompletedWavesSF, "+1 per completed wave")
        .Field("spawnWaves", &T::spawnWaves, "the level's waves")
        .Method("StartSavedWave", &T::StartSavedWave);
}

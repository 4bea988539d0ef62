// Benchmarks of the level modes' directors: a late timed run (about 250 live enemies, one kill a
// frame, the refill bursts included, after a warm-up on the same pattern) timing the timed
// director's frame and the kill's bookkeeping;
// and the endless director composing a wave of 200 groups. Targets: under 0.05 ms a frame on
// average for the timed director, under 0.1 ms a composition, and no allocation in steady play
// (counted by a replaced operator new while timed).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "combat/health/HealthyTarget.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/TimedEnemiesManager.h"
#include "bench/support/Allocations.h"

using namespace engine;

namespace {

const char* kUnit = R"({"components": [{"type": "Engine.SphereCollider", "radius": 0.5},
  {"type": "HealthyTarget", "maxHealth": 10, "flashOnDamage": false, "hasGotHitAnimation": false}, {"type": "Enemy"}]})";

std::filesystem::path MakeData() {
    auto dir = std::filesystem::temp_directory_path() / ("arena-modes-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "resources");
    std::string pools, refs, kinds;
    const char* ids[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        const std::string id = ids[i];
        pools += std::string(i ? "," : "") + R"({"name": "Pool_)" + id + R"(", "components": [{"type": "EnemyPool", "id": ")" + id +
                 R"(", "pool": {"pool": ["Pools/Pool_)" + id + "/" + id + R"("], "poolHolder": "Pools/Pool_)" + id +
                 R"(", "flexibleSize": true, "sizeLimit": 600}}], "children": [)" +
                 std::string(kUnit).insert(1, R"("name": ")" + id + R"(", "active": false, )") + "]}";
        refs += std::string(i ? "," : "") + "\"Pools/Pool_" + id + "\"";
        kinds += std::string(i ? "," : "") + R"({"Id": ")" + id + R"(", "Strength": )" + std::to_string(i + 1) +
                 (i == 3 ? R"(, "LimitLiveCount": true, "MaxLiveCountByDifficulty": {"startValue": 20})" : "") + "}";
    }
    std::ofstream(dir / "resources" / "Timed.template.json") << R"({"root": {"name": "Timed", "children": [
      {"name": "Clock", "components": [{"type": "NorvoKit.Timer"}]},
      {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
      {"name": "Pools", "children": [)" + pools + R"(]},
      {"name": "Director", "components": [{"type": "TimedEnemiesManager", "enemyPools": [)" + refs + R"(], "timer": "Clock",
        "deadReleaseDelay": 0.1, "timeLimit": 100000, "enemyProperties": [)" + kinds + R"(],
        "strengthAtDifficulty": {"startValue": 700}, "averageMonsterStrengthAtDifficulty": {"startValue": 2},
        "outterSpawnRadius": {"Min": 14, "Max": 16}, "innerSpawnRadius": {"Min": 7, "Max": 9}}]}]}})";
    std::ofstream(dir / "resources" / "Endless.template.json") << R"({"root": {"name": "Endless", "children": [
      {"name": "Pool", "children": [)" + std::string(kUnit).insert(1, R"("name": "U", "active": false, )") + R"(]},
      {"name": "Director", "components": [{"type": "EndlessHandler", "playOnStart": false,
        "pools": [{"pool": ["Pool/U"], "poolHolder": "Pool", "flexibleSize": true}],
        "spawnMaxStrength": {"InitValue": 200}, "spawnDuration": {"InitValue": 20},
        "enemies": [{"PoolIndex": 0, "Strength": 1, "SpawnCount": 1, "Weight": {"InitValue": 1}},
                    {"PoolIndex": 0, "Strength": 1, "SpawnCount": 1, "Weight": {"InitValue": 3}}]}]}]}})";
    return dir;
}

RuntimeOptions Options(const std::filesystem::path& data) {
    RuntimeOptions o;
    o.dataDir = data.string();
    return o;
}

}  // namespace

// One frame of the timed director late in a run: one kill (the death's bookkeeping) and the
// director's Update (clock, difficulty check, refill bursts when the live strength drops).
static void BM_TimedLateRunFrame(benchmark::State& state) {
    const auto data = MakeData();
    {
        Runtime rt(Options(data));
        Instantiate(Resources::LoadTemplate("Timed"));
        rt.RunFrames(120);  // the first bursts
        TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
        auto firstLive = [timed]() -> Enemy* {
            for (const auto& [unit, pool] : timed->spawnedPools)
                if (unit.Get() && !unit->IsDead()) return unit.Get();
            return nullptr;
        };
        // Warm-up on the measured pattern: a kill a frame keeps about 70 dead units sinking out of
        // their pools, so the pools grow (a new unit is built from its template) until they hold
        // what that churn needs; steady play starts there.
        for (int i = 0; i < 1800; ++i) {
            if (Enemy* victim = firstLive()) victim->GetHealthyTarget()->TakeDamage(1000, true, false);
            timed->Update();
            rt.RunFrames(1);
        }
        long allocations = 0, updateAllocations = 0, live = 0, frames = 0;
        for (auto _ : state) {
            state.PauseTiming();
            Enemy* victim = firstLive();
            live += timed->totalLiveEnemies;
            ++frames;
            const long before = bench::Allocations();
            state.ResumeTiming();
            if (victim) victim->GetHealthyTarget()->TakeDamage(1000, true, false);
            const long beforeUpdate = bench::Allocations();
            timed->Update();
            state.PauseTiming();
            updateAllocations += bench::Allocations() - beforeUpdate;
            allocations += bench::Allocations() - before;
            rt.RunFrames(1);
            state.ResumeTiming();
        }
        state.counters["live_avg"] = static_cast<double>(live) / static_cast<double>(frames ? frames : 1);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
        // The director's own frame (clock, difficulty, refill composition and spawns) apart from the kill.
        state.counters["update_allocs_per_frame"] = static_cast<double>(updateAllocations) / static_cast<double>(frames ? frames : 1);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_TimedLateRunFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The endless director composing a wave of 200 groups under its budget.
static void BM_EndlessCompose200(benchmark::State& state) {
    const auto data = MakeData();
    {
        Runtime rt(Options(data));
        Instantiate(Resources::LoadTemplate("Endless"));
        rt.RunFrames(2);
        EndlessHandler* endless = EndlessHandler::Instance.Get();
        endless->AdjustDifficultyParams();
        endless->AdjustSpawnParams();  // capacity reached once
        long allocations = 0, runs = 0;
        for (auto _ : state) {
            const long before = bench::Allocations();
            endless->AdjustSpawnParams();
            allocations += bench::Allocations() - before;
            ++runs;
        }
        state.counters["groups"] = static_cast<double>(endless->spawnedEnemies.size());
        state.counters["allocs_per_compose"] = static_cast<double>(allocations) / static_cast<double>(runs ? runs : 1);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_EndlessCompose200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Benchmarks of the enemies' thinking: the live-enemy registry's sort, and the AI state machine
// ticking smart enemies that run one state (the chase behaviour and a per-frame distance
// condition). The built-in chase and distance pieces do no work of their own yet (the enemy
// attacks fill them in), so the AI figure is the state machine's own cost per enemy and frame;
// the comparison with the navigation crowd waits for the chase to move the agents.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "combat/ai/AIController.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"

using namespace engine;

namespace {

// A data folder of its own holding one smart enemy template.
std::filesystem::path MakeData() {
    auto dir = std::filesystem::temp_directory_path() / ("arena-enemies-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "resources");
    std::ofstream(dir / "resources" / "Thinker.template.json") << R"({"root": {"name": "Thinker", "components": [
      {"type": "SmartEnemy"},
      {"type": "NorvoKit.AI.AIController", "layers": [{"states": [
        {"Name": "Chase", "behavioursContainer": [{"behaviourType": "ChasePlayer"}],
         "stateTransitions": [{"targetStateIndex": 0, "conditionsContainer": [
           {"conditionType": "DistanceFromPlayer", "distanceFromPlayerCondition": {"operation": "LessThan", "sqrTargetValue": 4}}]}]}]}]}]}})";
    return dir;
}

RuntimeOptions Options(const std::filesystem::path& data) {
    RuntimeOptions o;
    o.dataDir = data.string();
    return o;
}

}  // namespace

// One sort of the registry (distances measured, list ordered) with enemies moving between sorts.
static void BM_RegistrySort(benchmark::State& state) {
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    std::vector<Enemy*> enemies;
    for (int i = 0; i < n; ++i) {
        GameObject* o = GameObject::Create("Enemy");
        o->GetTransform()->SetPosition({Random::Range(-20.0f, 20.0f), 0, Random::Range(-20.0f, 20.0f)});
        enemies.push_back(o->AddComponent<Enemy>());
        EnemiesTracker::RegisterLiveEnemy(enemies.back());
    }
    EnemiesTracker::Sort({0, 0, 0});
    for (auto _ : state) {
        state.PauseTiming();
        for (Enemy* e : enemies) e->GetTransform()->Translate({Random::Range(-0.3f, 0.3f), 0, Random::Range(-0.3f, 0.3f)});
        state.ResumeTiming();
        EnemiesTracker::Sort({0, 0, 0});
    }
    EnemiesTracker::UnregisterAllLiveEnemy();
    state.counters["enemies"] = n;
}
BENCHMARK(BM_RegistrySort)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMicrosecond);

// One frame's Update of n smart enemies' AI controllers (one state, one polled condition each).
static void BM_SmartEnemyAIFrame(benchmark::State& state) {
    const auto data = MakeData();
    {
        Runtime rt(Options(data));
        const int n = static_cast<int>(state.range(0));
        const Template* thinker = Resources::LoadTemplate("Thinker");
        for (int i = 0; i < n; ++i) Instantiate(thinker);
        rt.GetWorld().Update();  // Start runs once
        for (auto _ : state) rt.GetWorld().Update();
        state.counters["ns_per_enemy"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_SmartEnemyAIFrame)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Benchmarks of the enemies' thinking and chasing: the live-enemy registry's sort; the AI state
// machine ticking smart enemies that run one state (the chase behaviour and a per-frame distance
// condition); and whole frames of 100, 300 and 500 enemies chasing a moving hero among pillars
// with the registry sorting, side by side in one run with the engine's crowd doing the same
// moves alone. Two kinds chase: smart enemies (the AI ticking, their motors chasing the hero as
// the chase behaviour has them do) and simple ones (their own chase-and-strike loop). Target: at
// most 1.5x the crowd alone at each count, growing linearly, and no allocation per frame after
// the warm-up (counted by a replaced operator new).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "level/run/LevelManager.h"
#include "bench/support/Allocations.h"
#include "bench/support/PillarArena.h"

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
    // Enemies that chase a hero: the smart one thinks with the one-state AI, the simple one runs
    // its own loop (no damage: the hero must stay up for the whole run).
    std::ofstream(dir / "resources" / "SmartChaser.template.json") << R"({"root": {"name": "SmartChaser", "components": [
      {"type": "Engine.NavMeshAgent", "speed": 3, "stoppingDistance": 1},
      {"type": "HealthyTarget", "maxHealth": 40, "flashOnDamage": false},
      {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 3},
      {"type": "SmartEnemy"},
      {"type": "NorvoKit.AI.AIController", "layers": [{"states": [
        {"Name": "Chase", "behavioursContainer": [{"behaviourType": "ChasePlayer"}],
         "stateTransitions": [{"targetStateIndex": 0, "conditionsContainer": [
           {"conditionType": "DistanceFromPlayer", "distanceFromPlayerCondition": {"operation": "LessThan", "sqrTargetValue": 1}}]}]}]}]}]}})";
    std::ofstream(dir / "resources" / "SimpleChaser.template.json") << R"({"root": {"name": "SimpleChaser", "components": [
      {"type": "Engine.NavMeshAgent", "speed": 3, "stoppingDistance": 1},
      {"type": "HealthyTarget", "maxHealth": 40, "flashOnDamage": false},
      {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 3},
      {"type": "SimpleAIEnemy", "attackDamage": 0, "sqrAttackDistance": 1, "sqrSendDamageDistance": 1}]}})";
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


namespace {

// The level: the arena, the hero published as the level hub would, the live-enemy registry
// sorting every 0.25 s, and `count` enemies of one template chasing the hero.
struct ChaseScene {
    Runtime rt;
    GameObject* hero = nullptr;
    int frame = 0;

    ChaseScene(const std::filesystem::path& data, const char* enemy, int count, bool moveMotors) : rt(Options(data)) {
        bench::BuildPillarArena(rt);
        hero = GameObject::Create("Hero");
        auto* heroHealth = hero->AddComponent<HealthyTarget>();
        heroHealth->SetImmune("bench", false);
        LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(heroHealth);
        LevelManager::playerMotor = Handle<NorvoKit::PlayerMotor>(hero->AddComponent<NorvoKit::PlayerMotor>());
        GameObject::Create("Registry")->AddComponent<EnemiesTracker>();
        const Template* t = Resources::LoadTemplate(enemy);
        for (int i = 0; i < count; ++i) {
            GameObject* o = Instantiate(t, bench::AgentStart(i), Quaternion::Identity());
            Enemy* e = o->GetComponent<Enemy>();
            EnemiesTracker::RegisterLiveEnemy(e);
            // The smart enemy's chase behaviour points its motor at the hero.
            if (moveMotors) e->GetMotor()->ChaseTarget(hero->GetTransform());
        }
    }
    ~ChaseScene() {
        EnemiesTracker::UnregisterAllLiveEnemy();
        LevelManager::playerHealthy.Reset();
        LevelManager::playerMotor.Reset();
    }
    void Step() {
        hero->GetTransform()->SetPosition(bench::LoopingHeroAt(frame++));
        rt.Frame(bench::kFrameDt);
    }
};

// The enemies and the crowd alone side by side (see bench::RunBesideCrowd); the allocations are
// the enemies' frames' after 120 warm-up frames.
void ChaseBesideCrowd(benchmark::State& state, const char* enemy, bool moveMotors) {
    const int count = static_cast<int>(state.range(0));
    const auto data = MakeData();
    {
        ChaseScene enemies(data, enemy, count, moveMotors);
        bench::CrowdAlone crowd(count, 0.0f);
        bench::RunBesideCrowd(state, enemies, crowd, "enemies");
    }
    std::filesystem::remove_all(data);
}

void BM_SmartEnemiesChaseBesideCrowd(benchmark::State& state) { ChaseBesideCrowd(state, "SmartChaser", true); }
void BM_SimpleEnemiesChaseBesideCrowd(benchmark::State& state) { ChaseBesideCrowd(state, "SimpleChaser", false); }

}  // namespace

BENCHMARK(BM_SmartEnemiesChaseBesideCrowd)->Arg(100)->Arg(300)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
BENCHMARK(BM_SimpleEnemiesChaseBesideCrowd)->Arg(100)->Arg(300)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);

BENCHMARK_MAIN();

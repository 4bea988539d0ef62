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

// Every allocation of the process, so a benchmark can count those made while it is timed.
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

constexpr float kDt = 1 / 60.0f;

// The hero runs a loop around the middle at 4 units a second.
Vector3 HeroAt(int frame) {
    const float a = static_cast<float>(frame) * kDt * 4.0f / 25.0f;
    return {25.0f * std::cos(a), 0, 25.0f * std::sin(a)};
}

Vector3 Start(int i) { return {-48.0f + float(i % 25) * 4.0f, 0, -48.0f + float(i / 25) * 4.8f}; }

// A 100 x 100 arena with a 60 x 60 inner area and 25 pillars.
void PlaceArena(std::vector<std::pair<Vector3, Vector3>>& pillars) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) pillars.push_back({{-40.0f + i * 20.0f, 1, -40.0f + j * 20.0f}, {3, 2, 3}});
}

// The level: the arena, the hero published as the level hub would, the live-enemy registry
// sorting every 0.25 s, and `count` enemies of one template chasing the hero.
struct ChaseScene {
    Runtime rt;
    GameObject* hero = nullptr;
    int frame = 0;

    ChaseScene(const std::filesystem::path& data, const char* enemy, int count, bool moveMotors) : rt(Options(data)) {
        GameObject* floor = GameObject::Create("Floor");
        floor->AddComponent<NavSurface>()->size = {100, 0, 100};
        auto* inner = GameObject::Create("Inner")->AddComponent<NavSurface>();
        inner->area = 3;
        inner->size = {60, 0, 60};
        std::vector<std::pair<Vector3, Vector3>> pillars;
        PlaceArena(pillars);
        for (auto& [pos, size] : pillars) {
            GameObject* p = GameObject::Create("Pillar");
            p->GetTransform()->SetPosition(pos);
            p->AddComponent<NavObstacle>()->size = size;
        }
        rt.RunFrames(1);
        Navigation::BuildLevel();
        hero = GameObject::Create("Hero");
        auto* heroHealth = hero->AddComponent<HealthyTarget>();
        heroHealth->SetImmune("bench", false);
        LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(heroHealth);
        LevelManager::playerMotor = Handle<NorvoKit::PlayerMotor>(hero->AddComponent<NorvoKit::PlayerMotor>());
        GameObject::Create("Registry")->AddComponent<EnemiesTracker>();
        const Template* t = Resources::LoadTemplate(enemy);
        for (int i = 0; i < count; ++i) {
            GameObject* o = Instantiate(t, Start(i), Quaternion::Identity());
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
        hero->GetTransform()->SetPosition(HeroAt(frame++));
        rt.Frame(kDt);
    }
};

// The same agents on the engine's crowd alone, with a path per agent per frame by hand.
struct CrowdScene {
    NavMesh mesh;
    std::unique_ptr<NavCrowd> crowd;
    std::vector<NavAgentId> agents;
    std::vector<NavPath> paths;
    int frame = 0;

    explicit CrowdScene(int count) {
        NavMeshSource src;
        src.AddRectangle({0, 0, 0}, {100, 100}, 0);
        src.AddRectangle({0, 0, 0}, {60, 60}, 3);
        std::vector<std::pair<Vector3, Vector3>> pillars;
        PlaceArena(pillars);
        for (auto& [pos, size] : pillars) src.AddObstacle({pos, size * 0.5f, 0});
        mesh.Build(src, DefaultNavMeshBuildSettings(), "Bench");
        NavCrowdDef def = DefaultNavCrowdDef();
        def.maxAgents = count;
        crowd = std::make_unique<NavCrowd>(mesh, def);
        for (int i = 0; i < count; ++i) {
            NavAgentDef a = DefaultNavAgentDef();
            a.position = Start(i);
            a.speed = 3.0f;
            a.stoppingDistance = 1.0f;
            agents.push_back(crowd->CreateAgent(a));
        }
        paths.resize(static_cast<size_t>(count));
    }
    void Step() {
        const Vector3 hero = HeroAt(frame++);
        for (size_t i = 0; i < agents.size(); ++i)
            if (mesh.CalculatePath(crowd->GetPosition(agents[i]), hero, NavAllAreas, paths[i])) crowd->SetPath(agents[i], paths[i]);
        crowd->Update(kDt);
    }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The enemies and the crowd alone side by side, interleaved in blocks of 30 frames so a busy
// machine slows both alike: the time reported is the enemies' block; the counters give one frame
// of each (ms), their ratio, and the allocations per enemies' frame after 120 warm-up frames.
void ChaseBesideCrowd(benchmark::State& state, const char* enemy, bool moveMotors) {
    const int count = static_cast<int>(state.range(0));
    const auto data = MakeData();
    {
        ChaseScene enemies(data, enemy, count, moveMotors);
        CrowdScene crowd(count);
        for (int i = 0; i < 120; ++i) {
            enemies.Step();
            crowd.Step();
        }
        constexpr int kBlock = 30;
        double enemiesMs = 0, crowdMs = 0;
        long frames = 0, allocations = 0;
        for (auto _ : state) {
            const long before = bench::Allocations();
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kBlock; ++i) enemies.Step();
            auto t1 = std::chrono::steady_clock::now();
            allocations += bench::Allocations() - before;
            for (int i = 0; i < kBlock; ++i) crowd.Step();
            auto t2 = std::chrono::steady_clock::now();
            enemiesMs += Milliseconds(t1 - t0);
            crowdMs += Milliseconds(t2 - t1);
            frames += kBlock;
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
        state.counters["enemies"] = count;
        state.counters["enemies_ms"] = enemiesMs / double(frames);
        state.counters["crowd_alone_ms"] = crowdMs / double(frames);
        state.counters["ratio"] = crowdMs > 0 ? enemiesMs / crowdMs : 0;
        state.counters["allocs_per_frame"] = double(allocations) / double(frames);
    }
    std::filesystem::remove_all(data);
}

void BM_SmartEnemiesChaseBesideCrowd(benchmark::State& state) { ChaseBesideCrowd(state, "SmartChaser", true); }
void BM_SimpleEnemiesChaseBesideCrowd(benchmark::State& state) { ChaseBesideCrowd(state, "SimpleChaser", false); }

}  // namespace

BENCHMARK(BM_SmartEnemiesChaseBesideCrowd)->Arg(100)->Arg(300)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
BENCHMARK(BM_SimpleEnemiesChaseBesideCrowd)->Arg(100)->Arg(300)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);

BENCHMARK_MAIN();

// 500 enemies chasing the hero across a 100 x 100 arena with pillars and walls: the cost of one
// frame of navigation (requests plus the crowd step). Target: at most 2 ms a frame on one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

constexpr int kAgents = 500;
constexpr float kDt = 1 / 60.0f;

NavMeshSource Arena() {
    NavMeshSource src;
    src.AddRectangle({0, 0, 0}, {100, 100}, 0);
    src.AddRectangle({0, 0, 0}, {60, 60}, 3);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            src.AddObstacle({{-40.0f + i * 20.0f, 1, -40.0f + j * 20.0f}, {1.5f, 1, 1.5f}, float(i * 15 + j * 7)});
    src.AddObstacle({{-20, 1, 10}, {8, 1, 0.5f}, 0});
    src.AddObstacle({{20, 1, -10}, {0.5f, 1, 8}, 0});
    return src;
}

// The hero runs a loop around the middle at 4 units a second.
Vector3 Hero(int frame) {
    float a = frame * kDt * 4.0f / 25.0f;
    return {25.0f * std::cos(a), 0, 25.0f * std::sin(a)};
}

struct Scene {
    NavMesh mesh;
    std::unique_ptr<NavCrowd> crowd;
    std::vector<NavAgentId> agents;
    int frame = 0;

    Scene() {
        mesh.Build(Arena(), DefaultNavMeshBuildSettings(), "Bench");
        NavCrowdDef def = DefaultNavCrowdDef();
        def.maxAgents = kAgents;
        crowd = std::make_unique<NavCrowd>(mesh, def);
        for (int i = 0; i < kAgents; ++i) {
            NavAgentDef a = DefaultNavAgentDef();
            a.position = {-48.0f + float(i % 25) * 4.0f, 0, -48.0f + float(i / 25) * 4.8f};
            a.speed = 3.0f + float(i % 5) * 0.2f;
            a.stoppingDistance = 1.0f;
            agents.push_back(crowd->CreateAgent(a));
        }
    }
};

// Each agent is given the hero's current position every frame (SetDestination).
void BM_NavChaseSetDestination(benchmark::State& state) {
    Scene scene;
    for (; scene.frame < 120; ++scene.frame) {  // warm up: first paths and the pack under way
        for (NavAgentId id : scene.agents) scene.crowd->SetDestination(id, Hero(scene.frame));
        scene.crowd->Update(kDt);
    }
    for (auto _ : state) {
        Vector3 hero = Hero(scene.frame++);
        for (NavAgentId id : scene.agents) scene.crowd->SetDestination(id, hero);
        scene.crowd->Update(kDt);
    }
    state.counters["agents"] = kAgents;
}
BENCHMARK(BM_NavChaseSetDestination)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The navigation motor's way: each agent computes a path to the hero into its own NavPath and
// hands it over (CalculatePath + SetPath) every frame.
void BM_NavChaseCalculatePath(benchmark::State& state) {
    Scene scene;
    std::vector<NavPath> paths(kAgents);
    auto step = [&] {
        Vector3 hero = Hero(scene.frame++);
        for (size_t i = 0; i < scene.agents.size(); ++i) {
            NavAgentId id = scene.agents[i];
            if (scene.mesh.CalculatePath(scene.crowd->GetPosition(id), hero, NavAllAreas, paths[i]))
                scene.crowd->SetPath(id, paths[i]);
        }
        scene.crowd->Update(kDt);
    };
    while (scene.frame < 120) step();
    for (auto _ : state) step();
    state.counters["agents"] = kAgents;
}
BENCHMARK(BM_NavChaseCalculatePath)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

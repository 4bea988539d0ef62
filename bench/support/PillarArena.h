#pragma once
// The pillar arena the crowd benchmarks chase in: a 100 x 100 floor with a 60 x 60 inner area and
// 25 pillars, a hero looping round the middle at 4 units a second, agents starting in rows along
// one side. Beside any scene of game components it holds the same agents on the engine's crowd
// alone, doing the same work by hand (a path per agent per frame, then the crowd step), and a
// loop that runs the two side by side.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/Allocations.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/runtime/Runtime.h"

namespace bench {

constexpr float kFrameDt = 1 / 60.0f;

inline engine::Vector3 LoopingHeroAt(int frame) {
    const float a = static_cast<float>(frame) * kFrameDt * 4.0f / 25.0f;
    return {25.0f * std::cos(a), 0, 25.0f * std::sin(a)};
}

inline engine::Vector3 AgentStart(int i) { return {-48.0f + float(i % 25) * 4.0f, 0, -48.0f + float(i / 25) * 4.8f}; }

// Each pillar's centre and size.
inline std::vector<std::pair<engine::Vector3, engine::Vector3>> ArenaPillars() {
    std::vector<std::pair<engine::Vector3, engine::Vector3>> pillars;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) pillars.push_back({{-40.0f + i * 20.0f, 1, -40.0f + j * 20.0f}, {3, 2, 3}});
    return pillars;
}

// The arena as scene objects (floor, inner area, pillar obstacles) in the current world, with the
// level's navigation built over them; `rt` runs the frame that registers them.
inline void BuildPillarArena(engine::Runtime& rt) {
    using namespace engine;
    GameObject::Create("Floor")->AddComponent<NavSurface>()->size = {100, 0, 100};
    auto* inner = GameObject::Create("Inner")->AddComponent<NavSurface>();
    inner->area = 3;
    inner->size = {60, 0, 60};
    for (auto& [pos, size] : ArenaPillars()) {
        GameObject* p = GameObject::Create("Pillar");
        p->GetTransform()->SetPosition(pos);
        p->AddComponent<NavObstacle>()->size = size;
    }
    rt.RunFrames(1);
    Navigation::BuildLevel();
}

// `count` agents on the engine's crowd alone over the same arena; agent i moves at 3 +
// (i % 5) * speedStep units a second.
struct CrowdAlone {
    engine::NavMesh mesh;
    std::unique_ptr<engine::NavCrowd> crowd;
    std::vector<engine::NavAgentId> agents;
    std::vector<engine::NavPath> paths;
    int frame = 0;

    CrowdAlone(int count, float speedStep) {
        using namespace engine;
        NavMeshSource src;
        src.AddRectangle({0, 0, 0}, {100, 100}, 0);
        src.AddRectangle({0, 0, 0}, {60, 60}, 3);
        for (auto& [pos, size] : ArenaPillars()) src.AddObstacle({pos, size * 0.5f, 0});
        mesh.Build(src, DefaultNavMeshBuildSettings(), "Bench");
        NavCrowdDef def = DefaultNavCrowdDef();
        def.maxAgents = count;
        crowd = std::make_unique<NavCrowd>(mesh, def);
        for (int i = 0; i < count; ++i) {
            NavAgentDef a = DefaultNavAgentDef();
            a.position = AgentStart(i);
            a.speed = 3.0f + float(i % 5) * speedStep;
            a.stoppingDistance = 1.0f;
            agents.push_back(crowd->CreateAgent(a));
        }
        paths.resize(static_cast<size_t>(count));
    }
    void Step() {
        const engine::Vector3 hero = LoopingHeroAt(frame++);
        for (size_t i = 0; i < agents.size(); ++i)
            if (mesh.CalculatePath(crowd->GetPosition(agents[i]), hero, engine::NavAllAreas, paths[i]))
                crowd->SetPath(agents[i], paths[i]);
        crowd->Update(kFrameDt);
    }
};

// Runs `scene` (anything with Step()) and the crowd alone side by side after 120 warm-up frames,
// interleaved in blocks of 30 frames so a busy machine slows both alike. The time reported is the
// scene's block; the counters give the agents, one frame of each in ms ("<label>_ms",
// "crowd_alone_ms"), their ratio and the scene's allocations per frame.
template <class Scene>
void RunBesideCrowd(benchmark::State& state, Scene& scene, CrowdAlone& crowd, const std::string& label) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (int i = 0; i < 120; ++i) {
        scene.Step();
        crowd.Step();
    }
    constexpr int kBlock = 30;
    double sceneMs = 0, crowdMs = 0;
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        const long before = Allocations();
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) scene.Step();
        const auto t1 = Clock::now();
        allocations += Allocations() - before;
        for (int i = 0; i < kBlock; ++i) crowd.Step();
        const auto t2 = Clock::now();
        sceneMs += ms(t1 - t0);
        crowdMs += ms(t2 - t1);
        frames += kBlock;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double f = double(frames ? frames : 1);
    state.counters["agents"] = static_cast<double>(crowd.agents.size());
    state.counters[label + "_ms"] = sceneMs / f;
    state.counters["crowd_alone_ms"] = crowdMs / f;
    state.counters["ratio"] = crowdMs > 0 ? sceneMs / crowdMs : 0;
    state.counters["allocs_per_frame"] = double(allocations) / f;
}

}  // namespace bench

// Navigation motors chasing a moving hero among obstacles: 100, 300 and 500 NavCharacterMotors,
// each asking for its chase path every frame and handing it to its agent (the motor's own way),
// with the crowd's move, measured as whole runtime frames. Beside them, the same agents on the
// engine's crowd alone doing the same work by hand (a path per agent per frame, then the crowd
// step). Target: the motors cost at most 1.2x the crowd alone at each count, growing linearly.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

constexpr float kDt = 1 / 60.0f;

// The hero runs a loop around the middle at 4 units a second.
Vector3 Hero(int frame) {
    const float a = static_cast<float>(frame) * kDt * 4.0f / 25.0f;
    return {25.0f * std::cos(a), 0, 25.0f * std::sin(a)};
}

Vector3 Start(int i) { return {-48.0f + float(i % 25) * 4.0f, 0, -48.0f + float(i / 25) * 4.8f}; }

// A 100 x 100 arena with a 60 x 60 inner area and 25 pillars.
void PlaceArena(std::vector<std::pair<Vector3, Vector3>>& pillars) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) pillars.push_back({{-40.0f + i * 20.0f, 1, -40.0f + j * 20.0f}, {3, 2, 3}});
}

// The motors' level: a runtime with the arena's surfaces and pillars, the hero and `count`
// enemies with an agent and a navigation motor chasing it.
struct MotorScene {
    Runtime rt;
    GameObject* hero = nullptr;
    std::vector<NorvoKit::NavCharacterMotor*> motors;
    int frame = 0;

    explicit MotorScene(int count) {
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
        for (int i = 0; i < count; ++i) {
            GameObject* o = GameObject::Create("Enemy");
            o->GetTransform()->SetPosition(Start(i));
            auto* agent = o->AddComponent<NavMeshAgent>();
            agent->speed = 3.0f + float(i % 5) * 0.2f;
            agent->stoppingDistance = 1.0f;
            auto* motor = o->AddComponent<NorvoKit::NavCharacterMotor>();
            motor->movementSpeed = agent->speed;
            motors.push_back(motor);
        }
        rt.RunFrames(1);
        for (auto* m : motors) m->ChaseTarget(hero->GetTransform());
    }
    // One frame: the hero moves, every motor asks for its path, the crowd moves.
    void Step() {
        hero->GetTransform()->SetPosition(Hero(frame++));
        rt.Frame(kDt);
    }
};

// The same agents on the engine's crowd alone, with the same path per agent per frame by hand.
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
            a.speed = 3.0f + float(i % 5) * 0.2f;
            a.stoppingDistance = 1.0f;
            agents.push_back(crowd->CreateAgent(a));
        }
        paths.resize(static_cast<size_t>(count));
    }
    void Step() {
        const Vector3 hero = Hero(frame++);
        for (size_t i = 0; i < agents.size(); ++i)
            if (mesh.CalculatePath(crowd->GetPosition(agents[i]), hero, NavAllAreas, paths[i])) crowd->SetPath(agents[i], paths[i]);
        crowd->Update(kDt);
    }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Both side by side, interleaved in blocks of 30 frames so a busy machine slows both alike: the
// time reported is the motors' block of 30 frames; the counters give one frame of each (ms) and
// the ratio of the motors to the crowd alone.
void BM_MotorsBesideCrowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MotorScene motors(count);
    CrowdScene crowd(count);
    for (int i = 0; i < 120; ++i) {
        motors.Step();
        crowd.Step();
    }
    constexpr int kBlock = 30;
    double motorMs = 0, crowdMs = 0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) motors.Step();
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) crowd.Step();
        auto t2 = std::chrono::steady_clock::now();
        motorMs += Milliseconds(t1 - t0);
        crowdMs += Milliseconds(t2 - t1);
        frames += kBlock;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["agents"] = count;
    state.counters["motors_ms"] = motorMs / double(frames);
    state.counters["crowd_alone_ms"] = crowdMs / double(frames);
    state.counters["ratio"] = crowdMs > 0 ? motorMs / crowdMs : 0;
}
BENCHMARK(BM_MotorsBesideCrowd)->Arg(100)->Arg(300)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);

}  // namespace

BENCHMARK_MAIN();

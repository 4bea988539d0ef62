// Navigation motors chasing a moving hero among obstacles: 100, 300 and 500 NavCharacterMotors,
// each asking for its chase path every frame and handing it to its agent (the motor's own way),
// with the crowd's move, measured as whole runtime frames. Beside them, the same agents on the
// engine's crowd alone doing the same work by hand (a path per agent per frame, then the crowd
// step). Target: the motors cost at most 1.2x the crowd alone at each count, growing linearly.

#include <benchmark/benchmark.h>

#include <vector>

#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavSurface.h"
#include "engine/runtime/Runtime.h"
#include "bench/support/PillarArena.h"

using namespace engine;

namespace {

// The motors' level: a runtime with the arena's surfaces and pillars, the hero and `count`
// enemies with an agent and a navigation motor chasing it.
struct MotorScene {
    Runtime rt;
    GameObject* hero = nullptr;
    std::vector<NorvoKit::NavCharacterMotor*> motors;
    int frame = 0;

    explicit MotorScene(int count) {
        bench::BuildPillarArena(rt);
        hero = GameObject::Create("Hero");
        for (int i = 0; i < count; ++i) {
            GameObject* o = GameObject::Create("Enemy");
            o->GetTransform()->SetPosition(bench::AgentStart(i));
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
        hero->GetTransform()->SetPosition(bench::LoopingHeroAt(frame++));
        rt.Frame(bench::kFrameDt);
    }
};

// The motors and the crowd alone side by side (see bench::RunBesideCrowd).
void BM_MotorsBesideCrowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MotorScene motors(count);
    bench::CrowdAlone crowd(count, 0.2f);
    bench::RunBesideCrowd(state, motors, crowd, "motors");
}
BENCHMARK(BM_MotorsBesideCrowd)->Arg(100)->Arg(300)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);

}  // namespace

BENCHMARK_MAIN();

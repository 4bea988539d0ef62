// The secondary weapons in the shipped first arena: the hero (kept alive) and 500 enemies of the
// arena's kinds chasing it (topped up through the wave director's own pools as the weapons and the
// gun kill them), with every weapon of the level's rig unlocked by its in-run number and firing on
// the shortest cooldown (0.25 s), and ten drones. The weapons' own work (their per-frame and
// per-step callbacks, countdown steps, searches and damage ticks) is timed apart from the crowd by
// the weapons' cost meter, and the damage calls they make (with what those set off in the target:
// hit feedback, damage numbers, deaths, loot drops) apart from both. Targets for the weapons' own
// work: at most 0.1 ms a frame on average, no frame with a damage tick above 0.5 ms, and no heap
// allocation after warm-up (counted by a replaced operator new). The damage calls' figures are
// reported beside them. Times are wall times, with the processor-time figures ("cpu") beside them,
// which leave out what other processes on a shared machine took.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "combat/health/Healthy.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "kit/core/TimeMachine.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "bench/support/ShippedArena.h"
#include "secondary/area/PlayerHealer.h"
#include "secondary/deployables/SpiderRobot.h"
#include "secondary/drones/DroneSpawner.h"
#include "secondary/framework/SecondaryWeapon.h"
#include "secondary/framework/SecondaryWeaponMeter.h"
#include "bench/support/Allocations.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;

namespace {

constexpr int kDrones = 10;

void BM_SecondaryWeapons(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bench::ScratchFolder save("secondary");
    SecondaryWeaponMeter meter;
    meter.allocationCounter = &bench::Allocations;
    {
        bench::ResetProcessState();
        Runtime rt(bench::ShippedOptions(save.Path()));
        if (!bench::OpenFightArena(rt, n, "secondaryBench")) {
            state.SkipWithError("the first arena did not open");
            return;
        }
        WavesHandler* waves = WavesHandler::Instance.Get();
        NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
        // Every weapon unlocked on the shortest cooldown.
        std::vector<SecondaryWeapon*> weapons = rt.GetWorld().FindObjectsOfType<SecondaryWeapon>();
        for (SecondaryWeapon* w : weapons) {
            w->timerTF->Set(-1000, false);
            w->levelSF->Set(1, false);
        }
        // Ten drones, one per addition, on batteries that outlast the run.
        if (auto* life = Resources::Load<NorvoKit::ScriptableFloat>("Secondary/Drones/Duration")) life->Set(100000, false);
        if (auto* drones = Resources::Load<NorvoKit::ScriptableFloat>("Secondary/Drones/RunLevel"))
            for (int i = 0; i < kDrones; ++i) drones->Add(1, false);
        const Vector3 heroAt = hero->GetTransform()->Position();
        int next = 0;
        for (int i = 0; i < 900; ++i) {
            bench::TopUp(waves, heroAt, n, next, 4.0f);
            NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
            rt.RunFrames(1);
        }
        SecondaryWeaponMeter::installed = &meter;
        long frames = 0, tickFrames = 0, activations = 0, allocations = 0, damageCalls = 0, damageAllocations = 0;
        double seconds = 0, slowestTickFrame = 0, damageSeconds = 0, slowestDamageFrame = 0;
        double cpuSeconds = 0, slowestTickFrameCpu = 0;
        std::vector<long> fired(weapons.size(), 0);
        std::vector<ListenerId> ids;
        for (size_t i = 0; i < weapons.size(); ++i) ids.push_back(weapons[i]->OnActivated.AddListener([&fired, i] { ++fired[i]; }));
        for (auto _ : state) {
            state.PauseTiming();
            bench::TopUp(waves, heroAt, n, next, 4.0f);
            NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
            meter.Reset();
            state.ResumeTiming();
            rt.RunFrames(1);
            state.PauseTiming();
            seconds += meter.seconds;
            cpuSeconds += meter.cpuSeconds;
            allocations += meter.allocations;
            damageCalls += meter.damageCalls;
            damageSeconds += meter.damageSeconds;
            damageAllocations += meter.damageAllocations;
            if (meter.damageCalls > 0) {
                ++tickFrames;
                slowestTickFrame = std::max(slowestTickFrame, meter.seconds);
                slowestTickFrameCpu = std::max(slowestTickFrameCpu, meter.cpuSeconds);
                slowestDamageFrame = std::max(slowestDamageFrame, meter.damageSeconds);
            }
            ++frames;
            state.ResumeTiming();
        }
        SecondaryWeaponMeter::installed = nullptr;
        for (size_t i = 0; i < weapons.size(); ++i) {
            weapons[i]->OnActivated.RemoveListener(ids[i]);
            activations += fired[i];
            // The healer only acts once the hero is hurt, and the benchmark's hero takes no harm.
            // A spider robot still chasing through the crowd keeps its weapon busy.
            auto* spider = dynamic_cast<SpiderRobotSpawner*>(weapons[i]);
            const bool busy = spider && spider->isSpiderAlive;
            if (fired[i] == 0 && !busy && !dynamic_cast<PlayerHealer*>(weapons[i])) {
                const std::string what = weapons[i]->GetGameObject()->Name() + " never fired while timed";
                state.SkipWithError(what.c_str());
            }
        }
        const double f = static_cast<double>(frames ? frames : 1);
        state.counters["weapons_ms_avg"] = seconds / f * 1e3;
        state.counters["tick_frame_ms_max"] = slowestTickFrame * 1e3;
        state.counters["weapons_cpu_ms_avg"] = cpuSeconds / f * 1e3;
        state.counters["tick_frame_cpu_ms_max"] = slowestTickFrameCpu * 1e3;
        state.counters["tick_frames"] = static_cast<double>(tickFrames);
        state.counters["damage_calls_per_frame"] = static_cast<double>(damageCalls) / f;
        state.counters["weapon_allocs_per_frame"] = static_cast<double>(allocations) / f;
        state.counters["damage_ms_avg"] = damageSeconds / f * 1e3;
        state.counters["damage_frame_ms_max"] = slowestDamageFrame * 1e3;
        state.counters["damage_allocs_per_frame"] = static_cast<double>(damageAllocations) / f;
        state.counters["activations"] = static_cast<double>(activations);
        state.counters["weapons"] = static_cast<double>(weapons.size());
        DroneSpawner* spawner = rt.GetWorld().FindObjectOfType<DroneSpawner>();
        state.counters["drones"] = spawner ? static_cast<double>(spawner->activeDrones.size()) : 0.0;
    }
    engine::Screen::Reset();
}
BENCHMARK(BM_SecondaryWeapons)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();

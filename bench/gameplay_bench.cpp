// The whole gameplay frame on the shipped first arena: the hero (kept alive, and held at its spot
// so the crowd cannot squeeze it out of its weapon's reach) with its weapon firing, N live enemies of the arena's kinds chasing it (topped up to N as the weapon kills them,
// through the wave director's own pools and registry, so deaths, loot drops and pool returns all
// happen), their attacks and projectiles. Timed: the whole frame (every update, physics,
// navigation, UI logic; nothing is drawn headless) and, inside the same frames, the navigation
// crowd's step alone. Targets: at 500 enemies the whole frame costs at most twice the crowd step;
// the cost grows linearly from 100 to 1 000; no allocation per frame after warm-up (counted by a
// replaced operator new). The warm-up lasts until the pools have levelled off at what the crowd
// needs; the frames while they still grew are reported apart ("growing_allocs_per_frame").
//
// GAMEPLAY_BENCH_TRACE=1 prints, at the end of each fight, the call stacks of the timed frames'
// allocations.
//
// Also: a launch on a fresh save (consent answered by the stand-in) to the first playable scene,
// and to the home on a save that has played the first arena.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "combat/health/Healthy.h"
#include "engine/core/World.h"
#include "engine/nav/NavService.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "bench/support/ShippedArena.h"
#include "bench/support/AllocationTrace.h"
#include "bench/support/Allocations.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kFirstWarmUp = 600;  // frames before the pools are watched
constexpr int kWindow = 300;       // frames in which a pool that still grows reaches a new high
constexpr int kMaxWindows = 30;

std::string Active() { return SceneManager::GetActiveScene().name; }

}  // namespace

// A launch on a fresh save: the logo, the consent the stand-in answers, the loading screen, and the
// first arena ready to play (a fresh install opens it straight away).
static void BM_LaunchToFirstArena(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            const bench::ScratchFolder save("gameplay-launch");
            bench::StartFreshInstall();
            Runtime rt(bench::ShippedOptions(save.Path()));
            SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
            state.ResumeTiming();
            const bool opened =
                rt.Launch() && bench::RunUntil(rt, [] { return Active() == "Level1" && LevelManager::PlayerHealthy(); }, 30 * 60);
            state.PauseTiming();
            if (!opened) state.SkipWithError("the first arena did not open");
            state.counters["frames"] = static_cast<double>(rt.FramesRun());
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstArena)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_GameplayFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bench::ScratchFolder save("gameplay-frame");
    {
        bench::StartFreshInstall();
        Runtime rt(bench::ShippedOptions(save.Path()));
        // The crowd's step is timed between two hooks around the navigation service's own.
        WallClock::time_point crowdStart;
        double crowdSeconds = 0;
        bool timingCrowd = false;
        rt.AddFrameHook(FramePhase::AfterUpdate, [&] { crowdStart = WallClock::now(); });
        rt.GetService<NavService>();
        rt.AddFrameHook(FramePhase::AfterUpdate, [&] {
            if (timingCrowd) crowdSeconds += std::chrono::duration<double>(WallClock::now() - crowdStart).count();
        });
        if (!bench::OpenFightArena(rt, n, "gameplayBench")) {
            state.SkipWithError("the first arena did not open");
            return;
        }
        WavesHandler* waves = WavesHandler::Instance.Get();
        NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
        const Vector3 heroAt = hero->GetTransform()->Position();
        int next = 0;
        long pausedFrames = 0;
        // Anything that stops the game (an interstitial ad) is lifted and counted: a stopped game
        // grows nothing and would read as levelled off.
        auto liftPause = [&] {
            if (Time::TimeScale() < 1) {
                ++pausedFrames;
                NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
            }
        };
        auto frame = [&] {
            bench::HoldHero(heroAt);
            bench::TopUp(waves, heroAt, n, next, 6.0f);
            liftPause();
            rt.RunFrames(1);
        };
        // Warm-up: the crowd fills, tables grow to their size, the first kills and drops.
        for (int i = 0; i < kFirstWarmUp; ++i) frame();
        // Then the pools grow to what the crowd round the hero needs (telegraphs, projectiles, loot),
        // each new unit a copy of its object tree: windows of frames until the scene's object count
        // has reached no new high for two windows in a row. Their allocations are reported apart.
        long growthAllocations = 0, growthFrames = 0, firstWindowAllocations = 0;
        size_t highest = rt.GetWorld().ObjectCount();
        const bool trace = bench::AllocationTrace::Wanted("GAMEPLAY_BENCH_TRACE");
        if (trace) bench::AllocationTrace::Start();
        for (int quiet = 0, window = 0; quiet < 2 && window < kMaxWindows; ++window) {
            bool rose = false;
            const long before = bench::Allocations();
            for (int i = 0; i < kWindow; ++i) {
                frame();
                if (rt.GetWorld().ObjectCount() > highest) {
                    highest = rt.GetWorld().ObjectCount();
                    rose = true;
                }
            }
            const long made = bench::Allocations() - before;
            if (window == 0) firstWindowAllocations = made;
            quiet = rose ? 0 : quiet + 1;
            if (rose || quiet < 2) {
                growthAllocations += made;
                growthFrames += kWindow;
            }
        }
        if (trace) {
            bench::AllocationTrace::Stop();
            std::fprintf(stderr, "=== N=%d: the allocations of the warm-up after its first %d frames\n", n, kFirstWarmUp);
            bench::AllocationTrace::Print(stderr, 25);
        }
        long allocations = 0, frames = 0, alive = 0;
        float slowest = 1;
        crowdSeconds = 0;
        // Scene objects more after the timed frames than before (net of those destroyed): pools
        // still growing to the crowd's need, each new unit a copy of its object tree (hundreds of
        // allocations), show here.
        const size_t objectsBefore = rt.GetWorld().ObjectCount();
        const int spawnedBefore = next;
        for (auto _ : state) {
            state.PauseTiming();
            bench::HoldHero(heroAt);
            bench::TopUp(waves, heroAt, n, next, 6.0f);
            liftPause();
            alive += static_cast<long>(waves->spawnedPools.size());
            const long before = bench::Allocations();
            timingCrowd = true;
            if (trace) bench::AllocationTrace::Start();
            state.ResumeTiming();
            rt.RunFrames(1);
            state.PauseTiming();
            if (trace) bench::AllocationTrace::Stop();
            timingCrowd = false;
            allocations += bench::Allocations() - before;
            slowest = std::min(slowest, Time::TimeScale());
            ++frames;
            state.ResumeTiming();
        }
        if (LevelManager::Instance->GetRunState() != RunState::Active) state.SkipWithError("the run ended while timed");
        const double f = static_cast<double>(frames ? frames : 1);
        state.counters["crowd_us"] = crowdSeconds / f * 1e6;
        state.counters["live_avg"] = static_cast<double>(alive) / f;
        // Enemies spawned to replace the killed ones: the fight goes on while timed.
        state.counters["kills_per_s"] = static_cast<double>(next - spawnedBefore) / (f / 60.0);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / f;
        state.counters["time_scale_min"] = slowest;
        state.counters["paused_frames"] = static_cast<double>(pausedFrames);
        state.counters["objects_grown"] = static_cast<double>(rt.GetWorld().ObjectCount()) - static_cast<double>(objectsBefore);
        // The warm-up: all its frames, and the allocations a frame while the pools still grew (and
        // in the first window after the fixed warm-up alone).
        state.counters["warmup_frames"] = static_cast<double>(kFirstWarmUp + growthFrames);
        state.counters["growing_allocs_per_frame"] =
            growthFrames ? static_cast<double>(growthAllocations) / static_cast<double>(growthFrames) : 0.0;
        state.counters["allocs_after_600"] = static_cast<double>(firstWindowAllocations) / kWindow;
        if (trace) {
            std::fprintf(stderr, "=== N=%d: the timed frames' allocations\n", n);
            bench::AllocationTrace::Print(stderr);
        }
    }
    Screen::Reset();
}
BENCHMARK(BM_GameplayFrame)->Arg(100)->Arg(300)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(600);


BENCHMARK_MAIN();

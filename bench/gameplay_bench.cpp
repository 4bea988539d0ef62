// The whole gameplay frame on the shipped first arena: the hero (kept alive, and held at its spot
// so the crowd cannot squeeze it out of its weapon's reach) with its weapon firing, N live enemies
// chasing it in the level's own mix of kinds (its authored waves' shares; the boss at most one at a
// time; topped up to N as the weapon kills them, through the wave director's own pools and
// registry, so deaths, loot drops, pickups and pool returns all happen), their attacks and
// projectiles. The held hero cannot walk over the loot, so its magnet reaches the whole floor.
// Timed: the whole frame (every update, physics, navigation, UI logic; nothing is drawn headless)
// and, inside the same frames, the navigation crowd's step alone. Targets: at 500 enemies the
// whole frame costs at most twice the crowd step; the cost grows linearly from 100 to 1 000; no
// allocation per frame after warm-up (counted by a replaced operator new).
//
// The warm-up: the enemy pools are grown ahead to their share of the crowd and some room for the
// dead; then the fight runs in windows as long as the timed frames until two windows in a row
// have made no scene object past the highest count before them (pools only grow, so a new high is
// a pool growing: projectiles, telegraphs, loot, effects). "levelled" says whether that held
// before the warm-up's limit; the windows that grew are reported apart ("growing_allocs_per_frame").
// Then every pool of the fight is grown to twice what it has had out at once, the enemy pools by
// what a breeder throws (a harness step, like holding the hero: the fight's peaks still reach a new
// high now and then long after), and the fight goes on until the units made have been handed out
// in turn and a whole window allocates nothing ("allocs_last_window"); a pool that still grows in
// a window is grown so again ("regrown").
//
// GAMEPLAY_BENCH_TRACE=1 prints, at the end of each fight, the call stacks of the timed frames'
// allocations; GAMEPLAY_BENCH_CENSUS=1 prints each warm-up window's object count and, after the
// timed frames, the objects (by parent and name) whose count changed while timed.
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
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "combat/health/Healthy.h"
#include "engine/core/World.h"
#include "engine/nav/NavService.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootCollector.h"
#include "bench/support/LevelCrowd.h"
#include "bench/support/FightPools.h"
#include "bench/support/ShippedArena.h"
#include "bench/support/AllocationTrace.h"
#include "bench/support/Allocations.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kFirstWarmUp = 600;  // frames before the pools are watched
constexpr int kTimedFrames = 600;
constexpr int kWindow = kTimedFrames;  // frames of one window of the warm-up
constexpr int kQuietWindows = 2;       // windows in a row that grew nothing end the warm-up
constexpr int kMaxWindows = 20;
// Each enemy pool is grown ahead to its share of the crowd and this much more (at least the
// minimum) for the dead waiting to sink: a few seconds of kills.
constexpr double kPoolHeadroom = 0.15;
constexpr int kPoolMinHeadroom = 4;
constexpr float kMagnetRadius = 40;
// After the warm-up every pool of the fight is grown to twice what it holds, and at least by the
// minimum (loot comes in bursts: a boss's drop); the enemy pools (grown ahead to their share) by
// the units a breeder throws at most. A pool that still grows in a window is grown so again.
constexpr bench::FightPools::Growth kPoolGrowth{2.0, 8};
constexpr bench::FightPools::Growth kEnemyPoolGrowth{1.0, 8};  // the arena's floor is 36 x 36

// Scene objects by "parent/name", for the census of what grew.
void CountObjects(const Transform* t, std::map<std::string, int>& out, const std::string& parent) {
    out[parent + "/" + t->GetGameObject()->Name()]++;
    for (const Transform* c : t->Children()) CountObjects(c, out, t->GetGameObject()->Name());
}
std::map<std::string, int> Census(const World& w) {
    std::map<std::string, int> m;
    for (GameObject* r : w.Roots()) CountObjects(r->GetTransform(), m, "");
    return m;
}
void PrintCensusChange(const std::map<std::string, int>& before, const std::map<std::string, int>& after) {
    for (const auto& [k, v] : after) {
        auto it = before.find(k);
        const int b = it == before.end() ? 0 : it->second;
        if (v != b) std::fprintf(stderr, "census %s: %d -> %d\n", k.c_str(), b, v);
    }
    for (const auto& [k, v] : before)
        if (!after.count(k)) std::fprintf(stderr, "census %s: %d -> 0\n", k.c_str(), v);
}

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
        bench::LevelCrowd crowd(*waves, n);
        crowd.Prewarm(kPoolHeadroom, kPoolMinHeadroom);
        NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
        const Vector3 heroAt = hero->GetTransform()->Position();
        // A player walks over the loot the kills drop; the held hero cannot, so its magnet reaches
        // the whole arena (as magnet cards widen it), and loot does not pile up on the floor.
        for (LootCollector* magnet : rt.GetWorld().FindObjectsOfType<LootCollector>()) magnet->SetDetectionRadius(kMagnetRadius);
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
            crowd.TopUp(heroAt, next, 6.0f);
            liftPause();
            rt.RunFrames(1);
        };
        // Warm-up: the crowd fills, tables grow to their size, the first kills and drops.
        for (int i = 0; i < kFirstWarmUp; ++i) frame();
        // Then the pools grow to what the fight needs beyond the crowd's own share (projectiles,
        // telegraphs, loot, effects; the enemy pools were grown ahead), each new unit a copy of its
        // object tree: windows as long as the timed frames, until one whole window has made no
        // scene object past the highest count before it. The windows that grew are reported apart.
        long growthAllocations = 0, growthFrames = 0, firstWindowAllocations = 0;
        int windows = 0, quiet = 0;
        size_t highest = rt.GetWorld().ObjectCount();
        const bool trace = bench::AllocationTrace::Wanted("GAMEPLAY_BENCH_TRACE");
        const bool census = bench::AllocationTrace::Wanted("GAMEPLAY_BENCH_CENSUS");
        while (quiet < kQuietWindows && windows < kMaxWindows) {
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
            if (windows++ == 0) firstWindowAllocations = made;
            quiet = rose ? 0 : quiet + 1;
            if (rose) {
                growthAllocations += made;
                growthFrames += kWindow;
            }
            if (census) std::fprintf(stderr, "N=%d window %d: objects %zu, %ld allocations\n", n, windows, highest, made);
        }
        const bool levelled = quiet >= kQuietWindows;
        // Every pool of the fight grown past what it has had out at once (a harness step: the
        // fight's peaks reach a new high now and then for a long time), then the fight goes on
        // until the units made here have been handed out in turn and a whole window allocates
        // nothing, at most kMaxWindows more.
        bench::FightPools::GrowAhead(rt.GetWorld(), kPoolGrowth, kEnemyPoolGrowth);
        if (trace) bench::AllocationTrace::Start();
        int settleWindows = 0, regrown = 0;
        long lastSettleAllocations = 0;
        do {
            const std::vector<bench::FightPools::Size> sizes = bench::FightPools::Sizes(rt.GetWorld());
            const long before = bench::Allocations();
            for (int i = 0; i < kWindow; ++i) frame();
            lastSettleAllocations = bench::Allocations() - before;
            ++settleWindows;
            if (bench::FightPools::Grew(sizes, bench::FightPools::Sizes(rt.GetWorld()))) {
                bench::FightPools::GrowAhead(rt.GetWorld(), kPoolGrowth, kEnemyPoolGrowth, &sizes);
                ++regrown;
            }
            if (census) std::fprintf(stderr, "N=%d settling window %d: %ld allocations\n", n, settleWindows, lastSettleAllocations);
        } while (lastSettleAllocations > 0 && settleWindows < kMaxWindows);
        if (trace) {
            bench::AllocationTrace::Stop();
            std::fprintf(stderr, "=== N=%d: the allocations of the warm-up after the pools were grown\n", n);
            bench::AllocationTrace::Print(stderr, 25);
        }
        long allocations = 0, frames = 0, alive = 0, pairs = 0;
        float slowest = 1;
        crowdSeconds = 0;
        // Scene objects more after the timed frames than before (net of those destroyed): pools
        // still growing to the crowd's need, each new unit a copy of its object tree (hundreds of
        // allocations), show here.
        const size_t objectsBefore = rt.GetWorld().ObjectCount();
        const std::vector<bench::FightPools::Size> poolsBefore = bench::FightPools::Sizes(rt.GetWorld());
        const std::map<std::string, int> censusBefore = census ? Census(rt.GetWorld()) : std::map<std::string, int>{};
        const int spawnedBefore = next;
        for (auto _ : state) {
            state.PauseTiming();
            bench::HoldHero(heroAt);
            crowd.TopUp(heroAt, next, 6.0f);
            liftPause();
            alive += static_cast<long>(waves->spawnedPools.size());
            if (PhysicsService* physics = PhysicsService::Find()) pairs += physics->World().BroadphasePairCount();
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
        if (census) {
            PrintCensusChange(censusBefore, Census(rt.GetWorld()));
            bench::FightPools::PrintGrowth(poolsBefore, bench::FightPools::Sizes(rt.GetWorld()), stderr);
        }
        if (LevelManager::Instance->GetRunState() != RunState::Active) state.SkipWithError("the run ended while timed");
        const double f = static_cast<double>(frames ? frames : 1);
        state.counters["crowd_us"] = crowdSeconds / f * 1e6;
        state.counters["live_avg"] = static_cast<double>(alive) / f;
        // The physics broadphase's pairs per live enemy: how tightly the crowd is packed (a crowd
        // filling more of the floor touches more neighbours, and each move searches more boxes).
        state.counters["pairs_per_enemy"] = alive ? static_cast<double>(pairs) / static_cast<double>(alive) : 0.0;
        // Enemies spawned to replace the killed ones: the fight goes on while timed.
        state.counters["kills_per_s"] = static_cast<double>(next - spawnedBefore) / (f / 60.0);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / f;
        state.counters["time_scale_min"] = slowest;
        state.counters["paused_frames"] = static_cast<double>(pausedFrames);
        state.counters["objects_grown"] = static_cast<double>(rt.GetWorld().ObjectCount()) - static_cast<double>(objectsBefore);
        // The warm-up: all its frames, and the allocations a frame while the pools still grew (and
        // in the first window after the fixed warm-up alone).
        state.counters["warmup_frames"] = static_cast<double>(kFirstWarmUp + (windows + settleWindows) * kWindow);
        // The allocations a frame of the last window before timing (0 when the fight settled).
        state.counters["allocs_last_window"] = static_cast<double>(lastSettleAllocations) / kWindow;
        // Windows after the pools were grown in which one still grew (and was grown again).
        state.counters["regrown"] = regrown;
        // 1 when the warm-up ended on its quiet windows (0: it stopped at its limit still growing).
        state.counters["levelled"] = levelled ? 1 : 0;
        state.counters["growing_allocs_per_frame"] =
            growthFrames ? static_cast<double>(growthAllocations) / static_cast<double>(growthFrames) : 0.0;
        state.counters["allocs_first_window"] = static_cast<double>(firstWindowAllocations) / kWindow;
        if (trace) {
            std::fprintf(stderr, "=== N=%d: the timed frames' allocations\n", n);
            bench::AllocationTrace::Print(stderr);
        }
    }
    Screen::Reset();
}
BENCHMARK(BM_GameplayFrame)->Arg(100)->Arg(300)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(kTimedFrames);


BENCHMARK_MAIN();

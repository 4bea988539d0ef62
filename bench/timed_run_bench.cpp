// The timed-survival runs played by the bot, headless, as fast as the machine goes: a fresh save,
// the bot launching the game and playing as a player does, through the player's input, the way
// to arena 6 (arenas 1-3 in waves until each is won, then the timed arenas 4, 5 and 6), steering
// the hero through the floating joystick, taking cards and answering offers with pointer presses
// (so every frame has the event system's raycasts, the interface's layout and the bot's own look
// at the scene). In the timed runs the hero is kept immune, so each lasts its whole time limit
// (arena 4 five minutes, 5 and 6 ten). Reported for each timed arena: its frames, the wall time
// of a frame, and the wall time 36 000 frames (ten minutes of game at 60 frames a second) take at
// that rate; the target is 10 s (60x real time). Beside the wall time, the processor time of the
// same frames (this thread's), which a machine shared with other work disturbs less.
//
// Also: the launch to the home screen on a save that has played the first arena (the consent
// answered, no level held open), timed from the runtime's start to the first frame of the home
// with its screen up; the target is 0.5 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/bot/Bot.h"
#include "combat/health/Healthy.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/run/LevelManager.h"
#include "meta/home/HomeScreen.h"
#include "bench/support/ShippedArena.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

// The arena of a level scene ("Level4" is 4), 0 for any other scene.
int ArenaOf(const std::string& scene) { return scene.rfind("Level", 0) == 0 ? std::atoi(scene.c_str() + 5) : 0; }

// This thread's processor time, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// True while a timed run is in play.
bool TimedRunInPlay() {
    LevelManager* hub = LevelManager::Instance.Get();
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    return hub && hub->GetRunState() == RunState::Active && timed && timed->GetGameObject()->ActiveInHierarchy();
}

}  // namespace

static void BM_TimedRunsByBot(benchmark::State& state) {
    for (auto _ : state) {
        const bench::ScratchFolder save("timed-runs");
        bench::StartFreshInstall();
        Runtime rt(bench::ShippedOptions(save.Path()));
        SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
        const bool launched = rt.Launch();
        bot::BotOptions options;
        options.arena = 6;
        options.mode = bot::Mode::Timed;
        bot::Bot player(rt, options);  // as the game starts it: after the launch
        if (!launched) {
            state.SkipWithError("the game did not launch");
            break;
        }
        double seconds[7] = {};
        double processor[7] = {};
        int64_t frames[7] = {};
        // Seven hours of game at most: the way there and the three timed runs take about one.
        for (int64_t i = 0; i < 60LL * 60 * 60 * 7 && !player.Finished(); ++i) {
            const bool timed = TimedRunInPlay();
            const int arena = timed ? ArenaOf(SceneManager::GetActiveScene().name) : 0;
            if (timed && arena > 0 && arena < 7) {
                if (NorvoKit::Healthy* hero = LevelManager::PlayerHealthy(); hero && !hero->IsImmune())
                    hero->SetImmune("timedRunBench", false);
                const WallClock::time_point start = WallClock::now();
                const double cpuStart = ThreadSeconds();
                rt.RunFrames(1);
                processor[arena] += ThreadSeconds() - cpuStart;
                seconds[arena] += std::chrono::duration<double>(WallClock::now() - start).count();
                ++frames[arena];
            } else {
                rt.RunFrames(1);
            }
        }
        // Each timed arena played, on the error stream as well: a way that stops before the last
        // arena still tells what the ones played cost.
        for (int arena = 4; arena <= 6; ++arena)
            if (frames[arena] > 0)
                std::fprintf(stderr, "timed arena %d: %lld frames, %.4f ms a frame (%.2f s for 36 000), processor %.4f ms\n",
                             arena, static_cast<long long>(frames[arena]), seconds[arena] / static_cast<double>(frames[arena]) * 1e3,
                             seconds[arena] / static_cast<double>(frames[arena]) * 36000,
                             processor[arena] / static_cast<double>(frames[arena]) * 1e3);
        if (!player.Problem().empty() || !player.Finished()) {
            state.SkipWithError(("the bot did not finish: " + player.Problem()).c_str());
            break;
        }
        for (int arena = 4; arena <= 6; ++arena) {
            const std::string a = "arena" + std::to_string(arena);
            const double f = static_cast<double>(frames[arena] ? frames[arena] : 1);
            state.counters[a + "_frames"] = static_cast<double>(frames[arena]);
            state.counters[a + "_ms_per_frame"] = seconds[arena] / f * 1e3;
            state.counters[a + "_projected_36000_s"] = seconds[arena] / f * 36000;
            state.counters[a + "_cpu_ms_per_frame"] = processor[arena] / f * 1e3;
        }
        state.counters["session_frames"] = static_cast<double>(rt.FramesRun());
    }
}
BENCHMARK(BM_TimedRunsByBot)->Unit(benchmark::kSecond)->Iterations(1);

static void BM_LaunchToHome(benchmark::State& state) {
    const bench::ScratchFolder save("launch-home");
    {
        // The save: a fresh install's first arena played to its end and back to the home.
        bench::StartFreshInstall();
        Runtime rt(bench::ShippedOptions(save.Path()));
        SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
        const bool launched = rt.Launch();
        bot::BotOptions options;
        options.arena = 1;
        bot::Bot player(rt, options);
        if (!launched || !bench::RunUntil(rt, [&] { return player.Finished(); }, 60 * 60 * 30) || !player.Problem().empty()) {
            state.SkipWithError("the first arena was not played back to the home");
            return;
        }
    }
    for (auto _ : state) {
        bench::ResetProcessState();
        auto rt = std::make_unique<Runtime>(bench::ShippedOptions(save.Path()));
        SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
        const bool home = rt->Launch() && bench::RunUntil(*rt, [&] {
            return SceneManager::GetActiveScene().name == "Home" && rt->GetWorld().FindObjectOfType<HomeScreen>() != nullptr;
        }, 30 * 60);
        state.PauseTiming();
        if (!home) {
            state.SkipWithError("the home did not open");
            break;
        }
        state.counters["frames"] = static_cast<double>(rt->FramesRun());
        rt.reset();  // the shutdown is not part of the launch
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToHome)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

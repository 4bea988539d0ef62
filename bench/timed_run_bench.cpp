// The timed-survival run played by the bot, headless, as fast as the machine goes: the arena's
// scene opened on a fresh save, the bot steering the hero through the floating joystick, taking
// cards and answering offers with pointer presses (so every frame has the event system's
// raycasts, the interface's layout and the bot's own look at the scene), the hero kept immune so
// the run lasts its whole time limit. Reported: the frames of the run, the wall time of a frame
// and the wall time 36 000 frames (ten minutes of game at 60 frames a second) take at that rate;
// the target is 10 s (60x real time).
//
// Also: the launch to the home screen on a save that has played the first arena (the consent
// answered, no level held open), timed from the runtime's start to the first frame of the home
// with its screen up; the target is 0.5 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/bot/Bot.h"
#include "combat/health/Healthy.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "level/run/LevelManager.h"
#include "meta/home/HomeScreen.h"
#include "bench/support/ShippedArena.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

double SecondsSince(WallClock::time_point start) { return std::chrono::duration<double>(WallClock::now() - start).count(); }

}  // namespace

static void BM_TimedRunByBot(benchmark::State& state) {
    const int arena = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const bench::ScratchFolder save("timed-run");
        bench::ResetProcessState();
        Runtime rt(bench::ShippedOptions(save.Path()));
        SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
        const std::string scene = "Level" + std::to_string(arena);
        const bool launched = rt.Launch("scenes/" + scene + ".scene.json");
        bot::BotOptions options;
        options.arena = arena;
        options.mode = bot::Mode::Timed;
        bot::Bot player(rt, options);  // as the game starts it: after the launch
        if (!launched ||
            !bench::RunUntil(rt, [&] { return SceneManager::GetActiveScene().name == scene && LevelManager::PlayerHealthy(); },
                             30 * 60)) {
            state.SkipWithError("the arena did not open");
            break;
        }
        LevelManager::PlayerHealthy()->SetImmune("timedRunBench", false);
        const int64_t startFrame = rt.FramesRun();
        state.ResumeTiming();
        const WallClock::time_point start = WallClock::now();
        // The run ends at its time limit (the immune hero survives it); the end screen's frames
        // are not part of the run.
        const bool ended = bench::RunUntil(
            rt, [] { return !LevelManager::Instance.Get() || LevelManager::Instance->GetRunState() != RunState::Active; },
            60 * 60 * 12);
        const double seconds = SecondsSince(start);
        state.PauseTiming();
        const double frames = static_cast<double>(rt.FramesRun() - startFrame);
        if (!ended) state.SkipWithError("the run did not end");
        if (!player.Problem().empty()) state.SkipWithError(("the bot stopped: " + player.Problem()).c_str());
        state.counters["frames"] = frames;
        state.counters["ms_per_frame"] = seconds / frames * 1e3;
        state.counters["projected_36000_s"] = seconds / frames * 36000;
        state.counters["run_s"] = seconds;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TimedRunByBot)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kSecond)->Iterations(1);

static void BM_LaunchToHome(benchmark::State& state) {
    const bench::ScratchFolder save("launch-home");
    {
        // The save: a fresh install's first arena played to its end and back to the home.
        bench::ResetProcessState();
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
        if (!home) state.SkipWithError("the home did not open");
        state.counters["frames"] = static_cast<double>(rt->FramesRun());
        rt.reset();  // the shutdown is not part of the launch
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToHome)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

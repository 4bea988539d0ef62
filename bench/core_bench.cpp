// Benchmarks of the engine core: update dispatch, inactive objects, routine resumes and scene loads.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// A deliberately tiny update, so the time measured is mostly the dispatch. At the default speed
// each call adds 90 * 0.016 = 1.44 to the angle, whatever the real frame time.
class Spinner : public Component {
public:
    float angle = 0;
    float speed = 90;
    void Update() override { angle += speed * 0.016f; }
};

// Overrides nothing; it is there to host the routines.
class Waiter : public Component {};

// Never finishes, so the number of waiting routines stays constant, and each resume costs one
// increment and one suspension. The counter is held by reference and must outlive every resume.
Routine Loop(long& counter) {
    for (;;) {
        ++counter;
        co_await NextFrame{};
    }
}

}  // namespace

// Registration lets the scene file written below name this type and set its speed; the angle is
// not registered as a field.
ENGINE_REGISTER(Spinner) { type.Name("Bench.Spinner").Base<Component>().Field("speed", &Spinner::speed); }
ENGINE_REGISTER(Waiter) { type.Name("Bench.Waiter").Base<Component>(); }

// One Update call per active component per frame; reported per component.
static void BM_UpdateDispatch(benchmark::State& state) {
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("S")->AddComponent<Spinner>();
    rt.GetWorld().Update();  // Start runs once
    // Calls the world's update directly instead of running a whole frame, which keeps other frame
    // work out of the figure.
    for (auto _ : state) rt.GetWorld().Update();
    state.SetItemsProcessed(state.iterations() * n);
    // The rate is items per second and the invert flag turns it into seconds per item: 1,000,000
    // updates in 0.01 s give 1e-8, or 10 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

// A whole frame with 10 000 inactive objects carrying update components: they must cost nothing.
static void BM_FrameWithInactiveObjects(benchmark::State& state) {
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = GameObject::Create("S");
        o->AddComponent<Spinner>();
        o->SetActive(false);
    }
    for (auto _ : state) rt.Frame(1.0 / 60.0);
}
// The run with 0 objects is the baseline; the difference between the two is what the inactive
// objects cost.
BENCHMARK(BM_FrameWithInactiveObjects)->Arg(0)->Arg(10000);

// Resuming routines that wait one frame; reported per resume.
static void BM_RoutineResume(benchmark::State& state) {
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    long counter = 0;
    Waiter* host = GameObject::Create("W")->AddComponent<Waiter>();
    for (int i = 0; i < n; ++i) host->StartRoutine(Loop(counter));
    int frame = 1;
    for (auto _ : state) {
        // No frame loop runs here, so the clock's frame count is advanced by hand before the
        // routines waiting for the next frame are resumed.
        ++rt.GetClock().frameCount;
        rt.Routines().ResumeFrame(++frame);
    }
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

// Loading a scene of 2 000 objects (file read, parse, build, wake).
static void BM_SceneLoad2000(benchmark::State& state) {
    // The process id keeps benchmark processes running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("arena-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    {
        std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/Big.scene.json"]})";
        // Closed at the end of this block, so the whole file is on disk before the runtime reads
        // it.
        std::ofstream out(dir / "scenes" / "Big.scene.json");
        out << "{\"objects\": [";
        for (int i = 0; i < 2000; ++i) {
            if (i) out << ",";
            // Lays the crates out in rows of 50: crate 1234 stands at x 34, z 24, with speed 1234.
            out << "{\"name\": \"Crate" << i << "\", \"position\": [" << i % 50 << ", 0, " << i / 50
                << "], \"components\": [{\"type\": \"Bench.Spinner\", \"speed\": " << i << "}]}";
        }
        out << "]}";
    }
    RuntimeOptions o;
    o.dataDir = dir.string();
    Runtime rt(o);
    SceneManager::LoadBuildList(dir.string());
    for (auto _ : state) {
        SceneManager::LoadSceneNow(0);
        // Unloading is left out of the timing, and it keeps loaded scenes from piling up over the
        // iterations.
        state.PauseTiming();
        rt.GetWorld().UnloadScene(SceneManager::GetActiveScene().id);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneLoad2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

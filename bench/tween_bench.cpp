// Benchmarks of the tween engine: a frame of 10 000 running float tweens on one host, and the
// same with transform tweens from the factories, each with the allocations 1 000 frames make
// after warm-up (expected 0); and a lent tween started and completed, with its allocations.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "kit/tween/QTweener.h"
#include "bench/support/Allocations.h"

using namespace NorvoKit::QTweeners;

namespace {

constexpr int kTweens = 10000;

// Allocations made by 1 000 frames after warm-up, counted outside the timed loop (the benchmark
// library allocates a little between its own iterations).
long AllocationsOverFrames(engine::Runtime& rt) {
    rt.RunFrames(3);
    const long before = bench::Allocations();
    for (int i = 0; i < 1000; ++i) rt.Frame(1.0 / 60.0);
    return bench::Allocations() - before;
}

void BM_FloatTweensFrame(benchmark::State& state) {
    engine::Runtime rt;
    QTweener::Initialize();
    QTweenPlayer* host = QTweener::tweenPlayer.Get();
    float sink = 0;
    std::vector<std::unique_ptr<QTweenFloat>> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        tweens.push_back(std::make_unique<QTweenFloat>([&sink](float v) { sink += v; }));
        tweens.back()->Construct(0, 1, 1e6f, host);
        tweens.back()->SetEasingType(NorvoKit::MotionType::EaseInOut);
        tweens.back()->Play();
    }
    state.counters["allocs_in_1000_frames"] = static_cast<double>(AllocationsOverFrames(rt));
    for (auto _ : state) rt.Frame(1.0 / 60.0);
    benchmark::DoNotOptimize(sink);
    state.counters["tweens"] = static_cast<double>(host->RunningCount());
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloatTweensFrame)->Unit(benchmark::kMicrosecond);

void BM_TransformTweensFrame(benchmark::State& state) {
    engine::Runtime rt;
    QTweener::Initialize();
    std::vector<engine::Transform*> boxes;
    for (int i = 0; i < kTweens; ++i) boxes.push_back(engine::GameObject::Create("Box")->GetTransform());
    // Fire-and-forget moves lent from the pool, replayed as they end.
    for (auto* box : boxes) QTweener::Move(nullptr, box, {1, 2, 3}, 1e6f);
    state.counters["allocs_in_1000_frames"] = static_cast<double>(AllocationsOverFrames(rt));
    for (auto _ : state) rt.Frame(1.0 / 60.0);
    state.counters["tweens"] = static_cast<double>(QTweener::LentCount());
}
BENCHMARK(BM_TransformTweensFrame)->Unit(benchmark::kMicrosecond);

// Starting and ending lent tweens after warm-up takes no allocation either.
void BM_LentTweenReplay(benchmark::State& state) {
    engine::Runtime rt;
    QTweener::Initialize();
    engine::Transform* box = engine::GameObject::Create("Box")->GetTransform();
    for (int i = 0; i < 16; ++i) QTweener::Scale(nullptr, box, {2, 2, 2}, 0)->SetOnCompleted([] {});
    const long before = bench::Allocations();
    long runs = 0;
    for (auto _ : state) {
        QTweener::Scale(nullptr, box, {2, 2, 2}, 0)->SetOnCompleted([] {});
        ++runs;
    }
    state.counters["allocs_per_run"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(runs);
}
BENCHMARK(BM_LentTweenReplay);

}  // namespace

BENCHMARK_MAIN();

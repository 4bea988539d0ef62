// Pooled effect units in the shipped first arena, with a crowd of enemies standing round the hero:
// the cost of lighting a tick's worth of effects from warm pools on a cold cache, of the effect
// step in which they emit, and of the steps that play them out and give them back.
// - BM_BurnsFromAWarmPool: the flame robot's tick over a dense crowd: a burn from the global pool
//   "burn" per enemy (the pool's 48), placed over the enemy.
// - BM_ShocksFromAWarmPool: an electric trap's burst: a shock effect from the trap's pool per
//   enemy (its 40), hung on the enemy's hit point and played; after a second of shaking each is
//   stopped, detached and given back, as a shock's end does.
// Every batch starts on a cold cache (a buffer larger than the last-level cache written over), as
// a tick does in the middle of a frame of crowd work. The effects are stepped through the effect
// service alone (FxService::Update at the frame's time step): no other frame work runs between
// the request and the return. Counters (microseconds a batch): request_us (the requests and
// placements), first_step_us (the effect step right after, in which they emit), steps_us (every
// later step until the last unit is back, the returns included), idle_steps_us (as many steps
// with none of the batch's units out, for comparison), release_us (the shocks' ends).
// EFFECTS_BENCH_WARM=1 leaves the caches warm (to profile the instructions alone).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ShippedArena.h"
#include "bench/support/ShippedRuntime.h"
#include "combat/health/HealthyTarget.h"
#include "engine/core/World.h"
#include "engine/fx/FxService.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/pools/GlobalPools.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"
#include "secondary/deployables/TrapSpawner.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;
double Micros(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::micro>(to - from).count(); }

// Writes over a buffer twice the size of the last-level cache, so that what the batch reads
// comes from memory.
void EvictCaches() {
    static const bool warm = std::getenv("EFFECTS_BENCH_WARM") != nullptr;
    if (warm) return;
    static std::vector<uint8_t> junk(64u << 20);
    for (size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<uint8_t>(junk[i] + 1);
    benchmark::ClobberMemory();
}

constexpr int kCrowd = 120;

// The first arena with `kCrowd` enemies round the hero, settled for a second; false when it did
// not open.
bool OpenCrowdedArena(Runtime& rt, std::vector<Enemy*>& enemies) {
    if (!bench::OpenFightArena(rt, kCrowd, "effectsBench")) return false;
    WavesHandler* waves = WavesHandler::Instance.Get();
    const Vector3 hero = LevelManager::PlayerHealthy()->GetTransform()->Position();
    int next = 0;
    for (int i = 0; i < 60; ++i) {
        bench::HoldHero(hero);
        bench::TopUp(waves, hero, kCrowd, next, 4.0f);
        rt.RunFrames(1);
    }
    for (auto& [unit, data] : waves->spawnedPools)
        if (Enemy* e = unit.Get(); e && !e->IsDead()) enemies.push_back(e);
    return !enemies.empty();
}

// Steps the effects until `done` holds (at most `limit` steps); the time of those steps and how
// many ran.
template <class Done>
double StepUntil(FxService& fx, Done done, int limit, int& steps) {
    const Clock::time_point start = Clock::now();
    for (steps = 0; steps < limit && !done(); ++steps) fx.Update();
    return Micros(start, Clock::now());
}

double IdleSteps(FxService& fx, int steps) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < steps; ++i) fx.Update();
    return Micros(start, Clock::now());
}

void Report(benchmark::State& state, double request, double first, double steps, double idle, double release) {
    const double batches = static_cast<double>(state.iterations());
    state.counters["request_us"] = request / batches;
    state.counters["first_step_us"] = first / batches;
    state.counters["steps_us"] = steps / batches;
    state.counters["idle_steps_us"] = idle / batches;
    if (release > 0) state.counters["release_us"] = release / batches;
}

void BM_BurnsFromAWarmPool(benchmark::State& state) {
    const bench::ScratchFolder save("effects");
    bench::StartFreshInstall();
    Runtime rt(bench::ShippedOptions(save.Path()));
    std::vector<Enemy*> enemies;
    if (!OpenCrowdedArena(rt, enemies)) {
        state.SkipWithError("the first arena did not open");
        return;
    }
    GlobalPools* pools = GlobalPools::Instance.Get();
    NorvoKit::DynamicPool<GameObject>* burns = pools ? pools->GetSceneObjectPool("burn") : nullptr;
    FxService* fx = FxService::Get();
    if (!burns || !fx) {
        state.SkipWithError("no burn pool");
        return;
    }
    const int batch = static_cast<int>(burns->pool.size());
    // Where the burns go: over the enemies, whose places the robot's box query has just read.
    std::vector<Vector3> spots;
    for (int i = 0; i < batch; ++i) spots.push_back(enemies[static_cast<size_t>(i) % enemies.size()]->GetTransform()->Position() + Vector3(0, 1, 0));
    const std::string id = "burn";
    double request = 0, first = 0, steps = 0, idle = 0;
    for (auto _ : state) {
        EvictCaches();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < batch; ++i)
            if (GameObject* burn = pools->RequestSceneObjectUnit(id).Get()) burn->GetTransform()->SetPosition(spots[static_cast<size_t>(i)]);
        const Clock::time_point requested = Clock::now();
        fx->Update();
        const Clock::time_point stepped = Clock::now();
        int n = 0;
        const double rest = StepUntil(*fx, [&] { return burns->GetAllTakenUnits().empty(); }, 600, n);
        if (!burns->GetAllTakenUnits().empty()) {
            state.SkipWithError("the burns did not come back");
            return;
        }
        const double calm = IdleSteps(*fx, n);
        request += Micros(start, requested);
        first += Micros(requested, stepped);
        steps += rest;
        idle += calm;
        state.SetIterationTime((Micros(start, stepped) + rest) * 1e-6);
    }
    Report(state, request, first, steps, idle, 0);
}

void BM_ShocksFromAWarmPool(benchmark::State& state) {
    const bench::ScratchFolder save("effects");
    bench::StartFreshInstall();
    Runtime rt(bench::ShippedOptions(save.Path()));
    std::vector<Enemy*> enemies;
    if (!OpenCrowdedArena(rt, enemies)) {
        state.SkipWithError("the first arena did not open");
        return;
    }
    std::vector<ElectricTrapSpawner*> spawners = rt.GetWorld().FindObjectsOfType<ElectricTrapSpawner>();
    NorvoKit::DynamicPool<ParticleSystem>* shocks = spawners.empty() ? nullptr : spawners.front()->GetShockVFXPool();
    FxService* fx = FxService::Get();
    if (!shocks || !fx || !shocks->initialized) {
        state.SkipWithError("no shock pool");
        return;
    }
    const int batch = std::min(static_cast<int>(shocks->pool.size()), static_cast<int>(enemies.size()));
    std::vector<Handle<ParticleSystem>> out;
    out.reserve(static_cast<size_t>(batch));
    double request = 0, first = 0, steps = 0, idle = 0, release = 0;
    for (auto _ : state) {
        out.clear();
        EvictCaches();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            Handle<ParticleSystem> effect = shocks->RequestUnit(nullptr, true, false);
            ParticleSystem* ps = effect.Get();
            if (!ps) break;
            Enemy* enemy = enemies[static_cast<size_t>(i)];
            HealthyTarget* health = enemy->GetHealthyTarget();
            Transform* anchor = health && health->damageTarget.Get() ? health->damageTarget.Get() : enemy->GetTransform();
            ps->GetTransform()->SetParent(anchor, false);
            ps->GetTransform()->SetLocalPosition(Vector3::Zero());
            ps->Play();
            out.push_back(effect);
        }
        const Clock::time_point requested = Clock::now();
        fx->Update();
        const Clock::time_point stepped = Clock::now();
        int n = 0;
        const double rest = StepUntil(*fx, [] { return false; }, 59, n);
        EvictCaches();
        const Clock::time_point ending = Clock::now();
        for (const Handle<ParticleSystem>& effect : out)
            if (ParticleSystem* ps = effect.Get()) {
                ps->Stop();
                ps->GetTransform()->SetParent(nullptr, true);
                shocks->ReleaseUnit(effect, true);
            }
        const Clock::time_point ended = Clock::now();
        const double calm = IdleSteps(*fx, n);
        request += Micros(start, requested);
        first += Micros(requested, stepped);
        steps += rest;
        idle += calm;
        release += Micros(ending, ended);
        state.SetIterationTime((Micros(start, stepped) + rest + Micros(ending, ended)) * 1e-6);
    }
    Report(state, request, first, steps, idle, release);
}

}  // namespace

BENCHMARK(BM_BurnsFromAWarmPool)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_ShocksFromAWarmPool)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

BENCHMARK_MAIN();

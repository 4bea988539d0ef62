// The secondary weapons in the shipped first arena: the hero (kept alive, and held in place between
// jetpack flights) and 500 enemies of the arena's kinds chasing it (topped up through the wave
// director's own pools as the weapons and the gun kill them), with weapons of the level's rig
// unlocked by their in-run numbers and firing on the shortest cooldown (0.25 s). Two fights:
// - BM_FourWeapons: the jetpack, the tornado, the flame thrower robot and the fan blades. Targets
//   for their own work: at most 0.1 ms a frame on average, no frame with a damage tick above
//   0.5 ms.
// - BM_AllWeapons: every weapon of the rig and ten drones. Targets: at most 0.2 ms a frame on
//   average, no frame with a damage tick (a burst among them) above 0.6 ms.
// Both: no heap allocation in the weapons' own work after warm-up (counted by the replaced
// operator new of bench/support).
//
// The weapons' own work (their per-frame and per-step callbacks, countdown steps, searches and
// damage ticks) is timed apart from the crowd by the weapons' cost meter, and the damage calls they
// make (with what those set off in the target: hit feedback, damage numbers, deaths, loot drops)
// apart from both; the damage calls' figures are reported beside the weapons'. Times are wall
// times, with the processor-time figures ("cpu") beside them, which leave out what other processes
// on a shared machine took. Each metered scope reads the clocks, and those reads cost something
// themselves (on the shared machine a processor-time read takes about 2 us): the meter's cost per
// scope, and per damage call wrapped inside a scope (the wrap's own reads stay in the weapon's
// figure), is measured on empty scopes and wraps before the timing and taken off the figures; the
// figures with it left in are the "raw_" counters.
//
// SECONDARY_BENCH_TRACE=1 prints, at the end of each fight, the call stacks of the allocations made
// in the weapons' own work while timed (resolve the "+0x..." offsets with addr2line -C -f -e), that
// work broken down by the function that opened each metered scope, and the same for the slowest
// damage-tick frame alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <execinfo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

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
#include "bench/support/FightPools.h"
#include "bench/support/ShippedArena.h"
#include "secondary/area/FanBlades.h"
#include "secondary/area/FlameThrower.h"
#include "secondary/area/Jetpack.h"
#include "secondary/area/LightStrikeSpawner.h"
#include "secondary/area/MeteoroidSpawner.h"
#include "secondary/area/PlayerHealer.h"
#include "secondary/area/Tornado.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/game/BulletPools.h"
#include "secondary/deployables/LauncherArm.h"
#include "secondary/deployables/SpiderRobot.h"
#include "secondary/deployables/TrapSpawner.h"
#include "secondary/drones/DroneSpawner.h"
#include "secondary/framework/SecondaryWeapon.h"
#include "secondary/framework/SecondaryWeaponMeter.h"
#include "bench/support/Allocations.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;

namespace {

// The allocation tracer: while on, each allocation made inside a weapon scope (not inside a damage
// call) records its call stack. A fixed table, so the tracer itself never allocates.
struct TracedStack {
    std::array<void*, 14> frames{};
    int depth = 0;
    long count = 0;
};
std::array<TracedStack, 256> g_stacks;
int g_stackCount = 0;
thread_local bool g_inTracer = false;

void TraceAllocation(std::size_t) {
    if (g_inTracer || !SecondaryWeaponMeterScope::Inside() || SecondaryWeaponMeterDamage::Inside()) return;
    g_inTracer = true;
    TracedStack s;
    s.depth = backtrace(s.frames.data(), static_cast<int>(s.frames.size()));
    bool found = false;
    for (int i = 0; i < g_stackCount && !found; ++i)
        if (g_stacks[static_cast<size_t>(i)].depth == s.depth &&
            std::equal(s.frames.begin(), s.frames.begin() + s.depth, g_stacks[static_cast<size_t>(i)].frames.begin())) {
            ++g_stacks[static_cast<size_t>(i)].count;
            found = true;
        }
    if (!found && g_stackCount < static_cast<int>(g_stacks.size())) {
        s.count = 1;
        g_stacks[static_cast<size_t>(g_stackCount++)] = s;
    }
    g_inTracer = false;
}

void PrintTracedStacks() {
    std::sort(g_stacks.begin(), g_stacks.begin() + g_stackCount,
              [](const TracedStack& a, const TracedStack& b) { return a.count > b.count; });
    for (int i = 0; i < g_stackCount; ++i) {
        std::fprintf(stderr, "--- %ld allocations from:\n", g_stacks[static_cast<size_t>(i)].count);
        backtrace_symbols_fd(g_stacks[static_cast<size_t>(i)].frames.data(), g_stacks[static_cast<size_t>(i)].depth, 2);
    }
    g_stackCount = 0;
}

// The weapons' own work by the function that opened each scope, costliest first.
void PrintBreakdown(SecondaryWeaponMeter& meter, long frames) {
    std::sort(meter.parts.begin(), meter.parts.begin() + meter.partCount,
              [](const SecondaryWeaponMeter::Part& a, const SecondaryWeaponMeter::Part& b) { return a.cpuSeconds > b.cpuSeconds; });
    const double f = static_cast<double>(frames ? frames : 1);
    std::fprintf(stderr, "--- the weapons' own work by function (ms a frame: wall, cpu; scopes; allocations; slowest scope cpu ms)\n");
    for (int i = 0; i < meter.partCount; ++i) {
        const SecondaryWeaponMeter::Part& p = meter.parts[static_cast<size_t>(i)];
        std::fprintf(stderr, "%9.4f %9.4f %8ld %6ld %8.3f  %s\n", p.seconds / f * 1e3, p.cpuSeconds / f * 1e3, p.scopes,
                     p.allocations, p.slowestCpuSeconds * 1e3, p.where);
    }
}

// The slowest damage-tick frame's own work by function (processor time, ms), with the meter's cost
// left in.
void PrintSlowestTickFrame(const std::array<SecondaryWeaponMeter::Part, 48>& before,
                           const std::array<SecondaryWeaponMeter::Part, 48>& after, int count) {
    std::fprintf(stderr, "--- the slowest damage-tick frame by function (cpu ms; scopes)\n");
    for (int i = 0; i < count; ++i) {
        const SecondaryWeaponMeter::Part& a = after[static_cast<size_t>(i)];
        double cpu = a.cpuSeconds;
        long scopes = a.scopes;
        for (const SecondaryWeaponMeter::Part& b : before)
            if (b.where == a.where) {
                cpu -= b.cpuSeconds;
                scopes -= b.scopes;
            }
        if (scopes > 0) std::fprintf(stderr, "%9.4f %4ld  %s\n", cpu * 1e3, scopes, a.where);
    }
}

// The sizes of the pools the weapons take units from, by name: a pool that grows while timed
// clones an object tree in the middle of a frame (its warmCount in data is below what play keeps
// out).
struct PoolSizes {
    struct Entry {
        std::string name;
        int size = 0;
        int limit = 0;
        int warm = 0;
    };
    std::vector<Entry> entries;

    template <class T>
    void Add(std::string name, const NorvoKit::DynamicPool<T>& pool) {
        entries.push_back({std::move(name), pool.curPoolMaxSize, pool.sizeLimit, pool.warmCount});
    }
    static PoolSizes Read(World& world) {
        PoolSizes s;
        if (GlobalPools* g = GlobalPools::Instance.Get()) {
            for (auto& h : g->sceneObjectPool.poolHolders) s.Add("global " + h.id, h.pool);
            for (auto& h : g->particleSystemPool.poolHolders) s.Add("global effect " + h.id, h.pool);
        }
        if (GlobalBulletPools* b = GlobalBulletPools::Instance.Get())
            for (auto& h : b->bulletsPool.poolHolders) s.Add("global bullets " + h.id, h.pool);
        for (auto* w : world.FindObjectsOfType<LightStrikeSpawner>()) s.Add("light strike bolts", w->lightStrikePool);
        for (auto* w : world.FindObjectsOfType<MeteoroidSpawner>()) s.Add("meteors", w->meteoroidPool);
        for (auto* w : world.FindObjectsOfType<LauncherArm>()) s.Add("launcher bursts", w->explosionsPool);
        for (auto* w : world.FindObjectsOfType<ElectricTrapSpawner>()) {
            s.Add("electric shocks", w->shockVFXPool);
            s.Add("electric bursts", w->electricExplosionVFXPool);
        }
        for (auto* w : world.FindObjectsOfType<DroneSpawner>()) s.Add("drones", w->pool);
        return s;
    }
    // Prints each pool's size at the arena's opening, at `before` and now, marking those that grew
    // while timed.
    void PrintGrowth(const PoolSizes& atOpen, const PoolSizes& before) const {
        std::fprintf(stderr, "--- pool sizes (warmCount; at opening, before timing -> after; limit)\n");
        for (size_t i = 0; i < entries.size() && i < before.entries.size() && i < atOpen.entries.size(); ++i)
            std::fprintf(stderr, "%4d; %4d %4d -> %4d; %4d %s%s\n", entries[i].warm, atOpen.entries[i].size, before.entries[i].size,
                         entries[i].size, entries[i].limit, entries[i].name.c_str(),
                         entries[i].size > before.entries[i].size ? "  GREW" : "");
    }
};

bool TracerWanted() {
    const char* v = std::getenv("SECONDARY_BENCH_TRACE");
    return v && *v && *v != '0';
}

// What the meter adds to the weapons' figures by itself, wall and processor time: per scope (its
// clock reads inside its own interval) and per damage wrap inside a scope (the wrap's own clock
// reads, which fall outside the damage call's interval and so stay in the weapon's).
struct MeterCost {
    double wall = 0, cpu = 0;
    double wrapWall = 0, wrapCpu = 0;
};

// Times empty scopes, then scopes around one empty damage wrap, with the meter installed, then
// clears the meter.
MeterCost MeasureMeterCost(SecondaryWeaponMeter& meter) {
    constexpr int kScopes = 20000;
    meter.Reset();
    const bool breakdown = meter.breakdown;
    meter.breakdown = false;
    for (int i = 0; i < kScopes; ++i) {
        SecondaryWeaponMeterScope empty;
    }
    MeterCost cost{meter.seconds / kScopes, meter.cpuSeconds / kScopes};
    meter.Reset();
    for (int i = 0; i < kScopes; ++i) {
        SecondaryWeaponMeterScope scope;
        SecondaryWeaponMeterDamage empty(false);
    }
    cost.wrapWall = std::max(0.0, meter.seconds / kScopes - cost.wall);
    cost.wrapCpu = std::max(0.0, meter.cpuSeconds / kScopes - cost.cpu);
    meter.breakdown = breakdown;
    meter.Reset();
    return cost;
}

// The four area weapons of the first secondary-weapon set.
constexpr int kWarmUpFrames = 2400;

bool IsFirstFour(SecondaryWeapon* w) {
    return dynamic_cast<Jetpack*>(w) || dynamic_cast<Tornado*>(w) || dynamic_cast<FlameThrower*>(w) ||
           dynamic_cast<FanBlades*>(w);
}

// Runs the fight with the weapons `chosen` picks unlocked and `drones` drones out.
void RunFight(benchmark::State& state, bool (*chosen)(SecondaryWeapon*), int drones) {
    const int n = static_cast<int>(state.range(0));
    const bench::ScratchFolder save("secondary");
    SecondaryWeaponMeter meter;
    meter.allocationCounter = &bench::Allocations;
    const bool trace = TracerWanted();
    meter.breakdown = trace;
    if (trace) {
        void* warm[2];
        backtrace(warm, 2);  // the first call loads the unwinder, which allocates
    }
    {
        bench::StartFreshInstall();
        Runtime rt(bench::ShippedOptions(save.Path()));
        if (!bench::OpenFightArena(rt, n, "secondaryBench")) {
            state.SkipWithError("the first arena did not open");
            return;
        }
        WavesHandler* waves = WavesHandler::Instance.Get();
        NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
        // The chosen weapons unlocked on the shortest cooldown.
        std::vector<SecondaryWeapon*> weapons;
        for (SecondaryWeapon* w : rt.GetWorld().FindObjectsOfType<SecondaryWeapon>())
            if (!chosen || chosen(w)) weapons.push_back(w);
        for (SecondaryWeapon* w : weapons) {
            w->timerTF->Set(-1000, false);
            w->levelSF->Set(1, false);
        }
        // The drones, one per addition, on batteries that outlast the run.
        if (drones > 0) {
            if (auto* life = Resources::Load<NorvoKit::ScriptableFloat>("Secondary/Drones/Duration")) life->Set(100000, false);
            if (auto* count = Resources::Load<NorvoKit::ScriptableFloat>("Secondary/Drones/RunLevel"))
                for (int i = 0; i < drones; ++i) count->Add(1, false);
        }
        const Vector3 heroAt = hero->GetTransform()->Position();
        // The crowd pressing a hero that never dies squeezes it out of the spot the top-up fills
        // round, and each jetpack flight lands it further ahead: before every frame it is put
        // back there, except while the jetpack flies it (rise, hover, landing).
        Jetpack* jetpack = nullptr;
        for (SecondaryWeapon* w : weapons)
            if (auto* j = dynamic_cast<Jetpack*>(w)) jetpack = j;
        auto holdHero = [&] {
            if (!jetpack || !jetpack->IsAirborne()) bench::HoldHero(heroAt);
        };
        const PoolSizes poolsAtOpen = PoolSizes::Read(rt.GetWorld());
        int next = 0;
        // Forty seconds of game time before the timing: the pools (enemies, effects, bullets) grow to
        // what the fight keeps out, and most units have been through their first hit, freeze and
        // knock-back, as in a real run's opening minutes.
        for (int i = 0; i < kWarmUpFrames; ++i) {
            // Halfway, every pool grows past its peak (a breeder's hit threw into a full pool).
            if (i == kWarmUpFrames / 2) bench::FightPools::GrowAhead(rt.GetWorld(), {1.5, 8}, {1.5, 8});
            holdHero();
            bench::TopUp(waves, heroAt, n, next, 4.0f);
            NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
            rt.RunFrames(1);
        }
        const PoolSizes poolsBefore = PoolSizes::Read(rt.GetWorld());
        SecondaryWeaponMeter::installed = &meter;
        const MeterCost cost = MeasureMeterCost(meter);
        if (trace) bench::SetAllocationHook(&TraceAllocation);
        long frames = 0, tickFrames = 0, activations = 0, allocations = 0, damageCalls = 0, damageAllocations = 0;
        double seconds = 0, slowestTickFrame = 0, damageSeconds = 0, slowestDamageFrame = 0;
        double cpuSeconds = 0, slowestTickFrameCpu = 0, slowestFrame = 0;
        double netSlowestTickFrame = 0, netSlowestTickFrameCpu = 0;
        long scopes = 0, wraps = 0;
        std::vector<long> fired(weapons.size(), 0);
        // With the tracer, the parts before and after the slowest damage-tick frame so far.
        std::array<SecondaryWeaponMeter::Part, 48> partsBefore{}, slowestBefore{}, slowestAfter{};
        int slowestPartCount = 0;
        std::vector<ListenerId> ids;
        for (size_t i = 0; i < weapons.size(); ++i) ids.push_back(weapons[i]->OnActivated.AddListener([&fired, i] { ++fired[i]; }));
        for (auto _ : state) {
            state.PauseTiming();
            holdHero();
            bench::TopUp(waves, heroAt, n, next, 4.0f);
            NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
            meter.Reset();
            if (trace) partsBefore = meter.parts;
            state.ResumeTiming();
            rt.RunFrames(1);
            state.PauseTiming();
            seconds += meter.seconds;
            cpuSeconds += meter.cpuSeconds;
            allocations += meter.allocations;
            damageCalls += meter.damageCalls;
            damageSeconds += meter.damageSeconds;
            damageAllocations += meter.damageAllocations;
            scopes += meter.scopes;
            wraps += meter.damageWraps;
            slowestFrame = std::max(slowestFrame, meter.seconds);
            if (meter.damageCalls > 0) {
                ++tickFrames;
                const double frameScopes = static_cast<double>(meter.scopes);
                const double frameWraps = static_cast<double>(meter.damageWraps);
                slowestTickFrame = std::max(slowestTickFrame, meter.seconds);
                slowestTickFrameCpu = std::max(slowestTickFrameCpu, meter.cpuSeconds);
                netSlowestTickFrame = std::max(netSlowestTickFrame,
                                               meter.seconds - frameScopes * cost.wall - frameWraps * cost.wrapWall);
                const double netCpu = meter.cpuSeconds - frameScopes * cost.cpu - frameWraps * cost.wrapCpu;
                if (trace && netCpu > netSlowestTickFrameCpu) {
                    slowestBefore = partsBefore;
                    slowestAfter = meter.parts;
                    slowestPartCount = meter.partCount;
                }
                netSlowestTickFrameCpu = std::max(netSlowestTickFrameCpu, netCpu);
                slowestDamageFrame = std::max(slowestDamageFrame, meter.damageSeconds);
            }
            ++frames;
            state.ResumeTiming();
        }
        bench::SetAllocationHook(nullptr);
        SecondaryWeaponMeter::installed = nullptr;
        if (trace) {
            PrintTracedStacks();
            PrintBreakdown(meter, frames);
            PoolSizes::Read(rt.GetWorld()).PrintGrowth(poolsAtOpen, poolsBefore);
            PrintSlowestTickFrame(slowestBefore, slowestAfter, slowestPartCount);
        }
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
        const double meterSeconds = static_cast<double>(scopes) * cost.wall + static_cast<double>(wraps) * cost.wrapWall;
        const double meterCpu = static_cast<double>(scopes) * cost.cpu + static_cast<double>(wraps) * cost.wrapCpu;
        state.counters["weapons_ms_avg"] = (seconds - meterSeconds) / f * 1e3;
        state.counters["weapons_cpu_ms_avg"] = (cpuSeconds - meterCpu) / f * 1e3;
        state.counters["tick_frame_ms_max"] = netSlowestTickFrame * 1e3;
        state.counters["tick_frame_cpu_ms_max"] = netSlowestTickFrameCpu * 1e3;
        state.counters["raw_weapons_ms_avg"] = seconds / f * 1e3;
        state.counters["raw_weapons_cpu_ms_avg"] = cpuSeconds / f * 1e3;
        state.counters["raw_tick_frame_ms_max"] = slowestTickFrame * 1e3;
        state.counters["raw_tick_frame_cpu_ms_max"] = slowestTickFrameCpu * 1e3;
        state.counters["raw_weapons_frame_ms_max"] = slowestFrame * 1e3;
        state.counters["scopes_per_frame"] = static_cast<double>(scopes) / f;
        state.counters["meter_us_per_scope"] = cost.wall * 1e6;
        state.counters["meter_cpu_us_per_scope"] = cost.cpu * 1e6;
        state.counters["meter_us_per_damage_wrap"] = cost.wrapWall * 1e6;
        state.counters["meter_cpu_us_per_damage_wrap"] = cost.wrapCpu * 1e6;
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

void BM_FourWeapons(benchmark::State& state) { RunFight(state, &IsFirstFour, 0); }
void BM_AllWeapons(benchmark::State& state) { RunFight(state, nullptr, 10); }

BENCHMARK(BM_FourWeapons)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_AllWeapons)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();

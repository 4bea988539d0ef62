// The hero's loot magnet on a busy floor: 300 coins lying around the arena out of its reach and
// about 100 flying in at any time (four new coins land inside its radius each frame), with their
// collect effects from the shared pools. Per frame: the magnet's scan (timed and counted on its
// own) and the whole runtime frame (flights, arrivals, the coins' saved number, the physics step
// over every unit's trigger). Target: at most 0.3 ms a frame, nothing allocated by the scan
// (counted by a replaced operator new), and no unit created once the pools have warmed up.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "kit/pools/GlobalPools.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "rewards/loot/LootCollector.h"
#include "bench/support/Allocations.h"

using namespace engine;

namespace {

constexpr int kLying = 300;
constexpr int kLandingPerFrame = 4;  // with flights of 0.45 s, about 100 in the air

// A data folder of its own: the pools (coins and their collect effect), the coin kind and the
// saved number it adds to.
std::filesystem::path WriteData() {
    const auto dir = std::filesystem::temp_directory_path() / ("arena-loot-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "resources" / "Loot Data");
    std::ofstream(dir / "resources/Pools.template.json") << R"({"root": {"name": "Pools", "components": [{"type": "GlobalPools",
      "lootsPool": {"storeSpawnedInDictionary": true, "poolHolders": [{"id": "coin", "pool": {"pool": ["Loot/Coin"], "poolHolder": "Loot", "flexibleSize": true}}]},
      "sceneObjectPool": {"poolHolders": [{"id": "fx", "pool": {"pool": ["Fx/Fx"], "poolHolder": "Fx", "flexibleSize": true}}]}}],
      "children": [
        {"name": "Loot", "children": [{"name": "Coin", "components": [{"type": "Engine.ShapeRenderer", "shape": "Disc", "radius": 0.22},
                                                                      {"type": "Engine.SphereCollider", "radius": 0.35, "isTrigger": true}]}]},
        {"name": "Fx", "children": [{"name": "Fx", "components": [{"type": "Engine.ParticleSystem", "main": {"duration": 0.4, "looping": false,
           "startLifetime": 0.35, "startSpeed": 2.5, "startSize": 0.12, "rateOverTime": 0, "bursts": [{"time": 0, "count": 8}],
           "shape": "sphere", "simulationSpace": "world"}, "stopped": [{"target": "Fx/Fx", "component": "PoolUnit", "method": "Release"}]},
           {"type": "PoolUnit"}]}]}]}})";
    std::ofstream(dir / "resources/Coins.asset.json") << R"({"type": "NorvoKit.ScriptableFloat", "id": "Coins"})";
    std::ofstream(dir / "resources/Loot Data/Coin.asset.json") << R"({"type": "LootData", "poolID": "coin", "collectVFXID": "fx",
      "autoCollectOnLevelCompletion": true, "floatChange": {"type": "Coins", "amount": 1}})";
    std::ofstream(dir / "resources/Hero.template.json") << R"({"root": {"name": "Hero", "layer": 8, "components": [
      {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
      {"type": "LootCollector", "collectPoint": "", "normalCollectionEasing": {"Easing": "EaseInBack"}}]}})";
    return dir;
}

double Microseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_MagnetOnABusyFloor(benchmark::State& state) {
    const auto data = WriteData();
    {
        RuntimeOptions o;
        o.dataDir = data.string();
        Runtime rt(o);
        GlobalPools::Instance.Reset();
        GlobalPools* pools = Instantiate(Resources::LoadTemplate("Pools"))->GetComponent<GlobalPools>();
        DroppedLootHandler::Initialize();
        LootData* coin = DroppedLootHandler::GetLootDataByPoolId("coin");
        GameObject* heroObject = Instantiate(Resources::LoadTemplate("Hero"));
        LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(heroObject->GetComponent<HealthyTarget>());
        LootCollector* magnet = heroObject->GetComponent<LootCollector>();
        auto* coinPool = pools->GetLootPool("coin");
        coinPool->ExpandPool(kLying + 200);
        pools->sceneObjectPool.poolsDic["fx"]->ExpandPool(64);
        long created = 0;
        coinPool->OnNewUnitCreated.AddListener([&](Collider*) { ++created; });
        pools->sceneObjectPool.poolsDic["fx"]->OnNewUnitCreated.AddListener([&](GameObject*) { ++created; });

        // A coin lying at `at`, as a landed throw leaves it.
        const auto lay = [&](Vector3 at) {
            Collider* c = pools->RequestLootUnit("coin").Get();
            if (!c) return;
            c->GetTransform()->SetPosition(at);
            c->GetTransform()->SetLocalScale(Vector3::One());
            DroppedLootHandler::InitializeLoot(c, coin);
            DroppedLootHandler::ActivateLoot(c);
        };
        for (int i = 0; i < kLying; ++i) {
            const float a = static_cast<float>(i) * 0.618f * 6.2832f;
            const float r = 8.0f + static_cast<float>(i % 12);
            lay({r * std::cos(a), 0, r * std::sin(a)});
        }
        int landed = 0;
        const auto feed = [&] {
            for (int k = 0; k < kLandingPerFrame; ++k, ++landed) {
                const float a = static_cast<float>(landed) * 0.37f;
                lay({2.5f * std::cos(a), 0, 2.5f * std::sin(a)});
            }
        };
        rt.RunFrames(1);  // the magnet starts
        // The runtime's own physics steps do not scan: the benchmark scans once a frame itself,
        // so that the scan is timed and counted apart.
        magnet->canDetect = false;
        const auto scan = [&] {
            magnet->canDetect = true;
            magnet->FixedUpdate();
            magnet->canDetect = false;
        };
        for (int i = 0; i < 180; ++i) {  // warm-up: the flights reach their steady number
            feed();
            scan();
            rt.Frame(1 / 60.0);
        }
        created = 0;
        double scanUs = 0, frameUs = 0;
        long frames = 0, scanAllocations = 0, inFlight = 0;
        for (auto _ : state) {
            feed();
            const long before = bench::Allocations();
            auto t0 = std::chrono::steady_clock::now();
            scan();
            auto t1 = std::chrono::steady_clock::now();
            scanAllocations += bench::Allocations() - before;
            rt.Frame(1 / 60.0);
            auto t2 = std::chrono::steady_clock::now();
            scanUs += Microseconds(t1 - t0);
            frameUs += Microseconds(t2 - t0);
            inFlight += static_cast<long>(magnet->FlightsCount());
            ++frames;
            state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        }
        state.counters["lying"] = kLying;
        state.counters["in_flight"] = double(inFlight) / double(frames);
        state.counters["scan_us"] = scanUs / double(frames);
        state.counters["frame_ms"] = frameUs / double(frames) / 1000.0;
        state.counters["scan_allocs_per_frame"] = double(scanAllocations) / double(frames);
        state.counters["units_created"] = double(created);
        LevelManager::playerHealthy.Reset();
        GlobalPools::Instance.Reset();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MagnetOnABusyFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

// Hits on characters with bars: 200 HealthyTargets, each with a health bar and a flashing body,
// take 100 hits a frame (hit, bar, flash, damage number, blood burst from the shared pools).
// Target: at most 1 ms a frame, and no object created once the pools have warmed up (the count
// of live objects over 1 000 frames after warm-up is reported, expected 0).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat/health/DamageTextUIHandler.h"
#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "kit/pools/GlobalPools.h"

using namespace engine;

namespace {

constexpr int kTargets = 200;
constexpr int kHitsPerFrame = 100;

// A data folder of its own with the pools and one character with its bar.
std::string WriteData() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "arena-damage-bench";
    std::filesystem::create_directories(dir / "resources");
    std::ofstream(dir / "resources/Pools.template.json") << R"({"root": {"name": "Pools", "components": [{"type": "GlobalPools",
      "sceneObjectPool": {"poolHolders": [{"id": "bloodBurst", "pool": {"pool": ["Blood/Burst"], "poolHolder": "Blood", "flexibleSize": true, "sizeLimit": 20000}}]},
      "DamageTxtPool": {"poolHolders": [{"id": "damageText", "pool": {"pool": ["Texts/Text"], "poolHolder": "Texts", "flexibleSize": true, "sizeLimit": 20000}},
                                        {"id": "criticalDamageText", "pool": {"pool": ["Texts/Crit"], "poolHolder": "Texts", "flexibleSize": true, "sizeLimit": 20000}}]}}],
      "children": [
        {"name": "Blood", "children": [{"name": "Burst", "components": [{"type": "Engine.ParticleSystem", "main": {"duration": 0.5, "looping": false,
           "startLifetime": 0.4, "startSpeed": 3, "startSize": 0.2, "rateOverTime": 0, "bursts": [{"time": 0, "count": 8}], "shape": "sphere",
           "simulationSpace": "world"}, "stopped": [{"target": "Blood/Burst", "component": "PoolUnit", "method": "Release"}]}, {"type": "PoolUnit"}]}]},
        {"name": "Texts", "children": [{"name": "Text", "components": [{"type": "Engine.WorldText"}]},
                                       {"name": "Crit", "components": [{"type": "Engine.WorldText", "fontSize": 1.5}]}]}]}})";
    std::ofstream(dir / "resources/Target.template.json") << R"({"root": {"name": "Target", "components": [
      {"type": "HealthyTarget", "maxHealth": 100000000, "healthbar": "Canvas/Bar", "renderers": ["Body"], "damageTarget": "Hit",
       "bloodExplosionVFXPoolID": "bloodBurst"}],
      "children": [{"name": "Body", "components": [{"type": "Engine.ShapeRenderer", "shape": "Capsule"}, {"type": "Engine.MaterialColors"}]},
                   {"name": "Hit", "position": [0, 1, 0]},
                   {"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
                     {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup"},
                       {"type": "NorvoKit.Healthbar", "myUIEG": "Canvas/Bar", "bar": "Canvas/Bar/Fill", "barCatcher": "Canvas/Bar/Catcher"}],
                      "children": [{"name": "Fill", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "imageType": "Filled"}]},
                                   {"name": "Catcher", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "imageType": "Filled"}]}]}]}]}})";
    return dir.string();
}

void BM_HitsOnTargetsWithBars(benchmark::State& state) {
    RuntimeOptions o;
    o.dataDir = WriteData();
    Runtime rt(o);
    GlobalPools::Instance.Reset();
    Instantiate(Resources::LoadTemplate("Pools"));
    DamageTextUIHandler::Initialize();
    std::vector<HealthyTarget*> targets;
    for (int i = 0; i < kTargets; ++i) {
        GameObject* t = Instantiate(Resources::LoadTemplate("Target"));
        t->GetTransform()->SetPosition({float(i % 20) * 2.0f, 0, float(i / 20) * 2.0f});
        targets.push_back(t->GetComponent<HealthyTarget>());
        if (state.range(0) == 0) targets.back()->bloodExplosionVFXPoolID.clear();
    }
    int next = 0;
    auto frame = [&] {
        for (int h = 0; h < kHitsPerFrame; ++h) {
            targets[static_cast<size_t>(next)]->TakeDamage(3 + (h % 7), true, h % 10 == 0);
            next = (next + 1) % kTargets;
        }
        rt.Frame(1.0 / 60.0);
    };
    // Warm up until every pool holds what a steady second of hits needs.
    for (int i = 0; i < 240; ++i) frame();
    const size_t before = Object::LiveCount();
    for (int i = 0; i < 1000; ++i) frame();
    state.counters["objects_created_in_1000_frames"] =
        static_cast<double>(Object::LiveCount() > before ? Object::LiveCount() - before : 0);
    for (auto _ : state) frame();
    state.counters["hits_per_frame"] = kHitsPerFrame;
    state.counters["blood"] = static_cast<double>(state.range(0));
    GlobalPools::Instance.Reset();
    DamageTextUIHandler::globalPool.Reset();
}
// Arg 1: the whole hit (flash, bar, number, blood); arg 0: the same without the blood burst.
BENCHMARK(BM_HitsOnTargetsWithBars)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

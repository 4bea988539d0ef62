// Pets in a busy arena: eight pets (six loot fetchers over coins, gems and skulls, two speed
// boosters) following a hero that runs a loop, 300 loot units lying in their pools (topped up as
// the fetchers bring them in) and 200 enemies chasing the hero on the navigation crowd. The pets'
// own work is metered apart from the crowd: their ticks and state changes, their loot searches,
// their animator feeds, their motors' path requests and their magnets' scans and flights (the
// motors and magnets of the pets are run by the benchmark inside the meter instead of by the
// frame loop; the magnets scan once per physics step). Targets: at most 0.05 ms a frame on average, no heap allocation inside the metered
// work after warm-up (counted by a replaced operator new).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/GlobalPools.h"
#include "level/run/LevelManager.h"
#include "meta/pets/Pet.h"
#include "meta/pets/PetsMeter.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "bench/support/Allocations.h"

using namespace engine;

namespace {

// The first six pets are fetchers, written from six-entry tables in WriteData, and the indices
// from 6 up to kPets are boosters. Raising this count therefore adds boosters only.
constexpr int kPets = 8;
// Shared equally by the three kinds, so topUp keeps 100 units of each kind taken.
constexpr int kLying = 300;
constexpr int kEnemies = 200;
constexpr float kDt = 1 / 60.0f;
const char* kKinds[] = {"coin", "gem", "skull"};

// Builds the template text of one fetcher by splicing values into JSON. Both pools and kinds must
// already be JSON arrays: the first holds pool ids for the pet's own search, the second resource
// paths of loot kinds for its magnet. The x position is i - 3, so fetchers 0 to 5 stand from -3 to
// 2 in a row at z = -2. The area mask 9 has bits 0 and 3 set, matching the area numbers of the two
// surfaces in the scene.
std::string Fetcher(int i, const std::string& pools, const std::string& kinds) {
    return R"({"root": {"name": "Fetcher)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-3 + i) + R"(, 0, -2], "components": [
      {"type": "Engine.NavMeshAgent", "radius": 0.3, "acceleration": 40, "areaMask": 9},
      {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 4},
      {"type": "LootCollector", "limitLoot": true, "includedLoot": )" + kinds + R"(, "detectionRadius": 0.9, "detectionRate": 6,
       "collectPoint": "", "normalCollectionEasing": {"Easing": "EaseInBack"}},
      {"type": "PetLootCollector", "collectableIds": )" + pools + R"(, "collectDistance": 0.5, "playerStoppingDistance": 1.2,
       "playerFollowDistance": 2.2, "followPlayerSpeed": 6, "petActionMovementSpeed": 7}],
      "children": [{"name": "Model", "components": [{"type": "Engine.Animator", "controller": "PetController"}, {"type": "PetAnimator", "pet": ""}]}]}})";
}

// Boosters continue the same x formula at z = 2, so indices 6 and 7 stand at x = 3 and 4. They
// carry no LootCollector, which the magnet list built later has to allow for.
std::string Booster(int i) {
    return R"({"root": {"name": "Booster)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-3 + i) + R"(, 0, 2], "components": [
      {"type": "Engine.NavMeshAgent", "radius": 0.3, "acceleration": 40, "areaMask": 9},
      {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 4},
      {"type": "PetMovementBooster", "playerMovementMultiplierSF": "Multiplier", "movementMultiplierFactor": 1.15,
       "electricVFX": ["Spark", "Aura"], "playerStoppingDistance": 1.2, "playerFollowDistance": 2.2}],
      "children": [{"name": "Model", "components": [{"type": "Engine.Animator", "controller": "PetController"}, {"type": "PetAnimator", "pet": ""}]},
                   {"name": "Spark"}, {"name": "Aura"}]}})";
}

// Writes the scene, templates and assets that the runtime loads, and returns their folder, which
// the caller must delete. The process id in the name keeps two benchmarks running at once out of
// each other's files.
std::filesystem::path WriteData() {
    const auto dir = std::filesystem::temp_directory_path() / ("arena-pets-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "resources" / "Loot Data");
    std::filesystem::create_directories(dir / "scenes");
    // Each file is written through a temporary stream that closes at the end of its statement, so
    // its contents are flushed before a Runtime opens the folder.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/Arena.scene.json"]})";
    std::string pools;
    std::string units;
    // One pass per kind keeps three things in step: the pool entry, the unit object it points to
    // at Pools/Loot/<kind>, and the loot asset whose poolID names that pool. The comma goes before
    // every entry but the first, to keep the arrays valid JSON.
    for (const char* k : kKinds) {
        pools += std::string(pools.empty() ? "" : ",") + R"({"id": ")" + k + R"(", "pool": {"pool": ["Pools/Loot/)" + k +
                 R"("], "poolHolder": "Pools/Loot", "flexibleSize": true}})";
        units += std::string(units.empty() ? "" : ",") + R"({"name": ")" + k +
                 R"(", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]})";
        std::ofstream(dir / "resources" / "Loot Data" / (std::string(k) + ".asset.json"))
            << R"({"type": "LootData", "poolID": ")" << k << R"(", "floatChange": {"type": "Purse", "amount": 1}})";
    }
    std::string enemies;
    for (int i = 0; i < kEnemies; ++i) {
        // Stepping by 0.618 of a turn spreads the enemies around the hero's loop without lining
        // them up, on radii 14 to 18. Enemy 7 is 4.326 turns round, so about 117 degrees, at
        // radius 16.
        const float a = float(i) * 0.618f * 6.2832f, r = 14.0f + float(i % 5);
        // The leading comma is deliberate: this text is appended straight after the Hub object in
        // the scene's list. Layer 9 is what the benchmark later uses to pick out the enemies'
        // motors.
        enemies += R"(,{"name": "Enemy", "layer": 9, "position": [)" + std::to_string(r * std::cos(a)) + ", 0, " +
                   std::to_string(r * std::sin(a)) + R"(], "components": [{"type": "Engine.NavMeshAgent", "radius": 0.4, "speed": 2},
                   {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 2}]})";
    }
    std::ofstream(dir / "scenes/Arena.scene.json") << R"({"objects": [
      {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [50, 0, 50]}]},
      {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [40, 0, 40]}]},
      {"name": "Pools", "components": [{"type": "GlobalPools", "lootsPool": {"storeSpawnedInDictionary": true, "poolHolders": [)" +
                                                              pools + R"(]}}],
       "children": [{"name": "Loot", "children": [)" + units + R"(]}]},
      {"name": "Hero", "layer": 8, "components": [{"type": "Engine.Rigidbody", "useGravity": false, "isKinematic": true},
        {"type": "NorvoKit.PlayerMotor", "movementSpeed": 5, "movementSpeedMultiplierSF": "Multiplier"}, {"type": "Player"},
        {"type": "CharacterAttacker"}, {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false}]},
      {"name": "Hub", "components": [{"type": "LevelManager"}]})" +
                                                    enemies + "]}";
    std::ofstream(dir / "resources/PetController.asset.json") << R"({"type": "Engine.AnimatorController",
      "parameters": [{"name": "MovementSpeed", "type": "float"}], "clips": [{"name": "walk", "length": 0.5, "loop": true}],
      "layers": [{"name": "Base Layer", "defaultState": "Walk", "states": [{"name": "Walk", "clip": "walk"}]}]})";
    std::ofstream(dir / "resources/Purse.asset.json") << R"({"type": "NorvoKit.ScriptableFloat", "id": "Purse"})";
    std::ofstream(dir / "resources/Multiplier.asset.json") << R"({"type": "NorvoKit.ScriptableFloat", "id": "Multiplier", "defaultValue": 1})";
    // This table and the next are parallel: entry i gives the same kinds in the same order, once
    // as pool ids and once as asset paths. Change them together, or a pet searches for loot that
    // its limited magnet does not list.
    const char* fetch[] = {R"(["coin", "gem"])", R"(["skull"])", R"(["gem", "coin"])", R"(["coin"])", R"(["skull", "gem"])", R"(["gem"])"};
    const char* kinds[] = {R"(["Loot Data/coin", "Loot Data/gem"])", R"(["Loot Data/skull"])", R"(["Loot Data/gem", "Loot Data/coin"])",
                           R"(["Loot Data/coin"])", R"(["Loot Data/skull", "Loot Data/gem"])", R"(["Loot Data/gem"])"};
    for (int i = 0; i < 6; ++i) std::ofstream(dir / "resources" / ("Pet" + std::to_string(i) + ".template.json")) << Fetcher(i, fetch[i], kinds[i]);
    for (int i = 6; i < kPets; ++i) std::ofstream(dir / "resources" / ("Pet" + std::to_string(i) + ".template.json")) << Booster(i);
    return dir;
}

// The hero runs a loop of radius 6 at 4 units a second.
Vector3 HeroAt(int frame) {
    // Speed over radius gives the angle per second: 4 / 6 is about 0.667 rad, so a lap takes about
    // 9.4 s or 565 frames.
    const float a = float(frame) * kDt * 4.0f / 6.0f;
    return {6.0f * std::cos(a), 0, 6.0f * std::sin(a)};
}

// The benchmark library can call this function several times while it settles on an iteration
// count, so each call builds its own data and runtime and clears the static handles it used. The
// inner block ends the runtime's life before the data folder is removed.
void BM_PetsInABusyArena(benchmark::State& state) {
    const auto data = WriteData();
    {
        RuntimeOptions o;
        o.dataDir = data.string();
        Runtime rt(o);
        GlobalPools::Instance.Reset();
        SceneManager::LoadBuildList(data.string());
        SceneManager::LoadSceneNow(0);
        rt.RunFrames(1);
        DroppedLootHandler::Initialize();
        GlobalPools* pools = GlobalPools::Instance.Get();
        Transform* hero = LevelManager::PlayerMotor()->GetTransform();
        // Only the enemies are sent after the hero here; the pets do not exist yet and choose
        // their own targets once instantiated.
        for (auto* m : World::Current()->FindObjectsOfType<NorvoKit::NavCharacterMotor>())
            if (m->GetGameObject()->Layer() == 9) m->ChaseTarget(hero);
        // Growing the pools before the creation listeners are attached keeps this setup out of the
        // units_created counter.
        for (const char* k : kKinds) pools->GetLootPool(k)->ExpandPool(kLying);

        std::vector<Pet*> pets;
        for (int i = 0; i < kPets; ++i)
            pets.push_back(Instantiate(Resources::LoadTemplate("Pet" + std::to_string(i)))->GetComponent<Pet>());
        rt.RunFrames(2);  // the pets start following
        // The pets' motors and magnets leave the frame loop: the benchmark runs them in the meter.
        std::vector<NorvoKit::NavCharacterMotor*> motors;
        std::vector<LootCollector*> magnets;
        for (Pet* p : pets) {
            auto* m = p->GetComponent<NorvoKit::NavCharacterMotor>();
            m->SetEnabled(false);
            motors.push_back(m);
            // Boosters yield null here, so motors ends up with eight entries and magnets with six.
            if (auto* c = p->GetComponent<LootCollector>()) {
                c->SetEnabled(false);
                magnets.push_back(c);
            }
        }
        long created = 0;
        for (const char* k : kKinds) pools->GetLootPool(k)->OnNewUnitCreated.AddListener([&](Collider*) { ++created; });

        // Serves both as the index that places the next unit and as the running total of units
        // laid, from which the collection rate is worked out.
        int laid = 0;
        // Refills each kind to 100 taken units, so the first call lays 300 and later calls replace
        // just what has gone back to the pools.
        const auto topUp = [&] {
            for (int k = 0; k < 3; ++k) {
                auto* pool = pools->GetLootPool(kKinds[k]);
                LootData* kind = DroppedLootHandler::GetLootDataByPoolId(kKinds[k]);
                while (static_cast<int>(pool->GetAllTakenUnits().size()) < kLying / 3) {
                    Collider* c = pools->RequestLootUnit(kKinds[k]).Get();
                    // Without a unit the taken count would not grow and the loop would never end,
                    // so this kind waits for the next frame.
                    if (!c) break;
                    // Radii run from 2 to 12, around and across the hero's loop. Unit 25 lies at
                    // radius 5, 15.45 turns round, which is 162 degrees.
                    const float a = float(laid) * 0.618f * 6.2832f, r = 2.0f + float(laid % 11);
                    ++laid;
                    // Pooled units are reused, so position and scale are set afresh before the
                    // loot is initialized and activated.
                    c->GetTransform()->SetPosition({r * std::cos(a), 0, r * std::sin(a)});
                    c->GetTransform()->SetLocalScale(Vector3::One());
                    DroppedLootHandler::InitializeLoot(c, kind);
                    DroppedLootHandler::ActivateLoot(c);
                }
            }
        };
        PetsMeter meter;
        meter.allocationCounter = &bench::Allocations;
        int frame = 0;
        double motorSeconds = 0, scanSeconds = 0, flightSeconds = 0;
        // Carries the time left over between physics steps. At 1/60 s a frame, the first frame
        // reaches 0.0167 and scans nothing, the second reaches 0.0333, scans once and keeps
        // 0.0133; over time that makes about five scans in six frames.
        float stepClock = 0;
        // Laying loot and moving the hero come first, outside the meter, so the pets react to the
        // current frame's positions without being charged for the setup. The frame loop then runs
        // after the scope has closed, which leaves the crowd's move out of this scope.
        const auto step = [&] {
            topUp();
            hero->SetPosition(HeroAt(frame++));
            {
                PetsMeterScope scope;
                const auto a = std::chrono::steady_clock::now();
                for (auto* m : motors) m->Update();
                const auto b = std::chrono::steady_clock::now();
                // The magnets scan once per physics step (0.02 s), as the frame loop would run them.
                for (stepClock += kDt; stepClock >= 0.02f; stepClock -= 0.02f)
                    for (auto* c : magnets) c->FixedUpdate();
                const auto c2 = std::chrono::steady_clock::now();
                for (auto* c : magnets) c->Update();
                const auto d = std::chrono::steady_clock::now();
                // These three sums split up work done inside the scope; they are a breakdown of
                // the metered time, not an addition to it.
                motorSeconds += std::chrono::duration<double>(b - a).count();
                scanSeconds += std::chrono::duration<double>(c2 - b).count();
                flightSeconds += std::chrono::duration<double>(d - c2).count();
            }
            rt.Frame(kDt);
        };
        PetsMeter::installed = &meter;
        // 600 frames are 10 simulated seconds, slightly more than one full lap of the hero.
        for (int i = 0; i < 600; ++i) step();  // warm-up: searches, flights and lists reach their sizes
        // Only the measurements restart. The frame number, the step clock and the laid count run
        // on, so the measured part continues the warmed-up state without a jump.
        meter.Reset();
        motorSeconds = scanSeconds = flightSeconds = 0;
        created = 0;
        long frames = 0;
        double frameSeconds = 0;
        const long collectedBefore = laid;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const double before = meter.seconds;
            step();
            const auto t1 = std::chrono::steady_clock::now();
            frameSeconds += std::chrono::duration<double>(t1 - t0).count();
            // The reported time is what the meter gained during this step, not the whole frame.
            // The minimum time counts in the same measure: at 0.05 ms a frame, 3 s takes 60,000
            // frames.
            state.SetIterationTime(meter.seconds - before);
            ++frames;
        }
        // The meter is a local object, so the static pointer to it is cleared before it goes out
        // of scope.
        PetsMeter::installed = nullptr;
        // A snapshot after the last frame, not an average.
        int acting = 0;
        for (Pet* p : pets) acting += p->GetState() == PetState::DoPetAction;
        state.counters["pets_ms_per_frame"] = meter.seconds * 1000.0 / double(frames);
        state.counters["motors_ms"] = motorSeconds * 1000.0 / double(frames);
        state.counters["magnet_scans_ms"] = scanSeconds * 1000.0 / double(frames);
        state.counters["flights_ms"] = flightSeconds * 1000.0 / double(frames);
        state.counters["frame_ms"] = frameSeconds * 1000.0 / double(frames);
        // A total over the whole measured run, unlike the per-frame times above, so a single
        // allocation shows up as 1.
        state.counters["pet_allocs"] = double(meter.allocations);
        state.counters["units_created"] = double(created);
        // Every unit laid since the warm-up replaces one that left the taken list. The divisor is
        // simulated time: 50 units over 600 frames give 5 per second, however long the run really
        // took.
        state.counters["collected_per_s"] = double(laid - collectedBefore) / (double(frames) * kDt);
        state.counters["pets_fetching_at_end"] = acting;
        // These handles are static and outlive this call, so they are cleared while the runtime
        // still exists.
        LevelManager::playerMotor.Reset();
        GlobalPools::Instance.Reset();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_PetsInABusyArena)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

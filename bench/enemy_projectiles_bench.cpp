// Enemy projectiles and ground telegraphs: 100 enemy projectiles in flight (40 straight shots, 20
// tracing orbs, 20 lobs under their circles, 20 rising spikes) around a hero, and 40 more ground
// telegraphs growing in and shrinking out, all from the level's pools, kept topped up every
// frame. No navigation mesh (navigation is measured elsewhere). The frame includes the engine's
// own work (physics step, routines); the part of the enemy-AI budget of 0.4 ms a frame.
// Reported: ms a frame, and the objects created over 1 000 frames after warm-up (expected 0).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/projectiles/EnemyBullet.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/LevelManager.h"

using namespace engine;

namespace {

// One projectile kind: `id` is both the pool key that `WriteData` writes and the value `launch`
// branches on, so the three must agree; `inFlight` is how many units `frame` keeps taken from that
// pool.
struct Kind {
    const char* id;
    int inFlight;
};
constexpr Kind kKinds[] = {{"straight", 40}, {"orb", 20}, {"lob", 20}, {"spike", 20}};
constexpr int kTelegraphs = 40;      // besides the lobs' own circles
constexpr int kTelegraphFrames = 30; // each is held this long, then released

// Builds the JSON of one pooled projectile. The mesh path only resolves if the unit sits under
// "Pools": "Lob" gives "Pools/Lob/Mesh". `fields` is spliced in after the last default, so it must
// start with a comma.
std::string Unit(const std::string& name, const std::string& kind, const std::string& fields = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": ")" + kind + R"(", "mesh": "Pools/)" + name +
           R"(/Mesh", "speed": 8, "destroyAfter": 1.5)" + fields + R"(}], "children": [{"name": "Mesh"}]})";
}
std::string Pool(const std::string& id, const std::string& name) {
    return R"({"id": ")" + id + R"(", "pool": {"pool": ["Pools/)" + name + R"("], "poolHolder": "Pools", "sizeLimit": 1000}})";
}

// Writes the rig template and returns the folder to use as the runtime's data directory. The
// folder name is fixed, so a later run overwrites the same file.
std::string WriteData() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "arena-enemy-projectiles-bench";
    std::filesystem::create_directories(dir / "resources");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the runtime loads it.
    std::ofstream(dir / "resources/Rig.template.json") << R"({"root": {"name": "Rig", "children": [
      {"name": "Hero", "layer": 8, "components": [{"type": "Engine.CapsuleCollider"},
        {"type": "HealthyTarget", "maxHealth": 100000000, "flashOnDamage": false, "hasGotHitAnimation": false}]},
      {"name": "Telegraphs", "components": [{"type": "AttackIndicatorsHandler",
        "circularAttackIndicatorPool": {"pool": ["Telegraphs/Circle"], "poolHolder": "Telegraphs", "sizeLimit": 1000},
        "linearAttackIndicatorPool": {"pool": ["Telegraphs/Line"], "poolHolder": "Telegraphs", "sizeLimit": 1000}}],
       "children": [
        {"name": "Circle", "components": [{"type": "CircularAttackIndicator", "circleGraphicTransform": "Telegraphs/Circle/Graphic"}],
         "children": [{"name": "Graphic", "components": [{"type": "Engine.ShapeRenderer", "shape": "Disc", "radius": 1}]}]},
        {"name": "Line", "components": [{"type": "Engine.LineRenderer"}, {"type": "LinearAttackIndicator", "lineRenderer": "Telegraphs/Line"}]}]},
      {"name": "Pools", "components": [{"type": "LocalBulletPools", "bulletsPool": {"poolHolders": [)" +
                                                          Pool("straight", "Straight") + "," + Pool("orb", "Orb") + "," +
                                                          Pool("lob", "Lob") + "," + Pool("spike", "Spike") + R"(]}}],
       "children": [)" + Unit("Straight", "EnemyBullet") + "," +
                                                          Unit("Orb", "EnemyTracingBullet", R"(, "speed": 3)") + "," +
                                                          Unit("Lob", "EnemyObliqueProjectile") + "," +
                                                          Unit("Spike", "EnemyCircularGroundProjectile") + R"(]}]}})";
    return dir.string();
}

// Builds the rig, warms up, counts object growth, then times the same `frame` step. The library
// may call this several times to reach its minimum time, and each call repeats the whole setup.
void BM_EnemyProjectilesAndTelegraphs(benchmark::State& state) {
    RuntimeOptions o;
    o.dataDir = WriteData();
    Runtime rt(o);
    // These instances are static and outlast a `Runtime`, so a repeated call must not start with
    // the previous rig's objects.
    LocalBulletPools::Instance.Reset();
    AttackIndicatorsHandler::Instance.Reset();
    GameObject* rig = Instantiate(Resources::LoadTemplate("Rig"));
    auto* hero = rig->GetTransform()->Find("Hero")->GetGameObject()->GetComponent<HealthyTarget>();
    LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(hero);
    LocalBulletPools* pools = LocalBulletPools::Instance.Get();
    AttackIndicatorsHandler* telegraphs = AttackIndicatorsHandler::Instance.Get();

    int launched = 0;
    auto launch = [&](const char* id) {
        Bullet* b = pools->RequestBulletUnit(id).Get();
        auto* shot = dynamic_cast<EnemyBullet*>(b);
        if (!shot) return;
        // The counter is shared by all kinds, so consecutive launches spread round the ring, about
        // 17 to a full turn (6.28 / 0.37).
        const float a = static_cast<float>(launched++) * 0.37f;
        // At angle 0 the shot starts at (12, 1, 0) and the rotation below faces it along (0, 0,
        // 12), a quarter turn from the radius.
        const Vector3 ring{12 * std::cos(a), 1, 12 * std::sin(a)};
        // Spikes take a ground position instead of the hero as target, at half the ring's radius,
        // 6 units out.
        if (std::string_view(id) == "spike") {
            shot->Initialize(1, Vector3{ring.x * 0.5f, 0, ring.z * 0.5f}, nullptr, true, 1.2f, {});
            return;
        }
        // Straight shots fly across the arena past the hero; orbs and lobs come for it.
        shot->GetTransform()->SetPositionAndRotation(ring, Quaternion::LookRotation(Vector3{-ring.z, 0, ring.x}));
        shot->Initialize(1, hero, nullptr, false, false, false);
        shot->SetAlive(true);
    };
    // A telegraph on loan. `line` records which pool it came from, and the casts on release rely
    // on it.
    struct Held {
        Handle<AttackIndicator> indicator;
        int frames;
        bool line;
    };
    std::vector<Held> held;
    held.reserve(kTelegraphs);
    int nextTelegraph = 0;
    // Finished telegraphs go back before new ones are requested, so returned units are available
    // for reuse, and the engine steps last.
    auto frame = [&] {
        for (const Kind& k : kKinds) {
            auto* pool = pools->GetBulletPool(k.id);
            // The shortfall is read from the pool itself, so shots that ended in the last step are
            // replaced here: 37 straight shots out means three launches.
            for (int n = static_cast<int>(pool->takenUnits.size()); n < k.inFlight; ++n) launch(k.id);
        }
        for (size_t i = 0; i < held.size();) {
            // An entry pushed with 30 is released on the 30th later frame, half a second at this
            // step.
            if (--held[i].frames > 0) {
                ++i;
                continue;
            }
            if (held[i].line) telegraphs->ReleaseLinearIndicator(static_cast<LinearAttackIndicator*>(held[i].indicator.Get()));
            else telegraphs->ReleaseCircularIndicator(static_cast<CircularAttackIndicator*>(held[i].indicator.Get()));
            // The last entry fills the gap and `i` stays put, so the moved entry is still counted
            // down this frame.
            held[i] = held.back();
            held.pop_back();
        }
        while (static_cast<int>(held.size()) < kTelegraphs) {
            // One in four is a line, so 10 of the first 40. The counter has already advanced when
            // the position is computed: the first telegraph lands at (-3, 0, -2).
            const bool line = (nextTelegraph++ % 4) == 0;
            const Vector3 at{float(nextTelegraph % 9) - 4, 0, float(nextTelegraph % 7) - 3};
            AttackIndicator* t = line ? static_cast<AttackIndicator*>(telegraphs->RequestLinearIndicator(at, at + Vector3{0, 0, 6}, 1.5f))
                                      : telegraphs->RequestCircularIndicator(at, 1.5f);
            held.push_back({Handle<AttackIndicator>(t), kTelegraphFrames, line});
        }
        rt.Frame(1.0 / 60.0);
    };
    // Five simulated seconds, in which the telegraphs turn over about ten times, so pool growth
    // falls before the count.
    for (int i = 0; i < 300; ++i) frame();
    const size_t before = Object::LiveCount();
    for (int i = 0; i < 1000; ++i) frame();
    // This is a net figure: objects created and destroyed in between cancel out. The comparison
    // comes first because an unsigned subtraction would wrap if the count fell.
    state.counters["objects_created_in_1000_frames"] =
        static_cast<double>(Object::LiveCount() > before ? Object::LiveCount() - before : 0);
    for (auto _ : state) frame();
    int out = 0;
    for (const Kind& k : kKinds) out += static_cast<int>(pools->GetBulletPool(k.id)->takenUnits.size());
    // Read after an engine step with no top-up following, so it can be below 100.
    state.counters["projectiles_out"] = out;
    state.counters["telegraphs_out"] = static_cast<double>(telegraphs->circularAttackIndicatorPool.takenUnits.size() +
                                                           telegraphs->linearAttackIndicatorPool.takenUnits.size());
    // Cleared while `rt` is still alive, as it is destroyed only when the function returns.
    LevelManager::playerHealthy.Reset();
    LocalBulletPools::Instance.Reset();
    AttackIndicatorsHandler::Instance.Reset();
}
BENCHMARK(BM_EnemyProjectilesAndTelegraphs)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

// Benchmark of the hero's shooting: a gun over 300 registered enemies with 200 projectiles in
// flight at all times (140 plain, 40 penetrating that sweep a box every frame after their first
// contact, 20 ricochets that search around their first target), whole frames of the headless
// runtime. Targets: at most 0.5 ms a frame on one core, the weapon reading the registry at most 10
// times a second, and no projectile created after the warm-up (the pools' growth is counted).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/weapons/Bullet.h"
#include "combat/weapons/Weapon.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "level/run/LevelManager.h"

using namespace engine;

namespace {

constexpr int kEnemies = 300;
constexpr int kPlain = 140, kPenetrating = 40, kRicochet = 20;

std::string ShotTemplate(const std::string& kind, const std::string& fields) {
    return R"({"root": {"name": "Shot", "components": [{"type": ")" + kind +
           R"(", "mesh": "Body", "destroyAfter": 0.2)" + fields + R"(}], "children": [{"name": "Body"}]}})";
}

// A data folder of its own: the enemy, the three projectile kinds and the gun.
std::filesystem::path MakeData() {
    auto dir = std::filesystem::temp_directory_path() / ("arena-weapons-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "resources");
    std::ofstream(dir / "resources" / "Enemy.template.json") << R"({"root": {"name": "Enemy", "layer": 9, "components": [
      {"type": "Engine.SphereCollider", "radius": 0.5, "center": [0, 1, 0]},
      {"type": "HealthyTarget", "maxHealth": 2000000000, "flashOnDamage": false, "hasGotHitAnimation": false,
       "emitBloodOnHit": false, "dropBloodOnDeath": false, "damageTarget": "DamagePoint"},
      {"type": "Enemy"}], "children": [{"name": "DamagePoint", "position": [0, 1, 0]}]}})";
    std::ofstream(dir / "resources" / "Plain.template.json") << ShotTemplate("Bullet", "");
    std::ofstream(dir / "resources" / "Penetrating.template.json")
        << ShotTemplate("PenetratingBullet", R"(, "penetrationCount": 4, "enemiesLayer": 512)");
    std::ofstream(dir / "resources" / "Ricochet.template.json")
        << ShotTemplate("RicochetBullet", R"(, "enemiesLayer": 512)");
    std::ofstream(dir / "resources" / "Gun.template.json") << R"({"root": {"name": "Gun", "components": [
      {"type": "Gun", "baseDamage": 5, "baseAttackCooldown": 0.3, "bulletSpawnPoint": "Muzzle",
       "bulletsPool": {"pool": ["Bullets/Shot"], "poolHolder": "Bullets"}}],
      "children": [{"name": "Muzzle", "position": [0, 1, 0]},
        {"name": "Bullets", "children": [{"name": "Shot", "components": [{"type": "Bullet", "mesh": "Bullets/Shot/Body"}],
          "children": [{"name": "Body"}]}]}]}})";
    return dir;
}

RuntimeOptions Options(const std::filesystem::path& data) {
    RuntimeOptions o;
    o.dataDir = data.string();
    return o;
}

// One kind of projectile kept at `quota` in flight: a pool made ahead with room for the shots
// still lingering after their contact, each new shot launched from a ring of radius 25 at a random
// enemy. Growth of the pool is counted.
struct Volley {
    NorvoKit::DynamicPool<Bullet> pool;
    int quota = 0;
    int grown = 0;
    int launched = 0;

    void Make(const Template* t, int count, int inFlight) {
        quota = inFlight;
        std::deque<Handle<Bullet>> units;
        for (int i = 0; i < count; ++i) units.emplace_back(Instantiate(t)->GetComponent<Bullet>());
        pool.Construct(std::move(units), nullptr, true, 0, true);
        pool.Initialize();
        pool.OnNewUnitCreated.AddListener([this](Bullet*) { ++grown; });
    }
    int Flying() const {
        int n = 0;
        for (const auto& u : pool.takenUnits)
            if (Bullet* b = u.Get(); b && b->IsAlive()) ++n;
        return n;
    }
    void TopUp(const std::vector<Enemy*>& enemies) {
        for (int missing = quota - Flying(); missing > 0; --missing) {
            Bullet* b = pool.RequestUnit(nullptr, true, true).Get();
            if (!b) return;
            const float a = Random::Range(0.0f, 6.2831853f);
            const Vector3 from{25 * std::cos(a), 1, 25 * std::sin(a)};
            HealthyTarget* target = enemies[static_cast<size_t>(Random::Range(0, static_cast<int>(enemies.size())))]->GetHealthyTarget();
            b->GetTransform()->SetPositionAndRotation(
                from, Quaternion::LookRotation(target->GetDamageTarget()->Position() - from));
            b->Initialize(10, target, &pool, true, true, false);
            ++launched;
        }
    }
};

}  // namespace

static void BM_WeaponFrame(benchmark::State& state) {
    const auto data = MakeData();
    {
        Runtime rt(Options(data));
        GameObject* hero = GameObject::Create("Hero");
        auto* heroHealth = hero->AddComponent<HealthyTarget>();
        LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(heroHealth);
        LevelManager::playerMotor = Handle<NorvoKit::PlayerMotor>(hero->AddComponent<NorvoKit::PlayerMotor>());
        GameObject::Create("Registry")->AddComponent<EnemiesTracker>();

        // The enemies stand on a disc of radius 3 to 24 around the hero, a few inside the range.
        std::vector<Enemy*> enemies;
        const Template* enemyTemplate = Resources::LoadTemplate("Enemy");
        for (int i = 0; i < kEnemies; ++i) {
            const float r = 3 + 21 * std::sqrt(Random::Value());
            const float a = Random::Range(0.0f, 6.2831853f);
            Enemy* e = Instantiate(enemyTemplate, Vector3{r * std::cos(a), 0, r * std::sin(a)}, Quaternion::Identity())
                           ->GetComponent<Enemy>();
            e->SetIsTargetable(true);
            enemies.push_back(e);
        }
        auto* gun = Instantiate(Resources::LoadTemplate("Gun"), hero->GetTransform())->GetComponent<Gun>();
        gun->Activate();
        gun->OnEquip(true);

        Volley volleys[3];
        volleys[0].Make(Resources::LoadTemplate("Plain"), kPlain + 40, kPlain);
        volleys[1].Make(Resources::LoadTemplate("Penetrating"), kPenetrating + 15, kPenetrating);
        volleys[2].Make(Resources::LoadTemplate("Ricochet"), kRicochet + 10, kRicochet);
        auto topUp = [&] {
            for (Volley& v : volleys) v.TopUp(enemies);
        };
        // Warm-up: every pool has cycled, the gun fires, the registry sorts.
        for (int i = 0; i < 240; ++i) {
            topUp();
            rt.RunFrames(1);
        }
        int grownBefore = gun->bulletsPool.curPoolMaxSize;
        for (Volley& v : volleys) grownBefore += v.grown;

        long frames = 0, reads = 0, inFlight = 0, gunShots = 0;
        gun->OnAttacked.AddListener([&gunShots] { ++gunShots; });
        float lastDetection = gun->nextTargetDetectionTime;
        for (auto _ : state) {
            topUp();
            rt.RunFrames(1);
            ++frames;
            if (gun->nextTargetDetectionTime != lastDetection) {
                ++reads;
                lastDetection = gun->nextTargetDetectionTime;
            }
            state.PauseTiming();
            for (Volley& v : volleys) inFlight += v.Flying();
            state.ResumeTiming();
        }
        int grownAfter = gun->bulletsPool.curPoolMaxSize;
        for (Volley& v : volleys) grownAfter += v.grown;
        state.counters["registry_reads_per_s"] = static_cast<double>(reads) / (static_cast<double>(frames) / 60.0);
        state.counters["in_flight"] = static_cast<double>(inFlight) / static_cast<double>(frames);
        state.counters["created_after_warmup"] = grownAfter - grownBefore;
        state.counters["gun_shots_per_s"] = static_cast<double>(gunShots) / (static_cast<double>(frames) / 60.0);
        EnemiesTracker::UnregisterAllLiveEnemy();
        LevelManager::playerHealthy.Reset();
        LevelManager::playerMotor.Reset();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_WeaponFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();

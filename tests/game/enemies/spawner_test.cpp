// The breeder: throws per health step, the killing hit, the throw's landing, children joining the
// wave at the breeder's death, and a breeder back from its pool breeding afresh.

#include "combat/motors/CharacterMotor.h"
#include "engine/nav/NavMeshAgent.h"
#include "level/enemies/EnemySpawner.h"
#include "tests/game/modes/WavesFixture.h"

using namespace wavestest;

namespace {

class BreederTest : public WavesTest {
protected:
    // A level whose first wave is one breeder (pool 1) throwing runners (pool 0); the second
    // wave, after 5 s, is another breeder from the same pool.
    void OpenBreeder(float step, int count = 2) {
        const std::string breeder = R"({"name": "Breeder", "components": [
          {"type": "Engine.NavMeshAgent", "radius": 0.8}, {"type": "Engine.SphereCollider", "radius": 0.8}, {"type": "Engine.Animator"},
          {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false, "hasGotHitAnimation": false},
          {"type": "NorvoKit.NavCharacterMotor"}, {"type": "Enemy"},
          {"type": "EnemySpawner", "enemyPoolIndex": 0, "healthSpawnPercentage": )" + std::to_string(step) +
                                    R"(, "spawnCount": )" + std::to_string(count) +
                                    R"(, "throwForce": 2, "spawnYOffset": 1}]})";
        const std::string objects = std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
          {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
          {"name": "SpawnA", "position": [6, 0, 0]},
          {"name": "ShotCam", "active": false, "components": [{"type": "Engine.VirtualCamera"}]},
          {"name": "Pool", "children": [)" + Unit("Runner") + "," + breeder + R"(]},
          {"name": "Director", "components": [{"type": "WavesHandler", "deadReleaseDelay": 0.5,
            "waveCompletedCam": "ShotCam", "waveCompletedCinematicDuration": 0.1,
            "pools": [{"pool": ["Pool/Runner"], "poolHolder": "Pool"}, {"pool": ["Pool/Breeder"], "poolHolder": "Pool"}],
            "totalMonstersKilledSF": "Run/Kills", "totalCompletedWavesSF": "Run/Waves",
            "currentArenaIndexSF": "Run/Arena", "totalPlayedMinutesArenaF": "Run/MinutesAll",
            "spawnWaves": [)" + Wave(Group(Burst(1, 1))) + "," + Wave(Group(Burst(1, 1)), 5) + "]}]}";
        if (!opened_) {
            OpenLevel(objects);
            opened_ = true;
        } else {  // the level again from its first wave, with this breeder
            engine::PlayerPrefs::DeleteAll();
            rt.WriteData("scenes/Level1.scene.json", R"({"objects": [)" + objects + "]}");
            NorvoKit::ProgressManager::LoadLevel(1);
            rt.Frames(2);
        }
        rt.Frames(1);
        breeder_ = nullptr;
        for (Enemy* e : Live())
            if (e->GetComponent<EnemySpawner>()) breeder_ = e;
        ASSERT_NE(breeder_, nullptr);
    }
    EnemySpawner* Spawner() const { return breeder_->GetComponent<EnemySpawner>(); }
    void Hit(int damage) { breeder_->GetHealthyTarget()->TakeDamage(damage, true, false); }
    // Runners out of their pool.
    int Thrown() const { return static_cast<int>(Director()->pools[0].takenUnits.size()); }

    Enemy* breeder_ = nullptr;
    bool opened_ = false;
};

TEST_F(BreederTest, ThrowsOncePerHealthStepAndNeverFromTheKillingHit) {
    struct Case {
        float step;
        std::vector<int> hits;
        int throws;
        int remaining;
    };
    const Case cases[] = {
        {25, {10, 10, 10, 10, 10, 10, 10, 10, 10}, 3, 1},  // at 70, 40 and 10 percent
        {40, {10, 10, 10, 10, 10, 10, 10, 10, 10}, 2, 0},  // 100 / 40 = 2.5 rounds to 2 throws
        {25, {90}, 1, 3},                                  // one hit across three steps: one throw
        {25, {90, 5}, 1, 3},                               // the next step is below 0 now
        {25, {100}, 0, 4},                                 // the killing hit is heard with no health left
        {25, {20, 4, 1}, 1, 3},                            // 75 percent is the first threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + ", " + std::to_string(c.hits.size()) + " hits");
        OpenBreeder(c.step);
        for (int damage : c.hits) Hit(damage);
        EXPECT_EQ(Thrown(), 2 * c.throws);
        EXPECT_EQ(Spawner()->remainingSpawns, c.remaining);
        EXPECT_EQ(static_cast<int>(Spawner()->spawnedEnemies.size()), Thrown());
        breeder_ = nullptr;
    }
}

TEST_F(BreederTest, AThrownRunnerFliesItsArcThenLandsOnTheMeshAndChases) {
    OpenBreeder(25, 1);
    const engine::Vector3 from = breeder_->GetTransform()->Position();
    Hit(30);
    ASSERT_EQ(Thrown(), 1);
    Enemy* runner = Spawner()->spawnedEnemies[0].Get();
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(runner->GetMotor()->Agent()->Enabled()) << "no agent while in the air";
    EXPECT_NEAR(runner->GetTransform()->Position().y, from.y + 1, 1e-4f) << "the throw starts above the breeder";
    rt.Frames(15);
    EXPECT_GT(runner->GetTransform()->Position().y, from.y + 0.5f) << "mid-arc";
    rt.Frames(20);
    const engine::Vector3 landed = runner->GetTransform()->Position();
    EXPECT_NEAR(landed.y, 0, 0.15f);  // on the mesh, a hair above the floor
    // Landing point: the two agents' radii plus the gap from the breeder's centre.
    const float gap = engine::Vector3::Distance({landed.x, 0, landed.z}, {from.x, 0, from.z});
    EXPECT_NEAR(gap, 0.8f + 0.5f + 0.25f, 0.05f);
    EXPECT_TRUE(runner->GetMotor()->Agent()->Enabled());
    EXPECT_TRUE(runner->GetMotor()->IsChasing());
}

TEST_F(BreederTest, ChildrenAliveAtTheBreedersDeathJoinTheWaveOthersNeverCount) {
    OpenBreeder(25);
    Hit(30);
    ASSERT_EQ(Thrown(), 2);
    Enemy* early = Spawner()->spawnedEnemies[0].Get();
    Enemy* late = Spawner()->spawnedEnemies[1].Get();
    Kill(early);
    EXPECT_EQ(Spawner()->spawnedEnemies.size(), 1u);
    EXPECT_EQ(Director()->spawnedCounter, 1) << "a child killed before its breeder does not count for the wave";

    Kill(breeder_);
    EXPECT_EQ(Director()->spawnedCounter, 1) << "the live child took the breeder's place";
    EXPECT_EQ(Director()->CurrentWaveIndex(), 0);
    Kill(late);
    EXPECT_EQ(Director()->CurrentWaveIndex(), 1);
}

TEST_F(BreederTest, ABreederBackFromItsPoolBreedsAfresh) {
    OpenBreeder(40);
    Hit(45);
    Hit(41);  // both throws used
    ASSERT_EQ(Spawner()->remainingSpawns, 0);
    std::vector<Enemy*> children;
    for (auto& c : Spawner()->spawnedEnemies) children.push_back(c.Get());
    Kill(breeder_);
    for (Enemy* c : children) Kill(c);  // the first wave is done; the second brings the breeder back
    ASSERT_TRUE(rt.RunUntil([&] { return breeder_->GetGameObject()->ActiveSelf() && !breeder_->IsDead(); }, 900));
    EXPECT_EQ(Spawner()->remainingSpawns, 2);
    EXPECT_TRUE(Spawner()->spawnedEnemies.empty());

    // It throws again, and its new children (reused runners) count once when it dies.
    Hit(45);
    ASSERT_EQ(Spawner()->spawnedEnemies.size(), 2u);
    Kill(breeder_);
    EXPECT_EQ(Director()->spawnedCounter, 2);
    for (auto& c : std::vector<engine::Handle<Enemy>>(Spawner()->spawnedEnemies)) Kill(c.Get());
    EXPECT_EQ(Director()->spawnedCounter, 0);
}

}  // namespace

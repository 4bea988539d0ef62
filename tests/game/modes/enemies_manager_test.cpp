// The timed director's base: spawning by pool id, the run's kill count and its saved key, dead
// enemies back in their pool.

#include "engine/prefs/PlayerPrefs.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/EnemiesManager.h"
#include "tests/game/modes/WavesFixture.h"

using namespace wavestest;

namespace {
class EnemiesManagerTest : public WavesTest {
protected:
    void OpenTimed() {
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
          {"name": "Pool", "components": [{"type": "EnemyPool", "id": "grunt",
            "pool": {"pool": ["Pool/Grunt"], "poolHolder": "Pool", "flexibleSize": true}}],
           "children": [)" + Unit("Grunt") + R"(]},
          {"name": "Timed", "components": [{"type": "EnemiesManager", "enemyPools": ["Pool"], "allowSaveAndLoad": true,
            "deadReleaseDelay": 0.5, "totalMonstersKilledSF": "Run/Kills"}]})");
    }
    static EnemiesManager* Manager() { return EnemiesManager::BaseInstance.Get(); }
};
}  // namespace

TEST_F(EnemiesManagerTest, SpawnsByPoolIdCountsKillsUnderTheRunKeyAndReleasesTheDead) {
    OpenTimed();
    EnemiesManager* m = Manager();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isActive);

    Enemy* e = m->SpawnEnemy(0, {3, 0, 2});
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->GetGameObject()->ActiveSelf());
    EXPECT_EQ(e->GetPoolId(), "grunt");
    EXPECT_EQ(e->GetTransform()->Position().x, 3);
    EXPECT_TRUE(EnemiesTracker::IsRegistered(e));
    EXPECT_NE(m->SpawnEnemy("grunt", {0, 0, 4}), nullptr) << "the pool grows";

    log.Clear();
    EXPECT_EQ(m->SpawnEnemy("dragon", {0, 0, 0}), nullptr);
    EXPECT_EQ(m->SpawnEnemy(5, {0, 0, 0}), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, EnemiesManager::kPoolErrorMessage));

    int deaths = 0;
    m->OnEnemyDeath.AddListener([&](Enemy*) { ++deaths; });
    Kill(e);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(m->GetKillsCount(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SESSION_KILLS_COUNT"), 1);
    EXPECT_EQ(Number("Kills")->GetValue(), 1);
    EXPECT_FALSE(EnemiesTracker::IsRegistered(e));
    rt.Frames(100);
    EXPECT_FALSE(e->GetGameObject()->ActiveSelf()) << "back in its pool after sinking";

    // The count lives across reloads of the level until the end screen resets it.
    OpenTimed();
    EXPECT_EQ(Manager()->GetKillsCount(), 1);
    Manager()->ResetKillsCount();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SESSION_KILLS_COUNT", -1), 0);
    Manager()->ResetData();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SESSION_KILLS_COUNT"));
}

// A wave level's kill counter: an EnemiesManager with no pools, its CountKill wired to the wave
// director's enemy deaths. It counts every kill of the run under the run key (kept across a
// reload), leaves the lifetime kills to the director, and the dead still go back to the wave pools.
TEST_F(WavesTest, AWaveLevelsKillCounterCountsTheDirectorsKills) {
    const std::string wired = R"(, "OnEnemyDeath": [{"target": "KillCounter", "component": "EnemiesManager",
        "method": "CountKill", "useEventArgument": true}])";
    const std::string counter = R"({"name": "KillCounter", "components": [{"type": "EnemiesManager", "allowSaveAndLoad": true}]})";
    OpenWaves(Wave(Group(Burst(0, 2))) + "," + Wave(Group(Burst(1, 3)), 5), wired, counter);
    EnemiesManager* counted = EnemiesManager::BaseInstance.Get();
    ASSERT_NE(counted, nullptr);
    int deaths = 0;
    counted->OnEnemyDeath.AddListener([&](Enemy*) { ++deaths; });

    std::vector<Enemy*> first = Live();
    ASSERT_EQ(first.size(), 2u);
    KillAll();
    EXPECT_EQ(counted->GetKillsCount(), 2);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SESSION_KILLS_COUNT"), 2);
    EXPECT_EQ(Number("Kills")->GetValue(), 2) << "the director alone adds the lifetime kills";
    counted->CountKill(nullptr);
    EXPECT_EQ(counted->GetKillsCount(), 2) << "no enemy, no kill";
    ASSERT_TRUE(rt.RunUntil([] { return !Director()->IsShotPlaying(); }, 90));
    rt.Frames(100);
    for (Enemy* e : first) EXPECT_FALSE(e->GetGameObject()->ActiveSelf()) << "back in the wave's pool";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // Cut off mid-run: the reopened level counts on from the saved kills.
    Restart();
    ASSERT_NE(EnemiesManager::BaseInstance.Get(), nullptr);
    EXPECT_EQ(EnemiesManager::BaseInstance->GetKillsCount(), 2);
}

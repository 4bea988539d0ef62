// The spider robot: one robot at a time with the weapon held while it lives, the chase threshold
// (only the registry's nearest enemy, up to the squared range), the leap below the stopping
// distance, a lost target sending it back to the hero, the blast hurting targetable registered
// enemies only, a dead hero keeping the hold, and the placement without the mesh in reach.

#include <gtest/gtest.h>

#include <cmath>

#include "secondary/deployables/SpiderRobot.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

using engine::Vector3;

class SpiderRobotTest : public secondarytest::SecondaryTest {
protected:
    // Damage 5 + the data's 7.9 (12), blast 1 + 1, cooldown 30 s.
    SpiderRobotSpawner* Open() {
        Num("SpiderLevel");
        Num("SpiderTimer", 30);
        Num("SpiderDamage", 5);
        Num("SpiderSize", 1);
        WriteWeaponData("SpiderData", 2, 7.9f, 0, 0, 1);
        OpenArena(R"({"name": "Spider", "components": [{"type": "SpiderRobotSpawner", "levelSF": "W/SpiderLevel",
            "timerTF": "W/SpiderTimer", "weaponData": "Weapons2/SpiderData",
            "spiderRobotsPool": {"pool": ["Spider/R0"], "poolHolder": "Spider", "flexibleSize": true}}],
            "children": [{"name": "R0", "active": false, "components": [
              {"type": "Engine.NavMeshAgent", "speed": 6, "acceleration": 100, "radius": 0.3},
              {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 6},
              {"type": "SpiderRobot", "mesh": "Spider/R0/Body", "targetLayerMask": 512, "damageSF": "W/SpiderDamage",
               "explosionSizeSF": "W/SpiderSize"}],
              "children": [{"name": "Body", "components": [{"type": "Engine.Animator"},
                {"type": "SpiderRobotAnimator", "motor": "Spider/R0", "spiderMotor": "Spider/R0"}]}]}]})");
        return Find<SpiderRobotSpawner>("Spider");
    }
    SpiderRobot* Deploy(SpiderRobotSpawner* s) {
        Saved("SpiderLevel")->Set(1);
        SpiderRobot* r = s->spawnedSpider.Get();
        if (r) rt.RunUntil([r] { return !r->isDeploying; }, 60);
        return r;
    }
    Vector3 AtSqr(float sqrDistance, float angle) {
        const float d = std::sqrt(sqrDistance);
        return HeroPosition() + Vector3(d * std::cos(angle), 0, d * std::sin(angle));
    }
};

TEST_F(SpiderRobotTest, OneRobotAtATimeFollowsTheHeroWhileTheWeaponHolds) {
    SpiderRobotSpawner* s = Open();
    SpiderRobot* r = Deploy(s);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(s->isSpiderAlive);
    EXPECT_TRUE(s->IsOnHold());
    EXPECT_TRUE(r->isFollowPlayer);
    const float fromHero = (r->GetTransform()->Position() - HeroPosition()).Magnitude();
    EXPECT_LT(fromHero, 3);
    // A second activation while it lives spawns nothing.
    s->Activate();
    EXPECT_TRUE(s->shouldSpawn);
    EXPECT_EQ(s->spiderRobotsPool.takenUnits.size(), 1u);
    rt.Frames(120);
    EXPECT_FALSE(s->timerTickingEnum.IsValid());
    EXPECT_TRUE(r->isFollowPlayer);
}

TEST_F(SpiderRobotTest, ChasesOnlyTheNearestEnemyWithinRangeAndLeapsOntoItAndExplodes) {
    SpiderRobotSpawner* s = Open();
    SpiderRobot* r = Deploy(s);
    ASSERT_NE(r, nullptr);
    // Nearest beyond the range: nothing, even with another enemy inside it further down the list.
    Enemy* far = SpawnEnemy(AtSqr(240, 0), 100);
    rt.Frames(1);
    SortEnemies();
    r->FindNearestEnemy();
    EXPECT_EQ(r->GetTarget(), nullptr);
    EnemiesTracker::UnregisterLiveEnemy(far);
    Enemy* target = SpawnEnemy(AtSqr(100, 1), 100);
    Enemy* hidden = SpawnEnemy(target->GetTransform()->Position() + Vector3(1, 0, 0), 100);
    Enemy* big = SpawnEnemy(target->GetTransform()->Position() + Vector3(-1, 0, 0), 100, "", "",
                            R"({"type": "Engine.SphereCollider", "radius": 0.5}, {"type": "Engine.BoxCollider", "size": [1, 1, 1]})");
    rt.Frames(1);
    SortEnemies();
    hidden->SetIsTargetable(false);
    // Keep the others from being the nearest.
    EnemiesTracker::UnregisterLiveEnemy(big);
    r->FindNearestEnemy();
    ASSERT_EQ(r->GetTarget(), target);
    EnemiesTracker::RegisterLiveEnemy(big);
    EXPECT_FALSE(r->isFollowPlayer);
    int jumped = 0;
    r->OnJumped.AddListener([&] { ++jumped; });
    ASSERT_TRUE(rt.RunUntil([&] { return jumped > 0; }, 300));
    EXPECT_LT((target->GetTransform()->Position() - r->GetTransform()->Position()).SqrMagnitude(), 6.25f);
    ASSERT_TRUE(rt.RunUntil([&] { return !r->GetGameObject()->ActiveSelf(); }, 60));
    EXPECT_EQ(Health(target), 88);
    EXPECT_EQ(Health(big), 76);  // two colliders, two hits
    EXPECT_EQ(Health(hidden), 100);
    EXPECT_FALSE(s->isSpiderAlive);
    EXPECT_FALSE(s->IsOnHold());
    EXPECT_TRUE(s->timerTickingEnum.IsValid());
    EXPECT_TRUE(s->spiderRobotsPool.takenUnits.empty());
}

TEST_F(SpiderRobotTest, ALostTargetSendsItBackToTheHeroAndADeadHeroKeepsTheHold) {
    SpiderRobotSpawner* s = Open();
    SpiderRobot* r = Deploy(s);
    Enemy* e = SpawnEnemy(AtSqr(200, 0), 100);
    rt.Frames(1);
    SortEnemies();
    r->FindNearestEnemy();
    ASSERT_EQ(r->GetTarget(), e);
    e->SetIsTargetable(false);
    EXPECT_EQ(r->GetTarget(), nullptr);
    EXPECT_TRUE(r->isFollowPlayer);
    EXPECT_FALSE(e->invokeUnregisterEvent);
    EXPECT_EQ(e->OnUnregister.ListenerCount(), 0u);
    // The next one is leapt on while the hero lies dead: the weapon stays held.
    Enemy* next = SpawnEnemy(AtSqr(16, 2), 100);
    rt.Frames(1);
    SortEnemies();
    ASSERT_TRUE(rt.RunUntil([r, next] { return r->GetTarget() == next; }, 60));
    LevelManager::PlayerHealthy()->TakeDamage(1000, false, false);
    ASSERT_TRUE(rt.RunUntil([&] { return !r->GetGameObject()->ActiveSelf(); }, 300));
    EXPECT_FALSE(s->isSpiderAlive);
    EXPECT_TRUE(s->IsOnHold());
}

TEST_F(SpiderRobotTest, ARobotStartsBesideTheHeroOrOnItWithoutTheMeshInReach) {
    Open();
    const Vector3 onMesh = SpiderRobotSpawner::PlacementFor(Vector3(0, 0.5f, 0), engine::Vector2(1, 0));
    EXPECT_NEAR(onMesh.x, 2, 0.1f);
    const Vector3 off = SpiderRobotSpawner::PlacementFor(Vector3(100, 1, 100), engine::Vector2(1, 0));
    EXPECT_FLOAT_EQ(off.x, 100);
    EXPECT_FLOAT_EQ(off.y, 1);
}

}  // namespace

// The flame thrower robot: the range that starts the flame, how many sweeps a fire time gives, the
// damage cadence inside the box, the flame pausing and resuming mid-sweep, a level hold hiding
// the robot without starting a cooldown; a tick over more enemies than the burn pool holds.

#include <gtest/gtest.h>

#include "kit/pools/GlobalPools.h"
#include "secondary/area/FlameThrower.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

class FlameThrowerTest : public secondarytest::SecondaryTest {
protected:
    // Opens the arena with the robot (fields appended) and returns it, still locked.
    FlameThrower* Open(const std::string& fields = "", const std::string& objects = "") {
        Num("FlameLevel");
        Num("FlameTimer", 5);
        Num("FlameDamage", 7);
        OpenArena(R"({"name": "Flame", "components": [{"type": "FlameThrower", "levelSF": "W/FlameLevel",
            "timerTF": "W/FlameTimer", "attackDamageSF": "W/FlameDamage", "targetLayerMask": 512,
            "baseTransform": "Flame/Base", "GraphicTransform": "Flame/Base/Body", "baseY": 1)" + fields + R"(}],
            "children": [{"name": "Base", "children": [{"name": "Body"}]}]})" + objects);
        return Find<FlameThrower>("Flame");
    }
    // Unlocks the weapon (it fires at once) and runs until the robot is fully out.
    void Fire(FlameThrower* f) {
        Saved("FlameLevel")->Set(1);
        ASSERT_TRUE(rt.RunUntil([f] { return f->IsVisible(); }, 200));
    }
    engine::Vector3 Ahead(float distance) { return HeroPosition() + engine::Vector3(0, 0, distance); }
};

TEST_F(FlameThrowerTest, TheNearestEnemyStartsTheFlameAtTheRangeAndNotBeyond) {
    FlameThrower* f = Open(R"(, "collisionDetectionRangeSqr": 1)");
    Enemy* e = SpawnEnemy(Ahead(8));
    Fire(f);
    rt.Frames(3);
    EXPECT_FALSE(f->IsFiring());
    // Nothing comes within range: the robot stays out, searching, and the weapon held.
    rt.Frames(600);
    EXPECT_TRUE(f->IsActivated());
    EXPECT_TRUE(f->IsOnHold());
    EXPECT_TRUE(f->IsInvoking("FindNearestEnemies"));
    EXPECT_FALSE(f->timerTickingEnum.IsValid());
    // The edge, against the registry's squared distance of its last sort.
    SortEnemies();
    const float d2 = EnemiesTracker::SqrDistanceOf(e);
    f->collisionDetectionRangeSqr = d2 - 0.01f;
    f->FindNearestEnemies();
    EXPECT_FALSE(f->IsFiring());
    f->collisionDetectionRangeSqr = d2;
    f->FindNearestEnemies();
    EXPECT_TRUE(f->IsFiring());
}

TEST_F(FlameThrowerTest, AFireTimeOfTwoAndAHalfSweepsThreeTimesThenShrinksAndStartsTheCooldown) {
    FlameThrower* f = Open(R"(, "fireDuration": 2.5, "fullOscillationDuration": 1, "stopCooldown": 1)");
    SpawnEnemy(Ahead(3), 100000);
    Fire(f);
    ASSERT_TRUE(rt.RunUntil([f] { return f->IsFiring(); }, 60));
    rt.Frames(174);  // 2.9 s: the third sweep still runs
    EXPECT_TRUE(f->rotatingIEnum.IsValid());
    rt.Frames(12);  // 3.1 s: done
    EXPECT_FALSE(f->rotatingIEnum.IsValid());
    EXPECT_FALSE(f->IsFiring());
    EXPECT_TRUE(f->IsOnHold());
    // stopCooldown, then a second of shrinking, then the release.
    ASSERT_TRUE(rt.RunUntil([f] { return !f->IsActivated(); }, 200));
    EXPECT_FALSE(f->IsOnHold());
    EXPECT_TRUE(f->timerTickingEnum.IsValid());
    EXPECT_FALSE(f->GraphicTransform->GetGameObject()->ActiveSelf());
}

TEST_F(FlameThrowerTest, AnEnemyInTheBoxIsBurntOnceASecondAndANewcomerWaitsForTheNextHit) {
    WriteWeaponData("Torch", 2, 3, 0, 0, 0);
    FlameThrower* f = Open(R"(, "rotateAngle": 0, "fireDuration": 30, "weaponData": "Weapons2/Torch")");
    Enemy* first = SpawnEnemy(Ahead(3), 1000);
    Fire(f);
    ASSERT_TRUE(rt.RunUntil([f] { return f->IsFiring(); }, 60));
    rt.Frames(2);
    EXPECT_EQ(f->DamagePerHit(), 10);
    EXPECT_EQ(Health(first), 1000 - 10);  // 7 from the weapon's number, 3 from the data
    Enemy* second = SpawnEnemy(Ahead(4), 1000);
    rt.Frames(30);
    EXPECT_EQ(Health(second), 1000);  // not at once
    rt.Frames(35);                    // about 1.1 s after the first hit
    EXPECT_EQ(Health(first), 1000 - 20);
    EXPECT_EQ(Health(second), 1000 - 10);
}

TEST_F(FlameThrowerTest, TheFlamePausesWithNoEnemyInRangeAndResumesWhileTheSweepGoesOn) {
    FlameThrower* f = Open(R"(, "fireDuration": 30)");
    Enemy* e = SpawnEnemy(Ahead(3), 100000);
    Fire(f);
    ASSERT_TRUE(rt.RunUntil([f] { return f->IsFiring(); }, 60));
    EnemiesTracker::UnregisterLiveEnemy(e);
    ASSERT_TRUE(rt.RunUntil([f] { return !f->IsFiring(); }, 40));  // the next search, within half a second
    EXPECT_TRUE(f->rotatingIEnum.IsValid());
    EnemiesTracker::RegisterLiveEnemy(e);
    SortEnemies();
    ASSERT_TRUE(rt.RunUntil([f] { return f->IsFiring(); }, 40));
    EXPECT_TRUE(f->rotatingIEnum.IsValid());
}

TEST_F(FlameThrowerTest, ALevelHoldStopsTheFlameAndHidesTheRobotWithoutACooldown) {
    FlameThrower* f = Open(R"(, "fireDuration": 30, "stopCooldown": 0.5)");
    SpawnEnemy(Ahead(3), 100000);
    Fire(f);
    ASSERT_TRUE(rt.RunUntil([f] { return f->IsFiring(); }, 60));
    Hub()->HoldLevel();
    EXPECT_FALSE(f->IsFiring());
    EXPECT_FALSE(f->IsUnlocked());
    EXPECT_TRUE(f->IsUsedThisRound());
    ASSERT_TRUE(rt.RunUntil([f] { return !f->IsActivated(); }, 120));
    EXPECT_FALSE(f->timerTickingEnum.IsValid());
    EXPECT_FALSE(f->rotatingIEnum.IsValid());
    EXPECT_FALSE(f->GraphicTransform->GetGameObject()->ActiveSelf());
    rt.Frames(60);
    EXPECT_FALSE(f->IsActivated());  // the search that was pending has been cancelled
}

}  // namespace

TEST_F(FlameThrowerTest, ATickOverMoreEnemiesThanBurnsBurnsEveryEnemyAndStopsAskingTheEmptyPool) {
    GlobalPools::Instance.Reset();
    // Two burn effects in all (one made, one grown), for four enemies in the box.
    FlameThrower* f = Open(R"(, "rotateAngle": 0, "fireDuration": 30, "burnVFXPoolID": "burn")",
                           R"(, {"name": "Pools", "components": [{"type": "GlobalPools", "sceneObjectPool": {"poolHolders": [
                 {"id": "burn", "pool": {"pool": ["Pools/Burn"], "poolHolder": "Pools", "sizeLimit": 2}}]}}],
               "children": [{"name": "Burn", "components": [{"type": "PoolUnit"}]}]})");
    std::vector<Enemy*> burnt;
    for (float z : {1.5f, 2.5f, 3.5f, 4.5f}) burnt.push_back(SpawnEnemy(Ahead(z), 1000));
    Fire(f);
    ASSERT_TRUE(rt.RunUntil([&] { return Health(burnt.back()) < 1000; }, 120));
    for (Enemy* e : burnt) EXPECT_EQ(Health(e), 1000 - 7);
    NorvoKit::DynamicPool<engine::GameObject>* pool = GlobalPools::Instance->GetSceneObjectPool("burn");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetAllTakenUnits().size(), 2u);
    EXPECT_FALSE(pool->CanRequest());
    // The empty pool was not asked for the other two (each refusal writes a line).
    for (const std::string& line : Messages()) EXPECT_EQ(line.find("available units"), std::string::npos) << line;
    GlobalPools::Instance.Reset();
}

// The meteor shower: the volley's size (halves to even, an empty volley), the damage summed before
// truncating, the wait for a first enemy, the release after the last impact (not with a dead
// hero), one callback per reused meteor, and landing points with and without the mesh in reach.

#include <gtest/gtest.h>

#include <cmath>

#include "secondary/area/MeteoroidSpawner.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

using engine::Vector3;

class MeteorTest : public secondarytest::SecondaryTest {
protected:
    // Damage 2.5 + the data's 2.5, radius 1.5 + 0.5, a fall of 0.5 s, two meteors in the pool.
    MeteoroidSpawner* Open(float count) {
        Num("MeteorLevel");
        Num("MeteorTimer", 30);
        Num("MeteorCount", count, R"(, "allowNegativeValues": true)");
        Num("MeteorDamage", 2.5f);
        Num("MeteorSize", 1.5f);
        WriteWeaponData("MeteorData", 2, 2.5f, 0, 0, 0.5f);
        const std::string meteor = R"({"type": "Meteoroid", "targetLayerMask": 512, "explosionVFXID": "noSuchPool",
            "movementTimeRange": {"Min": 0.5, "Max": 0.5}, "movementMotionType": {"Easing": "Linear"}})";
        OpenArena(R"({"name": "Meteors", "components": [{"type": "MeteoroidSpawner", "levelSF": "W/MeteorLevel",
            "timerTF": "W/MeteorTimer", "weaponData": "Weapons2/MeteorData", "spawnCount": "W/MeteorCount",
            "damageSF": "W/MeteorDamage", "explosionSizeSF": "W/MeteorSize",
            "meteoroidPool": {"pool": ["Meteors/M0", "Meteors/M1"], "poolHolder": "Meteors", "flexibleSize": true}}],
            "children": [{"name": "M0", "components": [)" + meteor + R"(]}, {"name": "M1", "components": [)" + meteor +
                  "]}]}");
        Saved("MeteorCount")->Set(count);  // a table reopens the level over the loaded number
        return Find<MeteoroidSpawner>("Meteors");
    }
};

TEST_F(MeteorTest, TheVolleyIsTheNearestIntegerOfTheCount) {
    struct Case {
        float count;
        int meteors;
    } cases[] = {{3.5f, 4}, {2.5f, 2}, {1.4f, 1}, {0.4f, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        MeteoroidSpawner* m = Open(c.count);
        SpawnEnemy(HeroPosition() + Vector3(8, 0, 8), 1000);
        Saved("MeteorLevel")->Set(1);
        rt.Frames(1);
        EXPECT_EQ(static_cast<int>(m->meteoroidPool.takenUnits.size()), c.meteors);
        EXPECT_EQ(m->intactMeteoroids, c.meteors);
        // An empty volley lets the weapon go: its cooldown runs.
        EXPECT_EQ(m->IsOnHold(), c.meteors > 0);
        EXPECT_EQ(m->timerTickingEnum.IsValid(), c.meteors == 0);
        Saved("MeteorLevel")->Set(0);
    }
}

TEST_F(MeteorTest, WaitsForAnEnemyThenDropsOnTheRingAndReleasesAfterTheLastImpact) {
    MeteoroidSpawner* m = Open(2);
    Saved("MeteorLevel")->Set(1);
    rt.Frames(30);
    EXPECT_TRUE(m->IsOnHold());
    EXPECT_TRUE(m->IsWaitingForEnemy());
    EXPECT_TRUE(m->meteoroidPool.takenUnits.empty());
    const Vector3 hero = HeroPosition();
    // Right under a meteor's landing point the enemy takes 2.5 + 2.5 = 5 (summed, then truncated).
    Enemy* e = SpawnEnemy(hero + Vector3(30, 0, 0), 1000);
    rt.Frames(2);
    ASSERT_EQ(m->meteoroidPool.takenUnits.size(), 2u);
    EXPECT_FALSE(m->IsWaitingForEnemy());
    std::vector<Vector3> landings;
    for (const auto& unit : m->meteoroidPool.takenUnits) {
        Meteoroid* meteor = unit.Get();
        EXPECT_NEAR(meteor->GetTransform()->Position().y, hero.y + 10, 0.5f);
        landings.push_back(meteor->target);
        const Vector3 flat(meteor->target.x - hero.x, 0, meteor->target.z - hero.z);
        EXPECT_NEAR(flat.Magnitude(), 3, 0.05f);
    }
    e->GetTransform()->SetPosition(landings[0]);
    rt.Frames(20);
    EXPECT_TRUE(m->IsOnHold());
    rt.Frames(20);  // both have landed
    // One or both meteors (when their landing points lie close) hit it for 5.
    EXPECT_TRUE(Health(e) == 995 || Health(e) == 990) << Health(e);
    EXPECT_FALSE(m->IsOnHold());
    EXPECT_TRUE(m->timerTickingEnum.IsValid());
    EXPECT_TRUE(m->meteoroidPool.takenUnits.empty());
    EXPECT_EQ(m->intactMeteoroids, 0);
}

TEST_F(MeteorTest, AReusedMeteorCallsBackOncePerVolleyAndADeadHeroKeepsTheHold) {
    MeteoroidSpawner* m = Open(1);
    SpawnEnemy(HeroPosition() + Vector3(30, 0, 0), 1000);
    Meteoroid* meteor = m->meteoroidPool.pool.front().Get();
    ASSERT_NE(meteor, nullptr);
    int impacts = 0, explosions = 0;
    meteor->OnImpact.AddListener([&](Meteoroid*) { ++impacts; });
    meteor->OnExplosion.AddListener([&](Meteoroid*) { ++explosions; });
    Saved("MeteorLevel")->Set(1);
    rt.Frames(40);
    ASSERT_EQ(impacts, 1);
    EXPECT_EQ(meteor->OnImpact.ListenerCount(), 1u);  // the spawner let go of it
    EXPECT_EQ(meteor->OnExplosion.ListenerCount(), 1u);
    // The next volley of two takes the other unit first, then this one again.
    Saved("MeteorCount")->Set(2);
    m->Activate();
    rt.Frames(40);
    EXPECT_EQ(impacts, 2);
    EXPECT_EQ(explosions, 2);
    EXPECT_EQ(m->intactMeteoroids, 0);
    // With the hero dead at the last impact the weapon stays held.
    m->Activate();
    LevelManager::PlayerHealthy()->TakeDamage(1000, false, false);
    rt.Frames(40);
    EXPECT_EQ(m->intactMeteoroids, 0);
    EXPECT_TRUE(m->IsOnHold());
}

TEST_F(MeteorTest, ALandingPointOffTheMeshIsTheRingPointItself) {
    MeteoroidSpawner* m = Open(1);
    const Vector3 hero = HeroPosition();
    // Within reach: the inner mesh's nearest point; far out: the unsampled ring point.
    const Vector3 onMesh = m->LandingPoint(hero, engine::Vector2(3, 0));
    EXPECT_NEAR(onMesh.x, hero.x + 3, 0.1f);
    EXPECT_LT(std::abs(onMesh.y), 0.3f);
    const Vector3 off = m->LandingPoint(Vector3(100, 1, 100), engine::Vector2(3, 0));
    EXPECT_FLOAT_EQ(off.x, 103);
    EXPECT_FLOAT_EQ(off.y, 2);
    EXPECT_FLOAT_EQ(off.z, 100);
}

}  // namespace

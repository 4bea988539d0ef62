// The tornado: when its ticks come, the damage of a tick (each term truncated), which enemies a
// killing tick lifts (flying and resisting ones stay down), lifted and spinning enemies taking no
// further damage and dropping out in the frame their spin ends, a level hold releasing them all,
// and smart movement chasing only within its squared range.

#include <gtest/gtest.h>

#include "secondary/area/Tornado.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

class TornadoTest : public secondarytest::SecondaryTest {
protected:
    // The tornado stays on the hero unless `fields` say otherwise: no wander, no push.
    Tornado* Open(const std::string& fields = "", float ownDamage = 20.7f) {
        Num("TornadoLevel");
        Num("TornadoTimer", 5);
        Num("TornadoDamage", ownDamage);
        Num("TornadoDuration", 30);
        WriteWeaponData("Twister", 2, 9.9f, 0, 0, 0);
        OpenArena(R"({"name": "Tornado", "components": [{"type": "Tornado", "levelSF": "W/TornadoLevel",
            "timerTF": "W/TornadoTimer", "weaponData": "Weapons2/Twister", "enemyDamageAmountSF": "W/TornadoDamage",
            "tornadoDurationSF": "W/TornadoDuration", "targetEnemyLayerMask": 512, "movementSpeed": 0,
            "spawnPosOffsetRange": {"Min": 0, "Max": 0}, "enemySpinDuration": 2, "enemyFallingDuration": 0.4,
            "tornadoGO": "Tornado/Funnel", "tornadoCollider": "Tornado/Funnel", "tornadoRb": "Tornado/Funnel")" +
                  fields + R"(}],
            "children": [{"name": "Funnel", "active": false, "components": [
              {"type": "Engine.Rigidbody", "useGravity": false, "freezeRotation": true},
              {"type": "Engine.CapsuleCollider", "radius": 1.5, "height": 4, "center": [0, 2, 0], "isTrigger": true}]}]})");
        return Find<Tornado>("Tornado");
    }
    void Fire(Tornado* t) {
        Saved("TornadoLevel")->Set(1);
        ASSERT_TRUE(t->IsActivated());
    }
    // The damage capsule runs from the low corner of the funnel's bounds to the high one, so
    // enemies on the ground are inside it near the low corner (1.5 units back on x and z).
    engine::Vector3 InCapsule(int i) {
        return HeroPosition() + engine::Vector3(-1.3f + 0.35f * static_cast<float>(i % 3), 0, -1.3f + 0.35f * static_cast<float>(i / 3));
    }
};

TEST_F(TornadoTest, TicksStartHalfASecondAfterFormingThenComeFiveTimesASecond) {
    Tornado* t = Open();
    Enemy* e = SpawnEnemy(InCapsule(0), 100000);
    Fire(t);
    EXPECT_EQ(t->DamagePerTick(), 29);  // 20.7 and 9.9, each truncated
    rt.Frames(27);                      // 0.45 s
    EXPECT_EQ(Health(e), 100000);
    rt.Frames(6);  // 0.55 s
    EXPECT_EQ(Health(e), 100000 - 29);
    rt.Frames(60);
    const int ticks = (100000 - Health(e)) / 29;
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 6);
}

TEST_F(TornadoTest, AKillingTickLiftsOnlyGroundedEnemiesThatDoNotResist) {
    struct Case {
        const char* what;
        int health;
        std::string enemy, motor;
        bool dies, lifted;
    } cases[] = {
        {"killed", 29, "", "", true, true},
        {"survives", 30, "", "", false, false},
        {"flying", 29, R"(, "isFlyingEnemy": true)", "", true, false},
        {"resists", 29, "", R"(, "pushBackResistance": 0.2)", true, false},
        {"resists at the limit", 29, "", R"(, "pushBackResistance": 0.1)", true, true},
    };
    Tornado* t = Open();
    std::vector<Enemy*> enemies;
    for (size_t i = 0; i < std::size(cases); ++i)
        enemies.push_back(SpawnEnemy(InCapsule(static_cast<int>(i)), cases[i].health, cases[i].enemy, cases[i].motor));
    Fire(t);
    rt.Frames(33);  // the first tick
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(enemies[i]->GetHealthyTarget()->IsDead(), cases[i].dies);
        EXPECT_EQ(t->IsSpinning(enemies[i]), cases[i].lifted);
        EXPECT_EQ(enemies[i]->GetTransform()->Parent() == t->tornadoGO->GetTransform(), cases[i].lifted);
    }
    // The lift raises the enemy into the funnel.
    rt.Frames(30);
    EXPECT_GT(enemies[0]->GetTransform()->Position().y, 0.9f);
}

TEST_F(TornadoTest, SpinnersTakeNoDamageAndSpentRecordsDropOutInTheSameFrame) {
    Tornado* t = Open();
    Enemy* a = SpawnEnemy(InCapsule(0), 1000);
    Enemy* b = SpawnEnemy(InCapsule(1), 1000);
    Enemy* c = SpawnEnemy(InCapsule(2), 1000);
    Fire(t);
    for (Enemy* e : {a, b}) {
        e->GetTransform()->SetParent(t->tornadoGO->GetTransform(), true);
        t->enemiesSpinAroundTornado.push_back({engine::Handle<Enemy>(e), 0});  // spent
    }
    c->GetTransform()->SetParent(t->tornadoGO->GetTransform(), true);
    t->enemiesSpinAroundTornado.push_back({engine::Handle<Enemy>(c), 5});
    const engine::Vector3 before = c->GetTransform()->Position();
    rt.Frames(1);
    ASSERT_EQ(t->enemiesSpinAroundTornado.size(), 1u);
    EXPECT_EQ(t->enemiesSpinAroundTornado[0].enemy.Get(), c);
    EXPECT_LT(t->enemiesSpinAroundTornado[0].remainingTime, 5);
    EXPECT_NE(c->GetTransform()->Position(), before);  // still turning that frame
    EXPECT_EQ(a->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(b->GetTransform()->Parent(), nullptr);
    rt.Frames(40);
    EXPECT_EQ(Health(c), 1000);  // a spinner is never hit
    EXPECT_LT(Health(a), 1000);
}

TEST_F(TornadoTest, ALevelHoldEndsTheTornadoAndDropsEveryLiftedEnemy) {
    Tornado* t = Open();
    Enemy* e = SpawnEnemy(InCapsule(0), 29);
    Fire(t);
    rt.Frames(60);
    ASSERT_TRUE(t->IsSpinning(e));
    Hub()->HoldLevel();
    EXPECT_FALSE(t->IsActivated());
    EXPECT_TRUE(t->enemiesSpinAroundTornado.empty());
    EXPECT_EQ(e->GetTransform()->Parent(), nullptr);
    EXPECT_FALSE(t->IsInvoking("GiveDamageToNearbyEnemies"));
    EXPECT_FALSE(t->formingTornadoEnum.IsValid());
    rt.Frames(30);  // the fall
    EXPECT_FLOAT_EQ(e->GetTransform()->Position().y, 0);
    EXPECT_FALSE(t->timerTickingEnum.IsValid());
}

TEST_F(TornadoTest, SmartMovementChasesTheNearestEnemyOnlyWithinTheSquaredRange) {
    for (float rangeSqr : {16.0f, 36.0f}) {  // the enemy 5 units away: wander, then chase
        SCOPED_TRACE(rangeSqr);
        Tornado* t = Open(R"(, "smartMovement": true, "movementSpeed": 10, "enemyDetectionRangeSqr": )" + std::to_string(rangeSqr));
        Enemy* e = SpawnEnemy(HeroPosition() + engine::Vector3(0, 0, 5));
        rt.Frames(1);
        SortEnemies();
        ASSERT_NEAR(EnemiesTracker::SqrDistanceOf(e), 25, 1.5f);
        Fire(t);
        t->CancelInvoke("UpdateMovementDir");
        t->movementDir = HeroPosition() + engine::Vector3(0, 0, -10);  // the wander point behind the hero
        rt.Frames(3);
        const float vz = t->tornadoRb->Velocity().z;
        if (rangeSqr > 25) EXPECT_GT(vz, 0);
        else EXPECT_LT(vz, 0);
        Saved("TornadoLevel")->Set(0);
        EnemiesTracker::UnregisterAllLiveEnemy();
    }
}

}  // namespace

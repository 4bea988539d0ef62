// The jetpack: its phases and their timing, the immunity window, the loot magnet kept on the ground
// and widened while airborne and restored on landing, the landing's push within range ignoring
// resistance, a landing spot with no mesh in reach, and a level hold in flight.

#include <gtest/gtest.h>

#include "combat/health/Healthy.h"
#include "combat/hero/Player.h"
#include "rewards/loot/LootCollector.h"
#include "secondary/area/Jetpack.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

class JetpackTest : public secondarytest::SecondaryTest {
protected:
    // Hover 3 s: 1 from the weapon's number, 2 from the data's "Duration".
    Jetpack* Open(const std::string& fields = "") {
        Num("JetLevel");
        Num("JetTimer", 20);
        Num("JetHover", 1);
        WriteWeaponData("Jet", 2, 0, 2, 0, 0);
        OpenArena(R"({"name": "Jetpack", "components": [{"type": "Jetpack", "levelSF": "W/JetLevel",
            "timerTF": "W/JetTimer", "weaponData": "Weapons2/Jet", "hoveringDurationSF": "W/JetHover",
            "floatingYRange": {"Min": 3, "Max": 4}, "pushBackDetectionRangeSqr": 9,
            "jetpackGO": "Jetpack/Model", "landVFX": "Jetpack/Land")" + fields + R"(}],
            "children": [{"name": "Model"}, {"name": "Land", "active": false}]})");
        rt.Frames(30);  // the hero settles on the ground
        return Find<Jetpack>("Jetpack");
    }
    static engine::Transform* Hero() { return LevelManager::PlayerHealthy()->GetTransform(); }
    static LootCollector* Magnet() { return LevelManager::Player()->GetLootCollector(); }
};

TEST_F(JetpackTest, TheHeroRisesHoversAndLandsInAboutFourSecondsImmuneForTheFirstThree) {
    Jetpack* j = Open();
    const float ground = Hero()->Position().y;
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    Saved("JetLevel")->Set(1);
    EXPECT_TRUE(j->IsOnHold());
    EXPECT_TRUE(hero->IsImmune());
    EXPECT_TRUE(j->jetpackGO->ActiveSelf());
    EXPECT_FLOAT_EQ(LevelManager::PlayerMotor()->GetCurrentMovementSpeed(), 12);
    rt.Frames(36);  // 0.6 s: up
    EXPECT_FALSE(j->isRisingUp);
    EXPECT_TRUE(j->isHovering);
    EXPECT_GT(Hero()->Position().y, 2.9f);
    EXPECT_FLOAT_EQ(Magnet()->offsetY, -3.5f);
    EXPECT_FLOAT_EQ(Magnet()->currentDetectionRadius, 4.5f);
    rt.Frames(138);  // 2.9 s from the activation
    EXPECT_TRUE(hero->IsImmune());
    rt.Frames(12);  // 3.1 s: the immunity is over, the hero still hovers
    EXPECT_FALSE(hero->IsImmune());
    EXPECT_TRUE(j->isHovering);
    rt.Frames(30);  // 3.6 s: landing
    EXPECT_TRUE(j->isLanding);
    EXPECT_FALSE(LevelManager::PlayerMotor()->IsControllable());
    rt.Frames(30);  // 4.1 s: down
    EXPECT_FALSE(j->IsAirborne());
    EXPECT_FALSE(j->IsOnHold());
    EXPECT_TRUE(j->timerTickingEnum.IsValid());
    EXPECT_NEAR(Hero()->Position().y, ground, 0.3f);
    EXPECT_FLOAT_EQ(Magnet()->offsetY, 0);
    EXPECT_FLOAT_EQ(Magnet()->currentDetectionRadius, 3);
    EXPECT_FLOAT_EQ(LevelManager::PlayerMotor()->GetCurrentMovementSpeed(), 6);
    EXPECT_TRUE(LevelManager::PlayerMotor()->IsControllable());
    EXPECT_FALSE(j->jetpackGO->ActiveSelf());
    EXPECT_TRUE(j->landVFX->ActiveSelf());
}

TEST_F(JetpackTest, TheLandingPushesEnemiesWithinRangeWhateverTheirResistance) {
    Jetpack* j = Open(R"(, "landingOffset": 0)");
    Saved("JetLevel")->Set(1);
    rt.Frames(150);  // hovering
    // Squared distances 1, 4 and 20 at the landing spot under the hero.
    const engine::Vector3 at(Hero()->Position().x, 0, Hero()->Position().z);
    Enemy* e1 = SpawnEnemy(at + engine::Vector3(1, 0, 0), 30, "", R"(, "pushBackResistance": 1)");
    Enemy* e2 = SpawnEnemy(at + engine::Vector3(0, 0, -2));
    Enemy* e3 = SpawnEnemy(at + engine::Vector3(-4.47f, 0, 0));
    const engine::Vector3 p1 = e1->GetTransform()->Position(), p2 = e2->GetTransform()->Position(),
                          p3 = e3->GetTransform()->Position();
    ASSERT_TRUE(rt.RunUntil([j] { return !j->IsAirborne(); }, 200));
    SortEnemies();
    rt.Frames(20);
    auto horizontal = [](engine::Vector3 a, engine::Vector3 b) { return engine::Vector2(a.x - b.x, a.z - b.z).Magnitude(); };
    EXPECT_NEAR(horizontal(e1->GetTransform()->Position(), p1), 2.5f, 0.3f);
    EXPECT_NEAR(horizontal(e2->GetTransform()->Position(), p2), 2.5f, 0.3f);
    EXPECT_LT(horizontal(e3->GetTransform()->Position(), p3), 0.1f);
}

TEST_F(JetpackTest, WithNoMeshInReachTheHeroComesDownWhereItHovers) {
    Jetpack* j = Open();
    const float ground = Hero()->Position().y;
    Saved("JetLevel")->Set(1);
    rt.Frames(60);
    // Carried far beyond the arena while hovering (gravity is off in flight).
    engine::Vector3 far = Hero()->Position();
    far.x = 200;
    Hero()->SetPosition(far);
    ASSERT_TRUE(rt.RunUntil([j] { return j->isLanding; }, 300));
    EXPECT_FLOAT_EQ(j->landPos.x, Hero()->Position().x);
    EXPECT_FLOAT_EQ(j->landPos.y, ground);
    ASSERT_TRUE(rt.RunUntil([j] { return !j->IsAirborne(); }, 60));
    EXPECT_FLOAT_EQ(Hero()->Position().y, ground);
    EXPECT_FALSE(j->IsOnHold());
}

TEST_F(JetpackTest, ALevelHoldInFlightLeavesTheLandingWaitingUntilTheWeaponIsBack) {
    Jetpack* j = Open();
    Saved("JetLevel")->Set(1);
    rt.Frames(90);
    Hub()->HoldLevel();
    EXPECT_FALSE(j->IsUnlocked());
    rt.Frames(300);  // the hover wait ends; the landing cannot move the hero
    EXPECT_TRUE(j->isLanding);
    EXPECT_GT(Hero()->Position().y, 2.5f);
    Hub()->UnholdLevel();
    rt.Frames(2);
    EXPECT_FALSE(j->IsAirborne());
    EXPECT_NEAR(Hero()->Position().x, j->landPos.x, 0.01f);
    EXPECT_FALSE(j->IsOnHold());
    EXPECT_TRUE(LevelManager::PlayerMotor()->IsControllable());
}

}  // namespace

// The fan blades: the hit cadence, the first hit after a spell with nobody in reach, the knock-back
// by resistance, and the weapon's listeners surviving a switch off and on without doubling.

#include <gtest/gtest.h>

#include "secondary/area/FanBlades.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

class FanBladesTest : public secondarytest::SecondaryTest {
protected:
    FanBlades* Open(const std::string& fields = "") {
        Num("BladesLevel");
        Num("BladesTimer", 5);
        Num("BladesDamage", 4);
        Num("BladesDuration", 30);
        OpenArena(R"({"name": "Blades", "components": [{"type": "FanBlades", "levelSF": "W/BladesLevel",
            "timerTF": "W/BladesTimer", "damageSF": "W/BladesDamage", "durationSF": "W/BladesDuration",
            "enemiesLayer": 512, "graphicTransform": "Blades/Model")" + fields + R"(}],
            "children": [{"name": "Model", "active": false}]})");
        return Find<FanBlades>("Blades");
    }
    void Fire(FanBlades* f) {
        Saved("BladesLevel")->Set(1);
        ASSERT_TRUE(rt.RunUntil([f] { return f->IsVisible(); }, 60));
    }
    engine::Vector3 Near(float x) { return HeroPosition() + engine::Vector3(x, 0, 0); }
    // Physics steps run per frame at 60 frames a second over 50 steps a second; count hits by
    // health over `frames`.
    int HitsOver(Enemy* e, int frames, int damage) {
        const int before = Health(e);
        rt.Frames(frames);
        return (before - Health(e)) / damage;
    }
};

TEST_F(FanBladesTest, AnEnemyInReachIsHitAboutFourTimesASecond) {
    FanBlades* f = Open();
    Enemy* e = SpawnEnemy(Near(1.2f), 100000);
    Fire(f);
    EXPECT_EQ(f->DamagePerHit(), 4);
    const int hits = HitsOver(e, 120, 4);  // two seconds
    EXPECT_GE(hits, 7);
    EXPECT_LE(hits, 8);
}

TEST_F(FanBladesTest, AnEnemyWalkingInAfterAnEmptySpellIsHitAtTheNextStep) {
    FanBlades* f = Open();
    Fire(f);
    rt.Frames(60);  // nobody in reach: the hit stays ready
    EXPECT_LE(f->remainingDamageCooldown, 0);
    Enemy* e = SpawnEnemy(Near(1.5f), 100);
    rt.Frames(2);
    EXPECT_EQ(Health(e), 96);
    // An enemy out of reach is left alone.
    Enemy* far = SpawnEnemy(Near(4), 100);
    rt.Frames(30);
    EXPECT_EQ(Health(far), 100);
}

TEST_F(FanBladesTest, TheKnockBackFollowsTheSwitchAndTheResistance) {
    struct Case {
        bool canPushBack;
        float resistance;
        bool moves;
    } cases[] = {{false, 0, false}, {true, 0, true}, {true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canPushBack << " " << c.resistance);
        FanBlades* f = Open(std::string(R"(, "pushBackAmount": 1, "canPushBack": )") + (c.canPushBack ? "true" : "false"));
        Enemy* e = SpawnEnemy(Near(1.2f), 100000, "", R"(, "pushBackResistance": )" + std::to_string(c.resistance));
        rt.Frames(5);
        const engine::Vector3 before = e->GetTransform()->Position();
        Fire(f);
        rt.Frames(10);
        const float moved = (e->GetTransform()->Position() - before).Magnitude();
        if (c.moves) EXPECT_GT(moved, 0.5f);
        else EXPECT_LT(moved, 0.05f);
        Saved("BladesLevel")->Set(0);
        EnemiesTracker::UnregisterAllLiveEnemy();
    }
}

TEST_F(FanBladesTest, SwitchingTheWeaponOffAndOnLeavesOneSetOfListeners) {
    FanBlades* f = Open();
    NorvoKit::ScriptableFloat* level = Saved("BladesLevel");
    const size_t levelListeners = level->OnChange.ListenerCount();
    const size_t holdListeners = Hub()->OnLevelHold.ListenerCount();
    f->GetGameObject()->SetActive(false);
    EXPECT_EQ(level->OnChange.ListenerCount(), levelListeners - 1);
    EXPECT_EQ(Hub()->OnLevelHold.ListenerCount(), holdListeners - 1);
    f->GetGameObject()->SetActive(true);
    f->GetGameObject()->SetActive(false);
    f->GetGameObject()->SetActive(true);
    EXPECT_EQ(level->OnChange.ListenerCount(), levelListeners);
    EXPECT_EQ(Hub()->OnLevelHold.ListenerCount(), holdListeners);
    int unlocked = 0;
    f->OnUnlocked.AddListener([&] { ++unlocked; });
    level->Set(1);
    EXPECT_EQ(unlocked, 1);
    // A level hold hides the blades at once and starts no cooldown.
    ASSERT_TRUE(rt.RunUntil([f] { return f->IsVisible(); }, 60));
    Hub()->HoldLevel();
    rt.Frames(10);
    EXPECT_FALSE(f->IsActivated());
    EXPECT_FALSE(f->graphicTransform->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(f->timerTickingEnum.IsValid());
}

}  // namespace

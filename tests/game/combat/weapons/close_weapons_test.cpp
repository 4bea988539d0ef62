// The boomerang and the melee weapon in the bare weapons arena with the stand-in hero model.

#include <vector>

#include "combat/weapons/Boomerang.h"
#include "combat/weapons/MeleeWeapon.h"
#include "engine/core/Log.h"
#include "tests/game/combat/weapons/HeroWeaponsFixture.h"

namespace {

using namespace weapontest;
constexpr const char* kNoShot = R"({"name": "Shot"})";

class CloseWeapons : public HeroWeaponsTest {
protected:
    Boomerang* ArmBoomerang(float cooldown, float travel = 6) {
        return Arm<Boomerang>(Template("Boomerang", R"("baseDamage": 10, "baseAttackCooldown": )" + std::to_string(cooldown) +
                                                        R"(, "maxTravelDistance": )" + std::to_string(travel) +
                                                        R"(, "forwardSpeed": 12, "backwardSpeed": 12, "boomerangRadius": 0.6,
                                                            "enemiesLayer": 512, "graphicTransform": "Graphic")",
                                       kNoShot, R"(, {"name": "Graphic"})"));
    }
    // A melee weapon of `steps` combo steps, each a box 1 unit ahead of the hero (2 x 2 x 1).
    MeleeWeapon* ArmMelee(int steps, float cooldown = 0.5f) {
        std::string combo;
        for (int i = 0; i < steps; ++i)
            combo += std::string(i ? ", " : "") + R"({"attackAreaCentre": [0, 1, 1], "attackAreaExtents": [1, 1, 0.5], "trailPS": "Trail)" +
                     std::to_string(i) + R"("})";
        std::string trails;
        for (int i = 0; i < steps; ++i)
            trails += R"(, {"name": "Trail)" + std::to_string(i) + R"(", "components": [{"type": "Engine.ParticleSystem", "main": {"playOnAwake": false}}]})";
        return Arm<MeleeWeapon>(Template("MeleeWeapon", R"("baseDamage": 10, "baseAttackCooldown": )" + std::to_string(cooldown) +
                                                            R"(, "attackSqrDistance": 9, "enemiesLayer": 512, "comboAttacks": [)" + combo + "]",
                                         kNoShot, trails));
    }
    // Runs until the boomerang is back in the hand after a throw.
    void UntilBack(Boomerang* b) {
        for (int i = 0; i < 600 && !b->thrown; ++i) rt.Frames(1);
        for (int i = 0; i < 600 && b->thrown; ++i) rt.Frames(1);
    }
};

// ---- Boomerang -----------------------------------------------------------------------------------

TEST_F(CloseWeapons, ABoomerangCutsEachEnemyOnceALegHitsItsTargetAtContactAndComesBackToTheHand) {
    HeroModel();
    Enemy* target = SpawnEnemy({0.3f, 0, 2});  // the nearest
    Enemy* beyond = SpawnEnemy({0, 0, 4});     // on the straight leg after the contact
    Enemy* aside = SpawnEnemy({4, 0, 2});
    SortRegistry();
    Boomerang* b = ArmBoomerang(5);
    rt.Frames(1);
    engine::Transform* hand = b->GetTransform()->Parent();
    ASSERT_NE(hand, nullptr);
    int throws = 0;
    b->OnAttacked.AddListener([&] { ++throws; });
    UntilBack(b);
    ASSERT_EQ(throws, 1);
    // The target: cut on the way out, hit at contact, cut on the way back; the one beyond cut
    // once each leg; the one aside untouched.
    EXPECT_EQ(Lost(target), 30);
    EXPECT_EQ(Lost(beyond), 20);
    EXPECT_EQ(Lost(aside), 0);
    EXPECT_TRUE(b->madeContact);
    EXPECT_GE(b->curTravelDistance, 6.0f) << "it flew on to its travel distance";
    EXPECT_EQ(b->GetTransform()->Parent(), hand);
    EXPECT_NEAR((b->GetTransform()->Position() - hand->Position()).Magnitude(), 0, 1e-4f);
    EXPECT_TRUE(b->canThrow);
}

TEST_F(CloseWeapons, ABoomerangInFlightSkipsItsAttacksAndThrowsAgainAsSoonAsItIsBack) {
    HeroModel();
    SpawnEnemy({0, 0, 4});
    SortRegistry();
    Boomerang* b = ArmBoomerang(0.1f);
    std::vector<float> throws;
    b->OnAttacked.AddListener([&] { throws.push_back(engine::Time::TimeSinceStart()); });
    float back = 0;
    for (int i = 0; i < 600 && throws.size() < 2; ++i) {
        const bool wasThrown = b->thrown;
        rt.Frames(1);
        if (wasThrown && !b->thrown) back = engine::Time::TimeSinceStart();
    }
    ASSERT_EQ(throws.size(), 2u);
    EXPECT_GT(throws[1] - throws[0], 0.5f) << "no throw while the boomerang is out";
    EXPECT_LE(throws[1] - back, 1.5f / 60) << "the cooldown long passed: the next throw at once";
}

TEST_F(CloseWeapons, ABoomerangWhoseTargetGoesBackToItsPoolFliesOnAndReturns) {
    HeroModel();
    Enemy* target = SpawnEnemy({0, 0, 5});
    SortRegistry();
    Boomerang* b = ArmBoomerang(5, 8);
    for (int i = 0; i < 600 && !b->thrown; ++i) rt.Frames(1);
    rt.Frames(5);
    // Taken back by its pool: switched off, not destroyed.
    target->GetGameObject()->SetActive(false);
    UntilBack(b);
    EXPECT_FALSE(b->madeContact);
    EXPECT_GE(b->curTravelDistance, 8.0f);
    EXPECT_TRUE(b->canThrow);
    EXPECT_EQ(Lost(target), 0);
}

// ---- Melee weapon --------------------------------------------------------------------------------

TEST_F(CloseWeapons, AMeleeSwingHitsAtItsCueWhoeverStoodInTheBoxInTheHerosFrameWhenItStarted) {
    HeroModel();
    // The hero faces +x: the box 1 unit ahead is around x = 1.
    hero->GetTransform()->SetRotation(engine::Quaternion::LookRotation({1, 0, 0}));
    Enemy* ahead = SpawnEnemy({1.2f, 0, 0});
    Enemy* behindTheOldFront = SpawnEnemy({0, 0, 1.2f});
    Enemy* walksIn = SpawnEnemy({0, 0, -2.5f});
    SortRegistry();
    MeleeWeapon* m = ArmMelee(2);
    int swings = 0;
    m->OnAttacked.AddListener([&] { ++swings; });
    while (swings == 0) rt.Frames(1);
    EXPECT_GT(m->nextAttackTime, 1e7f) << "no further swing before the end cue";
    EXPECT_EQ(animator->GetInteger("Attack Index"), 0);
    // Between the swing's start and its hit: one walks out, one walks in.
    ahead->GetTransform()->SetPosition({1.2f, 0, 3});
    walksIn->GetTransform()->SetPosition({1.2f, 0, 0});
    cues->Event2();
    EXPECT_EQ(Lost(ahead), 10) << "inside at the start";
    EXPECT_EQ(Lost(walksIn), 0) << "not inside at the start";
    EXPECT_EQ(Lost(behindTheOldFront), 0) << "the box turns with the hero";
    // The end cue starts the cooldown from now.
    const float now = engine::Time::TimeSinceStart();
    cues->Event1();
    EXPECT_GE(m->nextAttackTime, now + 0.475f - 1e-4f);
    EXPECT_LE(m->nextAttackTime, now + 0.525f + 1e-4f);
    EXPECT_EQ(m->currAttack, 1);
}

TEST_F(CloseWeapons, AMeleeComboCyclesItsStepsAndAPassivePauseRestartsItAtTheNextEndCue) {
    HeroModel();
    Enemy* enemy = SpawnEnemy({0, 0, 1.2f});
    SortRegistry();
    MeleeWeapon* m = ArmMelee(3, 0.2f);
    std::vector<int> steps;
    m->OnAttacked.AddListener([&] { steps.push_back(m->currAttack); });
    auto swing = [&] {
        const size_t before = steps.size();
        for (int i = 0; i < 300 && steps.size() == before; ++i) rt.Frames(1);
        cues->Event2();
        cues->Event1();
    };
    for (int i = 0; i < 4; ++i) swing();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 0}));
    ASSERT_TRUE(m->comboAttacks[1].trailPS->IsPlaying() == false);
    // Passive during the swing of step 1: the end cue restarts the combo.
    steps.clear();
    for (int i = 0; i < 300 && steps.empty(); ++i) rt.Frames(1);
    ASSERT_EQ(steps.back(), 1);
    EXPECT_TRUE(m->comboAttacks[1].trailPS->IsPlaying()) << "the step's trail shows during its swing";
    auto away = [&](bool far) {
        enemy->GetTransform()->SetPosition({0, 0, far ? 30.0f : 1.2f});
        SortRegistry();
        Seconds(0.2f);
    };
    away(true);
    ASSERT_FALSE(m->IsAggressive());
    cues->Event1();
    away(false);
    swing();
    EXPECT_EQ(steps.back(), 0);
    // Passive after step 0's end cue: the next swing plays step 1, and the combo restarts after it.
    away(true);
    away(false);
    swing();
    swing();
    EXPECT_EQ(steps, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(CloseWeapons, AnEmptyMeleeComboIsReportedAtLoadAndNeverSwings) {
    HeroModel();
    SpawnEnemy({0, 0, 1.2f});
    SortRegistry();
    engine::LogCapture log;
    MeleeWeapon* m = ArmMelee(0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the melee combo has no step"));
    int swings = 0;
    m->OnAttacked.AddListener([&] { ++swings; });
    Seconds(1);
    EXPECT_TRUE(m->IsAggressive());
    EXPECT_EQ(swings, 0);
    cues->Event1();
    cues->Event2();
}

}  // namespace

#include <cmath>

#include "engine/nav/NavMeshAgent.h"
#include "level/enemies/attacks/DashHitBehaviour.h"
#include "tests/game/enemies/AttackFixture.h"

using namespace enemytest;
using engine::Vector3;
using NorvoKit::CharacterMotor;

namespace {
// Scream 0.5 s, the path shown 0.3 s, 10 units a second, rest 0.4 s; walls are on layer 9.
constexpr const char* kDash = R"({"type": "DashHitBehaviour", "attackDamage": 9, "dashingSpeed": 10, "distanceAfterPlayer": 2,
    "sqrSendDamageDistance": 2.25, "durationBeforeDashing": 0.5, "indicatorDurationBeforeDashing": 0.3,
    "durationAfterDashing": 0.4, "immuneWhileDashing": true, "obstaclesLayer": 512, "boxCastHalfExtents": [0.3, 0.3, 0.3]})";
constexpr const char* kSlowCooldown = R"("sqrAttackDistance": 100, "attackCooldown": 10)";
}  // namespace

class DashTest : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        AddTelegraphs();
    }
    // A wall of the obstacle layer, thin along x, at that x.
    void Wall(float x) {
        rt.WriteResource("Test/Wall" + std::to_string(++walls_) + ".template.json", R"({"root": {"name": "Wall", "layer": 9,
            "components": [{"type": "Engine.BoxCollider", "size": [0.4, 4, 6]}]}})");
        engine::Instantiate(engine::Resources::LoadTemplate("Test/Wall" + std::to_string(walls_)), {x, 0, 0},
                            engine::Quaternion::Identity());
        rt.Frames(1);
    }
    DashHitBehaviour* Dash() const { return static_cast<DashHitBehaviour*>(Attack().attackBehaviourListener.Get()); }
    int walls_ = 0;
};

TEST_F(DashTest, AWallBeforeTheScreamOrAtTheAimCancelsTheDash) {
    Wall(-3);
    MoveHero({-6, 0, 0});
    SpawnAttack({0, 0, 0}, kSlowCooldown, kDash);
    int terminations = 0;
    Attack().onTerminated.AddListener([&] { ++terminations; });
    RunFor(0.3f);
    EXPECT_GE(terminations, 1) << "blocked at the scream";
    EXPECT_FALSE(Dash()->isDashing);
    EXPECT_EQ(ActiveState(), 1);

    // The hero goes behind the wall while the enemy screams: cancelled when it aims.
    MoveHero({6, 0, 0});
    SpawnAttack({0, 0, 0}, kSlowCooldown, kDash);
    RunFor(0.4f);
    ASSERT_TRUE(Dash()->isDashing) << "screaming";
    MoveHero({-6, 0, 0});
    RunFor(0.4f);
    EXPECT_FALSE(Dash()->isDashing);
    EXPECT_EQ(ActiveState(), 1);
    EXPECT_TRUE(enemy->GetMotor()->Agent()->Enabled());
    EXPECT_FALSE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_EQ(LinesOut(), 0);
}

// The dash through the hero: one hit however long the touch, the line's far end on whole numbers,
// the end at height 0, immune only while dashing, and a wall just behind the hero shortens it.
TEST_F(DashTest, TheDashHitsOnceAndEndsOnTheGroundBeyondTheHeroOrAtAWall) {
    MoveHero({5.3f, 0, 0});
    SpawnAttack({0, 0.4f, 0}, kSlowCooldown, kDash);
    int completions = 0;
    Attack().onCompleted.AddListener([&] { ++completions; });
    RunFor(0.9f);  // strike at 0.25, scream 0.5: the path shows
    ASSERT_NE(Dash()->attackIndicator.Get(), nullptr);
    const engine::LineRenderer* line = Dash()->attackIndicator.Get()->lineRenderer.Get();
    const Vector3 heroAt = heroMotor->GetTransform()->Position();
    const Vector3 far = line->WorldPosition(1);
    EXPECT_EQ(far.x, std::nearbyint(heroAt.x + 2));
    EXPECT_FLOAT_EQ(far.y, 0.11f);
    EXPECT_EQ(far.z, 0);
    EXPECT_FLOAT_EQ(line->line.startWidth, 3);
    EXPECT_TRUE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_FALSE(enemy->GetMotor()->Agent()->Enabled());
    EXPECT_EQ(enemy->GetMotor()->GetLookType(), CharacterMotor::LookType::TargetDirection);

    RunFor(1.0f);  // the dash (about 0.75 s) is over
    EXPECT_EQ(hero->GetCurHealth(), 91) << "one hit for the whole pass";
    const Vector3 end = enemy->GetTransform()->Position();
    EXPECT_NEAR(end.x, heroAt.x + 2, 0.3f);
    EXPECT_EQ(end.y, 0) << "the dash ends on the ground";
    EXPECT_FALSE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_FALSE(Dash()->isDashing);
    EXPECT_EQ(Dash()->attackIndicator.Get(), nullptr);
    RunFor(0.5f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(enemy->GetMotor()->Agent()->Enabled());
    EXPECT_EQ(enemy->GetMotor()->GetLookType(), Dash()->defaultLookType);

    // A wall one unit behind the hero: the dash stops at it.
    MoveHero({-4, 0, 0});
    Wall(-5.2f);
    SpawnAttack({0, 0, 0}, kSlowCooldown, kDash);
    RunFor(2.5f);
    EXPECT_NEAR(enemy->GetTransform()->Position().x, -4.9f, 0.35f) << "at the wall's face, not 2 beyond the hero";
}

// The framework completing the behaviour mid-dash (its cooldown shorter than the dash) restores
// the motor and releases the line; the dash runs on and does not complete the behaviour again.
TEST_F(DashTest, AnOutsideCompletionMidDashIsTheOnlyOne) {
    MoveHero({5.3f, 0, 0});
    SpawnAttacker({0, 0, 0},
                  R"({"behaviourType": "Attack", "attackBehaviour": {"attackBehaviourListener": "", "sqrAttackDistance": 100, "attackCooldown": 1}},
                     {"behaviourType": "Idle"})",
                  kDash);
    int completions = 0;
    Attack().onCompleted.AddListener([&] { ++completions; });
    RunFor(1.4f);  // completed at 1.25, during the path's showing
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Dash()->attackIndicator.Get(), nullptr);
    EXPECT_TRUE(enemy->GetMotor()->Agent()->Enabled());
    EXPECT_TRUE(Dash()->isDashing) << "the dash goes on";
    RunFor(2);
    EXPECT_FALSE(Dash()->isDashing);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ActiveState(), 0) << "the state went on to its idle";
    EXPECT_EQ(AI()->layers[0].GetActiveState()->currentBehaviourIndex, 1);
    EXPECT_EQ(LinesOut(), 0);
}

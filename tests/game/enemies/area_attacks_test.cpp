#include "combat/motors/CharacterMotor.h"
#include "engine/nav/NavMeshAgent.h"
#include "level/enemies/attacks/AreaAttacks.h"
#include "tests/game/enemies/AttackFixture.h"

using namespace enemytest;
using engine::Vector3;

// The slam: a circle for its wind-up, the hit within its radius at event 1, a shake on every
// slam, and the behaviour's completion a moment after the hit (a newer hit postpones it).
TEST_F(AttackTest, SlamsShowTheirCircleHitInsideItAndCompleteAfterTheHit) {
    AddTelegraphs();
    CameraShaker* shaker = AddShaker();
    SpawnAttack({1.5f, 0, 0}, R"("attacksCount": -1, "sqrAttackDistance": 9, "attackCooldown": 5)",
                R"({"type": "AOEAttack", "attackDamage": 12, "damageRadius": 2, "attackIndicatorDuration": 1,
                    "playerLayer": 256, "durationAfterAttacking": 0.5, "shakeOnAttack": true, "shakeDuration": 0.3})");
    auto* slam = static_cast<AOEAttack*>(Attack().attackBehaviourListener.Get());
    int completions = 0;
    Attack().onCompleted.AddListener([&] { ++completions; });
    RunFor(0.3f);
    ASSERT_TRUE(enemy->GetAttackState());
    CircularAttackIndicator* circle = slam->attackIndicator.Get();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetTransform()->Position(), slam->GetTransform()->Position());
    EXPECT_FLOAT_EQ(circle->circleGraphicTransform.Get()->LocalScale().x, 2);
    EXPECT_TRUE(slam->attackingEnumerator.IsValid());
    RunFor(1.0f);
    EXPECT_FALSE(slam->attackingEnumerator.IsValid()) << "the end animation was triggered";

    int hits = 0;
    slam->OnSendAttackDamage.AddListener([&] { ++hits; });
    Redirector()->Event1();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(hero->GetCurHealth(), 88);
    EXPECT_EQ(slam->attackIndicator.Get(), nullptr);
    EXPECT_TRUE(shaker->IsShaking());
    EXPECT_TRUE(enemy->GetHealthyTarget()->canPlayGotHitAnimation);

    // A second hit before the completion, with the hero out of the circle: no damage, still a
    // shake, and the completion moves to half a second after this hit.
    RunFor(0.3f);
    MoveHero({-1.2f, 0, 0});  // the hero's capsule clear of the 2-unit circle
    shaker->ShakeCam(0.01f);
    rt.Frames(2);
    Redirector()->Event1();
    EXPECT_EQ(hero->GetCurHealth(), 88);
    EXPECT_TRUE(shaker->IsShaking());
    RunFor(0.4f);
    EXPECT_EQ(completions, 0);
    RunFor(0.2f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ActiveState(), 1);
    RunFor(0.5f);
    EXPECT_EQ(CirclesOut(), 0) << "every circle is back in its pool";
}

TEST_F(AttackTest, ALeapLandsOnTheHerosGroundPointAndHitsThere) {
    AddTelegraphs();
    CameraShaker* shaker = AddShaker();
    SpawnAttack({4, 0, 0}, R"("sqrAttackDistance": 36, "attackCooldown": 10)",
                R"({"type": "JumpAttackBehaviour", "attackDamage": 15, "damageRadius": 1.5, "durationBeforeJumping": 0.5,
                    "slideDelayBeforeJumping": 0.1, "durationAfterJumping": 0.5, "jumpDuration": 0.5, "playerLayer": 256,
                    "immuneWhileJumping": true, "shakeOnPlayerDamage": true})");
    auto* leap = static_cast<JumpAttackBehaviour*>(Attack().attackBehaviourListener.Get());
    int landings = 0;
    leap->onLandEvent.AddListener([&] { ++landings; });
    int completions = 0;
    Attack().onCompleted.AddListener([&] { ++completions; });
    MoveHero({0, 1, 0});  // in the air: the landing is on the ground below it
    RunFor(0.3f);
    ASSERT_TRUE(leap->isJumping);
    EXPECT_TRUE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_FALSE(enemy->GetMotor()->Agent()->Enabled());
    ASSERT_NE(leap->attackIndicator.Get(), nullptr);
    const Vector3 mark = leap->attackIndicator.Get()->GetTransform()->Position();
    EXPECT_NEAR(mark.x, 0, 0.01f);
    EXPECT_NEAR(mark.y, 0, 0.15f) << "on the floor's navigation mesh";
    RunFor(0.8f);  // in flight
    const float midX = enemy->GetTransform()->Position().x;
    EXPECT_GT(midX, 0.2f);
    EXPECT_LT(midX, 3.8f);
    MoveHero({0.5f, 0, 0});
    RunFor(0.4f);
    EXPECT_NEAR(enemy->GetTransform()->Position().x, 0, 0.05f) << "landed on the marked point";
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(hero->GetCurHealth(), 85);
    EXPECT_TRUE(shaker->IsShaking());
    EXPECT_FALSE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_EQ(leap->attackIndicator.Get(), nullptr);
    RunFor(0.6f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(enemy->GetMotor()->Agent()->Enabled());
    EXPECT_FALSE(leap->isJumping);
}

// An enemy killed in flight stops where it is; the AI switching off cleans the leap up. A hero
// with no mesh near it: the leap lands where the enemy stood.
TEST_F(AttackTest, ALeapEndsCleanlyOnDeathAndStaysOnTheMeshWhenTheHeroIsOffIt) {
    AddTelegraphs();
    const std::string leapFields = R"({"type": "JumpAttackBehaviour", "durationBeforeJumping": 0.2, "slideDelayBeforeJumping": 0,
        "durationAfterJumping": 0.5, "jumpDuration": 1, "playerLayer": 256, "immuneWhileJumping": true})";
    SpawnAttack({4, 0, 0}, R"("sqrAttackDistance": 36, "attackCooldown": 10)", leapFields);
    auto* leap = static_cast<JumpAttackBehaviour*>(Attack().attackBehaviourListener.Get());
    RunFor(0.8f);
    ASSERT_TRUE(leap->isJumping);
    enemy->GetHealthyTarget()->RemoveImmunity(JumpAttackBehaviour::kImmunityId);
    Kill(enemy);
    const float at = enemy->GetTransform()->Position().x;
    RunFor(1);
    EXPECT_EQ(enemy->GetTransform()->Position().x, at) << "stopped where it died";
    EXPECT_FALSE(leap->isJumping);
    EXPECT_EQ(CirclesOut(), 0);
    enemy->GetHealthyTarget()->Respawn();
    EXPECT_FALSE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_TRUE(enemy->GetHealthyTarget()->canPlayGotHitAnimation);

    MoveHero({40, 0, 0});  // far off the floor
    SpawnAttack({18, 0, 0}, R"("sqrAttackDistance": 900, "attackCooldown": 10)", leapFields);
    leap = static_cast<JumpAttackBehaviour*>(Attack().attackBehaviourListener.Get());
    RunFor(0.3f);
    ASSERT_NE(leap->attackIndicator.Get(), nullptr);
    EXPECT_NEAR(leap->attackIndicator.Get()->GetTransform()->Position().x, 18, 0.05f);
    RunFor(1.2f);
    EXPECT_NEAR(enemy->GetTransform()->Position().x, 18, 0.05f);
}

// The self-destruct, plain and leaping: the charge under its circle, the explosion within reach,
// and the enemy's own death; one with defense survives with its defense as health. A charge that
// has begun goes on after its behaviour ends.
TEST_F(AttackTest, ExplodersChargeThenBlowUpEvenAfterTheirBehaviourEnds) {
    AddTelegraphs();
    SpawnAttack({1, 0, 0}, R"("sqrAttackDistance": 4)",
                R"({"type": "ExplodingZombieBehaviour", "attackDamage": 20, "sqrSendDamageDistance": 4, "durationBeforeSuciding": 1})");
    auto* bomb = static_cast<ExplodingZombieBehaviour*>(Attack().attackBehaviourListener.Get());
    RunFor(0.3f);
    ASSERT_TRUE(bomb->isSuciding);
    ASSERT_NE(bomb->attackIndicator.Get(), nullptr);
    EXPECT_FLOAT_EQ(bomb->attackIndicator.Get()->circleGraphicTransform.Get()->LocalScale().x, 2);
    EXPECT_TRUE(enemy->GetHealthyTarget()->canPlayGotHitAnimation) << "back on once the charge started";
    AI()->layers[0].TerminateCurrentState();  // the behaviour ends; the charge does not
    EXPECT_EQ(bomb->attackIndicator.Get(), nullptr);
    RunFor(1);
    EXPECT_EQ(hero->GetCurHealth(), 80);
    EXPECT_TRUE(enemy->IsDead());

    SpawnAttack({-1, 0, 0}, R"("sqrAttackDistance": 4)",
                R"({"type": "ExplodingZombieBehaviour", "attackDamage": 20, "sqrSendDamageDistance": 4, "durationBeforeSuciding": 0.5})");
    enemy->GetHealthyTarget()->defense = 5;
    RunFor(1);
    EXPECT_EQ(hero->GetCurHealth(), 60);
    EXPECT_FALSE(enemy->IsDead());
    EXPECT_EQ(enemy->GetHealthyTarget()->GetCurHealth(), 5);

    // The leaping kind flies onto the hero's ground point, immune meanwhile (the hero's body
    // stands a unit above the ground, and distances include height).
    MoveHero({0, 0, 0});
    SpawnAttack({0, 0, 2}, R"("sqrAttackDistance": 9)",
                R"({"type": "ExplodingZombieBehaviour", "attackDamage": 20, "sqrSendDamageDistance": 4, "durationBeforeSuciding": 0.5,
                    "jumpOnPlayer": true, "jumpDuration": 0.5, "immuneWhileSuciding": true})");
    RunFor(0.4f);
    EXPECT_TRUE(enemy->GetHealthyTarget()->IsImmune());
    EXPECT_FALSE(enemy->GetMotor()->Agent()->Enabled());
    MoveHero({0, 0, -0.5f});
    RunFor(0.9f);
    EXPECT_NEAR(enemy->GetTransform()->Position().z, 0, 0.05f) << "landed where the hero stood";
    EXPECT_EQ(hero->GetCurHealth(), 40);
    EXPECT_TRUE(enemy->IsDead());
    RunFor(0.5f);
    EXPECT_EQ(CirclesOut(), 0);
}

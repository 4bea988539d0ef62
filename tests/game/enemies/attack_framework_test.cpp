#include <vector>

#include "level/enemies/attacks/NormalMeleeAttackBehaviour.h"
#include "tests/game/enemies/AttackFixture.h"

using namespace enemytest;
using engine::Vector3;

namespace {
constexpr const char* kMelee = R"({"type": "NormalMeleeAttackBehaviour", "attackDamage": 7})";

// How one attack state ran: strike start times (seconds after the state began) and how it ended.
struct StateRun {
    std::vector<float> strikes;
    float completedAt = -1;
    float terminatedAt = -1;
};
}  // namespace

// Pacing of strikes by count, reach, delays and whether the cooldown cuts a running strike.
TEST_F(AttackTest, StrikesArePacedCountedAndEndTheirState) {
    struct Case {
        const char* name;
        const char* fields;
        float heroDistance;
        float endAfter;  // the strike-over event this long after each strike starts; < 0: never
        float runFor;
        std::vector<float> strikes;
        float completedAt;  // < 0: not completed
        float terminatedAt; // < 0: not terminated
    };
    const std::vector<Case> cases = {
        {"defaults: one strike, completes a cooldown later even mid-animation", "", 1, -1, 4, {0.25f}, 2.25f, -1},
        {"no strikes: completes a cooldown after it began", R"("attacksCount": 0)", 1, -1, 4, {}, 2.0f, -1},
        {"unlimited strikes never complete", R"("attacksCount": -1)", 1, 0.5f, 7, {0.25f, 2.25f, 4.25f, 6.25f}, -1, -1},
        {"hero out of reach: ends on the first tick", "", 3, -1, 1, {}, -1, 0.0f},
        {"a strike that never ends blocks the next and the completion",
         R"("attacksCount": 2, "cooldownInterruptsAnimation": false)", 1, -1, 6, {0.25f}, -1, -1},
        {"strikes that end let the next start and then complete",
         R"("attacksCount": 2, "cooldownInterruptsAnimation": false, "firstAttackDelay": 1, "attackCooldown": 1.5)", 1, 0.5f, 6,
         {1.0f, 2.5f}, 4.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveHero({0, 0, 0});
        ASSERT_NE(SpawnAttack({c.heroDistance, 0, 0}, c.fields, kMelee), nullptr);
        AttackBehaviourListener* listener = Attack().attackBehaviourListener.Get();
        ASSERT_NE(listener, nullptr);
        StateRun run;
        const float start = Now() - engine::Time::DeltaTime();  // the state began at the spawn's frame
        float lastStrike = -1;
        listener->OnAttackStart.AddListener([&] { run.strikes.push_back(Now() - start), lastStrike = Now(); });
        Attack().onCompleted.AddListener([&] { if (run.completedAt < 0) run.completedAt = Now() - start; });
        // The state ends a completed behaviour too (terminating it), so a termination counts only
        // when no completion came.
        Attack().onTerminated.AddListener([&] { if (run.terminatedAt < 0) run.terminatedAt = Now() - start; });
        for (int f = 0; f < static_cast<int>(c.runFor * 60); ++f) {
            rt.Frames(1);
            if (c.endAfter >= 0 && lastStrike >= 0 && Now() >= lastStrike + c.endAfter) {
                lastStrike = -1;
                Redirector()->Event2();
            }
        }
        ASSERT_EQ(run.strikes.size(), c.strikes.size());
        for (size_t i = 0; i < c.strikes.size(); ++i) EXPECT_NEAR(run.strikes[i], c.strikes[i], 0.1f) << "strike " << i;
        if (c.completedAt < 0) EXPECT_LT(run.completedAt, 0);
        else EXPECT_NEAR(run.completedAt, c.completedAt, 0.1f);
        if (c.terminatedAt < 0) EXPECT_TRUE(run.terminatedAt < 0 || run.completedAt >= 0);
        else EXPECT_NEAR(run.terminatedAt, c.terminatedAt, 0.05f);
        EXPECT_EQ(ActiveState(), c.completedAt >= 0 || c.terminatedAt >= 0 ? 1 : 0);
        engine::World::Current()->Destroy(enemy->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(AttackTest, TheHeroLeavingMidStrikeEndsTheStateOnlyAfterTheStrike) {
    SpawnAttack({1, 0, 0}, R"("attacksCount": -1)", kMelee);
    RunFor(0.3f);
    ASSERT_TRUE(enemy->GetAttackState());
    MoveHero({-5, 0, 0});
    RunFor(0.5f);
    EXPECT_EQ(ActiveState(), 0) << "a running strike keeps the state";
    Redirector()->Event2();
    EXPECT_FALSE(enemy->GetAttackState());
    rt.Frames(1);
    EXPECT_EQ(ActiveState(), 1) << "the first tick after the strike ends it";

    // The hero's death ends a strike at once and clears the attack state.
    MoveHero({0, 0, 0});
    SpawnAttack({1, 0, 0}, R"("attacksCount": -1)", kMelee);
    RunFor(0.3f);
    ASSERT_TRUE(enemy->GetAttackState());
    hero->TakeDamage(1000, false, false);
    rt.Frames(1);
    EXPECT_FALSE(enemy->GetAttackState());
    EXPECT_FALSE(AI()->layers[0].GetActiveState()->IsPlaying());
}

// Events 1 and 2 reach the listener only while the behaviour executes; the melee hit needs the
// hero within its own reach and a living enemy, and pushes and shakes when asked.
TEST_F(AttackTest, MeleeHitsOnlyWithinReachPushingAndShaking) {
    CameraShaker* shaker = AddShaker();
    SpawnAttack({1, 0, 0}, R"("attacksCount": -1, "sqrAttackDistance": 4)",
                R"({"type": "NormalMeleeAttackBehaviour", "attackDamage": 7, "sqrSendDamageDistance": 2.25,
                    "pushBackTarget": true, "pushBackPower": 3, "shakeOnPlayerDamage": true, "shakeDuration": 0.5})");
    auto* listener = static_cast<NormalMeleeAttackBehaviour*>(Attack().attackBehaviourListener.Get());
    int starts = 0, hits = 0, ends = 0;
    listener->OnAttackStart.AddListener([&] { ++starts; });
    listener->OnSendAttackDamage.AddListener([&] { ++hits; });
    listener->OnEndAttack.AddListener([&] { ++ends; });
    RunFor(0.3f);
    ASSERT_EQ(starts, 1);
    EXPECT_FALSE(enemy->GetHealthyTarget()->canPlayGotHitAnimation) << "the swing is not cut by hits";

    Redirector()->Event1();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(hero->GetCurHealth(), 93);
    EXPECT_TRUE(shaker->IsShaking());
    RunFor(0.5f);
    EXPECT_LT(heroMotor->GetTransform()->Position().x, -1.5f) << "pushed away from the enemy";
    MoveHero({0, 0, 0});
    Redirector()->Event2();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(enemy->GetHealthyTarget()->canPlayGotHitAnimation);

    // Out of the hit's reach (but inside the attack's): no damage, no shake.
    RunFor(2.5f);
    shaker->ShakeCam(0.01f);
    rt.Frames(2);
    MoveHero({-0.7f, 0, 0});  // squared distance 2.89
    Redirector()->Event1();
    EXPECT_EQ(hits, 2) << "the event is forwarded";
    EXPECT_EQ(hero->GetCurHealth(), 93);
    EXPECT_FALSE(shaker->IsShaking());

    // Once the state is left, the events no longer reach the listener.
    MoveHero({-6, 0, 0});
    Redirector()->Event2();
    rt.Frames(1);
    ASSERT_EQ(ActiveState(), 1);
    const int endsBefore = ends;
    Redirector()->Event1();
    Redirector()->Event2();
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(ends, endsBefore);
}

TEST_F(AttackTest, ADeadEnemysSwingHurtsNobody) {
    SpawnAttack({1, 0, 0}, "", kMelee);
    RunFor(0.3f);
    auto* melee = static_cast<NormalMeleeAttackBehaviour*>(Attack().attackBehaviourListener.Get());
    Kill(enemy);
    melee->SendAttackDamage();
    EXPECT_EQ(hero->GetCurHealth(), 100);
}

// An end-of-strike event during an animator blend clears the attack state but does not reach the
// listener, so the melee enemy keeps its got-hit animation off until a later strike ends.
TEST_F(AttackTest, AnEndEventDuringABlendMissesTheListener) {
    SpawnAttack({1, 0, 0}, R"("attacksCount": -1, "attackCooldown": 1.5)", kMelee);
    auto* listener = Attack().attackBehaviourListener.Get();
    int ends = 0;
    listener->OnEndAttack.AddListener([&] { ++ends; });
    RunFor(0.3f);  // the trigger's 0.3 s blend into the strike has just begun
    ASSERT_TRUE(Anim()->IsInTransition(0));
    Redirector()->Event2();
    EXPECT_FALSE(enemy->GetAttackState());
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(enemy->GetHealthyTarget()->canPlayGotHitAnimation);

    RunFor(0.5f);
    ASSERT_FALSE(Anim()->IsInTransition(0));
    Redirector()->Event2();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(enemy->GetHealthyTarget()->canPlayGotHitAnimation);
}

TEST_F(AttackTest, AnAttackWithoutListenerSaysSo) {
    engine::LogCapture log;
    SpawnAttacker({1, 0, 0}, R"({"behaviourType": "Attack"})", R"({"type": "NormalMeleeAttackBehaviour"})");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "An attack behaviour has no attack listener (attackBehaviourListener); the enemy never strikes."));
    RunFor(3);
    EXPECT_FALSE(enemy->GetAttackState());
}

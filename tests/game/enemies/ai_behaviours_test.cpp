/*
 * Runs enemy AI graphs, written as JSON, against a hero that stands still unless moved, and checks
 * what each behaviour does to the motor, the animator and the hero's health. Most tests spawn one
 * state whose slots run in order, then advance frames until the slot index moves on, which is how
 * a finished behaviour shows itself. Built-in behaviours sit inline in the graph, while custom
 * ones are assets that each enemy copies, so tests reach the running copy through SlotOf. Each
 * SpawnGraph call makes the newest enemy the current one for AI() and enemy.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "combat/ai/EnemyBehaviours.h"
#include "combat/ai/EnemyConditions.h"
#include "combat/ai/EnemyCustomBehaviours.h"
#include "combat/ai/EnemyCustomConditions.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "kit/core/ScriptableFloat.h"
#include "tests/game/enemies/AttackFixture.h"

using namespace enemytest;
using engine::Vector3;
using NorvoKit::CharacterMotor;

namespace {
constexpr const char* kRest = R"({"Name": "Rest", "behavioursContainer": [{"behaviourType": "Idle"}]})";

// Gives the behaviour object the enemy really runs, in the first layer. The indices are not
// checked, and the caller casts the result to the type named in its own graph.
NorvoKit::AI::ICharacterBehaviour* SlotOf(NorvoKit::AI::AIController* ai, int state, int slot) {
    return ai->layers[0].states[state].behavioursContainer[slot].GetBehaviour();
}
// The index within the active state, so a state has to be active. Going from 0 to 1 means that the
// first behaviour has completed.
int CurrentSlot(NorvoKit::AI::AIController* ai) { return ai->layers[0].GetActiveState()->currentBehaviourIndex; }
}  // namespace

TEST_F(AttackTest, TheChaseRunsToTheHeroThenStopsFacingItWithItsSpeedBack) {
    SpawnGraph({6, 0, 0}, R"({"Name": "Chase", "behavioursContainer": [
        {"behaviourType": "ChasePlayer", "chasePlayerBehaviour": {"movementSpeed": 5, "running": true, "sqrStoppingDistance": 4}},
        {"behaviourType": "Idle"}]})");
    // The hero stands at the origin, 6 units away. The stopping distance is given squared, so 4
    // means 2 units.
    NorvoKit::NavCharacterMotor* motor = enemy->GetMotor();
    RunFor(0.1f);
    EXPECT_EQ(motor->GetNormalMovementSpeed(), 5.0f);
    EXPECT_TRUE(motor->IsMoving());
    // Together with the run above this makes 0.4 s, past the 0.25 s blend.
    RunFor(0.3f);
    EXPECT_EQ(Anim()->GetFloat("MovementBlendSpeed"), 1.0f) << "blended to running in 0.25 s";
    // At most ten seconds; the assert after it tells a finished chase from a timeout.
    for (int f = 0; f < 600 && CurrentSlot(AI()) == 0; ++f) rt.Frames(1);
    ASSERT_EQ(CurrentSlot(AI()), 1) << "the chase completed";
    const float d2 = (enemy->GetTransform()->Position() - heroMotor->GetTransform()->Position()).SqrMagnitude();
    EXPECT_LT(d2, 4.0f);
    // The chase set 5; the 4 comes from the enemy template, so the behaviour has to put it back
    // when it ends.
    EXPECT_EQ(motor->GetNormalMovementSpeed(), 4.0f) << "the motor's own speed is back";
    EXPECT_FALSE(motor->IsMoving());
    EXPECT_EQ(motor->GetLookType(), CharacterMotor::LookType::TargetPoint);
    // The look target is the hero's transform and not a copied position, so the enemy goes on
    // facing the hero if it moves.
    EXPECT_EQ(motor->GetTargetLookPoint(), heroMotor->GetTransform());
}

TEST_F(AttackTest, AwayWalksPickPointsInTheConeAwayFromTheHeroAndAMissStaysPut) {
    SpawnGraph({4, 0, 0}, R"({"Name": "Walk", "behavioursContainer": [
        {"behaviourType": "GoToRandomPoint", "goToRandomPointBehaviour": {"stayAwayFromPlayer": true, "searchRadius": 5}},
        {"behaviourType": "Idle"}]})");
    auto* walk = static_cast<GoToRandomPointBehaviour*>(SlotOf(AI(), 0, 0));
    const Vector3 from = enemy->GetTransform()->Position();
    // Points are random, so one pick would prove little. No frame runs inside the loop, so all 200
    // are picked from the same spot.
    for (int i = 0; i < 200; ++i) {
        Vector3 p;
        ASSERT_TRUE(walk->FindPoint(p));
        const Vector3 d = (p - from).Normalized();
        // With a unit vector the x part is the cosine of the angle to +x. Rounding can push it
        // slightly past 1, where acos would give NaN, hence the clamp.
        const float degrees = std::acos(std::clamp(d.x, -1.0f, 1.0f)) * 180 / 3.14159265f;  // the away direction is +x
        // A cone of 45 degrees to either side, with half a degree of slack.
        EXPECT_LE(degrees, 45.5f);
    }

    // Far off the navigation floor every sample misses: the walk completes where it stands.
    SpawnGraph({200, 0, 200}, R"({"Name": "Walk", "behavioursContainer": [
        {"behaviourType": "GoToRandomPoint", "goToRandomPointBehaviour": {"searchRadius": 5, "movementSpeed": 7}},
        {"behaviourType": "Idle"}]})");
    // Enemy and AI() now mean the second enemy. Two frames are far too few for a walk of 5 units,
    // so reaching slot 1 shows that the walk gave up at once.
    rt.Frames(2);
    EXPECT_EQ(CurrentSlot(AI()), 1);
    // Still the template's 4 and not the 7 of the graph, so a walk that finds no point leaves no
    // speed change behind.
    EXPECT_EQ(enemy->GetMotor()->GetNormalMovementSpeed(), 4.0f);
    EXPECT_FALSE(enemy->GetMotor()->IsMoving());
    const Vector3 p = enemy->GetTransform()->Position();
    EXPECT_NEAR(p.x, 200, 0.01f);
    EXPECT_NEAR(p.z, 200, 0.01f);
}

TEST_F(AttackTest, AWalkArrivesAndCompletes) {
    SpawnGraph({0, 0, 6}, R"({"Name": "Walk", "behavioursContainer": [
        {"behaviourType": "GoToRandomPoint", "goToRandomPointBehaviour": {"searchRadius": 3, "movementSpeed": 6}},
        {"behaviourType": "Idle"}]})");
    const Vector3 start = enemy->GetTransform()->Position();
    for (int f = 0; f < 600 && CurrentSlot(AI()) == 0; ++f) rt.Frames(1);
    ASSERT_EQ(CurrentSlot(AI()), 1);
    // The point lies about the full search radius away, not just somewhere within it; the half
    // unit allows for stopping short.
    EXPECT_NEAR(Vector3::Distance(start, enemy->GetTransform()->Position()), 3, 0.5f);
    EXPECT_FALSE(enemy->GetMotor()->IsMoving());
}

// An idle keeps its duration as authored, so each execution idles alike; alone in a looping state
// it keeps the enemy idle until a transition takes it away.
TEST_F(AttackTest, IdleNeverEndsByItselfAndKeepsItsDuration) {
    SpawnGraph({5, 0, 0}, R"({"Name": "Wait", "loop": true, "behavioursContainer": [
        {"behaviourType": "Idle", "idleBehaviour": {"duration": 0.5}}],
        "stateTransitions": [{"targetStateIndex": 1, "conditionsContainer": [
            {"conditionType": "ElapsedTime", "elapsedTimeCondition": {"operation": "GreaterThanOrEqual", "targetValue": 3}}]}]},
        {"Name": "Back", "behavioursContainer": [{"behaviourType": "Idle"}],
         "stateTransitions": [{"targetStateIndex": 0, "conditionsContainer": [
            {"conditionType": "ElapsedTime", "elapsedTimeCondition": {"operation": "GreaterThanOrEqual", "targetValue": 0.5}}]}]})");
    auto* idle = static_cast<IdleBehaviour*>(SlotOf(AI(), 0, 0));
    // Five times the idle's own 0.5 s duration, yet the state must not have changed.
    RunFor(2.5f);
    EXPECT_EQ(ActiveState(), 0);
    EXPECT_EQ(CurrentSlot(AI()), 0);
    EXPECT_EQ(idle->duration, 0.5f);
    // 3.5 s in all, past the 3 s condition, so it is the transition that moves the enemy on.
    RunFor(1.0f);
    EXPECT_EQ(ActiveState(), 1) << "the elapsed-time transition";
    // Passes the second state's 0.5 s condition and so returns to the idle for another execution.
    RunFor(0.6f);
    ASSERT_EQ(ActiveState(), 0);
    EXPECT_EQ(idle->duration, 0.5f);
    // Despite its name this field holds a moment on the game clock, the time at which the idle
    // ends: it is compared with now plus 0.5. The wide tolerance covers the time gone by since the
    // idle last started.
    EXPECT_NEAR(idle->remainingTime, Now() + 0.5f, 0.7f);
}

// Custom forms: each enemy runs its own copy of the asset; the chase stops by the hero, the wander
// logs its line, and a melee strike cut off by a termination leaves nothing behind.
TEST_F(AttackTest, CustomBehavioursRunOnCopiesAndACutStrikeIsCleared) {
    // The assets are written before any enemy is spawned, as the graph refers to them by path.
    rt.WriteResource("AI/Chase.asset.json", R"({"type": "ChaseCustomBehaviour", "sqrStoppingDistance": 4})");
    rt.WriteResource("AI/Melee.asset.json", R"({"type": "MeleeAttackCustomBehaviour", "attackDamage": 6, "sqrAttackDistance": 6,
        "sqrSendDamageDistance": 6, "firstAttackDelay": 0.1})");
    rt.WriteResource("AI/Wander.asset.json", R"({"type": "WanderCustomBehaviour", "wanderPointDistance": 3})");
    const std::string graph = R"({"Name": "Fight", "behavioursContainer": [
        {"customBehaviour": "AI/Chase"}, {"customBehaviour": "AI/Melee"}, {"customBehaviour": "AI/Wander"}]})";
    engine::LogCapture log;
    SmartEnemy* first = SpawnGraph({6, 0, 0}, graph);
    // Kept now, because the next SpawnGraph makes AI() return the second enemy's controller.
    NorvoKit::AI::AIController* firstAI = AI();
    SpawnGraph({-6, 0, 0}, graph);
    auto* chaseA = dynamic_cast<ChaseCustomBehaviour*>(SlotOf(firstAI, 0, 0));
    auto* chaseB = dynamic_cast<ChaseCustomBehaviour*>(SlotOf(AI(), 0, 0));
    ASSERT_NE(chaseA, nullptr);
    ASSERT_NE(chaseB, chaseA);
    auto* asset = engine::Resources::Load<ChaseCustomBehaviour>("AI/Chase");
    ASSERT_NE(asset, nullptr);
    EXPECT_NE(static_cast<void*>(asset), static_cast<void*>(chaseA));

    for (int f = 0; f < 600 && CurrentSlot(firstAI) == 0; ++f) rt.Frames(1);
    ASSERT_EQ(CurrentSlot(firstAI), 1) << "the first enemy reached the hero";
    EXPECT_LT((first->GetTransform()->Position() - heroMotor->GetTransform()->Position()).SqrMagnitude(), 4.0f);
    EXPECT_EQ(first->GetMotor()->GetLookType(), CharacterMotor::LookType::TargetPoint);
    // The chase writes this field while it runs. A zero in the loaded asset means that the work
    // was done on a copy, so enemies sharing the asset don't disturb each other.
    EXPECT_EQ(asset->sqrDistanceToPlayer, 0.0f) << "the asset itself never ran";

    // The melee copy strikes after its delay; the hero then steps away mid-strike.
    RunFor(0.2f);
    // 0.2 s have passed since the chase ended, twice the first attack delay, so the strike is
    // under way.
    auto* melee = dynamic_cast<MeleeAttackCustomBehaviour*>(SlotOf(firstAI, 0, 1));
    ASSERT_NE(melee, nullptr);
    EXPECT_TRUE(melee->isAttacking);
    // Got-hit animations are held off during the strike, and whichever way the strike ends it must
    // allow them again.
    EXPECT_FALSE(first->GetHealthyTarget()->canPlayGotHitAnimation);
    // Stands in for the clip's hit event: 100 - 6 = 94.
    firstAI->AnimEventRedirector()->Event1();
    EXPECT_EQ(hero->GetCurHealth(), 94);
    // Cuts the strike between its hit and its end event, so the clean-up cannot rely on the end
    // event arriving.
    firstAI->layers[0].TerminateCurrentState();
    EXPECT_FALSE(melee->isAttacking) << "a cut strike is cleared";
    EXPECT_TRUE(first->GetHealthyTarget()->canPlayGotHitAnimation);
    // If the strike were still listening, this second hit would take the hero to 88.
    firstAI->AnimEventRedirector()->Event1();
    EXPECT_EQ(hero->GetCurHealth(), 94) << "no longer listening";

    // A looping wander walks from point to point, logging each new one.
    SpawnGraph({0, 0, 8}, R"({"Name": "Roam", "loop": true, "behavioursContainer": [{"customBehaviour": "AI/Wander"}]})");
    RunFor(0.1f);
    EXPECT_TRUE(enemy->GetMotor()->IsMoving());
    // With points only 3 units apart, four seconds leave time for several walks.
    RunFor(4);
    int lines = 0;
    for (auto& e : log.Entries()) lines += e.message == "Set new wonder point" ? 1 : 0;
    EXPECT_GE(lines, 3) << "it picked points again and again";
}

// The ranged custom form throws a copy of its projectile from 1 unit above the enemy, which lands
// on the hero for 10; the copy goes when the drop is over and is the next throw's copy, and a lob
// cut off by the thrower's death gives it back too.
TEST_F(AttackTest, RangedCustomThrowsReuseTheirCopy) {
    // The template is turned by 90 degrees on purpose, so that the identity rotation checked below
    // can only come from the throw.
    rt.WriteResource("AI/Rock.template.json", R"({"root": {"name": "Rock", "rotation": [0, 90, 0],
        "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]}})");
    rt.WriteResource("AI/Throw.asset.json", R"({"type": "RangeAttackCustomBehaviour", "sqrAttackDistance": 50,
        "attackCooldown": 1.5, "firstAttackDelay": 0.1, "projectileTemplate": "AI/Rock"})");
    SpawnGraph({4, 0, 0}, R"({"Name": "Throw", "loop": true, "behavioursContainer": [{"customBehaviour": "AI/Throw"}]})");
    auto* world = engine::World::Current();
    // The search includes inactive objects, so a copy that is switched off between throws is still
    // counted.
    auto rocks = [&] {
        std::vector<engine::GameObject*> found;
        for (engine::SphereCollider* c : world->FindObjectsOfType<engine::SphereCollider>(true))
            if (c->GetGameObject()->Name() == "Rock") found.push_back(c->GetGameObject());
        return found;
    };
    // The rock in flight, or null when every copy is switched off.
    auto thrown = [&]() -> engine::GameObject* {
        for (engine::GameObject* o : rocks())
            if (o->ActiveSelf()) return o;
        return nullptr;
    };
    // Half a second at most, enough for the 0.1 s first delay. It stops on the frame the rock
    // appears, so the start position can be checked before it has moved far.
    ASSERT_TRUE(rt.RunUntil([&] { return thrown() != nullptr; }, 30));
    engine::GameObject* first = thrown();
    const Vector3 from = enemy->GetTransform()->Position() + Vector3(0, 1, 0);
    EXPECT_LT(Vector3::Distance(first->GetTransform()->Position(), from), 0.05f);
    EXPECT_EQ(first->GetTransform()->Rotation(), engine::Quaternion::Identity());
    // A handle turns null if the rock is destroyed, so it is checked before the raw pointer is
    // used again.
    engine::Handle<engine::GameObject> kept(first);
    // Long enough for the drop to end but short of the 1.5 s cooldown, so no second throw has
    // begun.
    RunFor(0.9f);
    ASSERT_NE(kept.Get(), nullptr) << "kept for the next throw";
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(hero->GetCurHealth(), 90) << "landed on the hero";

    // Two seconds at most, which covers what is left of the cooldown.
    ASSERT_TRUE(rt.RunUntil([&] { return thrown() != nullptr; }, 120));
    EXPECT_EQ(thrown(), first) << "the next throw takes the same copy";
    EXPECT_LT(Vector3::Distance(first->GetTransform()->Position(), from), 0.05f) << "placed afresh";

    // The thrower goes mid-flight: the lob is cut and its copy switched off, not left in the level.
    RunFor(0.3f);
    // Switching the enemy off stops it in mid-throw, so the throw's clean-up has to work without
    // the lob reaching its end.
    enemy->GetGameObject()->SetActive(false);
    rt.Frames(2);
    EXPECT_EQ(thrown(), nullptr);
    EXPECT_EQ(rocks().size(), 1u) << "one copy made in all";
    // Still 90: a lob that is cut off deals no damage.
    EXPECT_EQ(hero->GetCurHealth(), 90);
}

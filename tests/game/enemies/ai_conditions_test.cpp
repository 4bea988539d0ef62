/*
 * Checks enemy AI conditions by running them inside a real spawned enemy. A small two-state graph
 * is built around the condition under test, the hero, enemy or watched value is changed step by
 * step, and the condition is asked after each step whether it holds. The first test walks a table
 * of conditions this way, and the second looks at the listener a health condition keeps on the
 * hero. Both leave the first state by hand, because the graph's own transition is held back.
 */
#include <functional>
#include <string>
#include <vector>

#include "combat/ai/EnemyConditions.h"
#include "combat/ai/EnemyCustomConditions.h"
#include "kit/core/ScriptableFloat.h"
#include "tests/game/enemies/AttackFixture.h"

using namespace enemytest;
using engine::Vector3;

namespace {
// The link watched comes first in a chain whose second link never holds, so it stays armed and
// its flips can be read; the enemy idles at (4, 0, 0) with 30 health against the hero at the
// origin with 100.
std::string Graph(const std::string& link) {
    // The link must be one complete JSON object with no trailing comma, since the comma is added
    // here. The result is two state objects without an enclosing array, so it is not valid JSON
    // alone. "Done" has index 1, which the transition targets and the tests activate directly.
    return R"({"Name": "Watch", "behavioursContainer": [{"behaviourType": "Idle"}],
        "stateTransitions": [{"targetStateIndex": 1, "conditionsContainer": [)" + link + R"(,
            {"conditionType": "ElapsedTime", "elapsedTimeCondition": {"operation": "GreaterThan", "targetValue": 1000}}]}]},
        {"Name": "Done", "behavioursContainer": [{"behaviourType": "Idle"}]})";
}
}  // namespace

// Every enemy condition: what fulfils it, its boundaries, arming, hits against heals, time per state.
TEST_F(AttackTest, ConditionsFlipOnWhatTheyWatch) {
    // These assets must exist before a graph naming them is spawned; links use the path without
    // ".asset.json". This one compares a squared distance, so 4 means 2 units, while the two range
    // assets below take plain units.
    rt.WriteResource("AI/Near.asset.json", R"({"type": "DistanceFromPlayerCustomCondition", "operation": "LessThan", "sqrTargetValue": 4})");
    rt.WriteResource("AI/In.asset.json", R"({"type": "PlayerInRangeCondition", "detectionRange": 2})");
    rt.WriteResource("AI/Out.asset.json", R"({"type": "PlayerOutOfRangeCondition", "detectionRange": 2})");
    rt.WriteResource("AI/Healthy.asset.json", R"({"type": "SelfHealthCustomCondition", "targetHealthNormalized": 0.5})");
    rt.WriteResource("Run/Rage.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
    // The steps change the value through this pointer, so the scriptable float case depends on the
    // condition watching the same object.
    auto* rage = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Rage");
    ASSERT_NE(rage, nullptr);

    using Step = std::pair<std::function<void()>, bool>;  // an action, then whether the link holds
    // The argument is the distance to the enemy, not a position: hero2(1.5f) puts the hero at x =
    // 2.5, a squared distance of 2.25, which is below 4.
    auto hero2 = [this](float x) { return [this, x] { MoveHero({4 - x, 0, 0}); rt.Frames(1); }; };
    // The enemy is looked up when the step runs, not when it is built: the table is filled before
    // any enemy exists, and each case spawns its own.
    auto hitSelf = [this](int d) { return [this, d] { enemy->GetHealthyTarget()->TakeDamage(d, true, false); }; };
    auto healSelf = [this](int h) { return [this, h] { enemy->GetHealthyTarget()->Heal(h, false); }; };
    auto wait = [this](float s) { return [this, s] { RunFor(s); }; };
    struct Case {
        const char* name;
        const char* link;
        std::vector<Step> steps;
    };
    // Steps add up within a case. Own health goes 30, 20, 14, and only 14 is below half; the heal
    // then leaves the result true until the next hit measures again. The hero goes 100, 60, 50,
    // and 50 counts because that comparison includes equality.
    const std::vector<Case> cases = {
        {"distance below 2 units", R"({"conditionType": "DistanceFromPlayer", "distanceFromPlayerCondition": {"operation": "LessThan", "sqrTargetValue": 4}})",
         {{hero2(3), false}, {hero2(1.5f), true}, {hero2(2), false}, {hero2(1.9f), true}, {hero2(5), false}}},
        {"custom distance, own relations", R"({"customCondition": "AI/Near"})", {{hero2(3), false}, {hero2(1.5f), true}, {hero2(2.5f), false}}},
        {"hero in range: exactly at the range is out", R"({"customCondition": "AI/In"})", {{hero2(2), false}, {hero2(1), true}, {hero2(3), false}}},
        {"hero out of range: exactly at the range is out", R"({"customCondition": "AI/Out"})", {{hero2(2), true}, {hero2(1), false}}},
        {"time in the state", R"({"conditionType": "ElapsedTime", "elapsedTimeCondition": {"operation": "GreaterThanOrEqual", "targetValue": 1}})",
         {{wait(0.9f), false}, {wait(0.2f), true}}},
        {"own health below half: hits count, heals do not", R"({"conditionType": "SelfHealth", "selfHealthCondition": {"operation": "LessThan", "targetHealthNormalized": 0.5}})",
         {{hitSelf(10), false}, {hitSelf(6), true}, {healSelf(20), true}, {hitSelf(1), false}}},
        {"custom own health: holds at arming and never listens", R"({"customCondition": "AI/Healthy"})", {{[] {}, true}, {hitSelf(25), true}}},
        {"hero health below half", R"({"conditionType": "PlayerHealth", "playerHealthCondition": {"operation": "LessThanOrEqual", "targetHealthNormalized": 0.5}})",
         {{[this] { hero->TakeDamage(40, false, false); }, false}, {[this] { hero->TakeDamage(10, false, false); }, true}}},
        {"saved number above 3", R"({"conditionType": "ScriptableFloat", "scriptableFloatCondition": {"targetSF": "Run/Rage", "operation": "GreaterThan", "targetValue": 3}})",
         {{[rage] { rage->Set(2); }, false}, {[rage] { rage->Set(5); }, true}, {[rage] { rage->Set(1); }, false}}},
        {"attacking", R"({"conditionType": "AttackState", "attackStateCondition": {"targetBoolValue": "True"}})",
         {{[this] { enemy->SetAttackState(true); }, true}, {[this] { enemy->SetAttackState(false); }, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number and the hero outlive each case, so both are reset before the spawn; otherwise
        // the new condition would arm on what the previous case left.
        rage->Set(0);
        hero->Respawn();
        MoveHero({0, 0, 0});
        ASSERT_NE(SpawnGraph({4, 0, 0}, Graph(c.link)), nullptr);
        rt.Frames(1);
        // Belongs to the graph of this case's enemy, so it is fetched anew each time and not used
        // once that enemy is destroyed.
        NorvoKit::AI::IStateCondition* link = AI()->layers[0].states[0].stateTransitions[0].conditionsContainer[0].GetCondition();
        ASSERT_NE(link, nullptr);
        int i = 0;
        for (const Step& s : c.steps) {
            s.first();
            EXPECT_EQ(link->IsFulfilled(), s.second) << "step " << i++;
        }
        // Disarming drops the listeners and the flag; arming again measures afresh.
        AI()->layers[0].ActivateState(1);
        EXPECT_FALSE(AI()->layers[0].states[0].stateTransitions[0].IsArmed(0));
        // Removes the enemy so that the next case starts without a second one watching the same
        // hero.
        engine::World::Current()->Destroy(enemy->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(AttackTest, HealthConditionsStopListeningWhenDisarmed) {
    SpawnGraph({4, 0, 0}, Graph(R"({"conditionType": "PlayerHealth", "playerHealthCondition": {"operation": "LessThan", "targetHealthNormalized": 0.5}})"));
    rt.Frames(1);
    // Counted while the condition is armed, so its own listener is included and disarming must
    // lower the count by exactly one.
    const size_t listening = hero->OnHit.ListenerCount();
    // The cast relies on the "PlayerHealth" condition type chosen in the graph above.
    auto* link = static_cast<PlayerHealthCondition*>(AI()->layers[0].states[0].stateTransitions[0].conditionsContainer[0].GetCondition());
    EXPECT_TRUE(link->healthySubscribed);
    AI()->layers[0].ActivateState(1);
    EXPECT_FALSE(link->healthySubscribed);
    EXPECT_EQ(hero->OnHit.ListenerCount(), listening - 1);
    // A destroyed enemy whose condition listened to the hero leaves nothing that fires.
    AI()->layers[0].ActivateState(0);
    // The condition has just been armed again and no state change comes first, so destruction
    // alone has to end the subscription. The link pointer must not be used from here on.
    engine::World::Current()->Destroy(enemy->GetGameObject());
    rt.Frames(1);
    // Raises the hit event that the destroyed enemy's condition had listened to; the hero still
    // takes the full damage, 100 - 60 = 40.
    hero->TakeDamage(60, false, false);
    EXPECT_EQ(hero->GetCurHealth(), 40);
}

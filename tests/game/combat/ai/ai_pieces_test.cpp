/*
 * Checks the pieces that work alongside the state layer: blackboards, the seek and plate remover
 * behaviours, the conditions' own logic and the parts a controller looks up. The condition tests
 * create a condition directly and call it with no enemy or frames. The others build an enemy
 * through the fixture and read the results back from its controller.
 */
#include "combat/ai/SeekCustomBehaviour.h"
#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/motors/NavCharacterMotorAnimator.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/enemies/Enemy.h"
#include "level/run/LevelManager.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "tests/game/combat/ai/AIFixture.h"

using namespace aitest;
using NorvoKit::AI::Plate;
using NorvoKit::AI::PlateType;

TEST_F(AITest, BlackboardsAreGlobalOrPerStateAndLocalOnesEndWithTheirState) {
    Json states = Json::array({State("Roam", {Step("A")}, Json::array({OnConditions(1, {Flag("X")})})), State("Other", {Step("B")})});
    AIController* c = Enemy(states);
    auto* roam = Layer(c).GetState(0);
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    engine::GameObject* barrel = engine::GameObject::Create("Barrel");
    const Plate global{PlateType::Global, "target"};
    const Plate local{PlateType::Local, "target"};

    // Both plates use the id "target", so this also shows that the global and local boards do not
    // overwrite each other.
    c->AddObjectToBlackboard(global, crate, roam);
    c->AddObjectToBlackboard(local, barrel, roam);
    EXPECT_EQ(c->GetObjectFromBlackboard(global, roam), crate);
    EXPECT_EQ(c->GetObjectFromBlackboard(local, roam), barrel);
    // A global plate needs no state, so null is accepted here and in the lookups.
    c->AddObjectToBlackboard(global, barrel, nullptr);
    EXPECT_EQ(c->GetObjectFromBlackboard(global, nullptr), barrel) << "adding an existing id replaces it";
    // Removing an id that was never added must leave the other entries alone; the barrel is still
    // found under "target" further down.
    c->RemoveObjectFromBlackboard({PlateType::Global, "absent"}, roam);

    Flags()["X"] = true;
    rt.Frames(1);
    EXPECT_EQ(c->GetObjectFromBlackboard(local, roam), nullptr) << "the state ended";
    EXPECT_EQ(c->GetObjectFromBlackboard(global, roam), barrel);

    // The entry is not removed from the blackboard by hand; the lookup itself has to return null
    // once the object is gone.
    rt.World().Destroy(barrel);
    rt.Frames(1);
    EXPECT_EQ(c->GetObjectFromBlackboard(global, roam), nullptr) << "a destroyed object reads as none";
}

TEST_F(AITest, SeekNotesTheFirstObjectInRangeOnItsNextScanAndPlateRemovalForgetsIt) {
    rt.WriteResource("AI/Seek.asset.json",
                     R"({"type": "NorvoKit.AI.SeekCustomBehaviour", "detectionLayers": 256, "detectionRange": 3,
                         "plate": {"plateType": "Global", "id": "prey"}})");
    rt.WriteResource("AI/Forget.asset.json",
                     R"({"type": "NorvoKit.AI.PlateRemoverCustomBehaviour", "plate": {"plateType": "Global", "id": "prey"}})");
    // Step A stands between the two so that the found object stays on the blackboard until the
    // test completes A. If the remover came straight after the seek, the plate could be emptied
    // before the test saw it.
    Json s = State("Hunt", {"AI/Seek", Step("A"), "AI/Forget"});
    AIController* c = Enemy(Json::array({s}));
    const Plate prey{PlateType::Global, "prey"};

    engine::GameObject* hero = engine::GameObject::Create("Hero");
    // The detection mask 256 is 1 << 8, so it matches layer 8 only.
    hero->SetLayer(8);
    hero->AddComponent<engine::SphereCollider>();
    // At 10 units the hero is well outside the range of 3; the later move to 2 brings it inside.
    hero->GetTransform()->SetPosition({10, 0, 0});
    rt.Frames(3);  // scans at once, then waits 0.25 s
    EXPECT_EQ(c->GetObjectFromBlackboard(prey, nullptr), nullptr);

    hero->GetTransform()->SetPosition({2, 0, 0});
    // Five frames have now run, about 0.08 s, so the 0.25 s wait that began with the first scan is
    // not over.
    rt.Frames(2);
    EXPECT_EQ(c->GetObjectFromBlackboard(prey, nullptr), nullptr) << "not before the next scan";
    ASSERT_TRUE(rt.RunUntil([&] { return c->GetObjectFromBlackboard(prey, nullptr) != nullptr; }, 20));
    EXPECT_EQ(c->GetObjectFromBlackboard(prey, nullptr), hero);
    EXPECT_EQ(Layer(c).states[0].currentBehaviourIndex, 1) << "seek completed";

    // This one call completes A, executes the remover and ends the state, as the remover is the
    // last behaviour and the state does not loop. That is why no frame is run before the checks.
    StepAt(c, 0, 1)->Complete();
    EXPECT_EQ(c->GetObjectFromBlackboard(prey, nullptr), nullptr) << "the plate remover ran and completed at once";
    EXPECT_FALSE(Layer(c).states[0].IsPlaying());
}

TEST(AIConditions, FulfilAndUnfulfilReportChangesOnly) {
    DistanceFromPlayerCondition c;
    int fulfilled = 0, unfulfilled = 0;
    c.OnFulfilled.AddListener([&] { ++fulfilled; });
    c.OnUnFulfilled.AddListener([&] { ++unfulfilled; });
    // A new condition is already unfulfilled, so this call must not be reported; the count of 0
    // below depends on it.
    c.UnFulfill();
    c.Fulfill();
    c.Fulfill();
    EXPECT_EQ(fulfilled, 1);
    EXPECT_EQ(unfulfilled, 0);
    c.UnFulfill();
    c.UnFulfill();
    EXPECT_EQ(unfulfilled, 1);
    c.Fulfill();
    // The condition is fulfilled at this point, so a false result can only come from Activate
    // resetting it.
    c.Activate();
    EXPECT_FALSE(c.IsFulfilled()) << "arming starts unfulfilled";
}

TEST(AIConditions, CompareValueByRelation) {
    using R = ValueComparableCondition::NumberRelations;
    // The current value is the left side of the relation and the target the right: GreaterThan
    // with 3 and 2 asks whether 3 > 2. The pairs of equal values separate the strict relations
    // from the inclusive ones.
    struct Case {
        R relation;
        float current, target;
        bool expected;
    } cases[] = {
        {R::Equals, 2, 2, true},           {R::Equals, 2, 3, false},           {R::GreaterThan, 3, 2, true},
        {R::GreaterThan, 2, 2, false},     {R::LessThan, 1, 2, true},          {R::LessThan, 2, 2, false},
        {R::GreaterThanOrEqual, 2, 2, true}, {R::GreaterThanOrEqual, 1, 2, false}, {R::LessThanOrEqual, 2, 2, true},
        {R::LessThanOrEqual, 3, 2, false},
    };
    for (const Case& k : cases) {
        DistanceFromPlayerCondition c;
        c.operation = k.relation;
        c.currentValue = k.current;
        EXPECT_EQ(c.CompareValue(k.target), k.expected) << static_cast<int>(k.relation) << " " << k.current << " " << k.target;
    }
    AttackStateCondition a;
    a.targetBoolValue = BoolComparableCondition::BoolRelation::True;
    // The new value is compared with the wanted one on each call, so the condition follows the
    // change both ways without being armed or ticked.
    a.OnValueChanged(true);
    EXPECT_TRUE(a.IsFulfilled());
    a.OnValueChanged(false);
    EXPECT_FALSE(a.IsFulfilled());
}

TEST_F(AITest, TheControllerFindsItsEnemysPartsAndTheHerosHealthAtCreation) {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    auto* heroHealth = hero->AddComponent<HealthyTarget>();
    // The controller picks up the hero's health while it is being created, so this must be set
    // before the enemy is made.
    LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(heroHealth);
    // These come before the controller in the component list, so the parts it looks for are on the
    // same object.
    extraComponents = Json::array({{{"type", "HealthyTarget"}, {"flashOnDamage", false}},
                                   {{"type", "NorvoKit.NavCharacterMotor"}},
                                   {{"type", "Engine.SphereCollider"}},
                                   {{"type", "Engine.Animator"}},
                                   {{"type", "NorvoKit.AnimationClipEventRedirector"}},
                                   {{"type", "NorvoKit.NavCharacterMotorAnimator"}, {"motor", ""}},
                                   {{"type", "SmartEnemy"}}});
    AIController* c = Enemy(Json::array({State("Idle", {Step("A")})}), Json::array(), {{"myAnimator", ""}});
    // The handle is static and would carry over into later tests. Clearing it before the checks
    // also shows that the controller kept its own reference to the hero's health.
    LevelManager::playerHealthy.Reset();
    EXPECT_EQ(c->Healthy(), c->GetComponent<HealthyTarget>());
    // The comparison above would also pass if both sides were null, so the null check is needed as
    // well; the same goes for the pairs below.
    EXPECT_NE(c->Healthy(), nullptr);
    EXPECT_EQ(c->NavMotor(), c->GetComponent<NorvoKit::NavCharacterMotor>());
    EXPECT_NE(c->NavMotor(), nullptr);
    EXPECT_NE(c->myCollider.Get(), nullptr);
    EXPECT_EQ(c->PlayerHealthy(), heroHealth);
    EXPECT_EQ(c->SmartEnemy(), c->GetComponent<SmartEnemy>());
    EXPECT_NE(c->SmartEnemy(), nullptr);
    EXPECT_NE(c->AnimEventRedirector(), nullptr) << "on the animator's object";
    EXPECT_EQ(c->NavAnimator(), c->GetComponent<NorvoKit::NavCharacterMotorAnimator>());
    EXPECT_NE(c->NavAnimator(), nullptr) << "the motor animator, on the animator's object too";
}

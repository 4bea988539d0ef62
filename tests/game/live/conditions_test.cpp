// Conditions on saved numbers and event triggers: each relation compares exactly, containers
// combine by AND or OR with absent and empty arrays told apart, a handler is an AND of containers,
// equation-linked amounts are read at check time, listening follows every change of every number
// read (twice for a number read twice) and one stop removes it all; a trigger bound by name in
// data completes its listener.

#include <gtest/gtest.h>

#include <memory>

#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/core/ListenToEvent.h"
#include "kit/core/ScriptableFloat.h"
#include "live/quests/Conditions.h"
#include "live/quests/EventTrigger.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit::Quests;
using R = Condition::NumberRelations;
using Op = ConditionsContainer::CheckOperator;

namespace {

// The caller owns the number and the conditions hold a plain pointer to it, so it has to outlive
// every condition built on it.
std::unique_ptr<NorvoKit::ScriptableFloat> Number(const std::string& name, float value) {
    auto sf = std::make_unique<NorvoKit::ScriptableFloat>();
    sf->SetName(name);
    // Set before the value, so that a negative number such as the -1 in the relation table is kept
    // as given.
    sf->allowNegativeValues = true;
    sf->Set(value);
    return sf;
}

// A null number is accepted here; Check then answers false.
Condition Cond(NorvoKit::ScriptableFloat* number, R relation, float amount) {
    Condition c;
    c.floatChange.SetFloat(number);
    c.floatChange.SetAmount(amount);
    c.operation = relation;
    return c;
}

// An absent list (nullopt) and an empty vector are different inputs: under OR the first passes and
// the second fails.
ConditionsContainer Container(Op op, std::optional<std::vector<Condition>> conditions) {
    ConditionsContainer c;
    c.checkOperator = op;
    c.conditions = std::move(conditions);
    return c;
}

class Conditions : public kittest::KitTest {};

// An owner of a handler authored in data, as loot items, quests and categories carry one.
class ConditionsHolder : public engine::Asset {
public:
    ConditionsHandler handler;
};

}  // namespace

// The name given here is what the test assets put in their "type", and "handler" is the key their
// conditions sit under; changing either breaks the loading test.
ENGINE_REGISTER(ConditionsHolder) {
    type.Name("Tests.ConditionsHolder").Base<engine::Asset>().Field("handler", &ConditionsHolder::handler);
}

TEST_F(Conditions, EachRelationComparesTheSavedValueWithTheAmountExactly) {
    // The pairs sit on and beside each boundary. 2.9999 against 3 shows that equality has no
    // tolerance.
    struct Case {
        float value;
        R relation;
        float amount;
        bool expected;
    } cases[] = {
        {3, R::Equals, 3, true},          {2.9999f, R::Equals, 3, false},  {2.9999f, R::NotEquals, 3, true},
        {3, R::NotEquals, 3, false},      {4, R::GreaterThan, 3, true},    {3, R::GreaterThan, 3, false},
        {2, R::LessThan, 3, true},        {3, R::LessThan, 3, false},      {3, R::GreaterThanOrEqual, 3, true},
        {2, R::GreaterThanOrEqual, 3, false}, {3, R::LessThanOrEqual, 3, true}, {4, R::LessThanOrEqual, 3, false},
        {-1, R::LessThan, 0, true},
    };
    // One number serves all cases, each setting its own value before a new condition is built on
    // it.
    auto number = Number("Kills", 0);
    for (const Case& c : cases) {
        number->Set(c.value);
        EXPECT_EQ(Cond(number.get(), c.relation, c.amount).Check(), c.expected)
            << c.value << " relation " << static_cast<int>(c.relation) << " " << c.amount;
    }
    // 9 is cast past the relations in the table, as damaged data might hold, and must not pass by
    // default.
    EXPECT_FALSE(Cond(number.get(), static_cast<R>(9), 0).Check()) << "an unknown relation fails";
    EXPECT_FALSE(Cond(nullptr, R::Equals, 0).Check()) << "no saved number fails";
}

TEST_F(Conditions, ContainersCombineByTheirOperatorAndHandlersRequireEveryContainer) {
    auto a = Number("A", 1);
    // With A at 1, the first condition (A equals 1) passes and the second (A equals 2) fails.
    // Copies of both share the pointer to A, so changing A later changes the outcome of all of
    // them.
    const Condition yes = Cond(a.get(), R::Equals, 1), no = Cond(a.get(), R::Equals, 2);
    struct Case {
        const char* name;
        ConditionsContainer container;
        bool expected;
    } cases[] = {
        {"AND absent", Container(Op::AND, std::nullopt), true},
        {"OR absent", Container(Op::OR, std::nullopt), true},
        {"AND empty", Container(Op::AND, std::vector<Condition>{}), true},
        {"OR empty", Container(Op::OR, std::vector<Condition>{}), false},
        {"AND all pass", Container(Op::AND, std::vector{yes, yes}), true},
        {"AND one fails", Container(Op::AND, std::vector{yes, no}), false},
        {"OR one passes", Container(Op::OR, std::vector{no, yes}), true},
        {"OR none passes", Container(Op::OR, std::vector{no, no}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.container.CheckConditions(), c.expected) << c.name;

    ConditionsHandler handler;
    EXPECT_TRUE(handler.CheckConditions()) << "absent containers pass";
    handler.containers = std::vector<ConditionsContainer>{};
    EXPECT_TRUE(handler.CheckConditions()) << "no containers pass";
    // With A at 1 the AND container passes and the OR container, holding two conditions that want
    // 2, fails.
    handler.containers = std::vector{Container(Op::AND, std::vector{yes}), Container(Op::OR, std::vector{no, no})};
    EXPECT_FALSE(handler.CheckConditions()) << "one failing OR container fails the handler";
    // Now the roles swap: the OR container passes because A is 2, but the AND container wants 1
    // and fails, so the handler is still false.
    a->Set(2);
    EXPECT_FALSE(handler.CheckConditions());
    (*handler.containers)[0] = Container(Op::AND, std::nullopt);
    // With the failing AND container replaced by one without conditions, both containers pass.
    EXPECT_TRUE(handler.CheckConditions());
}

TEST_F(Conditions, AnEquationLinkedAmountIsReadAtCheckTime) {
    auto level = Number("Level", 2);
    auto gems = Number("Gems", 20);
    // The amount of 0 is a decoy. If the equation were ignored, 20 >= 0 would pass at every level
    // and the failure at level 3 would not appear.
    Condition c = Cond(gems.get(), R::GreaterThanOrEqual, 0);
    c.floatChange.linkToEquationSF = true;
    c.floatChange.equationSF.type = level.get();
    c.floatChange.equationSF.equation.direction = Equation::Directions::Increasing;
    c.floatChange.equationSF.equation.coefficient = 10;
    // Called once the link, its number and its equation are in place. The text names the
    // controller for which an amount can be saved.
    c.floatChange.InitializeEquationSF("quest");
    EXPECT_TRUE(c.Check()) << "20 >= 10 x 2";
    level->Set(3);
    EXPECT_FALSE(c.Check()) << "the amount follows the level: 20 < 30";
    c.floatChange.SaveEquationSFValue();  // frozen at 30 for this controller
    // The live equation would now give 10 and 20 >= 10 would pass; the failure shows that the
    // saved 30 is used.
    level->Set(1);
    EXPECT_FALSE(c.Check()) << "a saved amount wins over the live equation";
    // 30 against the saved 30 passes, since the relation includes equality.
    gems->Set(30);
    EXPECT_TRUE(c.Check());
}

TEST_F(Conditions, ListeningFollowsEveryNumberReadAndOneStopRemovesIt) {
    auto kills = Number("Kills", 0), coins = Number("Coins", 0);
    ConditionsHandler handler;
    // Kills is read in both containers and coins in one, so a change of kills notifies twice and a
    // change of coins once.
    handler.containers = std::vector{
        Container(Op::AND, std::vector{Cond(kills.get(), R::GreaterThan, 1), Cond(coins.get(), R::GreaterThan, 1)}),
        Container(Op::OR, std::vector{Cond(kills.get(), R::LessThan, 100)})};
    int calls = 0;
    int owner = 0;
    // The address of the int identifies the owner; its value is not read. Two owners need two
    // separate variables.
    ConditionsCallback callback{&owner, [&](bool) { ++calls; }};
    handler.StartListeningToContainers(callback);
    kills->Set(2);
    EXPECT_EQ(calls, 2) << "kills is read by two conditions";
    coins->Add(1);
    EXPECT_EQ(calls, 3);

    // A second owner on the same handler is kept apart from the first.
    int other = 0, otherCalls = 0;
    handler.StartListeningToContainers({&other, [&](bool) { ++otherCalls; }});
    // Removes the first owner's three subscriptions and leaves the second owner's in place.
    handler.StopListeningToContainers(callback);
    // The second owner gets two calls from kills and one from coins, which makes three.
    kills->Deduct(1);
    coins->Set(5);
    EXPECT_EQ(calls, 3) << "one stop removed both subscriptions on kills";
    EXPECT_EQ(otherCalls, 3);

    // A copy (the quest system works on copies) carries no subscriptions of the original.
    ConditionsHandler copy = handler;
    // The owner alone decides what is removed, so a null function is enough. Stopping on the copy
    // must not touch the original, whose two kills subscriptions then raise the count from 3 to 5.
    copy.StopListeningToContainers({&other, nullptr});
    kills->Set(7);
    EXPECT_EQ(otherCalls, 5);
}

TEST_F(Conditions, ATriggerBoundByNameInDataCompletesItsListener) {
    rt.WriteResource("Quests/Triggers/HeroUnlocked.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
    auto* trigger = engine::Resources::Load<EventTrigger>("Quests/Triggers/HeroUnlocked");
    ASSERT_NE(trigger, nullptr);
    trigger->TriggerEvent();  // nothing listens: nothing happens, nothing is logged

    NorvoKit::ListenToEvent listener;
    listener.Target = trigger;
    // Must match the name under which the trigger exposes its event, since the binding is made by
    // text.
    listener.EventName = "OnTriggered";
    listener.selectedType = NorvoKit::ListenToEvent::AcceptedTypes::Void;
    int completed = 0;
    // Initialize binds the event and reports success; it comes before StartListening, and a failed
    // binding ends the test here.
    ASSERT_TRUE(listener.Initialize([&] { ++completed; }));
    listener.StartListening();
    trigger->TriggerEvent();
    // The test entry point raises the same event, so both calls count and the total is 2.
    trigger->TriggerEvent_TEST();
    EXPECT_EQ(completed, 2);
    listener.StopListening();
    trigger->TriggerEvent();
    EXPECT_EQ(completed, 2);
    // Also covers the first trigger, raised while nobody listened.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(Conditions, HandlersLoadFromDataWithAbsentAndEmptyArraysApart) {
    // The default of 5 equals the amount below, so the gate passes exactly on the boundary of
    // GreaterThanOrEqual.
    rt.WriteResource("Numbers/Kills.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 5})");
    // The first container has no "conditions" key and must load as absent. If it loaded as an
    // empty list, its OR would fail and close the gate.
    rt.WriteResource("Quests/Gate.asset.json", R"({"type": "Tests.ConditionsHolder", "handler": {
      "canUnmeetConditions": true,
      "containers": [
        {"checkOperator": "OR"},
        {"checkOperator": "AND", "conditions": [
          {"floatChange": {"type": "Numbers/Kills", "amount": 5}, "operation": "GreaterThanOrEqual"}]}]}})");
    // Here the key is present with an empty array, so OR finds nothing that passes and the handler
    // fails.
    rt.WriteResource("Quests/Closed.asset.json", R"({"type": "Tests.ConditionsHolder", "handler": {
      "containers": [{"checkOperator": "OR", "conditions": []}]}})");
    auto* gate = engine::Resources::Load<ConditionsHolder>("Quests/Gate");
    auto* closed = engine::Resources::Load<ConditionsHolder>("Quests/Closed");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    const ConditionsHandler& open = gate->handler;
    EXPECT_TRUE(open.CanUnmeetConditions());
    ASSERT_TRUE(open.containers.has_value());
    EXPECT_FALSE((*open.containers)[0].conditions.has_value());
    EXPECT_TRUE(open.CheckConditions());
    const ConditionsHandler& shut = closed->handler;
    EXPECT_FALSE(shut.CheckConditions()) << "an authored empty OR fails";
}

/*
 * Drives AnimatorRuntime directly, without a scene or a frame loop, on controllers parsed from
 * JSON text. The fixture's tests set parameters, advance the machine by chosen time steps and then
 * look at the current state, the blend and the clip events its handler recorded. Further tests
 * cover condition modes, the messages for bad controller data, and two animators played side by
 * side to show that skipping unchanged conditions alters nothing. An update moves the clips first
 * and looks at transitions afterwards, and much of the arithmetic in these tests rests on that
 * order.
 */
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorRuntime.h"
#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"

using namespace engine;

namespace {

// A small character machine: Idle loops; "Attack" (trigger) blends into a one-shot Attack whose
// clip calls Event1 at 0.2 s, Event2(3) at 0.5 s and Hit("left") at 0.9 s, then goes back to
// Idle at its end; "Die" interrupts from any state; Walk is entered while IsMoving.
const char* kController = R"({
  "name": "Hero",
  "parameters": [
    {"name": "Attack", "type": "trigger"},
    {"name": "Die", "type": "trigger"},
    {"name": "IsMoving", "type": "bool"},
    {"name": "Hit Index", "type": "int", "default": 2},
    {"name": "MoveX", "type": "float", "default": 0.5},
    {"name": "MoveAnimationSpeed", "type": "float", "default": 1}
  ],
  "clips": [
    {"name": "idle", "length": 0.5, "loop": true, "events": [{"time": 0.1, "function": "Step"}]},
    {"name": "walk", "length": 1, "loop": true},
    {"name": "attack", "length": 1, "events": [
      {"time": 0.9, "function": "Hit", "string": "left"},
      {"time": 0.2, "function": "Event1"},
      {"time": 0.5, "function": "Event2", "int": 3}]},
    {"name": "die", "length": 2}
  ],
  "layers": [{
    "name": "Base Layer",
    "states": [
      {"name": "Idle", "clip": "idle"},
      {"name": "Walk", "clip": "walk", "speedParameter": "MoveAnimationSpeed"},
      {"name": "Attack", "clip": "attack"},
      {"name": "Death", "clip": "die"}
    ],
    "transitions": [
      {"any": true, "to": "Death", "canTransitionToSelf": false, "conditions": [{"parameter": "Die", "mode": "if"}]},
      {"from": "Idle", "to": "Attack", "duration": 0.25, "conditions": [{"parameter": "Attack", "mode": "if"}]},
      {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsMoving", "mode": "if"}]},
      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "IsMoving", "mode": "ifNot"}]},
      {"from": "Attack", "to": "Idle", "exitTime": 1}
    ]
  }]
})";

// One clip event as the handler saw it. The values are copied out, so a test can look at them
// after the update that fired them.
struct Fired {
    std::string name;
    AnimationEvent::Argument argument;
    int i;
    std::string s;
    float at;  // animator time when it fired
};

// Holds a fresh animator on the machine above for each test, along with the events it fired and a
// clock to date them by.
class AnimatorTest : public ::testing::Test {
protected:
    // The handler captures this, which holds because the animator is a member of the same fixture.
    // It stamps each event with clock, so the time recorded is that of the end of the step, not
    // the exact clip time.
    void SetUp() override {
        LoadContext ctx("hero.json");
        controller = AnimatorController::Read(nlohmann::json::parse(kController), ctx);
        animator.SetController(controller);
        animator.SetEventHandler([this](const AnimationEvent& e) {
            fired.push_back({e.functionName, e.argument, e.intParameter, e.stringParameter, clock});
        });
    }
    // Advances in frames of dt until seconds have passed. The small slack keeps a sum that
    // rounding left just short of the goal from adding one more frame.
    void Run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) Step(dt);
    }
    // The clock moves before the update, because events fire inside Update and read the clock
    // there. Turned around, each event would be dated one step too early.
    void Step(float dt) {
        clock += dt;
        animator.Update(dt);
    }
    // Leaves out Idle's Step events: Idle keeps looping and goes on advancing as the source of a
    // blend, so they would mix with the events a test asks about.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& f : fired)
            if (f.name != "Step") n.push_back(f.name);
        return n;
    }
    // Kept so that tests can build an override on it and compare it with the controller the
    // animator reports.
    std::shared_ptr<AnimatorController> controller;
    AnimatorRuntime animator;
    std::vector<Fired> fired;
    // Counts only the time passed through Step; tests that call animator.Update directly leave it
    // where it is.
    float clock = 0;
};

}  // namespace

// No update is needed first: setting the controller already enters Idle, the first state of the
// layer, and fills in the parameter defaults. MoveX is read by hash to show that it finds the same
// value as the name would.
TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultParameters) {
    EXPECT_EQ(animator.CurrentStateInfo().name, "Idle");
    EXPECT_EQ(animator.CurrentStateInfo().nameHash, AnimatorRuntime::StringToHash("Idle"));
    EXPECT_EQ(animator.GetInteger("Hit Index"), 2);
    EXPECT_FLOAT_EQ(animator.GetFloat(AnimatorRuntime::StringToHash("MoveX")), 0.5f);
    EXPECT_FALSE(animator.IsInTransition());
}

TEST_F(AnimatorTest, TriggerStartsABlendThatEndsInTheTargetAndIsConsumed) {
    animator.SetTrigger("Attack");
    EXPECT_TRUE(animator.GetBool("Attack"));
    // The transition is taken at the end of this step, so none of the 0.1 s counts towards the
    // blend and Attack still stands at time 0.
    Step(0.1f);
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_FALSE(animator.GetBool("Attack"));  // consumed by the transition
    EXPECT_EQ(animator.CurrentStateInfo().name, "Idle");
    EXPECT_EQ(animator.NextStateInfo().name, "Attack");
    // 0.2 s of the 0.25 s blend have passed, so Idle is still the current state.
    Step(0.2f);
    EXPECT_TRUE(animator.IsInTransition());
    Step(0.1f);  // 0.3 s of blending > 0.25 s
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.CurrentStateInfo().name, "Attack");
    // Attack has been advancing since the blend began: 0.2 + 0.1 = 0.3 s of a clip 1 s long. Its
    // time is not reset when it becomes the current state.
    EXPECT_NEAR(animator.CurrentStateInfo().normalizedTime, 0.3f, 1e-5f);
    EXPECT_FALSE(animator.NextStateInfo().valid);
    // The attack ends at its exit time and goes back to Idle at once (no blend).
    Step(0.75f);
    // 0.3 + 0.75 = 1.05 s is past the exit time of 1.
    EXPECT_EQ(animator.CurrentStateInfo().name, "Idle");
}

TEST_F(AnimatorTest, ClipEventsCallTheirMethodAtTheClipTime) {
    animator.SetTrigger("Attack");
    Step(1.0f / 60);  // the blend starts; Attack time 0 from here
    float attackStart = clock;
    fired.clear();
    Run(1.0f);
    // The clip lists Hit first although its time is the latest, so this order shows that events
    // fire by time and not by their place in the data.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Event1", "Event2", "Hit"}));
    std::vector<Fired> attack;
    for (const auto& f : fired)
        if (f.name != "Step") attack.push_back(f);
    float times[] = {0.2f, 0.5f, 0.9f};
    // With frames of 1/60 s an event is noticed at the end of the frame that crosses it: not
    // before its time and less than one frame after. The Event1 at 0.2 s must therefore be seen
    // between 0.2 and about 0.217 s.
    for (int k = 0; k < 3; ++k) {
        float clipTime = attack[k].at - attackStart;
        EXPECT_GE(clipTime, times[k] - 1e-4f) << attack[k].name;
        EXPECT_LT(clipTime, times[k] + 1.0f / 60) << attack[k].name;
    }
    // The kind of argument follows from the key in the data: "int" for Event2, "string" for Hit.
    EXPECT_EQ(attack[1].argument, AnimationEvent::Argument::Int);
    EXPECT_EQ(attack[1].i, 3);
    EXPECT_EQ(attack[2].argument, AnimationEvent::Argument::String);
    EXPECT_EQ(attack[2].s, "left");
}

TEST_F(AnimatorTest, OneBigStepFiresEveryCrossedEventInOrderIncludingLoops) {
    animator.Update(1.2f);  // Idle loops 0.5 s: Step at 0.1, 0.6 and 1.1
    EXPECT_EQ(fired.size(), 3u);
    animator.SetTrigger("Attack");
    animator.Update(0);  // takes the transition without moving
    // Only the events of the next big step should be compared.
    fired.clear();
    animator.Update(1.0f);  // source Idle and Attack both advance; blend over
    // Idle stands at 1.2 s and moves on to 2.2 s, crossing its Step event at 1.6 and 2.1 s. The
    // source state advances by the whole step even though the blend takes just 0.25 s of it. Its
    // events come first and Attack's after them, so the order is by time within a state, not
    // across the two.
    std::vector<std::string> expected{"Step", "Step", "Event1", "Event2", "Hit"};
    std::vector<std::string> got;
    for (const auto& f : fired) got.push_back(f.name);
    EXPECT_EQ(got, expected);
}

// Speed 0 is not the same as an update of 0 seconds: the latter still takes a waiting transition,
// as the test above relies on, while a frozen animator leaves it waiting.
TEST_F(AnimatorTest, SpeedZeroFreezesTimeEventsAndTransitions) {
    // Stops at 0.05 s, short of the Step event at 0.1 s, so an event fired during the freeze would
    // show.
    Step(0.05f);
    animator.SetSpeed(0);
    animator.SetTrigger("Attack");
    float before = animator.CurrentStateInfo().normalizedTime;
    Run(2.0f);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(animator.CurrentStateInfo().normalizedTime, before);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_TRUE(animator.GetBool("Attack"));  // still waiting
    animator.SetSpeed(1);
    // Idle goes from 0.05 to 0.15 s and crosses its event, and the trigger set during the freeze
    // is taken at the end of the same step.
    Step(0.1f);
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(fired.size(), 1u);  // Idle's Step at 0.1 s
}

TEST_F(AnimatorTest, AnyStateAndBoolTransitionsAndStateSpeedParameter) {
    animator.SetBool("IsMoving", true);
    Step(0.01f);
    // This transition has no duration, so Walk is the current state at once, with its time still
    // at 0.
    EXPECT_EQ(animator.CurrentStateInfo().name, "Walk");
    animator.SetFloat("MoveAnimationSpeed", 2);
    Step(0.25f);
    // The state's speed is read from the parameter: 0.25 s at speed 2 is 0.5 s of a clip 1 s long.
    EXPECT_NEAR(animator.CurrentStateInfo().normalizedTime, 0.5f, 1e-5f);
    animator.SetTrigger("Die");
    Step(0.01f);
    EXPECT_EQ(animator.CurrentStateInfo().name, "Death");
    animator.SetTrigger("Die");  // no transition to itself: the trigger stays set
    Step(0.5f);
    // 0.5 s of the 2 s clip. Had the second trigger restarted Death, the time would be back at 0.
    EXPECT_NEAR(animator.CurrentStateInfo().normalizedTime, 0.25f, 1e-5f);
    EXPECT_TRUE(animator.GetBool("Die"));
}

// Each case builds a machine of two states whose single transition has the condition under test,
// so ending in B means the condition held. The cases with equal values show that greater and less
// are strict: 0.5 is not greater than 0.5, and 2 is not less than 2.
TEST(AnimatorConditions, EachModeComparesItsParameter) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        nlohmann::json value;
        bool taken;
    } cases[] = {
        {"float", "greater", 0.5f, 0.6f, true}, {"float", "greater", 0.5f, 0.5f, false},
        {"float", "less", 0.5f, 0.4f, true},    {"int", "less", 2, 2, false},
        {"int", "greater", 2, 3, true},         {"int", "equals", 2, 2, true},
        {"int", "equals", 2, 3, false},         {"int", "notEqual", 2, 3, true},
        {"bool", "if", 0, true, true},          {"bool", "ifNot", 0, true, false},
        {"bool", "ifNot", 0, false, true},      {"trigger", "if", 0, true, true},
    };
    for (const Case& c : cases) {
        // std::to_string writes the threshold as a decimal, so an int parameter gets 2.000000 and
        // must still compare equal to 2.
        std::string text = std::string(R"({"parameters": [{"name": "P", "type": ")") + c.type +
                           R"("}], "layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [
            {"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": ")" + c.mode +
                           R"(", "threshold": )" + std::to_string(c.threshold) + "}]}]}]}";
        auto j = nlohmann::json::parse(text);
        LoadContext ctx("t.json");
        AnimatorRuntime a(AnimatorController::Read(j, ctx));
        std::string type = c.type;
        // The setter has to fit the parameter's type, since a mistyped call changes nothing and
        // only warns.
        if (type == "float") a.SetFloat("P", c.value.get<float>());
        if (type == "int") a.SetInteger("P", c.value.get<int>());
        if (type == "bool") a.SetBool("P", c.value.get<bool>());
        if (type == "trigger") a.SetTrigger("P");
        a.Update(0.01f);
        // Without a duration the change of state is complete after one update.
        EXPECT_EQ(a.CurrentStateInfo().name == "B", c.taken) << c.type << " " << c.mode << " " << c.value;
    }
}

// The animator is not updated here: each damped SetFloat call itself moves the value by one frame
// of dt, so a caller has to repeat it every frame to reach the target.
TEST_F(AnimatorTest, DampedFloatApproachesTheTargetWithoutOvershoot) {
    float dt = 1.0f / 60, last = animator.GetFloat("MoveX");
    for (int i = 0; i < 60; ++i) {
        animator.SetFloat("MoveX", 1.5f, 0.1f, dt);
        float v = animator.GetFloat("MoveX");
        // Starting from the default of 0.5, the value may only rise and may not pass 1.5. After 60
        // calls, one second in all against a smoothing time of 0.1 s, it has to be within 0.001 of
        // the target.
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.5f);
        last = v;
    }
    EXPECT_NEAR(last, 1.5f, 1e-3f);
    animator.SetFloat("MoveX", 0.0f, 0.1f, dt);
    float afterOne = animator.GetFloat("MoveX");
    EXPECT_GT(afterOne, 0.5f);  // one frame of a 0.1 s smoothing moves only part of the way
    EXPECT_LT(afterOne, 1.5f);
    animator.SetFloat("MoveX", -2.0f, 0, dt);  // no damping: at once
    EXPECT_EQ(animator.GetFloat("MoveX"), -2.0f);
}

TEST_F(AnimatorTest, RebindAndControllerSwapsStartFromDefaults) {
    animator.SetInteger("Hit Index", 7);
    animator.SetBool("IsMoving", true);
    // IsMoving is set, so this step ends in Walk and the rebind has a changed state to undo as
    // well as changed parameters.
    Step(0.3f);
    animator.Rebind();
    // An update of 0 seconds looks at the transitions without moving time. Had IsMoving survived
    // the rebind, the machine would now leave Idle for Walk.
    animator.Update(0);
    EXPECT_EQ(animator.GetInteger("Hit Index"), 2);
    EXPECT_EQ(animator.CurrentStateInfo().name, "Idle");
    EXPECT_EQ(animator.CurrentStateInfo().normalizedTime, 0);

    // A weapon's override replaces the attack clip by name on the same machine.
    LoadContext sword("sword.json");
    // The override's data names no base controller; the one passed as the last argument is used.
    auto ovr = AnimatorOverrideController::Read(nlohmann::json::parse(R"({"name": "Sword", "overrides": [
        {"original": "attack", "clip": {"name": "slash", "length": 0.5, "events": [{"time": 0.25, "function": "Event3", "float": 1.5}]}}]})"),
        sword, controller);
    animator.SetOverrideController(ovr);
    // The override replaces clips, while the animator still reports the base machine as its
    // controller.
    EXPECT_EQ(animator.Controller(), controller.get());
    animator.SetTrigger("Attack");
    animator.Update(0);
    // 0.3 s finishes the 0.25 s blend and crosses the event at 0.25 s, but is only 0.6 of the 0.5
    // s clip, so the exit back to Idle is not reached yet.
    animator.Update(0.3f);
    EXPECT_EQ(animator.CurrentStateInfo().name, "Attack");
    // The state keeps its name, and the length shows that the replacement clip is the one playing.
    EXPECT_FLOAT_EQ(animator.CurrentStateInfo().length, 0.5f);
    ASSERT_EQ(Names(), std::vector<std::string>{"Event3"});
    EXPECT_EQ(fired.back().argument, AnimationEvent::Argument::Float);
    // Without a controller there are no layers, and asking for the current state gives an invalid
    // info.
    animator.SetController(nullptr);
    EXPECT_EQ(animator.LayerCount(), 0);
    EXPECT_FALSE(animator.CurrentStateInfo().valid);
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnOnceAndChangeNothing) {
    LogCapture log;
    animator.SetTrigger("Jump");
    // The same missing name again must not add a second warning, which the count of 3 below
    // confirms.
    animator.SetTrigger("Jump");
    animator.SetBool("Hit Index", true);
    animator.SetFloat(AnimatorRuntime::StringToHash("Nope"), 1);
    // The bool call on an int parameter was refused, so the default is still there.
    EXPECT_EQ(animator.GetInteger("Hit Index"), 2);
    ASSERT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(log.Entries()[0].message, "Animator 'Hero': no parameter 'Jump'");
    EXPECT_EQ(log.Entries()[1].message, "Animator 'Hero': parameter 'Hit Index' is a int, not a bool");
    // Only the hash is known when no parameter matches it, so the message prints the number in
    // place of a name.
    EXPECT_EQ(log.Entries()[2].message,
              "Animator 'Hero': no parameter with hash " + std::to_string(AnimatorRuntime::StringToHash("Nope")));
}

// Bad parts are reported and left out while the rest of the controller is still read. The indices
// in the messages are positions in the data: the second transition is transitions[1] even though
// the first was dropped.
TEST(AnimatorController, ReportsDanglingNamesWithTheirPath) {
    LogCapture log;
    LoadContext ctx("enemy.json");
    auto c = AnimatorController::Read(nlohmann::json::parse(R"({"parameters": [{"name": "Go", "type": "trigger"}],
      "layers": [{"states": [{"name": "A", "clip": "missing", "speed": "fast"}],
        "transitions": [{"from": "A", "to": "Nowhere", "conditions": [{"parameter": "Go"}]},
                        {"from": "A", "to": "A", "conditions": [{"parameter": "Gone", "mode": "if"}]}]}]})"),
        ctx);
    // The state itself stays without its clip, since transitions may still refer to it.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy.json: layers[0]/states[0]/clip: no clip 'missing'; the state plays nothing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy.json: layers[0]/states[0]/speed: expected a number, found text \"fast\""));
    EXPECT_EQ(c->layers[0].states[0].speed, 1) << "a bad value keeps the default";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy.json: layers[0]/transitions[0]/to: no state 'Nowhere'; the transition is dropped"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "enemy.json: layers[0]/transitions[1]/conditions[0]/parameter: no parameter 'Gone'; the condition is dropped"));
    // A follow-on of the dropped condition: the transition is left with neither a condition nor an
    // exit time, so it goes too.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy.json: layers[0]/transitions[1]: a transition needs conditions or an exit time; it is dropped"));
    EXPECT_TRUE(c->layers[0].transitions.empty());
}

// An animator whose parameters did not change since its last look at the transitions only looks
// at those with an exit time. Played against one that looks at them all every step (a parameter
// nothing reads is set away and back before each step, so the parameters always read as changed),
// over seeded random parameter changes, steps and rebinds, both must stay in the same states at
// the same times and fire the same events.
TEST(AnimatorTransitions, SkippingUnchangedConditionsChangesNothing) {
    const char* text = R"({
      "parameters": [
        {"name": "Attack", "type": "trigger"}, {"name": "Die", "type": "trigger"},
        {"name": "IsMoving", "type": "bool"}, {"name": "Kind", "type": "int"},
        {"name": "Speed", "type": "float"}, {"name": "Churn", "type": "float"}
      ],
      "clips": [
        {"name": "idle", "length": 0.5, "loop": true, "events": [{"time": 0.1, "function": "Step"}]},
        {"name": "walk", "length": 0.8, "loop": true, "events": [{"time": 0.4, "function": "Foot"}]},
        {"name": "attack", "length": 0.6, "events": [{"time": 0.3, "function": "Hit"}]},
        {"name": "die", "length": 1}
      ],
      "layers": [{
        "name": "Base Layer",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Walk", "clip": "walk"},
                   {"name": "Attack", "clip": "attack"}, {"name": "Death", "clip": "die"}],
        "transitions": [
          {"any": true, "to": "Death", "conditions": [{"parameter": "Die", "mode": "if"}]},
          {"any": true, "to": "Attack", "duration": 0.05, "canTransitionToSelf": true,
           "conditions": [{"parameter": "Attack", "mode": "if"}, {"parameter": "Kind", "mode": "notEqual", "threshold": 3}]},
          {"from": "Idle", "to": "Walk", "duration": 0.1,
           "conditions": [{"parameter": "IsMoving", "mode": "if"}, {"parameter": "Speed", "mode": "greater", "threshold": 0.3}]},
          {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.3}]},
          {"from": "Walk", "to": "Attack", "exitTime": 0.5, "conditions": [{"parameter": "Kind", "mode": "equals", "threshold": 2}]},
          {"from": "Attack", "to": "Walk", "exitTime": 1, "conditions": [{"parameter": "IsMoving", "mode": "if"}]},
          {"from": "Attack", "to": "Idle", "exitTime": 1}
        ]
      }]
    })";
    LoadContext ctx("t.json");
    auto controller = AnimatorController::Read(nlohmann::json::parse(text), ctx);
    // Both runtimes share one controller, but each keeps its own parameters and state.
    AnimatorRuntime fast(controller), full(controller);
    std::vector<std::string> fastEvents, fullEvents;
    fast.SetEventHandler([&](const AnimationEvent& e) { fastEvents.push_back(e.functionName); });
    full.SetEventHandler([&](const AnimationEvent& e) { fullEvents.push_back(e.functionName); });
    // The seed is fixed, so a failure comes back at the same step on every run.
    std::mt19937 rng(42);
    auto chance = [&](int inHundred) { return static_cast<int>(rng() % 100) < inHundred; };
    // The zero step is there on purpose: an update without time must still take the transitions
    // that are due.
    const float steps[] = {1.0f / 60, 1.0f / 30, 0.2f, 0.0f};
    const float speeds[] = {0.0f, 0.2f, 0.5f, 1.0f};
    int transitions = 0;
    for (int step = 0; step < 20000; ++step) {
        // Parameters change now and then, most often to what they already are.
        auto both = [&](auto&& change) {
            // Random values are drawn before this is called and not inside the change, so both
            // animators get the same value from a single draw.
            change(fast);
            change(full);
        };
        if (chance(3)) both([](AnimatorRuntime& a) { a.SetTrigger("Attack"); });
        if (chance(1)) both([](AnimatorRuntime& a) { a.SetTrigger("Die"); });
        if (chance(2)) both([](AnimatorRuntime& a) { a.ResetTrigger("Attack"); });
        if (chance(4)) {
            const bool moving = chance(50);
            both([&](AnimatorRuntime& a) { a.SetBool("IsMoving", moving); });
        }
        if (chance(3)) {
            // Values from 0 to 3: at 3 the transition from any state to Attack is barred, and at 2
            // the one from Walk to Attack is open.
            const int kind = static_cast<int>(rng() % 4);
            both([&](AnimatorRuntime& a) { a.SetInteger("Kind", kind); });
        }
        if (chance(4)) {
            // The speeds lie on both sides of the 0.3 threshold between Idle and Walk.
            const float speed = speeds[rng() % 4];
            if (chance(50)) both([&](AnimatorRuntime& a) { a.SetFloat("Speed", speed); });
            else both([&](AnimatorRuntime& a) { a.SetFloat("Speed", speed, 0.2f, 1.0f / 60); });
        }
        // Both draws must succeed, 1 in 100 and then 20 in 100, which gives about 40 rebinds in
        // 20000 steps.
        if (chance(1) && chance(20)) both([](AnimatorRuntime& a) { a.Rebind(); });
        // Two real changes that end where they began: Churn is 0 again at the update, yet the
        // parameters count as changed. Only the full animator gets them, which is the one
        // difference between the two.
        full.SetFloat("Churn", 1);
        full.SetFloat("Churn", 0);
        const float dt = steps[rng() % 4];
        const bool wasInTransition = fast.IsInTransition();
        fast.Update(dt);
        full.Update(dt);
        // Counts the blends that begin from a settled state; transitions without a duration are
        // over within the update and do not show here.
        if (fast.IsInTransition() && !wasInTransition) ++transitions;
        const auto a = fast.CurrentStateInfo(), b = full.CurrentStateInfo();
        ASSERT_EQ(a.name, b.name) << "step " << step;
        // Exact equality is meant: both animators do the same arithmetic on the same steps, so
        // even a rounding difference would mean they took different paths.
        ASSERT_EQ(a.normalizedTime, b.normalizedTime) << "step " << step;
        ASSERT_EQ(fast.IsInTransition(), full.IsInTransition()) << "step " << step;
        ASSERT_EQ(fast.NextStateInfo().name, full.NextStateInfo().name) << "step " << step;
        // The trigger must be consumed in the same step by both, or a later transition would
        // differ.
        ASSERT_EQ(fast.GetBool("Attack"), full.GetBool("Attack")) << "step " << step;
        // The lists are not cleared between steps, so each comparison covers all events so far,
        // including their order.
        ASSERT_EQ(fastEvents, fullEvents) << "step " << step;
    }
    // Guards against an empty success: two machines that hardly left Idle would agree as well.
    EXPECT_GT(transitions, 200) << "the script should move the machine through its transitions";
}

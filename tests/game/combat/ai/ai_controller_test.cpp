/*
 * Builds small state graphs from JSON, puts them on an enemy and checks which state is active,
 * which links are armed and in what order things happen. A test moves the graph by completing a
 * behaviour, by setting a flag and running a frame, or by activating a state directly. The first
 * state starts while the enemy is being created, so its entries are in the journal before any
 * frame runs. The journal is shared between enemies and grows until taken, so an expectation
 * covers what happened since it was last emptied.
 */
#include "combat/ai/EnemyBehaviours.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "tests/game/combat/ai/AIFixture.h"

using namespace aitest;
using Strings = std::vector<std::string>;

// The first pass leaves its enemy idle and its journal empty, so in the second pass the entries
// come from the looping enemy alone.
TEST_F(AITest, OrderedStatesRunTheirBehavioursInTurnAndCompleteOrLoop) {
    for (bool loop : {false, true}) {
        Json s = State("Walk", {Step("A"), Step("B"), Step("C")});
        s["loop"] = loop;
        AIController* c = Enemy(Json::array({s}));
        ASSERT_NE(c, nullptr);
        Strings seen;
        // Six completions make two rounds of three. Without loop the state stops playing after the
        // third, and the IsPlaying check ends the loop before a finished behaviour is completed
        // again.
        for (int i = 0; i < 6 && Layer(c).states[0].IsPlaying(); ++i) {
            auto* b = StepAt(c, 0, Layer(c).states[0].currentBehaviourIndex);
            b->Complete();
        }
        seen = TakeJournal();
        // C gets both "=" and "-": the last behaviour completes, then is terminated as the state
        // ends. A and B only complete, because the state goes on past them.
        if (!loop) {
            // A state completed without a completion transition leaves its layer idle on it.
            EXPECT_EQ(seen, (Strings{"A+", "A=", "B+", "B=", "C+", "C=", "C-"}));
            EXPECT_FALSE(Layer(c).states[0].IsPlaying());
            EXPECT_EQ(Active(c), 0);
            // Idle frames must add no entries, which shows that the finished state is neither
            // ticked back to life nor terminated a second time.
            rt.Frames(3);
            EXPECT_TRUE(TakeJournal().empty());
        } else {
            // The thirteenth entry, A+, opens the third round: completing a behaviour executes the
            // next one inside the same call, with no frame in between.
            EXPECT_EQ(seen, (Strings{"A+", "A=", "B+", "B=", "C+", "C=", "A+", "A=", "B+", "B=", "C+", "C=", "A+"}));
            EXPECT_TRUE(Layer(c).states[0].IsPlaying());
        }
    }
}

TEST_F(AITest, RandomStatesRunEachBehaviourOncePerRoundAndNeverComplete) {
    // Three behaviours have only six possible orders, so two rounds in a row could match by
    // chance. The fixed seed keeps the comparison of the first two rounds repeatable.
    engine::Random::InitState(7);
    Json s = State("Mill", {Step("A"), Step("B"), Step("C")});
    s["executionMethod"] = "Random";
    AIController* c = Enemy(Json::array({s}));
    Strings order;
    for (int i = 0; i < 30; ++i) {
        auto* b = StepAt(c, 0, Layer(c).states[0].currentBehaviourIndex);
        // The label is noted before Complete, which moves currentBehaviourIndex on to the next
        // pick.
        order.push_back(b->label);
        b->Complete();
    }
    // Thirty picks are ten rounds of three. A set of three labels has size 3 only if no behaviour
    // was repeated within its round.
    for (size_t round = 0; round < 30; round += 3) {
        std::set<std::string> labels(order.begin() + static_cast<long>(round), order.begin() + static_cast<long>(round) + 3);
        EXPECT_EQ(labels.size(), 3u) << "round starting at " << round;
    }
    EXPECT_NE(Strings(order.begin(), order.begin() + 3), Strings(order.begin() + 3, order.begin() + 6));
    // The state was given no loop flag, yet it still plays after thirty completions.
    EXPECT_TRUE(Layer(c).states[0].IsPlaying());
}

TEST_F(AITest, CompletionTakesTheFirstUnmutedCompletionTransition) {
    // On completion, slot 0 is passed over because it is muted and slot 1 because it waits on a
    // condition, so slot 2 leads to state 1. Taking either of the others would end in state 2.
    Json states = Json::array({State("First", {Step("A")}, Json::array({OnCompletion(2, true), OnConditions(2, {Flag("X")}), OnCompletion(1)})),
                               State("Second", {Step("B")}), State("Third", {Step("C")})});
    AIController* c = Enemy(states);
    StepAt(c, 0)->Complete();
    EXPECT_EQ(Active(c), 1);
    EXPECT_TRUE(Layer(c).states[1].IsPlaying());
    // X was armed when First started, so leaving by another transition has to disarm it.
    EXPECT_FALSE(TransitionOf(c, 0, 1).IsArmed(0));
    EXPECT_EQ(StepAt(c, 1)->executions, 1);
}

TEST_F(AITest, ConditionChainsArmLinkByLinkAndStepBack) {
    Json states = Json::array({State("Watch", {Step("A")}, Json::array({OnConditions(1, {Flag("X"), Flag("Y")})})), State("Strike", {Step("B")})});
    AIController* c = Enemy(states);
    auto& t = TransitionOf(c, 0);
    EXPECT_TRUE(t.IsArmed(0));
    EXPECT_FALSE(t.IsArmed(1));
    // Y has no entry yet: a later link is not even measured until the one before it holds.
    EXPECT_EQ(TakeJournal(), (Strings{"A+", "X?"}));

    Flags()["X"] = true;
    // Setting a flag does nothing by itself; the armed condition notices it when it is polled in
    // the next frame.
    rt.Frames(1);
    EXPECT_TRUE(t.IsArmed(1));
    EXPECT_EQ(t.currConditionIndex, 1);
    EXPECT_EQ(TakeJournal(), (Strings{"Y?"}));

    // The first link turning false while the second waits disarms the second.
    Flags()["X"] = false;
    // X is still polled after it has passed, which is how the chain can fall back from index 1 to
    // 0.
    rt.Frames(1);
    EXPECT_FALSE(t.IsArmed(1));
    EXPECT_TRUE(t.IsArmed(0));
    EXPECT_EQ(t.currConditionIndex, 0);
    EXPECT_EQ(TakeJournal(), (Strings{"Y!"}));

    Flags()["X"] = true;
    Flags()["Y"] = true;
    rt.Frames(1);
    // Y holds as soon as it is armed again: the chain completes and the transition is taken.
    EXPECT_EQ(Active(c), 1);
    // Both links are disarmed before A is terminated and B executed, so the old state's conditions
    // cannot fire during the change.
    EXPECT_EQ(TakeJournal(), (Strings{"Y?", "X!", "Y!", "A-", "B+"}));  // each link disarmed once
    // With the list of polled conditions empty, the transition just taken gets no more ticks while
    // Strike is active.
    EXPECT_TRUE(t.currConditionsTick.empty());
}

TEST_F(AITest, AnyStateTransitionsAreArmedOnlyAwayFromTheirTarget) {
    Json states = Json::array({State("Roam", {Step("A")}, Json::array({OnConditions(1, {Flag("Near")})})),
                               State("Flee", {Step("B")}, Json::array({OnConditions(0, {Flag("Far")})}))});
    AIController* c = Enemy(states, Json::array({OnConditions(1, {Flag("Hurt")})}));
    // Its target is state 1, so it can be armed while Roam, state 0, is active.
    auto& any = Layer(c).anyStateTransitions[0];
    EXPECT_TRUE(any.IsArmed(0));

    Flags()["Hurt"] = true;
    rt.Frames(1);
    EXPECT_EQ(Active(c), 1);
    EXPECT_FALSE(any.IsArmed(0)) << "its target is the active state";

    // Hurt has to be cleared before going back. The any-state transition is measured as soon as it
    // is armed again, so a flag still set would send the layer straight back to Flee.
    Flags()["Hurt"] = false;
    Flags()["Far"] = true;
    rt.Frames(1);
    EXPECT_EQ(Active(c), 0);
    EXPECT_TRUE(any.IsArmed(0)) << "armed again once another state is active";
}

TEST_F(AITest, AnyStateTransitionIsRearmedFromItsFirstLinkOnEveryStateChange) {
    Json states = Json::array({State("Roam", {Step("A")}, Json::array({OnConditions(2, {Flag("Go")})})),
                               State("Flee", {Step("B")}), State("Rest", {Step("C")})});
    AIController* c = Enemy(states, Json::array({OnConditions(1, {Flag("X"), Flag("Y")})}));
    auto& any = Layer(c).anyStateTransitions[0];
    Flags()["X"] = true;
    rt.Frames(1);
    EXPECT_TRUE(any.IsArmed(1));
    // X is cleared in the same frame that Go takes effect. If it still held, re-arming would
    // fulfil the first link at once and arm the second, hiding the reset to index 0.
    Flags()["X"] = false;
    Flags()["Go"] = true;
    rt.Frames(1);
    // Rest is not the any-state target, so that transition must be armed again here, starting from
    // its first link.
    EXPECT_EQ(Active(c), 2);
    EXPECT_TRUE(any.IsArmed(0));
    EXPECT_FALSE(any.IsArmed(1));
    EXPECT_EQ(any.currConditionIndex, 0);
}

TEST_F(AITest, SwitchingOffStopsEverythingAndOnRestartsTheActiveState) {
    Json states = Json::array({State("Roam", {Step("A"), Step("B")}, Json::array({OnConditions(1, {Flag("X")})})), State("Other", {Step("C")})});
    AIController* c = Enemy(states);
    // Moves on to B, so that a restart from A can later be told apart from resuming where the
    // state left off.
    StepAt(c, 0, 0)->Complete();
    rt.Frames(30);
    // Thirty frames are about 0.5 s, so 0.4 leaves room for rounding.
    EXPECT_GT(Layer(c).GetElapsedTime(), 0.4f);
    c->SetActivation(true);
    EXPECT_EQ(StepAt(c, 0, 1)->executions, 1) << "switching on twice does not restart";
    TakeJournal();

    c->SetActivation(false);
    // B is terminated, not completed, so no completion transition is due. Here the behaviour ends
    // before the link is disarmed, the reverse of the order when a transition is taken.
    EXPECT_EQ(TakeJournal(), (Strings{"B-", "X!"}));
    EXPECT_FALSE(Layer(c).states[0].IsPlaying());
    const int ticks = StepAt(c, 0, 1)->ticks;
    rt.Frames(5);
    EXPECT_EQ(StepAt(c, 0, 1)->ticks, ticks) << "nothing ticks while off";

    c->SetActivation(true);
    // The state begins again at A although B was running when it was switched off, and its clock
    // starts from zero.
    EXPECT_EQ(TakeJournal(), (Strings{"A+", "X?"}));
    EXPECT_EQ(Layer(c).GetElapsedTime(), 0.0f);
    EXPECT_EQ(Layer(c).states[0].currentBehaviourIndex, 0);
}

TEST_F(AITest, BehavioursAndConditionsTickByTheirUpdateMethod) {
    Json states = Json::array({State("Frame", {Step("A", false, "PerFrame")}, Json::array({OnConditions(1, {Flag("Both", "Both")})})),
                               State("Step", {Step("B", false, "PerPhysicsStep")}), State("None", {Step("C", false, "None")})});
    AIController* c = Enemy(states);
    rt.Frames(6);  // 0.1 s: six frames, five physics steps
    EXPECT_EQ(StepAt(c, 0)->ticks, 6);
    EXPECT_EQ(StepAt(c, 0)->fixedTicks, 0);
    // This is the enemy's own copy of the condition, so its counter covers this enemy alone.
    auto* both = dynamic_cast<FlagCondition*>(TransitionOf(c, 0).conditionsContainer[0].GetCondition());
    EXPECT_EQ(both->ticks, 6 + 5) << "a Both condition ticks in both steps";

    // Activating a state directly needs no transition, and the flag stays unset so that the
    // condition never moves the layer.
    Layer(c).ActivateState(1);
    rt.Frames(6);
    EXPECT_EQ(StepAt(c, 1)->ticks, 0);
    EXPECT_EQ(StepAt(c, 1)->fixedTicks, 5);
    Layer(c).ActivateState(2);
    rt.Frames(6);
    EXPECT_EQ(StepAt(c, 2)->ticks + StepAt(c, 2)->fixedTicks, 0);

    // Back where a condition is polled, after states that polled none: it ticks again in both.
    Layer(c).ActivateState(0);
    rt.Frames(6);
    // 22 is 11 ticks from each visit to state 0; the twelve frames spent in the other two states
    // added none.
    EXPECT_EQ(both->ticks, 2 * (6 + 5));
    // The counter runs on from 6 to 12 because a return to the state uses the same copy of the
    // behaviour.
    EXPECT_EQ(StepAt(c, 0)->ticks, 12);
}

TEST_F(AITest, ATransitionToItsOwnStateRestartsIt) {
    Json states = Json::array({State("Hop", {Step("A"), Step("B")}, Json::array({OnConditions(0, {Flag("X")})}))});
    AIController* c = Enemy(states);
    // With B running, the restart shows up as B- followed by A+.
    StepAt(c, 0, 0)->Complete();
    rt.Frames(10);
    TakeJournal();
    Flags()["X"] = true;
    rt.Frames(1);
    // Restarted from its first behaviour with the transition armed again.
    Strings j = TakeJournal();
    // X still holds when it is armed again, so the frame may go on to restart the state more than
    // once. Only the first four entries are fixed, and this check keeps the range below within
    // bounds.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(Strings(j.begin(), j.begin() + 4), (Strings{"X!", "B-", "A+", "X?"}));
    // About 0.17 s had passed in the state, and one frame is about 0.017 s, so a value under 0.02
    // means the clock was reset.
    EXPECT_LT(Layer(c).GetElapsedTime(), 0.02f);
    EXPECT_EQ(Layer(c).states[0].currentBehaviourIndex, 0);

    // While its condition keeps holding the state restarts every frame, never recursing without end.
    const int before = StepAt(c, 0, 0)->executions;
    rt.Frames(3);
    EXPECT_GT(StepAt(c, 0, 0)->executions, before);
    // The upper bound allows three restarts in each of the three frames, nine in all.
    EXPECT_LE(StepAt(c, 0, 0)->executions, before + 3 * 3);
    Flags()["X"] = false;
    rt.Frames(2);
    EXPECT_TRUE(TransitionOf(c, 0).IsArmed(0));
    EXPECT_TRUE(Layer(c).states[0].IsPlaying());
}

TEST_F(AITest, EachEnemyRunsItsOwnCopiesAndTheAssetsStayAsAuthored) {
    Json states = Json::array({State("Roam", {Step("A"), Step("B")}, Json::array({OnConditions(1, {Flag("X")})})), State("Other", {Step("C")})});
    AIController* first = Enemy(states);
    AIController* second = Enemy(states);
    // Step returns the same path without writing the asset again, so this loads the shared asset
    // that the enemies' behaviours were copied from.
    auto* asset = engine::Resources::Load<StepBehaviour>(Step("A"));
    ASSERT_NE(asset, nullptr);
    EXPECT_NE(StepAt(first, 0), asset);
    EXPECT_NE(StepAt(first, 0), StepAt(second, 0));
    EXPECT_NE(TransitionOf(first, 0).conditionsContainer[0].GetCondition(), TransitionOf(second, 0).conditionsContainer[0].GetCondition());

    StepAt(first, 0)->Complete();
    EXPECT_EQ(Layer(first).states[0].currentBehaviourIndex, 1);
    EXPECT_EQ(Layer(second).states[0].currentBehaviourIndex, 0);
    // Both copies of A have executed by now, but the counter in the asset has not moved.
    EXPECT_EQ(asset->executions, 0);
    EXPECT_EQ(asset->Path(), "AI/StepAPerFrame");
}

TEST_F(AITest, BehavioursThatFinishInsideExecuteGoOnWithoutEndlessRecursion) {
    // A looping state whose only behaviour completes at once runs it once per frame.
    Json loopy = State("Spin", {Step("I", true)});
    loopy["loop"] = true;
    AIController* c = Enemy(Json::array({loopy}));
    rt.Frames(5);
    // One execution at creation plus one in each of five frames makes 6. Executing again within
    // the same call would recurse without end, as the behaviour completes inside its own execute.
    EXPECT_EQ(StepAt(c, 0)->executions, 6);

    // A state that completes during its own start hands over at once and arms none of its
    // condition transitions.
    Json states = Json::array({State("Flash", {Step("J", true)}, Json::array({OnConditions(0, {Flag("X")}), OnCompletion(1)})), State("After", {Step("B")})});
    AIController* d = Enemy(states);
    // No frame has run since this enemy was made: the hand-over happened while it was being
    // created.
    EXPECT_EQ(Active(d), 1);
    EXPECT_TRUE(Layer(d).states[1].IsPlaying());
    EXPECT_FALSE(TransitionOf(d, 0).IsArmed(0));
    EXPECT_TRUE(TransitionOf(d, 0).currConditionsTick.empty());
}

TEST_F(AITest, DebugLinesTellTheStoryOfAState) {
    Json states = Json::array({State("Roam", {Step("A")}, Json::array({OnConditions(1, {Flag("X")})})), State("Strike", {Step("B")})});
    // The debug switch is a field of the controller itself, so it goes in through the last
    // argument.
    AIController* c = Enemy(states, Json::array(), {{"debugEnabled", true}});
    Flags()["X"] = true;
    rt.Frames(1);
    Strings lines;
    // Other code may log as well, so only the controller's own lines are compared.
    for (auto& e : log.Entries())
        if (e.message.find("AI Controller") != std::string::npos) lines.push_back(e.message);
    EXPECT_EQ(lines, (Strings{"AI Controller is Initialized", "<Color=Yellow>AI Controller : </color> State [Roam] is started",
                              "<Color=Yellow>AI Controller : </color> Execute State Transition : [Roam ->> Strike]",
                              "<Color=Yellow>AI Controller : </color> State [Roam] is Terminated",
                              "<Color=Yellow>AI Controller : </color> State [Strike] is started"}));
    (void)c;
}

TEST_F(AITest, BuiltInPiecesLoadTheirFieldsAndRunWithoutAHero) {
    // Built-in pieces are chosen by a type name with their fields inline in the slot, instead of
    // by the path of a custom asset.
    Json slot = {{"behaviourType", "ChasePlayer"}, {"chasePlayerBehaviour", {{"sqrStoppingDistance", 9}, {"running", true}}}};
    Json link = {{"conditionType", "ElapsedTime"}, {"elapsedTimeCondition", {{"targetValue", 1}, {"operation", "GreaterThan"}}}};
    Json state = {{"Name", "Chase"}, {"behavioursContainer", Json::array({slot})},
                  {"stateTransitions", Json::array({{{"targetStateIndex", 1}, {"conditionsContainer", Json::array({link})}}})}};
    AIController* c = Enemy(Json::array({state, State("Other", {Step("B")})}));
    auto* chase = dynamic_cast<ChasePlayerBehaviour*>(Layer(c).states[0].behavioursContainer[0].GetBehaviour());
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->sqrStoppingDistance, 9.0f);
    EXPECT_TRUE(chase->running);
    auto* elapsed = dynamic_cast<StateElapsedTimeCondition*>(TransitionOf(c, 0).conditionsContainer[0].GetCondition());
    ASSERT_NE(elapsed, nullptr);
    EXPECT_EQ(elapsed->operation, ValueComparableCondition::NumberRelations::GreaterThan);
    // Without a hero the chase waits; the time in the state still moves the layer on.
    rt.Frames(50);
    // Fifty frames are about 0.83 s, short of the 1 s target; twenty more make about 1.17 s, which
    // is past it.
    EXPECT_EQ(Active(c), 0);
    EXPECT_TRUE(Layer(c).states[0].IsPlaying());
    rt.Frames(20);
    EXPECT_EQ(Active(c), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0);
}

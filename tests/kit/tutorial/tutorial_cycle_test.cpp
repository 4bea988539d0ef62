#include <string>
#include <vector>

#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/tutorial/TutorialCycle.h"
#include "tests/kit/core/KitFixture.h"

using engine::PlayerPrefs;
using QCasualGameKit::TutorialCycle;
using QCasualGameKit::TutorialStep;
using Saving = TutorialStep::SavingState;
using Resuming = TutorialStep::ResumingAction;

namespace {

// The gameplay moments the tutorial waits on.
class TutorialTrigger : public engine::Component {
public:
    engine::Event<> Go;
    engine::Event<> Next;
};

}  // namespace

ENGINE_REGISTER(TutorialTrigger) {
    type.Name("KitTests.TutorialTrigger")
        .Base<engine::Component>()
        .Event("Go", &TutorialTrigger::Go)
        .Event("Next", &TutorialTrigger::Next);
}

namespace {

class Tutorial : public kittest::KitTest {
protected:
    Tutorial() {
        game = engine::GameObject::Create("Game");
        trigger = game->AddComponent<TutorialTrigger>();
    }
    // A listener on the trigger's event by name.
    void Bind(NorvoKit::ListenToEvent& l, const char* eventName) {
        l.Target = game;
        l.ComponentName = "KitTests.TutorialTrigger";
        l.EventName = eventName;
        l.selectedType = NorvoKit::ListenToEvent::AcceptedTypes::Void;
    }
    // A step that completes on Next; not automatic ones execute on Go.
    TutorialStep Step(Saving saving = Saving::None, Resuming resume = Resuming::None, bool automatic = true) {
        TutorialStep s;
        s.savingState = saving;
        s.onResuming = resume;
        s.AutomaticallyExecute = automatic;
        if (!automatic) Bind(s.ExecutionEvent, "Go");
        Bind(s.CompletionEvent, "Next");
        return s;
    }
    // A cycle with these steps on a new object, recording what it and its steps raise. It starts
    // on the next frame.
    TutorialCycle* Cycle(std::vector<TutorialStep> steps, bool activateByDefault = true, const char* id = "intro") {
        engine::GameObject* o = engine::GameObject::Create(std::string("Cycle ") + id);
        o->SetActive(false);
        auto* c = o->AddComponent<TutorialCycle>();
        c->cycleID = id;
        c->activateByDefault = activateByDefault;
        c->steps = std::move(steps);
        c->OnActivated.AddListener([this] { heard.push_back("activated"); });
        c->OnExecuted.AddListener([this] { heard.push_back("executed"); });
        c->OnCompleted.AddListener([this] { heard.push_back("completed"); });
        c->OnNoNeedToActivate.AddListener([this] { heard.push_back("no need"); });
        c->OnStepActivated.AddListener([this](int i) { heard.push_back("step activated " + std::to_string(i)); });
        c->OnStepExecuted.AddListener([this](int i) { heard.push_back("step executed " + std::to_string(i)); });
        c->OnStepCompleted.AddListener([this](int i) { heard.push_back("step completed " + std::to_string(i)); });
        for (size_t i = 0; i < c->steps.size(); ++i) {
            TutorialStep& s = c->steps[i];
            const std::string n = std::to_string(i);
            s.OnActivate.AddListener([this, n] { heard.push_back("s" + n + " activate"); });
            s.OnExecuted.AddListener([this, n] { heard.push_back("s" + n + " executed"); });
            s.OnCompleted.AddListener([this, n] { heard.push_back("s" + n + " completed"); });
            s.OnResumed.AddListener([this, n] { heard.push_back("s" + n + " resumed"); });
        }
        o->SetActive(true);
        return c;
    }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }

    engine::GameObject* game = nullptr;
    TutorialTrigger* trigger = nullptr;
    std::vector<std::string> heard;
};

using V = std::vector<std::string>;

}  // namespace

// A cycle with no steps completes as soon as it executes, and is never activated again.
TEST_F(Tutorial, NoStepsCompletesAtOnce) {
    TutorialCycle* c = Cycle({});
    rt.Frames(1);
    EXPECT_EQ(Take(), (V{"activated", "completed", "executed"}));
    EXPECT_TRUE(c->IsCompleted());
    EXPECT_EQ(PlayerPrefs::GetInt("intro_completed"), 1);

    Cycle({});
    rt.Frames(1);
    EXPECT_EQ(Take(), (V{"no need"}));
}

// The whole run: each step activates one frame after the previous completes, saves on its
// saving state, executes automatically or on its event and completes on its own event or delay.
TEST_F(Tutorial, StepsRunOnTheirConditionsAndSave) {
    TutorialStep timed = Step();
    timed.autoCompleteAfter = 0.5f;
    TutorialCycle* c = Cycle({Step(Saving::OnActivation), Step(Saving::OnExecution, Resuming::None, false), timed});
    Bind(c->executionEvent, "Go");  // the cycle itself waits for Go
    rt.Frames(2);
    EXPECT_EQ(Take(), (V{"activated"}));
    EXPECT_EQ(c->curStepIndex, -1);

    trigger->Go.Invoke();
    EXPECT_EQ(Take(), (V{"executed"}));
    rt.Frames(1);  // one frame later: the first step, automatic, raises no OnActivate
    EXPECT_EQ(Take(), (V{"s0 executed", "step executed 0", "step activated 0"}));
    EXPECT_EQ(PlayerPrefs::GetInt("intro_step", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("intro_saved_step_state", -1), 0);

    trigger->Go.Invoke();  // not the first step's condition
    EXPECT_TRUE(Take().empty());
    trigger->Next.Invoke();
    EXPECT_EQ(Take(), (V{"s0 completed", "step completed 0"}));
    trigger->Next.Invoke();  // the second step is not active yet
    EXPECT_TRUE(Take().empty());
    rt.Frames(1);
    EXPECT_EQ(Take(), (V{"s1 activate", "step activated 1"}));
    trigger->Next.Invoke();  // waits for Go before it can complete
    EXPECT_TRUE(Take().empty());
    trigger->Go.Invoke();
    EXPECT_EQ(Take(), (V{"s1 executed", "step executed 1"}));
    EXPECT_EQ(PlayerPrefs::GetInt("intro_step", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("intro_saved_step_state", -1), 1);
    trigger->Next.Invoke();
    rt.Frames(1);
    EXPECT_EQ(Take(), (V{"s1 completed", "step completed 1", "s2 executed", "step executed 2", "step activated 2"}));

    rt.Frames(20);  // under 0.5 s
    EXPECT_TRUE(Take().empty());
    rt.Frames(15);
    EXPECT_EQ(Take(), (V{"s2 completed", "step completed 2", "completed"}));
    EXPECT_EQ(PlayerPrefs::GetInt("intro_completed"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("intro_step"), 1);  // the step keys stay

    c->Activate();  // completed in this scene: nothing more
    rt.Frames(2);
    EXPECT_TRUE(Take().empty());
}

// Resuming at the saved step, by the step's saving state and resume action.
TEST_F(Tutorial, ResumesAtTheSavedStep) {
    struct Case {
        const char* name;
        int savedStep, savedState;
        std::vector<TutorialStep> steps;
        V expected;  // what the resume frame raises (after the start's own "executed")
        int index;   // curStepIndex afterwards
    };
    std::vector<Case> cases;
    cases.push_back({"activation state, None: activated again", 1, 0,
                     {Step(Saving::OnActivation), Step(Saving::OnActivation, Resuming::None, false)},
                     {"s1 resumed", "s1 activate"}, 1});
    cases.push_back({"execution state: executed again", 1, 1,
                     {Step(), Step(Saving::OnExecution, Resuming::None, false)},
                     {"s1 resumed", "s1 executed", "step executed 1"}, 1});
    cases.push_back({"Skip: the next step one frame later", 0, 0,
                     {Step(Saving::OnActivation, Resuming::Skip), Step(Saving::OnActivation, Resuming::None, false)},
                     {"s1 resumed", "s1 activate", "step activated 1"}, 1});
    cases.push_back({"Skip on the last step completes the cycle", 1, 0,
                     {Step(), Step(Saving::OnActivation, Resuming::Skip)}, {"completed"}, 1});
    cases.push_back({"after a skip, unsaved steps complete until a saved one", 0, 0,
                     {Step(Saving::OnActivation, Resuming::Skip), Step(), Step(),
                      Step(Saving::OnActivation, Resuming::None, false)},
                     {"s1 completed", "s2 completed", "s3 resumed", "s3 activate", "step activated 3"}, 3});
    cases.push_back({"ExecuteAndComplete moves on", 0, 0,
                     {Step(Saving::OnActivation, Resuming::ExecuteAndComplete), Step(Saving::OnActivation)},
                     {"s0 resumed", "s0 executed", "step executed 0", "s0 completed", "step completed 0", "s1 resumed",
                      "s1 executed", "step executed 1", "step activated 1"},
                     1});
    for (Case& c : cases) {
        kittest::ResetKitState();
        PlayerPrefs::SetInt("intro_step", c.savedStep);
        PlayerPrefs::SetInt("intro_saved_step_state", c.savedState);
        TutorialCycle* cycle = Cycle(std::move(c.steps), false);
        rt.Frames(1);
        EXPECT_EQ(Take(), (V{"executed"})) << c.name;
        rt.Frames(2);
        EXPECT_EQ(Take(), c.expected) << c.name;
        EXPECT_EQ(cycle->curStepIndex, c.index) << c.name;
        engine::World::Current()->Destroy(cycle->GetGameObject());
        rt.Frames(1);
    }
}

// A cycle counts as completed only with its tied cycle; with restarting allowed, completion
// deletes its keys so it runs again next time.
TEST_F(Tutorial, TiedAndRestartableCycles) {
    PlayerPrefs::SetInt("pets_completed", 1);
    TutorialCycle* tied = Cycle({Step()}, true, "pets");
    tied->tiedCycleID = "heroes";
    rt.Frames(2);
    EXPECT_EQ(Take(), (V{"activated", "executed", "s0 executed", "step executed 0", "step activated 0"}));

    TutorialCycle* again = Cycle({}, true, "arenas");
    again->canRestartAfterCompletion = true;
    PlayerPrefs::SetInt("arenas_step", 0);
    PlayerPrefs::SetInt("arenas_saved_step_state", 0);
    again->steps.push_back(Step(Saving::OnActivation));
    again->steps.back().autoCompleteAfter = 0.1f;
    rt.Frames(12);
    EXPECT_THAT(Take(), testing::Contains("completed"));
    EXPECT_FALSE(PlayerPrefs::HasKey("arenas_completed"));
    EXPECT_FALSE(PlayerPrefs::HasKey("arenas_step"));
    EXPECT_FALSE(PlayerPrefs::HasKey("arenas_saved_step_state"));
    EXPECT_FALSE(again->IsCompleted());
}

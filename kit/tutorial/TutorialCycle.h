#pragma once
// TutorialCycle: an ordered list of tutorial steps that guides the player through one feature.
// Once activated it waits for its execution event (or starts at once), then runs its steps one
// after the other, each activated one frame after the previous one completed. It saves its
// progress in the preferences store under keys made from its id, so a player who leaves in the
// middle resumes at the saved step, and marks itself completed so it never runs again (unless it
// may restart, in which case completion deletes its keys).
//
// Saved keys (integers): cycleID + "_completed" (1), cycleID + "_step" (the saved step index) and
// cycleID + "_saved_step_state" (0 saved at activation, 1 at execution).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/core/ListenToEvent.h"
#include "kit/tutorial/TutorialStep.h"

namespace QCasualGameKit {

class TutorialCycle : public engine::Component {
public:
    std::string cycleID = "tutorialCycle";
    std::string tiedCycleID;  // another cycle that must also be completed for this one to count
    bool canRestartAfterCompletion = false;
    bool disableInEditor = false;  // an authoring switch; not read at run time
    bool activateByDefault = false;
    NorvoKit::ListenToEvent executionEvent;
    std::vector<TutorialStep> steps;
    engine::Event<> OnActivated;
    engine::Event<> OnExecuted;
    engine::Event<> OnCompleted;
    engine::Event<> OnNoNeedToActivate;
    engine::Event<int> OnStepActivated;
    engine::Event<int> OnStepExecuted;
    engine::Event<int> OnStepCompleted;
    int curStepIndex = -1;

    void Start() override;

    // Starts the cycle when it has not started in this scene: waits for the execution event, or
    // executes at once when that cannot be bound.
    void Activate();
    // Runs the first step (one frame later), or completes a cycle without steps.
    void Execute();
    // True when this cycle's completed key exists.
    bool IsCompleted() const;
    const std::string& GetCycleID() const { return cycleID; }

    std::string CompletedKey() const { return cycleID + "_completed"; }
    std::string StepKey() const { return cycleID + "_step"; }
    std::string StepStateKey() const { return cycleID + "_saved_step_state"; }

private:
    engine::Routine ActivateCurrentStepAfterOneFrame();
    engine::Routine ResumeCurrentStepAfterOneFrame(int state);
    // The cycle follows one step's OnExecuted and OnCompleted at a time.
    void ListenToStep(int index);
    void StopListeningToStep();
    void OnCurStepExecuted();
    void OnCurStepCompleted();
    void RestorePresentation(int stepIndex);
    void CompleteCycle();
    void SaveStep(int state);
    int StepCount() const { return static_cast<int>(steps.size()); }

    engine::ListenerId stepExecutedListener_ = 0;
    engine::ListenerId stepCompletedListener_ = 0;
    int listenedStep_ = -1;
};

}  // namespace QCasualGameKit

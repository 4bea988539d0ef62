/*
 * Drives a list of tutorial steps from one frame to the next and keeps the resume point in the
 * preferences. Start chooses between a finished, a fresh and a saved cycle; the last two lead to a
 * routine that waits a frame and then activates or resumes the step at curStepIndex. From there
 * the step's own OnExecuted and OnCompleted events carry control back here, to save, to move the
 * index on or to complete the cycle. Listeners must therefore be attached before a step is
 * activated, because a step can raise its events inside that very call.
 */
#include "kit/tutorial/TutorialCycle.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"

namespace QCasualGameKit {

using engine::PlayerPrefs;
using Saving = TutorialStep::SavingState;
using Resuming = TutorialStep::ResumingAction;

// Steps get their runner first, since any path below may lead to a step that needs one for a
// delay.
void TutorialCycle::Start() {
    for (TutorialStep& s : steps) s.Initialize(this);
    // A tied cycle that is not completed keeps this one from counting, even when its own key
    // exists; IsCompleted looks at the own key alone.
    const bool completed =
        PlayerPrefs::HasKey(CompletedKey()) && (tiedCycleID.empty() || PlayerPrefs::HasKey(tiedCycleID + "_completed"));
    if (completed) {
        if (activateByDefault) OnNoNeedToActivate.Invoke();
        return;
    }
    // Without a saved step there is nothing to resume, so the cycle starts afresh or, when not
    // active by default, waits for a call to Activate.
    if (!PlayerPrefs::HasKey(StepKey())) {
        if (activateByDefault) Activate();
        return;
    }
    // Setting the index before the routine's one-frame wait makes a call to Activate in that frame
    // return at once.
    curStepIndex = PlayerPrefs::GetInt(StepKey());
    StartRoutine(ResumeCurrentStepAfterOneFrame(PlayerPrefs::GetInt(StepStateKey())));
    OnExecuted.Invoke();
}

// The index stays at -1 until Execute, so the guard stops a started cycle, not one still waiting
// for its event. Completion does not reset the index, so a cycle with steps cannot be activated
// again on the same component.
void TutorialCycle::Activate() {
    if (curStepIndex >= 0) return;
    const bool bound = executionEvent.Initialize([this] { Execute(); });
    OnActivated.Invoke();
    if (bound) executionEvent.StartListening();
    else Execute();
}

// For an empty list CompleteCycle runs inside this call, so OnCompleted is raised before
// OnExecuted.
void TutorialCycle::Execute() {
    if (!steps.empty()) {
        curStepIndex = 0;
        StartRoutine(ActivateCurrentStepAfterOneFrame());
    } else {
        CompleteCycle();
    }
    // Otherwise a second occurrence of the event would set the index back to 0 in the middle of
    // the cycle.
    executionEvent.StopListening();
    OnExecuted.Invoke();
}

bool TutorialCycle::IsCompleted() const { return PlayerPrefs::HasKey(CompletedKey()); }

// The cycle has a single resume point, overwritten by each save. If step 2 saves and step 3 does
// not, leaving during step 3 resumes at step 2.
void TutorialCycle::SaveStep(int state) {
    PlayerPrefs::SetInt(StepKey(), curStepIndex);
    PlayerPrefs::SetInt(StepStateKey(), state);
}

// The index must be in range; it is not checked here. It is remembered so that the listeners are
// later removed from the same step, even after curStepIndex has moved.
void TutorialCycle::ListenToStep(int index) {
    StopListeningToStep();
    TutorialStep& step = steps[static_cast<size_t>(index)];
    listenedStep_ = index;
    stepExecutedListener_ = step.OnExecuted.AddListener([this] { OnCurStepExecuted(); });
    stepCompletedListener_ = step.OnCompleted.AddListener([this] { OnCurStepCompleted(); });
}

// Can be called repeatedly: with listenedStep_ at -1 it removes nothing.
void TutorialCycle::StopListeningToStep() {
    if (listenedStep_ >= 0 && listenedStep_ < StepCount()) {
        TutorialStep& step = steps[static_cast<size_t>(listenedStep_)];
        step.OnExecuted.RemoveListener(stepExecutedListener_);
        step.OnCompleted.RemoveListener(stepCompletedListener_);
    }
    stepExecutedListener_ = stepCompletedListener_ = 0;
    listenedStep_ = -1;
}

engine::Routine TutorialCycle::ActivateCurrentStepAfterOneFrame() {
    co_await engine::NextFrame{};
    if (curStepIndex < 0 || curStepIndex >= StepCount()) co_return;
    TutorialStep& step = steps[static_cast<size_t>(curStepIndex)];
    // Saving has to come before Activate. An automatic step can execute inside Activate and save
    // state 1, which a later save of 0 would overwrite.
    if (step.ShouldSaveAtActivation()) SaveStep(0);
    ListenToStep(curStepIndex);
    step.Activate();
    // For an automatic step without a delay, OnStepExecuted has already been raised by now.
    OnStepActivated.Invoke(curStepIndex);
}

void TutorialCycle::OnCurStepExecuted() {
    if (curStepIndex < 0 || curStepIndex >= StepCount()) return;
    if (steps[static_cast<size_t>(curStepIndex)].ShouldSaveAtExecution()) SaveStep(1);
    OnStepExecuted.Invoke(curStepIndex);
}

// Listening stops first, so a further completion of the same step cannot advance the cycle twice.
// With 3 steps, index 1 moves to 2, while index 2 completes the cycle and stays.
void TutorialCycle::OnCurStepCompleted() {
    StopListeningToStep();
    OnStepCompleted.Invoke(curStepIndex);
    if (curStepIndex >= StepCount() - 1) {
        CompleteCycle();
        return;
    }
    ++curStepIndex;
    StartRoutine(ActivateCurrentStepAfterOneFrame());
}

// The step keys may remain beside the completed key, as Start checks completion first. A
// restartable cycle must lose all three, or the next Start would resume it.
void TutorialCycle::CompleteCycle() {
    if (canRestartAfterCompletion) {
        PlayerPrefs::DeleteKey(CompletedKey());
        PlayerPrefs::DeleteKey(StepKey());
        PlayerPrefs::DeleteKey(StepStateKey());
    } else {
        PlayerPrefs::SetInt(CompletedKey(), 1);
    }
    OnCompleted.Invoke();
}

engine::Routine TutorialCycle::ResumeCurrentStepAfterOneFrame(int state) {
    co_await engine::NextFrame{};
    // Resume can finish the step and move curStepIndex within the call, so the starting index is
    // kept to detect that.
    const int c = curStepIndex;
    if (c < 0 || c >= StepCount()) co_return;
    TutorialStep& saved = steps[static_cast<size_t>(c)];
    ListenToStep(c);
    if (c >= 1) {
        // Once the saved step shows itself, bring back the highlight and hand of the earlier steps.
        auto id = std::make_shared<engine::ListenerId>(0);
        *id = saved.OnExecuted.AddListener([this, c, id] {
            // The id sits in shared storage because AddListener returns it only after the lambda
            // that needs it has been made.
            steps[static_cast<size_t>(c)].OnExecuted.RemoveListener(*id);
            RestorePresentation(c);
        });
    }
    if (saved.GetOnResumeAction() == Resuming::Skip) {
        curStepIndex = c + 1;
        if (c + 1 < StepCount()) StartRoutine(ActivateCurrentStepAfterOneFrame());
        else CompleteCycle();
    } else {
        saved.Resume(state);
    }
    // An unchanged index means that the step is still waiting, or that it was the last one and has
    // completed.
    if (curStepIndex == c) co_return;

    // The saved step was skipped or finished at once: catch up over the steps that follow.
    while (true) {
        // Keeps the index a valid list position: with 3 steps, 3 becomes 2.
        if (curStepIndex > StepCount() - 1) {
            curStepIndex = StepCount() - 1;
            co_return;
        }
        engine::Log::Info("<b>The current step is: " + std::to_string(curStepIndex) + "</b>");
        const int i = curStepIndex;
        TutorialStep& s = steps[static_cast<size_t>(i)];
        switch (s.GetSavingState()) {
            case Saving::None:
                s.Complete();
                ++curStepIndex;
                break;
            case Saving::OnActivation:
            case Saving::OnActivationAndExecution:
                s.OnResumed.Invoke();
                switch (s.GetOnResumeAction()) {
                    case Resuming::Skip: ++curStepIndex; break;
                    case Resuming::ExecuteAndComplete:
                        s.Complete();
                        ++curStepIndex;
                        break;
                    case Resuming::Execute:
                        s.Execute();
                        // Called by hand, because the cycle has no listener on the steps it
                        // catches up over.
                        OnCurStepExecuted();
                        ++curStepIndex;
                        break;
                    case Resuming::None: break;
                }
                break;
            case Saving::OnExecution:
                if (!s.AutomaticallyExecute) break;
                s.OnResumed.Invoke();
                switch (s.GetOnResumeAction()) {
                    case Resuming::Execute:
                        s.Execute();
                        OnCurStepExecuted();
                        break;
                    case Resuming::Skip:
                        ++curStepIndex;
                        engine::Log::Info("Should skip");
                        break;
                    case Resuming::ExecuteAndComplete:
                        s.Complete();
                        ++curStepIndex;
                        break;
                    case Resuming::None: break;
                }
                break;
        }
        // A step that did not move the index ends the catch-up; the activation routine started
        // earlier finds the index here on the next frame.
        if (curStepIndex == i) co_return;
    }
}

// Walks back from the step before stepIndex, so the latest earlier step decides, separately for
// highlight and hand. For stepIndex 3, if step 2 touches neither, step 1 points and step 0
// highlights, the result is step 1's hand with step 0's highlight. Hiding is tested before showing
// because a step that does both leaves nothing behind once completed.
void TutorialCycle::RestorePresentation(int stepIndex) {
    bool highlightSettled = false;
    bool handSettled = false;
    for (int j = stepIndex - 1; j >= 0 && !(highlightSettled && handSettled); --j) {
        TutorialStep& s = steps[static_cast<size_t>(j)];
        if (!highlightSettled) {
            if (s.HidesHighlighter()) {
                highlightSettled = true;
            } else if (s.UsesHighlighter()) {
                s.Highlight();
                highlightSettled = true;
            }
        }
        if (!handSettled) {
            if (s.HidesPointer()) {
                handSettled = true;
            } else if (s.UsesPointer()) {
                s.Point();
                handSettled = true;
            }
        }
    }
}

}  // namespace QCasualGameKit

// curStepIndex is not registered: it is run-time state, set by Execute or from the saved keys.
ENGINE_REGISTER(QCasualGameKit::TutorialCycle) {
    using C = QCasualGameKit::TutorialCycle;
    type.Name("QCasualGameKit.TutorialCycle")
        .Base<engine::Component>()
        .Field("cycleID", &C::cycleID, "prefix of the saved keys")
        .Field("tiedCycleID", &C::tiedCycleID, "another cycle that must also be completed for this one to count")
        .Field("canRestartAfterCompletion", &C::canRestartAfterCompletion, "completion deletes the keys instead")
        .Field("disableInEditor", &C::disableInEditor, "authoring switch; not read at run time")
        .Field("activateByDefault", &C::activateByDefault, "the cycle activates itself when it first runs")
        .Field("executionEvent", &C::executionEvent, "the event that starts the cycle after activation")
        .Field("steps", &C::steps, "the steps in order")
        .Event("OnActivated", &C::OnActivated)
        .Event("OnExecuted", &C::OnExecuted)
        .Event("OnCompleted", &C::OnCompleted)
        .Event("OnNoNeedToActivate", &C::OnNoNeedToActivate)
        .Event("OnStepActivated", &C::OnStepActivated)
        .Event("OnStepExecuted", &C::OnStepExecuted)
        .Event("OnStepCompleted", &C::OnStepCompleted)
        .Method("Activate", &C::Activate);
}

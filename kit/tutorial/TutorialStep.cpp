/*
 * Carries one tutorial step from activation through execution to completion. Activate leads to
 * Execute directly or through the execution event, Execute reaches ExecuteNow at once or after a
 * delay, and Complete ends the step by event, by timer or by a direct call. The presentation goes
 * through the shared Highlighter and GuideBox instances; when one is absent its part is skipped
 * and the step's events are still raised. Initialize must come first, since both timers run on the
 * component it sets.
 */
#include "kit/tutorial/TutorialStep.h"

#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"
#include "kit/tutorial/GuideBox.h"
#include "kit/tutorial/Highlighter.h"

namespace QCasualGameKit {

// Without a runner, Execute ignores its delay and the auto-complete timer does not start.
void TutorialStep::Initialize(engine::Component* runner) { myRunner = runner; }

// The automatic path returns early, so OnActivate is raised only for steps that wait for an event.
void TutorialStep::Activate() {
    if (AutomaticallyExecute) {
        Execute();
        return;
    }
    if (ExecutionEvent.Initialize([this] { Execute(); })) ExecutionEvent.StartListening();
    OnActivate.Invoke();
}

// With a delay of 0.5 this returns at once, and the presentation and OnExecuted follow half a
// second later.
void TutorialStep::Execute() {
    engine::Component* runner = myRunner.Get();
    if (ExecutionDelay > 0 && runner) {
        executeAfterDelayEnum = runner->StartRoutine(ExecuteAfterDelayEnum());
        return;
    }
    ExecuteNow();
}

engine::Routine TutorialStep::ExecuteAfterDelayEnum() {
    if (Highlighter* h = Highlighter::Instance.Get()) h->ShowBlocker();
    co_await engine::WaitForSeconds(ExecutionDelay);
    // The instance is fetched again because the highlighter may have changed or gone during the
    // wait.
    if (Highlighter* h = Highlighter::Instance.Get()) h->HideBlocker();
    ExecuteNow();
}

// Completion is armed before the presentation and OnExecuted, so a completion event set off by one
// of those listeners already counts.
void TutorialStep::ExecuteNow() {
    if (CompletionEvent.Initialize([this] { Complete(); })) CompletionEvent.StartListening();
    if (autoCompleteAfter > 0)
        if (engine::Component* runner = myRunner.Get()) autoCompleteEnum = runner->StartRoutine(AutoCompleteAfterDelay());
    if (useHighlighter) Highlight();
    if (UsesPointer()) Point();
    if (!guide.empty() || !localizedGuide.IsEmpty()) ShowGuide();
    // The step has executed, so a repeat of its event must not execute it again.
    ExecutionEvent.StopListening();
    OnExecuted.Invoke();
}

engine::Routine TutorialStep::AutoCompleteAfterDelay() {
    co_await engine::WaitForSeconds(autoCompleteAfter);
    // The handle is cleared before Complete, which would otherwise stop the very routine it is
    // being called from.
    autoCompleteEnum = {};
    Complete();
}

// Works from the hide flags alone, so it also suits a step that was never executed, as when the
// cycle catches up after a resume.
void TutorialStep::Complete() {
    if (dehighlight)
        if (Highlighter* h = Highlighter::Instance.Get()) h->Dehighlight();
    if (hidePointer)
        if (Highlighter* h = Highlighter::Instance.Get()) h->HideHand();
    if (hideGuideBox)
        if (GuideBox* g = GuideBox::Instance.Get()) g->HideGuide();
    CompletionEvent.StopListening();
    // When the event or a direct call came before the timer, the timer is stopped so that it
    // cannot complete the step a second time.
    if (autoCompleteEnum.IsValid()) {
        if (engine::Component* runner = myRunner.Get()) runner->StopRoutine(autoCompleteEnum);
        autoCompleteEnum = {};
    }
    // Raised last, because the cycle answers it by moving on to the next step.
    OnCompleted.Invoke();
}

// State 1 means the execution event has already happened, so the step executes without waiting for
// it again. With a resume action of None, state 0 activates and state 1 executes; with Execute,
// both execute. Skip is handled by the cycle before it would call this.
void TutorialStep::Resume(int state) {
    OnResumed.Invoke();
    if (onResuming == ResumingAction::ExecuteAndComplete) {
        Execute();
        Complete();
    } else if (state == 1 || onResuming == ResumingAction::Execute) {
        Execute();
    } else if (state == 0) {
        Activate();
    }
}

void TutorialStep::Highlight() {
    if (Highlighter* h = Highlighter::Instance.Get()) h->HighlightUIObjects(gosToHighlight);
}

void TutorialStep::Point() {
    Highlighter* h = Highlighter::Instance.Get();
    engine::RectTransform* target = pointAt.Get();
    if (h && target) h->ShowHand(target->GetGameObject(), pointerRoationDegree);
}

void TutorialStep::ShowGuide() {
    if (GuideBox* g = GuideBox::Instance.Get()) g->ShowGuide(GetGuide(), guidePositionIndex);
}

// There is no separate flag: a pointAt that yields no target means no hand.
bool TutorialStep::UsesPointer() const { return pointAt.Get() != nullptr; }

std::string TutorialStep::GetGuide() const {
    return localizedGuide.IsEmpty() ? guide : localizedGuide.GetLocalizedString();
}

}  // namespace QCasualGameKit

// The names and numbers repeat the enums in the header and must be changed together with them.
ENGINE_REGISTER(QCasualGameKit::TutorialStep) {
    using S = QCasualGameKit::TutorialStep;
    engine::Registry::DefineEnum<S::SavingState>(
        "QCasualGameKit.TutorialStep.SavingState",
        {{"None", 0}, {"OnActivation", 1}, {"OnExecution", 2}, {"OnActivationAndExecution", 3}});
    engine::Registry::DefineEnum<S::ResumingAction>("QCasualGameKit.TutorialStep.ResumingAction",
                                                     {{"None", 0}, {"Execute", 1}, {"ExecuteAndComplete", 2}, {"Skip", 3}});
    // The runner and the two routine handles are run-time state and are not registered.
    type.Name("QCasualGameKit.TutorialStep")
        .Field("guide", &S::guide, "guide text")
        .Field("localizedGuide", &S::localizedGuide, "guide text from the localization tables; wins when set")
        .Field("savingState", &S::savingState, "when the cycle saves this step as the resume point")
        .Field("AutomaticallyExecute", &S::AutomaticallyExecute, "execute as soon as activated")
        .Field("ExecutionDelay", &S::ExecutionDelay, "seconds of game time behind the input blocker before the presentation")
        .Field("ExecutionEvent", &S::ExecutionEvent, "the event that executes the step when not automatic")
        .Field("onResuming", &S::onResuming, "what happens when the game resumes at this step")
        .Field("useHighlighter", &S::useHighlighter, "highlight gosToHighlight on execution")
        .Field("gosToHighlight", &S::gosToHighlight)
        .Field("pointAt", &S::pointAt, "the pointing hand points here on execution")
        .Field("pointerRoationDegree", &S::pointerRoationDegree, "the hand's angle about the view axis, degrees")
        .Field("guidePositionIndex", &S::guidePositionIndex, "index into the guide box's positions")
        .Field("dehighlight", &S::dehighlight)
        .Field("hidePointer", &S::hidePointer)
        .Field("hideGuideBox", &S::hideGuideBox)
        .Field("autoCompleteAfter", &S::autoCompleteAfter, "seconds of game time after execution to complete by itself")
        .Field("CompletionEvent", &S::CompletionEvent, "the event that completes the step")
        .Field("OnActivate", &S::OnActivate)
        .Field("OnExecuted", &S::OnExecuted)
        .Field("OnCompleted", &S::OnCompleted)
        .Field("OnResumed", &S::OnResumed);
}

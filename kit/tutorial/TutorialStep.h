#pragma once
// TutorialStep: one step of a tutorial cycle. It is activated by its cycle, waits for its
// designer-chosen execution event (or executes at once), then shows its presentation (highlighted
// objects over the dark backdrop, the pointing hand, the guide box) and waits for its completion
// event (or completes by itself after a delay), which takes away what it was told to remove.
// When the game resumes at a saved step, its resume action says what happens to it.
//
// Steps are plain records held in their cycle's list; the cycle runs their routines (myRunner).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/core/ListenToEvent.h"
#include "kit/core/LocalizedString.h"

namespace engine {
class RectTransform;
}

namespace QCasualGameKit {

class TutorialStep {
public:
    // When the cycle saves this step as the resume point.
    enum class SavingState { None = 0, OnActivation = 1, OnExecution = 2, OnActivationAndExecution = 3 };
    // What happens to this step when the game resumes at it.
    enum class ResumingAction { None = 0, Execute = 1, ExecuteAndComplete = 2, Skip = 3 };

    std::string guide;
    NorvoKit::LocalizedString localizedGuide;  // wins over guide when set
    SavingState savingState = SavingState::None;
    bool AutomaticallyExecute = true;
    float ExecutionDelay = 0;  // seconds of game time with the input blocker before the presentation
    NorvoKit::ListenToEvent ExecutionEvent;
    ResumingAction onResuming = ResumingAction::None;
    bool useHighlighter = false;
    std::vector<engine::Handle<engine::GameObject>> gosToHighlight;
    engine::Handle<engine::RectTransform> pointAt;
    float pointerRoationDegree = 0;  // the hand's angle about the view axis, degrees
    int guidePositionIndex = 0;
    bool dehighlight = false;
    bool hidePointer = false;
    bool hideGuideBox = false;
    float autoCompleteAfter = 0;  // seconds of game time after execution; 0 waits for the event
    NorvoKit::ListenToEvent CompletionEvent;
    engine::Event<> OnActivate;
    engine::Event<> OnExecuted;
    engine::Event<> OnCompleted;
    engine::Event<> OnResumed;
    engine::Handle<engine::Component> myRunner;
    engine::RoutineHandle autoCompleteEnum;
    engine::RoutineHandle executeAfterDelayEnum;

    // Sets the component that runs the step's routines (its cycle).
    void Initialize(engine::Component* runner);
    // Executes at once when automatic; otherwise waits for the execution event and raises OnActivate.
    void Activate();
    // Binds completion, starts the auto-complete delay, shows the presentation, raises OnExecuted
    // (after ExecutionDelay, behind the input blocker, when one is set).
    void Execute();
    // Takes away what the step removes, stops waiting and raises OnCompleted.
    void Complete();
    // Resumes at this step: state 0 was saved at activation, 1 at execution.
    void Resume(int state);
    void Highlight();
    void Point();
    void ShowGuide();

    bool UsesHighlighter() const { return useHighlighter; }
    bool UsesPointer() const;
    bool UsesGuide() const { return !guide.empty(); }
    bool HidesHighlighter() const { return dehighlight; }
    bool HidesPointer() const { return hidePointer; }
    bool HidesGuide() const { return hideGuideBox; }
    // The text the guide box shows: the localized guide when set, else the plain one.
    std::string GetGuide() const;
    ResumingAction GetOnResumeAction() const { return onResuming; }
    SavingState GetSavingState() const { return savingState; }
    bool ShouldSaveAtActivation() const {
        return savingState == SavingState::OnActivation || savingState == SavingState::OnActivationAndExecution;
    }
    bool ShouldSaveAtExecution() const {
        return savingState == SavingState::OnExecution || savingState == SavingState::OnActivationAndExecution;
    }

private:
    void ExecuteNow();
    engine::Routine ExecuteAfterDelayEnum();
    engine::Routine AutoCompleteAfterDelay();
};

}  // namespace QCasualGameKit

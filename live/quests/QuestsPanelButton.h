#pragma once
// QuestsPanelButton: the home screen's quests button. It opens the quests screen on the tab of
// the latest completed quest, and shows at a glance whether something waits to be claimed (a
// highlight with a claim label) or how long the current daily period lasts (a countdown of the
// manager's first category, which must be a timed one, on the button's own kit timer).
//
// It finds the kept quest system (the first one, living through scene loads) when it wakes. With
// a first category that is not timed it logs one error and shows only its highlight.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/Timer.h"
#include "kit/ui/widgets/TimerDisplayer.h"
#include "live/quests/QuestsCategory.h"

namespace NorvoKit::Quests {
class QuestsManager;
namespace UI {
class QuestsPanel;
}
}  // namespace NorvoKit::Quests

namespace Norvokit::Quests {

class QuestsPanelButton : public engine::Component {
public:
    engine::Handle<engine::UIElement> readyUIE;
    engine::Handle<engine::UIElement> notReadyUIE;
    engine::Handle<engine::GameObject> timerTxtGO;
    engine::Handle<engine::GameObject> claimTxtGO;
    engine::Handle<NorvoKit::Quests::TimingQuestsCategory> mainCategory;
    engine::Handle<NorvoKit::Quests::UI::QuestsPanel> panel;
    engine::Handle<NorvoKit::Quests::QuestsManager> manager;
    std::vector<NorvoKit::Quests::QuestsCategory*> categories;
    engine::Handle<NorvoKit::Timer> timer;
    engine::Handle<NorvoKit::TimerDisplayer> timerDisplayer;

    bool IsHighlighted() const { return highlighted_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Bound to the button.
    void OpenPanel();
    void SetHighlightActivation(bool isActivated);
    void OnQuestCompleted(NorvoKit::Quests::Quest* quest);
    void OnCategoryRewardsBecameClaimable(NorvoKit::Quests::QuestsCategory* category);
    void OnQuestClaimed(NorvoKit::Quests::Quest* quest);
    void OnCategoryRewardsClaimed(NorvoKit::Quests::QuestsCategory* category);
    void OnTimerReachedLimit();
    void OnTimerStateChanged(bool paused);

private:
    engine::Routine Countdown();
    void Listen(bool listen);
    void HighlightOffWhenNothingWaits();
    double FullPeriod() const;
    bool listening_ = false;
    bool highlighted_ = false;
    engine::ListenerId limitListener_ = 0;
};

}  // namespace Norvokit::Quests

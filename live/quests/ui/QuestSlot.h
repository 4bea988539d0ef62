#pragma once
// QuestSlot: one row of the quests screen: the quest's description, its progress (a bar or an
// "X/Y" text, by the quest's progress type), its award icons and its claim button. A claimed
// quest's row collapses after a second; a dropped quest's row collapses at once. Rows are pooled
// by the screen and move between tabs.
//
// A row claims only a quest that is completed and not yet rewarded, and its button goes off at
// the first press, so a double tap pays once.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/ui/widgets/LayoutGroupBGFitter.h"
#include "kit/ui/widgets/QButton.h"
#include "live/quests/Quest.h"
#include "meta/items/ItemSlot.h"

namespace NorvoKit::Quests::UI {

class QuestsPanel;

class QuestSlot : public engine::Component {
public:
    static constexpr float kCollapseDelay = 1.0f;     // real seconds before a claimed row collapses
    static constexpr float kCollapseDuration = 0.25f;  // real seconds of the collapse

    engine::Handle<engine::UIElement> slotUIE;
    engine::Handle<engine::Text> descriptionTXT;
    std::vector<engine::Handle<ItemSlot>> itemSlots;
    engine::Handle<engine::Slider> barSlider;
    engine::Handle<engine::Text> barTxt;
    engine::Handle<engine::Text> XOutOfYTxt;
    engine::Handle<NorvoKit::UI::QButton> claimBtn;
    engine::Handle<engine::UIElement> claimBtnUIE;
    engine::Handle<NorvoKit::ObjectMotion> claimBtnSTSMotion;
    engine::Handle<LayoutGroupBGFitter> bGFitter;
    engine::Handle<engine::GameObject> claimBtnReflection;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Handle<engine::RectTransform> parentRectTransform;
    engine::Handle<QuestsPanel> questsPanel;
    engine::Handle<Quest> myQuest;
    bool isAnimating = false;

    Quest* TargetQuest() const { return myQuest.Get(); }
    bool IsAnimating() const { return isAnimating; }
    // The row element's hide-completion event.
    engine::Event<>* OnHideCompleted();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetQuest(Quest* quest);
    void RefreshQuestData();
    void RefreshAwards();
    // The claim button.
    void ClaimAwards();
    void CloseSlot(bool immediate);
    void OnDescriptionLabelChanged();

private:
    engine::Routine Collapse(bool immediate);
    void SetClaimable(bool claimable);
    void Listen(Quest* quest);
    void StopListening();
    engine::Handle<Quest> listened_;
    engine::ListenerId descriptionListener_ = 0;
    engine::RoutineHandle collapse_;
    engine::Vector2 collapseStartSize_{};
};

}  // namespace NorvoKit::Quests::UI

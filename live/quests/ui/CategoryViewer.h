#pragma once
// CategoryViewer: one tab of the quests screen: the rows of its category's active quests, the
// category rewards with their progress ("{0}/{1}") and claim button, an element shown when the
// tab has no row, the countdown text of a timed category and the tab's notify icon (on while
// something waits to be claimed).
//
// The tab claims the category rewards only while they are claimable, and its button goes off at
// the first press, so a double tap pays once.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/InfluenceReceiver.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/ui/widgets/LayoutGroupBGFitter.h"
#include "kit/ui/widgets/QButton.h"
#include "live/quests/QuestsCategory.h"
#include "meta/items/ItemSlot.h"

namespace NorvoKit::Quests::UI {

class QuestsPanel;
class QuestSlot;

class CategoryViewer : public engine::Component {
public:
    // The tab's button; a selected tab's button is not interactable (it is open already).
    engine::Handle<NorvoKit::UI::QButton> categoryTabToggle;
    engine::Handle<engine::RectTransform> questsContainer;
    engine::Handle<engine::ScrollRect> scrollbar;
    engine::Handle<engine::Text> categoryTxt;
    engine::Handle<engine::UIElement> emptyUIE;
    engine::Handle<engine::UIElementGroup> viewerUIEG;
    engine::Handle<engine::UIElement> notifyIconUIE;
    engine::Handle<NorvoKit::UI::QButton> rewardsClaimBtn;
    engine::Handle<NorvoKit::ObjectMotion> rewardsClaimBtnSTSMotion;
    std::vector<engine::Handle<ItemSlot>> rewardSlots;
    engine::Handle<LayoutGroupBGFitter> bGFitter;
    engine::Handle<engine::GameObject> claimBtnReflection;
    engine::Handle<engine::Slider> progressBar;
    engine::Handle<engine::Text> progressTxt;
    std::unique_ptr<NorvoKit::InfluenceReceiver<bool>> highlightInfluenceReceiver;
    std::unordered_map<const Quest*, engine::Handle<QuestSlot>> slotsDic;
    engine::Handle<QuestsPanel> questsPanel;
    engine::Handle<QuestsCategory> category;
    std::vector<engine::Handle<QuestSlot>> questSlots;

    engine::Text* CategoryTxt() const { return categoryTxt.Get(); }
    QuestsCategory* Category() const { return category.Get(); }
    bool IsOpen() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Initialize(QuestsPanel* panel, QuestsCategory* newCategory);
    void AddSlot(Quest* quest);
    void RemoveSlot(Quest* quest);
    void RefreshSlotData(Quest* quest);
    // Every row's progress and claim button, and the rewards.
    void RefreshAllSlots();
    void ReleaseSlot(QuestSlot* slot);
    void SetAsFirstSlot(Quest* quest);
    void CloseSlot(Quest* quest, bool immediate);
    void ChangeTabVisibilityImmediate(bool visible);
    void ChangeTabVisibility(bool visible);
    void ChangeNotifyIconVisibility(bool visible);
    void RefreshRewards();
    // The claim button of the category rewards.
    void ClaimRewards();
    void OnNewQuestsActivated(QuestsCategory* changed);
    QuestSlot* SlotOf(const Quest* quest) const;

private:
    struct RowLinks {
        engine::Handle<QuestSlot> slot;
        engine::ListenerId rowHidden = 0;
        engine::ListenerId screenHidden = 0;
    };
    void AttachRow(QuestSlot* slot);
    void DetachRow(QuestSlot* slot);
    void OnCategoryChanged(QuestsCategory* changed) { (void)changed, RefreshRewards(); }
    void SetTab(bool visible, bool immediate);
    std::vector<RowLinks> rowLinks_;
    // Every row this tab took from the pool and has not given back yet (listed or collapsing).
    std::vector<engine::Handle<QuestSlot>> heldRows_;
    bool listening_ = false;
};

}  // namespace NorvoKit::Quests::UI

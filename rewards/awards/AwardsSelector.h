#pragma once
// AwardsSelector: the pick-one card menu of a level-up. It stops game time under "awardMenu" while
// it is open, lays out one pooled AwardSlot per drawn card (each showing a little after the one
// before), and plays the pick on real time: a card of the tracked group first flies into the
// tracker row, then the menu hides, the card is applied through the awards manager and, 0.4 s
// later, the pause is lifted and the menu reports it closed. It sits on the awards manager's
// object and answers its draws. Switched off while open (its scene ending), it lifts its pause.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/pools/DynamicPool.h"
#include "rewards/awards/AwardSlot.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/awards/CategoryAwardsTracker.h"

class AwardsSelector : public engine::Component {
public:
    static constexpr const char* kTimeScaleId = "awardMenu";

    engine::Handle<engine::Transform> slotsHolder;
    engine::Handle<engine::Canvas> canvasRaycaster;
    engine::Handle<engine::UIElementGroup> menuUIEG;
    NorvoKit::DynamicPool<AwardSlot> slotsPool;
    engine::Handle<CategoryAwardsTracker> weaponUnlockersTracker;
    engine::Event<> OnShow;
    engine::Event<> OnHide;

    std::vector<engine::Handle<AwardSlot>> awardSlots;
    engine::Handle<AwardsManager> awardsManager;
    bool isVisible = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Opens the menu with the drawn cards; ignored (the cards dropped) while it is open.
    void ShowMenu(const std::vector<Award*>& awards);
    void HideMenu();
    // Takes a slot per card from the pool and shows them one after another.
    void LoadMenu(const std::vector<Award*>& awards);
    void OnAwardsPicked(std::vector<Award*> awards) { ShowMenu(awards); }
    // Applies the picked card through the manager, asking it to notify.
    void OnAwardSelected(Award* award);
    void OnMenuOpened() {}
    // The slots go back to the pool; raises OnHide.
    void OnMenuClosed();
    bool IsVisible() const { return isVisible; }
    // The pick, on real time (game time stands while the menu is open).
    engine::Routine AwardSlotClickEnum(engine::Handle<AwardSlot> slot, Award* award);

private:
    engine::ListenerId pickedListener_ = 0;
    bool holdsPause_ = false;
};

/*
 * Runs one card pick from draw to close: the manager's OnAwardsPicked opens the menu, a slot's
 * click starts AwardSlotClickEnum, and that routine hides the menu, applies the card, lifts the
 * pause and reports the close. awardSlots holds the slots of the current offer, isVisible blocks a
 * second opening, and holdsPause_ records whether the time-scale entry must still be removed. The
 * order at the end of the routine matters, because a listener of OnHide may open the next offer
 * immediately.
 */
#include "rewards/awards/AwardsSelector.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "kit/core/TimeMachine.h"

void AwardsSelector::Awake() {
    slotsPool.Initialize();
    // The manager is looked up here because OnEnable subscribes to it and needs the handle filled.
    awardsManager = GetComponent<AwardsManager>();
}

void AwardsSelector::OnEnable() {
    if (AwardsManager* manager = awardsManager.Get(); manager && !pickedListener_)
        pickedListener_ = manager->OnAwardsPicked.AddListener(this, &AwardsSelector::OnAwardsPicked);
}

void AwardsSelector::OnDisable() {
    if (AwardsManager* manager = awardsManager.Get(); manager && pickedListener_)
        manager->OnAwardsPicked.RemoveListener(pickedListener_);
    pickedListener_ = 0;
    // The pick routine ends with the component; its pause must not outlive the scene.
    if (holdsPause_) NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
}

void AwardsSelector::ShowMenu(const std::vector<Award*>& awards) {
    if (isVisible) return;
    isVisible = true;
    // Time stops before the slots are laid out; holdsPause_ lets OnDisable undo it if the pick
    // never finishes.
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    holdsPause_ = true;
    if (engine::Canvas* c = canvasRaycaster.Get()) c->SetRaycasterEnabled(true);
    if (engine::UIElementGroup* group = menuUIEG.Get()) group->ShowAnimated();
    for (const engine::Handle<AwardSlot>& s : awardSlots)
        if (AwardSlot* slot = s.Get()) slot->SetActive(true, 1);
    LoadMenu(awards);
    OnShow.Invoke();
}

void AwardsSelector::LoadMenu(const std::vector<Award*>& awards) {
    awardSlots.clear();
    engine::Handle<AwardsSelector> self(this);
    for (size_t i = 0; i < awards.size(); ++i) {
        engine::Handle<AwardSlot> unit = slotsPool.RequestUnit(slotsHolder.Get(), true, false);
        AwardSlot* slot = unit.Get();
        // When the pool gives no slot the layout ends, and the remaining cards of the offer are
        // not shown.
        if (!slot) break;
        Award* award = awards[i];
        // The click captures handles to the menu and the slot, so a click that arrives after the
        // menu is gone does nothing.
        slot->Populate(award, [self, unit, award] {
            if (AwardsSelector* selector = self.Get()) selector->StartRoutine(selector->AwardSlotClickEnum(unit, award));
        });
        slot->SetActive(true, 1);
        // Pooled slots may already sit under the holder in another order; moving each to the end
        // keeps the layout in card order.
        slot->GetTransform()->SetAsLastSibling();
        if (engine::UIElement* element = slot->GetUIElement()) {
            // Card 0 shows after 0.1 s and card 3 after 0.4 s; on hiding the same two wait 0 s and
            // 0.15 s.
            element->SetShowDelay(0.1f * static_cast<float>(i) + 0.1f);
            element->SetHideDelay(0.05f * static_cast<float>(i));
            element->Initialize();
            // A reused slot is put in its hidden state first, so the show animation starts from
            // there.
            element->HideImmediately();
            element->ShowAnimated();
        }
        awardSlots.push_back(unit);
    }
}

engine::Routine AwardsSelector::AwardSlotClickEnum(engine::Handle<AwardSlot> slot, Award* award) {
    CategoryAwardsTracker* tracker = weaponUnlockersTracker.Get();
    // A tracked card picked while every tracker slot is filled is taken like any other card.
    if (tracker && tracker->IsCategoryAward(award) && tracker->HasFreeSlot()) {
        // The target must be read before the card is applied: taking the card makes the tracker
        // fill this slot and move on to the next. The 0.75 s flight fits inside the one-second
        // wait below.
        if (AwardSlot* picked = slot.Get()) picked->RectToRect(tracker->GetCurrSlotRect(), 0.75f);
        for (const engine::Handle<AwardSlot>& s : awardSlots)
            if (AwardSlot* other = s.Get()) other->SetActive(false, other == slot.Get() ? 1.0f : 0.75f);
        co_await engine::WaitForSecondsRealtime(1);
        // The flight and the inactive look are undone here because these slots go back to the pool
        // and serve later offers.
        if (AwardSlot* picked = slot.Get()) picked->ResetRectToRect();
        for (const engine::Handle<AwardSlot>& s : awardSlots)
            if (AwardSlot* other = s.Get()) other->SetActive(true, 1);
    }
    // Hiding comes first, so the click listeners are gone and the raycaster is off before the
    // reward runs its own listeners, one of which may open another panel on the same canvas.
    HideMenu();
    OnAwardSelected(award);
    co_await engine::WaitForSecondsRealtime(0.4f);
    // The pause is lifted before the close is reported. OnHide may open the next queued offer,
    // which sets the same time-scale id again; lifting it afterwards would leave that new menu
    // open with the game running.
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
    OnMenuClosed();
}

void AwardsSelector::HideMenu() {
    if (engine::Canvas* c = canvasRaycaster.Get()) c->SetRaycasterEnabled(false);
    if (engine::UIElementGroup* group = menuUIEG.Get()) group->HideAnimated();
    for (const engine::Handle<AwardSlot>& s : awardSlots) {
        AwardSlot* slot = s.Get();
        if (!slot) continue;
        if (NorvoKit::UI::QButton* button = slot->GetButton()) {
            // The slot's click belongs to this offer's card; LoadMenu hands Populate a new one
            // when the slot is reused.
            button->m_OnClick.RemoveAllListeners();
            button->SetInteractable(false);
        }
        if (engine::UIElement* element = slot->GetUIElement()) element->HideAnimated();
    }
}

void AwardsSelector::OnAwardSelected(Award* award) {
    if (AwardsManager* manager = awardsManager.Get()) manager->Reward(award, true);
}

void AwardsSelector::OnMenuClosed() {
    for (const engine::Handle<AwardSlot>& s : awardSlots) {
        // A pooled slot is made clickable again before it is shown next time.
        if (AwardSlot* slot = s.Get())
            if (NorvoKit::UI::QButton* button = slot->GetButton()) button->SetInteractable(true);
        slotsPool.ReleaseUnit(s, true);
    }
    // Cleared before OnHide, and after the slots are released, so a listener can open the next
    // offer from inside the event and draw on the same pool.
    isVisible = false;
    OnHide.Invoke();
}

ENGINE_REGISTER(NorvoKit::DynamicPool<AwardSlot>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.AwardSlot"); }

ENGINE_REGISTER(AwardsSelector) {
    using S = AwardsSelector;
    type.Name("AwardsSelector")
        .Base<engine::Component>()
        .Field("slotsHolder", &S::slotsHolder, "the slots are laid out under it")
        .Field("canvasRaycaster", &S::canvasRaycaster, "the menu canvas; its raycaster is on while the menu is open")
        .Field("menuUIEG", &S::menuUIEG, "the menu's panel group")
        .Field("slotsPool", &S::slotsPool, "pool of card slots")
        .Field("weaponUnlockersTracker", &S::weaponUnlockersTracker, "the row the tracked group's cards fly to")
        .Event("OnShow", &S::OnShow)
        .Event("OnHide", &S::OnHide)
        .Method("HideMenu", &S::HideMenu)
        .Method("OnMenuClosed", &S::OnMenuClosed);
}

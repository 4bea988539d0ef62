/*
 * Fills two parallel lists, the owned pets and the equip slots, binds each entry to the widget at
 * the same position, and moves pets between them. OnEnable rebuilds both lists from the roster and
 * subscribes to pets and slots that are still locked; the unlock handlers later extend or refresh
 * what it built. A press on a slot widget goes to SelectActivePetSlot, a press on a pet goes
 * through the widget's Select to SelectPet, and Done or Cancel ends the choice. The two
 * currSelected fields carry the choice between these calls, so equipping and unequipping read them
 * instead of taking arguments. Indices saved in slots are roster indices, while the fields,
 * widgets and events use list positions.
 */
#include "meta/pets/PetSelector.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "kit/ui/widgets/InfoPopup.h"

namespace {
// Falls back to the English text when there is no localization, when the entry is empty, or when
// the lookup hands back the key itself, so a raw key never reaches the player.
std::string PetsText(const std::string& key, const std::string& english) {
    engine::Localization* loc = engine::GameLocalization::Current();
    const std::string text = loc ? loc->Get("Pets", key) : std::string();
    return text.empty() || text == key ? english : text;
}
// Without a popup instance the message is dropped and the caller carries on. Both buttons have
// empty handlers, so the popup only informs.
void Popup(const std::string& text) {
    if (InfoPopup* popup = InfoPopup::Instance()) popup->Display("", text, "Ok", [] {}, "Cancel", [] {});
}
template <class T>
engine::Handle<T> FindInScene() {
    return engine::Handle<T>(engine::World::Current()->FindObjectOfType<T>());
}
}  // namespace

// ---- PetSelectorSlot ----

void PetSelectorSlot::Awake() {
    // The scene search runs only when no selector was assigned beforehand.
    if (!petSelector) petSelector = FindInScene<PetSelector>();
}

// A null pet, as used for the "no pet" choice, still stores the index but leaves the portrait as
// it was.
void PetSelectorSlot::SetPetData(PetData* petData, int index) {
    slotIndex = index;
    if (petData && petData->GetItemData())
        if (engine::UiImage* p = portrait.Get()) p->sprite = petData->GetItemData()->GetItemIcon();
}

void PetSelectorSlot::Select() {
    // Looks again in case the handle is still empty at the time of the press.
    if (!petSelector) petSelector = FindInScene<PetSelector>();
    if (PetSelector* s = petSelector.Get()) {
        s->SelectPet(slotIndex);
        // The frame goes on after SelectPet, because SelectPet first deselects the current choice.
        // Pressing pet 2 while 2 is already chosen switches its frame off there, and this line
        // switches it back on.
        SetSelectionState(true);
    }
}

void PetSelectorSlot::SetSelectionState(bool shown) {
    if (engine::GameObject* f = selectedFrame.Get()) f->SetActive(shown);
}

// ---- ActivePetSlotUI ----

void ActivePetSlotUI::Awake() {
    if (!petSelector) petSelector = FindInScene<PetSelector>();
}

// Run both when a widget is first set up and when its slot opens. The LockWith methods switch on
// one overlay each and hide nothing, so this has to come before them.
void ActivePetSlotUI::Initialize() {
    if (engine::GameObject* o = reqLockContainer.Get()) o->SetActive(false);
    if (engine::GameObject* o = purchaseLockContainer.Get()) o->SetActive(false);
}

// Reads the lock from the overlays, not from the slot's data, so the answer is right only once
// InitializeActivePetSlot has set the widget up.
bool ActivePetSlotUI::IsLocked() const {
    const engine::GameObject* r = reqLockContainer.Get();
    const engine::GameObject* p = purchaseLockContainer.Get();
    return (r && r->ActiveSelf()) || (p && p->ActiveSelf());
}

void ActivePetSlotUI::SetPetData(PetData* petData) {
    if (engine::GameObject* e = emptyContainer.Get()) e->SetActive(false);
    if (engine::UiImage* i = petImage.Get()) {
        // A null pet or one without item data leaves the sprite empty, yet the image is still
        // shown and the empty marker stays hidden; use ClearPetData to show an empty slot.
        i->sprite = petData && petData->GetItemData() ? petData->GetItemData()->GetItemIcon() : std::string();
        i->GetGameObject()->SetActive(true);
    }
}

void ActivePetSlotUI::ClearPetData() {
    if (engine::GameObject* e = emptyContainer.Get()) e->SetActive(true);
    if (engine::UiImage* i = petImage.Get()) {
        i->sprite.clear();
        i->GetGameObject()->SetActive(false);
    }
}

void ActivePetSlotUI::SetSelectionState(bool shown) {
    if (engine::GameObject* f = selectedFrame.Get()) f->SetActive(shown);
}

void ActivePetSlotUI::SelectSlot() {
    // myIndex is the slot's position in the selector's activePetSlots, given by SetSlotData. It is
    // not the widget's place on screen, which RearrangeUnlockedActiveSlots changes.
    if (PetSelector* s = petSelector.Get()) s->SelectActivePetSlot(myIndex);
}

void ActivePetSlotUI::PurchaseSlot() {
    if (PetSelector* s = petSelector.Get()) s->PurchaseActivePetSlot(myIndex);
}

void ActivePetSlotUI::LockWithCost(float cost) {
    if (engine::GameObject* o = purchaseLockContainer.Get()) o->SetActive(true);
    if (engine::Text* t = costTxt.Get()) t->SetText(engine::Format("{0}", cost));
}

void ActivePetSlotUI::LockWithRequirement(const FloatChange& requirement) {
    if (engine::GameObject* o = reqLockContainer.Get()) o->SetActive(true);
    NorvoKit::ScriptableFloat* sf = requirement.GetFloat();
    // The pattern takes the value's name as {0} and the amount as {1}. With the fallback pattern,
    // a name "Stars" and an amount printed as 5 read "Stars 5". A requirement without a value
    // gives an empty name.
    const std::string pattern = PetsText("SlotRequirement", "{0} {1}");
    engine::LocArguments args;
    args.Add(sf ? sf->Name() : std::string());
    args.Add(engine::Format("{0}", requirement.GetChangeAmount(false)));
    if (engine::Text* t = requirementTxt.Get()) t->SetText(engine::Localization::Substitute(pattern, args));
}

// Changes the widget only; the slot's own unlocked state is set elsewhere, before this is called.
void ActivePetSlotUI::Unlock() {
    engine::Log::Info("Unlock Active Pet Slot", this);
    Initialize();
}

// ---- PetSelector ----

void PetSelector::Awake() {
    if (!petMenuSpawner) petMenuSpawner = FindInScene<PetMenuSpawner>();
    // Widgets start hidden, and OnEnable shows as many as there are owned pets and equip slots.
    // Spare widgets therefore stay out of sight.
    for (auto& w : petUISlots)
        if (PetSelectorSlot* s = w.Get()) s->GetGameObject()->SetActive(false);
    for (auto& w : activePetUISlots)
        if (ActivePetSlotUI* s = w.Get()) s->GetGameObject()->SetActive(false);
    // Index -1 makes a press on this widget reach SelectPet as "no pet", which Done turns into an
    // unequip.
    if (PetSelectorSlot* e = emptyPetSlot.Get()) e->SetPetData(nullptr, -1);
    if (engine::GameObject* c = petStatsContainer.Get()) c->SetActive(false);
    if (!activePetSlotsContainer)
        if (PetsContainer* roster = petsContainer.Get()) activePetSlotsContainer = roster->activePetSlotsContainer;
}

// Matches by pet pointer. With a roster of A, B, C and A and C owned, roster index 2 gives
// position 1, and index 1 gives -1 because B is not in the list. An empty slot's negative index
// also gives -1.
int PetSelector::ListPositionOfRosterIndex(int rosterIndex) const {
    PetsContainer* roster = petsContainer.Get();
    if (!roster || rosterIndex < 0 || rosterIndex >= roster->Count()) return -1;
    const PetData* pet = roster->GetPets()[static_cast<size_t>(rosterIndex)].Get();
    for (size_t i = 0; i < unlockedPets.size(); ++i)
        if (unlockedPets[i].Get() == pet) return static_cast<int>(i);
    return -1;
}

// The inverse mapping, needed before saving a choice: in a roster A, B, C with A and C owned,
// position 1 becomes roster index 2.
int PetSelector::RosterIndexOfListPosition(int position) const {
    PetsContainer* roster = petsContainer.Get();
    if (!roster || position < 0 || position >= static_cast<int>(unlockedPets.size())) return -1;
    return roster->IndexOf(unlockedPets[static_cast<size_t>(position)].Get());
}

// Slot and widget share a position in their two vectors. The search stops at the shorter one, so a
// slot beyond the last widget gives null and callers must check for it.
ActivePetSlotUI* PetSelector::WidgetOf(const ActivePetSlot* slot) const {
    for (size_t i = 0; i < activePetSlots.size() && i < activePetUISlots.size(); ++i)
        if (activePetSlots[i] == slot) return activePetUISlots[i].Get();
    return nullptr;
}

void PetSelector::OnEnable() {
    // Rebuilt on every enable: a second enable must not list a pet or a slot twice.
    StopListening();
    unlockedPets.clear();
    activePetSlots.clear();
    // Old positions mean nothing once the lists are cleared, so no choice may survive the rebuild.
    currSelectedPetIndex = -1;
    currSelectedActivePetSlot = -1;
    // AddPetSlot shows widgets but never hides them, so leftovers from the previous enable are
    // hidden first.
    for (auto& w : petUISlots)
        if (PetSelectorSlot* s = w.Get()) s->GetGameObject()->SetActive(false);
    if (engine::UIElementGroup* g = screenUIEG.Get()) {
        screenListener_ = g->OnShowStarted.AddListener(this, &PetSelector::OnScreenShown);
        screenHideListener_ = g->OnHideStarted.AddListener(this, &PetSelector::OnScreenHidden);
        // Remembers the group that issued the listener ids, so StopListening removes them from
        // that same group even if screenUIEG is changed in between.
        listenedScreen_ = screenUIEG;
    }
    PetsContainer* roster = petsContainer.Get();
    if (!roster) {
        engine::Log::Error("PetSelector: no pets container; the selector is empty", this);
        return;
    }
    for (const auto& h : roster->GetPets()) {
        PetData* pet = h.Get();
        if (!pet) continue;
        // Owned pets are listed in roster order; the rest are watched. A pet unlocked later is
        // appended at the end, so its position can differ from the one it gets on the next enable.
        if (pet->IsUnlocked()) AddPetSlot(pet);
        else petListeners_.emplace_back(h, pet->OnUnlocked.AddListener(this, &PetSelector::OnPetUnlocked));
    }
    if (ActivePetSlotsContainer* slots = activePetSlotsContainer.Get())
        for (ActivePetSlot* slot : slots->AllSlots()) {
            // Registers the slot in activePetSlots, which the loop over saved pets below and
            // WidgetOf rely on.
            InitializeActivePetSlot(slot);
            if (!slot->IsUnlocked())
                slotListeners_.emplace_back(slot, slot->OnUnlocked.AddListener(this, &PetSelector::OnActivePetSlotUnlocked));
        }
    // Each slot shows the pet whose roster index it saved; that pet leaves the list.
    for (int p = 0; p < roster->Count(); ++p)
        for (ActivePetSlot* slot : activePetSlots)
            if (slot->GetActivePetIndex() == p) {
                if (ActivePetSlotUI* w = WidgetOf(slot)) w->SetPetData(roster->GetPet(p));
                const int position = ListPositionOfRosterIndex(p);
                // The position is -1 when the saved pet is not in the owned list, and then there
                // is no list widget to hide.
                if (position >= 0 && position < static_cast<int>(petUISlots.size()))
                    if (PetSelectorSlot* s = petUISlots[static_cast<size_t>(position)].Get()) s->GetGameObject()->SetActive(false);
                // A pet is shown in one slot at most: the first slot holding its index wins.
                break;
            }
    RearrangeUnlockedActiveSlots();
}

void PetSelector::OnDisable() { StopListening(); }

// Clears what it removes, so calling it again, as when OnDisable is followed by OnEnable, does
// nothing more. Pets are held by handle and skipped if gone; slots are raw pointers and must
// outlive the subscription.
void PetSelector::StopListening() {
    if (engine::UIElementGroup* g = listenedScreen_.Get()) {
        g->OnShowStarted.RemoveListener(screenListener_);
        g->OnHideStarted.RemoveListener(screenHideListener_);
    }
    listenedScreen_.Reset();
    for (auto& [pet, id] : petListeners_)
        if (PetData* p = pet.Get()) p->OnUnlocked.RemoveListener(id);
    petListeners_.clear();
    for (auto& [slot, id] : slotListeners_) slot->OnUnlocked.RemoveListener(id);
    slotListeners_.clear();
}

void PetSelector::AddPetSlot(PetData* petData) {
    // The pet joins the list before the widget check, so positions stay valid for pets without a
    // widget. With five widgets, a sixth pet gets position 5: it is logged and not shown, but can
    // still be mapped to its roster index.
    unlockedPets.emplace_back(petData);
    const int k = static_cast<int>(unlockedPets.size()) - 1;
    if (k >= static_cast<int>(petUISlots.size())) {
        engine::Log::Error("PetSelector: more owned pets than list widgets; " + petData->Name() + " is not listed", this);
        return;
    }
    if (PetSelectorSlot* s = petUISlots[static_cast<size_t>(k)].Get()) {
        s->SetPetData(petData, k);
        s->SetSelectionState(false);
        s->GetGameObject()->SetActive(true);
    }
}

// Slots must be passed in the container's order, since the order of the calls decides which widget
// each one gets. A slot without a widget is still recorded and keeps its index.
void PetSelector::InitializeActivePetSlot(ActivePetSlot* slot) {
    activePetSlots.push_back(slot);
    const size_t k = activePetSlots.size() - 1;
    if (k >= activePetUISlots.size()) {
        engine::Log::Error("PetSelector: more equip slots than slot widgets", this);
        return;
    }
    ActivePetSlotUI* w = activePetUISlots[k].Get();
    if (!w) return;
    // Both overlays are hidden first, so a widget that showed another lock before a re-enable ends
    // up with just the one chosen below.
    w->Initialize();
    w->SetSlotData(static_cast<int>(k));
    w->ClearPetData();
    w->SetSelectionState(false);
    if (slot->IsUnlocked()) w->Unlock();
    else if (slot->IsPurchasable()) w->LockWithCost(slot->GetRequirement().GetChangeAmount(false));
    else w->LockWithRequirement(slot->GetRequirement());
    w->GetGameObject()->SetActive(true);
    if (NorvoKit::ScriptableFloat* sf = slot->GetActivePetIndexSF()) engine::Log::Info(sf->Name(), this);
}

// Moves each open slot's widget to the front in turn, so open slots come before locked ones and
// the last one moved stands first. With 0 and 1 open and 2 locked, the order is 1, 0, 2, and
// repeating the call gives the same result.
void PetSelector::RearrangeUnlockedActiveSlots() {
    for (ActivePetSlot* slot : activePetSlots)
        if (slot->IsUnlocked())
            if (ActivePetSlotUI* w = WidgetOf(slot)) w->GetTransform()->SetSiblingIndex(0);
}

void PetSelector::SelectActivePetSlot(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(activePetSlots.size())) return;
    // A locked slot takes no press: its overlays say how it opens.
    if (!activePetSlots[static_cast<size_t>(slotIndex)]->IsUnlocked()) return;
    // With nothing to choose from, the player is told so and sent to the shop, and this screen
    // hides. The selection fields stay untouched.
    if (unlockedPets.empty()) {
        Popup(PetsText("NoPets", "You have no pets to select from"));
        if (engine::UIElementGroup* shop = shopUIEG.Get()) shop->Show();
        if (engine::UIElementGroup* me = screenUIEG.Get()) me->Hide();
        return;
    }
    currSelectedActivePetSlot = slotIndex;
    // Translates the saved roster index into a list position; a negative result means the slot is
    // empty or its pet is not listed.
    currSelectedPetIndex = ListPositionOfRosterIndex(activePetSlots[static_cast<size_t>(slotIndex)]->GetActivePetIndex());
    if (currSelectedPetIndex < 0) {
        // Goes through the widget's Select rather than SelectPet, so that the frame is switched on
        // as well. The widget then calls back into SelectPet with its own index.
        if (PetSelectorSlot* e = emptyPetSlot.Get()) e->Select();
    } else if (currSelectedPetIndex < static_cast<int>(petUISlots.size())) {
        if (PetSelectorSlot* s = petUISlots[static_cast<size_t>(currSelectedPetIndex)].Get()) s->Select();
    }
    // Opened last, when the frame and the pet's details already show the current choice.
    if (engine::UIElementGroup* list = petsSelectorUIEG.Get()) list->Show();
}

// Takes a list position, with -1 for "no pet". The previous choice is deselected before the field
// is overwritten, since afterwards its index would be lost.
void PetSelector::SelectPet(int petIndex) {
    DeselectPet(currSelectedPetIndex);
    currSelectedPetIndex = petIndex;
    DisplaySelectedPet();
    OnPetSelected.Invoke(petIndex);
}

// Hides the frame and raises the event but leaves currSelectedPetIndex alone. The event is raised
// even for a position without a widget.
void PetSelector::DeselectPet(int petIndex) {
    if (petIndex < 0) {
        if (PetSelectorSlot* e = emptyPetSlot.Get()) e->Deselect();
    } else if (petIndex < static_cast<int>(petUISlots.size())) {
        if (PetSelectorSlot* s = petUISlots[static_cast<size_t>(petIndex)].Get()) s->Deselect();
    }
    OnPetDeSelected.Invoke(petIndex);
}

void PetSelector::DisplaySelectedPet() {
    // The stats are hidden for "no pet", and for a position outside the owned list.
    const bool chosen = currSelectedPetIndex >= 0 && currSelectedPetIndex < static_cast<int>(unlockedPets.size());
    if (engine::GameObject* c = petStatsContainer.Get()) c->SetActive(chosen);
    if (chosen) DisplaySelectedPetData(unlockedPets[static_cast<size_t>(currSelectedPetIndex)].Get());
}

void PetSelector::DisplaySelectedPetData(PetData* petData) {
    if (!petData) return;
    ItemData* item = petData->GetItemData();
    // Without item data the pet's own name stands in and the description is blank; a missing level
    // value reads as 0.
    if (engine::Text* t = petNameTxt.Get()) t->SetText(item ? item->GetItemName() : petData->Name());
    if (engine::Text* t = petDescriptionTxt.Get()) t->SetText(item ? item->GetItemDescription() : std::string());
    NorvoKit::ScriptableFloat* level = petData->EvolutionLevelSF();
    if (engine::Text* t = petLevelTxt.Get()) t->SetText(engine::Format("{0}", level ? level->GetValue() : 0.0f));
}

void PetSelector::Done() {
    if (engine::UIElementGroup* list = petsSelectorUIEG.Get()) list->Hide();
    // Neither branch changes currSelectedPetIndex, so the DeselectPet at the end still clears the
    // frame of the pet that was confirmed.
    if (currSelectedPetIndex < 0) UnEquipSelectedActivePetSlot();
    else EquipPetInSelectedActiveSlot();
    DeselectPet(currSelectedPetIndex);
}

// Leaves the slot's saved pet as it was and only closes the list and clears the frame. The
// selection fields keep their values until the next choice.
void PetSelector::Cancel() {
    if (engine::UIElementGroup* list = petsSelectorUIEG.Get()) list->Hide();
    DisplaySelectedPet();
    DeselectPet(currSelectedPetIndex);
}

void PetSelector::OnScreenHidden() {
    engine::UIElementGroup* list = petsSelectorUIEG.Get();
    // The check keeps a screen that hides with its list closed from raising a needless deselect
    // event.
    if (list && list->IsVisible()) Cancel();
}

void PetSelector::EquipPetInSelectedActiveSlot() {
    if (currSelectedActivePetSlot < 0 || currSelectedActivePetSlot >= static_cast<int>(activePetSlots.size())) return;
    const int roster = RosterIndexOfListPosition(currSelectedPetIndex);
    if (roster < 0) return;
    ActivePetSlot* slot = activePetSlots[static_cast<size_t>(currSelectedActivePetSlot)];
    // The old pet has to return to the list before the new one is hidden. Confirming the pet
    // already in the slot shows its list widget again here and hides it below, so the result is
    // unchanged though both events are raised.
    if (slot->GetActivePetIndex() >= 0) UnEquipSelectedActivePetSlot();
    slot->SetActivePetIndex(roster);
    if (ActivePetSlotUI* w = WidgetOf(slot)) w->SetPetData(unlockedPets[static_cast<size_t>(currSelectedPetIndex)].Get());
    if (currSelectedPetIndex < static_cast<int>(petUISlots.size()))
        if (PetSelectorSlot* s = petUISlots[static_cast<size_t>(currSelectedPetIndex)].Get()) s->GetGameObject()->SetActive(false);
    // Listeners receive the list position, not the roster index saved in the slot.
    OnPetEquipped.Invoke(currSelectedPetIndex);
}

void PetSelector::UnEquipSelectedActivePetSlot() {
    if (currSelectedActivePetSlot < 0 || currSelectedActivePetSlot >= static_cast<int>(activePetSlots.size())) return;
    ActivePetSlot* slot = activePetSlots[static_cast<size_t>(currSelectedActivePetSlot)];
    if (ActivePetSlotUI* w = WidgetOf(slot)) w->ClearPetData();
    // Read before the slot is emptied, because the saved index is the only link to the list widget
    // that must reappear. For a slot that was already empty this is -1, and the event still goes
    // out with -1.
    const int former = ListPositionOfRosterIndex(slot->GetActivePetIndex());
    if (former >= 0 && former < static_cast<int>(petUISlots.size()))
        if (PetSelectorSlot* s = petUISlots[static_cast<size_t>(former)].Get()) s->GetGameObject()->SetActive(true);
    slot->SetActivePetIndex(ActivePetSlot::kEmpty);
    OnPetUnEquipped.Invoke(former);
}

void PetSelector::PurchaseActivePetSlot(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(activePetSlots.size())) return;
    ActivePetSlot* slot = activePetSlots[static_cast<size_t>(slotIndex)];
    // A slot waiting for a requirement cannot be bought, and one already open must not be charged
    // twice.
    if (slot->IsUnlocked() || !slot->IsPurchasable()) return;
    const FloatChange& price = slot->GetRequirement();
    // A price without a currency value cannot be deducted, so it ends in the shortage popup, with
    // an empty name in the text.
    if (price.IsAffordable() && price.GetFloat()) {
        price.GetFloat()->Deduct(price.GetChangeAmount(false), false);
        // The widget is not touched here: OnActivePetSlotUnlocked refreshes it when the slot
        // raises OnUnlocked.
        slot->Unlock();
        return;
    }
    engine::LocArguments args;
    args.Add(price.GetFloat() ? price.GetFloat()->Name() : std::string());
    Popup(engine::Localization::Substitute(PetsText("NotEnough", "You don't have enough {0}."), args));
}

void PetSelector::OnActivePetSlotUnlocked(ActivePetSlot* slot) {
    if (ActivePetSlotUI* w = WidgetOf(slot)) w->Unlock();
    RearrangeUnlockedActiveSlots();
    // The slot's entry is dropped after its one notice, so StopListening will not remove the same
    // id again. Erasing invalidates the iterator, which is why the loop must break at once.
    for (auto it = slotListeners_.begin(); it != slotListeners_.end(); ++it)
        if (it->first == slot) {
            slot->OnUnlocked.RemoveListener(it->second);
            slotListeners_.erase(it);
            break;
        }
}

void PetSelector::OnPetUnlocked(UpgradableItemData* item) {
    // The event carries the base item type; anything that is not a pet is ignored.
    auto* pet = dynamic_cast<PetData*>(item);
    if (!pet) return;
    // Must come before the search for a slot, because equipping maps a list position to the roster
    // and the pet needs a position first.
    AddPetSlot(pet);
    for (size_t k = 0; k < activePetSlots.size(); ++k)
        if (activePetSlots[k]->IsUnlocked() && activePetSlots[k]->GetActivePetIndex() == ActivePetSlot::kEmpty) {
            // The pet just added is last in the list: with three owned before, it sits at position
            // 3. EquipPetInSelectedActiveSlot reads its input from these two fields, so this
            // replaces any current choice.
            currSelectedPetIndex = static_cast<int>(unlockedPets.size()) - 1;
            currSelectedActivePetSlot = static_cast<int>(k);
            EquipPetInSelectedActiveSlot();
            engine::Log::Info("Assign", this);
            // Stops at the first open empty slot, so one pet never fills two. With no such slot
            // the pet simply stays in the list.
            break;
        }
    for (auto it = petListeners_.begin(); it != petListeners_.end(); ++it)
        if (it->first.Get() == pet) {
            pet->OnUnlocked.RemoveListener(it->second);
            petListeners_.erase(it);
            break;
        }
}

ENGINE_REGISTER(PetSelectorSlot) {
    using T = PetSelectorSlot;
    // petSelector and slotIndex are not registered: the first is looked up in the scene, the
    // second assigned by SetPetData.
    type.Name("PetSelectorSlot")
        .Base<engine::Component>()
        .Field("portrait", &T::portrait)
        .Field("selectedFrame", &T::selectedFrame)
        .Method("Select", &T::Select)
        .Method("Deselect", &T::Deselect);
}

ENGINE_REGISTER(ActivePetSlotUI) {
    using T = ActivePetSlotUI;
    // myIndex is left out because InitializeActivePetSlot assigns it on each enable.
    type.Name("ActivePetSlotUI")
        .Base<engine::Component>()
        .Field("emptyContainer", &T::emptyContainer)
        .Field("reqLockContainer", &T::reqLockContainer, "shown while the slot waits for its requirement")
        .Field("purchaseLockContainer", &T::purchaseLockContainer, "shown while the slot waits to be bought")
        .Field("petImage", &T::petImage)
        .Field("selectedFrame", &T::selectedFrame)
        .Field("requirementTxt", &T::requirementTxt)
        .Field("costTxt", &T::costTxt)
        .Method("SelectSlot", &T::SelectSlot)
        .Method("PurchaseSlot", &T::PurchaseSlot);
}

ENGINE_REGISTER(PetSelector) {
    using T = PetSelector;
    // The owned list, the slot list and the two selection fields are not exposed, since OnEnable
    // rebuilds them from the roster.
    type.Name("PetSelector")
        .Base<engine::Component>()
        .Field("petsContainer", &T::petsContainer, "the pet roster")
        .Field("activePetSlotsContainer", &T::activePetSlotsContainer, "the equip slots; the roster's when empty")
        .Field("screenUIEG", &T::screenUIEG, "this screen")
        .Field("shopUIEG", &T::shopUIEG, "the pet shop screen")
        .Field("petsSelectorUIEG", &T::petsSelectorUIEG, "the pet list popup")
        .Field("petNameTxt", &T::petNameTxt)
        .Field("petDescriptionTxt", &T::petDescriptionTxt)
        .Field("petLevelTxt", &T::petLevelTxt)
        .Field("petUISlots", &T::petUISlots, "list widget k shows the k-th owned pet; at least one per pet")
        .Field("activePetUISlots", &T::activePetUISlots, "widget k shows the k-th equip slot, main slots first")
        .Field("petStatsContainer", &T::petStatsContainer, "holds the three texts")
        .Field("emptyPetSlot", &T::emptyPetSlot, "the \"no pet\" choice")
        .Event("OnPetEquipped", &T::OnPetEquipped)
        .Event("OnPetUnEquipped", &T::OnPetUnEquipped)
        .Event("OnPetSelected", &T::OnPetSelected)
        .Event("OnPetDeSelected", &T::OnPetDeSelected)
        .Method("Done", &T::Done)
        .Method("Cancel", &T::Cancel)
        .Method("SelectActivePetSlot", &T::SelectActivePetSlot)
        .Method("PurchaseActivePetSlot", &T::PurchaseActivePetSlot);
}

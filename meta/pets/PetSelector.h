#pragma once
// The home's pet selector: the equip slots as widgets (empty, holding a pet, locked behind a
// requirement or a price) and, when an open slot is tapped, the list of owned pets with a "no pet"
// choice and the chosen pet's name, description and level. Done equips the choice into the tapped
// slot; a purchasable slot is bought with its price. A pet that becomes owned while the screen is
// up joins the list and fills the first open empty slot.
//
// The list is this screen's popup: when the screen hides (the navigation bar goes to another
// screen, the pets cell is pressed again), an open list closes as Cancel closes it, so it never
// stays over the screen the player went to.
//
// A slot saves the roster index of its pet; the list and the choice use positions in the owned
// list, mapped from and to roster indices, so the right pet shows whatever pets are owned.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "meta/pets/PetData.h"
#include "meta/pets/PetMenuSpawner.h"

class PetSelector;

// One owned pet in the selector's list (or the "no pet" choice, index -1).
class PetSelectorSlot : public engine::Component {
public:
    engine::Handle<engine::UiImage> portrait;
    engine::Handle<engine::GameObject> selectedFrame;
    engine::Handle<PetSelector> petSelector;
    int slotIndex = -1;

    void Awake() override;
    void SetPetData(PetData* petData, int index);
    // Button: chooses this pet and shows the frame.
    void Select();
    void Deselect() { SetSelectionState(false); }
    void SetSelectionState(bool shown);
};

// One equip slot's widget.
class ActivePetSlotUI : public engine::Component {
public:
    engine::Handle<engine::GameObject> emptyContainer;
    engine::Handle<engine::GameObject> reqLockContainer;
    engine::Handle<engine::GameObject> purchaseLockContainer;
    engine::Handle<engine::UiImage> petImage;
    engine::Handle<engine::GameObject> selectedFrame;
    engine::Handle<engine::Text> requirementTxt;
    engine::Handle<engine::Text> costTxt;
    int myIndex = 0;
    engine::Handle<PetSelector> petSelector;

    void Awake() override;
    // Hides both lock overlays.
    void Initialize();
    void SetSlotData(int index) { myIndex = index; }
    void SetPetData(PetData* petData);
    void ClearPetData();
    void SetSelectionState(bool shown);
    void DeselectSlot() { SetSelectionState(false); }
    // Buttons.
    void SelectSlot();
    void PurchaseSlot();
    void LockWithCost(float cost);
    void LockWithRequirement(const FloatChange& requirement);
    void Unlock();
    bool IsLocked() const;
};

class PetSelector : public engine::Component {
public:
    engine::Handle<PetsContainer> petsContainer;
    engine::Handle<ActivePetSlotsContainer> activePetSlotsContainer;
    engine::Handle<engine::UIElementGroup> screenUIEG;
    engine::Handle<engine::UIElementGroup> shopUIEG;
    engine::Handle<engine::UIElementGroup> petsSelectorUIEG;
    engine::Handle<engine::Text> petNameTxt;
    engine::Handle<engine::Text> petDescriptionTxt;
    engine::Handle<engine::Text> petLevelTxt;
    std::vector<engine::Handle<PetSelectorSlot>> petUISlots;
    std::vector<engine::Handle<ActivePetSlotUI>> activePetUISlots;
    engine::Handle<engine::GameObject> petStatsContainer;
    engine::Handle<PetSelectorSlot> emptyPetSlot;
    engine::Handle<PetMenuSpawner> petMenuSpawner;
    std::vector<ActivePetSlot*> activePetSlots;
    int currSelectedPetIndex = -1;
    int currSelectedActivePetSlot = -1;
    std::vector<engine::Handle<PetData>> unlockedPets;
    engine::Event<int> OnPetEquipped;
    engine::Event<int> OnPetUnEquipped;
    engine::Event<int> OnPetSelected;
    engine::Event<int> OnPetDeSelected;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void AddPetSlot(PetData* petData);
    void InitializeActivePetSlot(ActivePetSlot* slot);
    void RearrangeUnlockedActiveSlots();
    void SelectActivePetSlot(int slotIndex);
    void SelectPet(int petIndex);
    void DeselectPet(int petIndex);
    void DisplaySelectedPet();
    void DisplaySelectedPetData(PetData* petData);
    void EquipPetInSelectedActiveSlot();
    void UnEquipSelectedActivePetSlot();
    void PurchaseActivePetSlot(int slotIndex);
    void Done();
    void Cancel();
    void OnPetUnlocked(UpgradableItemData* item);
    void OnActivePetSlotUnlocked(ActivePetSlot* slot);
    void UpdateStates() {}
    void OnScreenShown() {}
    // The screen is hiding: an open list closes as Cancel closes it.
    void OnScreenHidden();

    // The owned-list position of a roster pet, or -1.
    int ListPositionOfRosterIndex(int rosterIndex) const;
    // The roster index of the pet at an owned-list position, or -1.
    int RosterIndexOfListPosition(int position) const;
    ActivePetSlotUI* WidgetOf(const ActivePetSlot* slot) const;

private:
    void StopListening();
    std::vector<std::pair<engine::Handle<PetData>, engine::ListenerId>> petListeners_;
    std::vector<std::pair<ActivePetSlot*, engine::ListenerId>> slotListeners_;
    engine::Handle<engine::UIElementGroup> listenedScreen_;
    engine::ListenerId screenListener_ = 0;
    engine::ListenerId screenHideListener_ = 0;
};

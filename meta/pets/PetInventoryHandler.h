#pragma once
// PetInventoryHandler: the owned pets of the home scene. It keeps the list of owned pets (roster
// order at enable, then in the order they were added) and stores duplicates as inventory items
// under its inventory id. It hears every pet's purchase and every egg's hatch.

#include <vector>

#include "meta/items/Inventory.h"
#include "meta/pets/PetData.h"

class PetInventoryHandler : public InventoryHandler {
public:
    engine::Handle<PetsContainer> petsContainer;
    engine::Handle<PetEggsContainer> petEggsContainer;
    std::vector<engine::Handle<PetData>> pets;
    std::vector<engine::Handle<PetEggData>> petEggs;
    std::vector<engine::Handle<PetData>> unlockedPets;
    PetDataEvent OnNewPetAdded;
    PetDataEvent OnDublicatedPetAdded;

    void OnEnable() override;
    void OnDisable() override;
    const std::vector<engine::Handle<PetData>>& UnlockedPets() const { return unlockedPets; }
    // A pet already owned at `level` or higher is a duplicate (an inventory item at `level`);
    // otherwise it joins the owned list (again, when it was owned at a lower level).
    void AddPet(PetData* petData, int level);
    // A hatched egg gives a random roster pet at the rolled level; a roll of 0 gives nothing.
    void OnPetEggHatched(int level);
    void OnPetPurchased(PetData* petData);

protected:
    void OnInitialize() override;

private:
    void ListenToPurchases();
    void StopListeningToPurchases();
    void StopListeningToEggs();
    bool listeningToPurchases_ = false;
    bool hatching_ = false;
    std::vector<std::pair<engine::Handle<PetEggData>, engine::ListenerId>> eggListeners_;
};

// A developer aid on the pets demo: buys a pet, adds experience, hatches an egg, and logs what
// happened to the pet's level.
class PetUpgradeTest : public engine::Component {
public:
    engine::Handle<PetData> petData;
    engine::Handle<PetEggData> petEggData;

    void OnEnable() override;
    void OnDisable() override;
    void PurchasePet();
    void AddOnePoint();
    void HatchEgg();

private:
    void LogProgress() const;
    engine::Handle<NorvoKit::ScriptableFloat> listened_;
    engine::ListenerId listener_ = 0;
};

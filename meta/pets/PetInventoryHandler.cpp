/*
 * Keeps the home scene's list of owned pets in step with purchases and egg hatches, both of which
 * arrive as events. OnInitialize copies the roster and the eggs that the other methods walk, so it
 * has to run before OnEnable, which rebuilds unlockedPets and attaches the egg listeners. A
 * purchase goes through AddPet at level 1; a hatch picks a random pet and either buys it itself or
 * passes it to AddPet. PetUpgradeTest drives the same assets by hand and logs the results.
 */
#include "meta/pets/PetInventoryHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"

void PetInventoryHandler::OnInitialize() {
    pets.clear();
    petEggs.clear();
    if (PetsContainer* roster = petsContainer.Get()) pets = roster->GetPets();
    else engine::Log::Error("PetInventoryHandler: no pets container; the pet inventory is empty", this);
    if (PetEggsContainer* eggs = petEggsContainer.Get()) petEggs = eggs->PetEggs();
    for (const auto& p : pets)
        if (PetData* pet = p.Get(); pet && pet->GetItemData()) itemDataList.push_back(pet->itemData);
    ListenToPurchases();
}

void PetInventoryHandler::ListenToPurchases() {
    // OnInitialize and OnEnable both call this; the flag makes the second call do nothing, so one
    // purchase is not heard twice.
    if (listeningToPurchases_) return;
    for (const auto& p : pets)
        if (PetData* pet = p.Get()) pet->OnPurchased.AddListener(this, &PetInventoryHandler::OnPetPurchased);
    listeningToPurchases_ = true;
}

void PetInventoryHandler::StopListeningToPurchases() {
    if (!listeningToPurchases_) return;
    for (const auto& p : pets)
        if (PetData* pet = p.Get()) pet->OnPurchased.RemoveListener(this, &PetInventoryHandler::OnPetPurchased);
    listeningToPurchases_ = false;
}

void PetInventoryHandler::OnEnable() {
    // Built afresh on every enable, so switching the handler off and on lists each pet once.
    unlockedPets.clear();
    for (const auto& p : pets)
        if (PetData* pet = p.Get(); pet && pet->IsUnlocked()) unlockedPets.push_back(p);
    ListenToPurchases();
    // Drops registrations left from an earlier enable, since a second listener on an egg would
    // handle one hatch twice.
    StopListeningToEggs();
    for (const auto& e : petEggs)
        if (PetEggData* egg = e.Get())
            eggListeners_.emplace_back(e, egg->OnHatched.AddListener(this, &PetInventoryHandler::OnPetEggHatched));
}

void PetInventoryHandler::OnDisable() {
    StopListeningToPurchases();
    StopListeningToEggs();
}

void PetInventoryHandler::StopListeningToEggs() {
    for (auto& [egg, id] : eggListeners_)
        if (PetEggData* e = egg.Get()) e->OnHatched.RemoveListener(id);
    eggListeners_.clear();
}

void PetInventoryHandler::AddPet(PetData* petData, int level) {
    if (!petData) return;
    // Ownership is judged by this list, not by IsUnlocked: a purchase sets the saved flag before
    // it raises OnPurchased, so by the flag a first purchase would already look like a duplicate.
    const bool owned = std::any_of(unlockedPets.begin(), unlockedPets.end(),
                                   [&](const engine::Handle<PetData>& h) { return h.Get() == petData; });
    NorvoKit::ScriptableFloat* levelSF = petData->EvolutionLevelSF();
    const int current = levelSF ? static_cast<int>(levelSF->GetValue()) : 0;
    // With a saved level of 3, adding at 2 or 3 stores an item, while adding at 5 falls through to
    // the owned list. Without a level number the pet counts as level 0.
    if (owned && current >= level) {
        AddItem(petData->GetItemData(), level);
        OnDublicatedPetAdded.Invoke(petData);
        return;
    }
    unlockedPets.emplace_back(petData);
    OnNewPetAdded.Invoke(petData);
}

void PetInventoryHandler::OnPetPurchased(PetData* petData) {
    // A hatch adds the pet itself at the rolled level; the purchase it makes adds nothing more.
    if (hatching_) return;
    AddPet(petData, 1);
}

void PetInventoryHandler::OnPetEggHatched(int level) {
    if (level <= 0) {
        engine::Log::Info("Hatched Pet Level 0: the egg gave no pet", this);
        return;
    }
    // Checked before the draw, because an empty roster has no valid index to pick.
    if (pets.empty()) return;
    PetData* pet = pets[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pets.size())))].Get();
    if (!pet) return;
    if (!pet->IsUnlocked()) {
        // Bought once and set to the rolled level: one new entry in the owned list.
        hatching_ = true;
        pet->Purchase();
        hatching_ = false;
        // Purchase leaves the pet at level 1, so the rolled level is written after it and the
        // properties are refreshed last, to match that level.
        if (NorvoKit::ScriptableFloat* levelSF = pet->EvolutionLevelSF()) levelSF->Set(static_cast<float>(level), false);
        pet->RefreshPropertiesValue();
        unlockedPets.emplace_back(pet);
        OnNewPetAdded.Invoke(pet);
    } else {
        AddPet(pet, level);
    }
    engine::Log::Info(engine::Format("Hatched Pet Level {0}", level), this);
}

void PetUpgradeTest::OnEnable() {
    PetData* pet = petData.Get();
    NorvoKit::ScriptableFloat* level = pet ? pet->EvolutionLevelSF() : nullptr;
    if (!level) return;
    // The handle remembers which number was listened to, so OnDisable detaches from that one even
    // if petData has since been pointed at another pet.
    listened_ = engine::Handle<NorvoKit::ScriptableFloat>(level);
    listener_ = level->OnAdd.AddListener([](int) { engine::Log::Info("Level Up"); });
}

void PetUpgradeTest::OnDisable() {
    if (NorvoKit::ScriptableFloat* sf = listened_.Get(); sf && listener_) sf->OnAdd.RemoveListener(listener_);
    listened_.Reset();
    listener_ = 0;
}

void PetUpgradeTest::LogProgress() const {
    PetData* pet = petData.Get();
    if (!pet) return;
    NorvoKit::ScriptableFloat* points = pet->EvolutionPointsSF();
    NorvoKit::ScriptableFloat* level = pet->EvolutionLevelSF();
    engine::Log::Info(engine::Format("points = {0}", points ? points->GetValue() : 0.0f));
    engine::Log::Info(engine::Format("Level = {0}", level ? level->GetValue() : 0.0f));
}

void PetUpgradeTest::PurchasePet() {
    if (PetData* pet = petData.Get()) pet->Purchase();
    LogProgress();
}

void PetUpgradeTest::AddOnePoint() {
    if (PetData* pet = petData.Get()) pet->AddEvolutionPoints(1);
    LogProgress();
}

void PetUpgradeTest::HatchEgg() {
    if (PetEggData* egg = petEggData.Get()) egg->Hatch();
}

ENGINE_REGISTER(PetInventoryHandler) {
    using T = PetInventoryHandler;
    // inventoryID comes from a base class, so its member pointer has the base's type; the cast
    // makes it a member pointer of T like the other fields.
    type.Name("PetInventoryHandler")
        .Base<engine::Component>()
        .Field("inventoryID", static_cast<std::string T::*>(&T::inventoryID), "the inventory's key prefix")
        .Field("petsContainer", &T::petsContainer, "the pet roster")
        .Field("petEggsContainer", &T::petEggsContainer, "the eggs")
        .Event("OnNewPetAdded", &T::OnNewPetAdded)
        .Event("OnDublicatedPetAdded", &T::OnDublicatedPetAdded)
        .Method("OnPetEggHatched", &T::OnPetEggHatched);
}

ENGINE_REGISTER(PetUpgradeTest) {
    using T = PetUpgradeTest;
    type.Name("PetUpgradeTest")
        .Base<engine::Component>()
        .Field("petData", &T::petData, "the pet the buttons act on")
        .Field("petEggData", &T::petEggData, "the egg HatchEgg rolls")
        .Method("PurchasePet", &T::PurchasePet)
        .Method("AddOnePoint", &T::AddOnePoint)
        .Method("HatchEgg", &T::HatchEgg);
}

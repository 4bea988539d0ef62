#pragma once
// Pets as data: the pet asset (an upgradable item with a price, an owned flag and two templates,
// one for the home screen and one for the level), the roster, the eggs that roll a pet level from
// a chance table, and the equip slots. Every persistent fact lives in saved numbers; the assets
// themselves are authored and only read.

#include <string>
#include <vector>

#include "combat/hero/UpgradableItemData.h"
#include "engine/data/Resources.h"
#include "kit/core/FloatChange.h"
#include "kit/core/LocalizedString.h"

class PetData;
using PetDataEvent = engine::Event<PetData*>;

// One pet: what it costs, whether the player owns it, and what it looks like at home and in a level.
class PetData : public UpgradableItemData {
public:
    engine::Handle<engine::Template> inLevelTemplate;   // spawned beside the hero in a level
    engine::Handle<engine::Template> mainMenuTemplate;  // the model on the home screen
    FloatChange price;
    NorvoKit::LocalizedString priceName;  // the price currency's name, for the shop's message
    engine::Handle<NorvoKit::ScriptableFloat> unlockedSF;  // above 0: owned
    PetDataEvent OnPurchased;

    // The owned flag is above 0.
    bool IsUnlocked() const override;
    // Sets the owned flag to 1 and raises OnUnlocked.
    void Unlock();
    // Takes no payment (the caller has paid): a locked pet is unlocked at level 1; the properties
    // follow the level; OnPurchased is raised.
    void Purchase();
    engine::Template* GetPetSelectionGO() const { return mainMenuTemplate.Get(); }
    engine::Template* GetInLevelTemplate() const { return inLevelTemplate.Get(); }
    const FloatChange& GetPrice() const { return price; }
    std::string GetPriceName() const;
    NorvoKit::ScriptableFloat* GetUnlockedSF() const { return unlockedSF.Get(); }
};

// One row of an egg's chance table: the level and its chance in percent points.
struct PetLevelChance {
    int level = 0;
    int chance = 0;
};

// An egg: a roll from 1 to 100 picks a pet level from the chance table. No screen sells eggs;
// hatching is a developer tool.
class PetEggData : public engine::Asset {
public:
    engine::Handle<ItemData> petEggItemData;
    std::vector<PetLevelChance> petLevelChances;
    FloatChange Price;
    std::vector<int> cumulativeChances;  // computed when the asset loads
    engine::Event<int> OnHatched;        // the rolled level

    void OnEnable() override { CalculateCumulativeChances(); }
    void CalculateCumulativeChances();
    // The level for a roll of 1..100: the first row whose running total reaches it, else 0.
    int LevelForRoll(int roll) const;
    // Rolls from the game's seeded source, logs and raises OnHatched; returns the level.
    int Hatch();
    void Hatch_Test() { Hatch(); }
    const FloatChange& GetPrice() const { return Price; }
};

class PetEggsContainer : public engine::Asset {
public:
    std::vector<engine::Handle<PetEggData>> eggs;
    const std::vector<engine::Handle<PetEggData>>& PetEggs() const { return eggs; }
};

class ActivePetSlot;
using ActivePetSlotEvent = engine::Event<ActivePetSlot*>;

// One equip slot. Its saved number says its state: -2 locked, -1 open and empty, 0 or more the
// roster index of the equipped pet. A slot opens by default, by being bought with its
// requirement as price, or when its requirement's saved number reaches the amount.
class ActivePetSlot {
public:
    static constexpr int kLocked = -2;
    static constexpr int kEmpty = -1;

    bool unlockedByDefault = false;
    bool purchasable = false;
    FloatChange slotRequirement;
    engine::Handle<NorvoKit::ScriptableFloat> activePetIndexSF;
    engine::Event<> OnPetChanged;
    ActivePetSlotEvent OnUnlocked;
    bool isUnlocked = false;

    ActivePetSlot() = default;
    ActivePetSlot(const ActivePetSlot& other);
    ActivePetSlot& operator=(const ActivePetSlot& other);
    ~ActivePetSlot() { StopListening(); }

    void Init() { Load(); }
    void Load();
    void Unlock();
    void SetActivePetIndex(int index);
    // The saved value, truncated; locked (-2) without a saved number.
    int GetActivePetIndex() const;
    NorvoKit::ScriptableFloat* GetActivePetIndexSF() const { return activePetIndexSF.Get(); }
    bool IsUnlocked() const { return isUnlocked; }
    bool IsPurchasable() const { return purchasable; }
    const FloatChange& GetRequirement() const { return slotRequirement; }
    // Opens the slot once its requirement's saved number reaches the amount.
    void CheckRequirement();
    void OnRequirementFloatValueChanged(bool hidden);
    void StopListening();

private:
    engine::Handle<NorvoKit::ScriptableFloat> listened_;
    engine::ListenerId listener_ = 0;
};

class ActivePetSlotsContainer : public engine::Asset {
public:
    std::vector<ActivePetSlot> mainActivePetSlots;
    std::vector<ActivePetSlot> purchasableActivePetSlots;

    // Loads every main slot, then every purchasable one.
    void OnEnable() override;
    void OnDisable() override;
    std::vector<ActivePetSlot>& MainPetSlots() { return mainActivePetSlots; }
    std::vector<ActivePetSlot>& PurchasablePetSlots() { return purchasableActivePetSlots; }
    // Main slots first, then the purchasable ones: the order of the selector's widgets.
    std::vector<ActivePetSlot*> AllSlots();
};

// The roster: every pet in order (a pet's position is its index on the screens and in analytics).
class PetsContainer : public engine::Asset {
public:
    std::vector<engine::Handle<PetData>> pets;
    engine::Handle<ActivePetSlotsContainer> activePetSlotsContainer;

    const std::vector<engine::Handle<PetData>>& GetPets() const { return pets; }
    int Count() const { return static_cast<int>(pets.size()); }
    // Null with an error outside the list.
    PetData* GetPet(int index) const;
    // The pet whose asset name is `id`, else the first whose item name is; null when none.
    PetData* GetPet(const std::string& id) const;
    // The roster index of that pet, or -1.
    int IndexOf(const PetData* pet) const;
    int GetUnlockedCount() const;
    ActivePetSlotsContainer* GetActivePetSlotsContainer() const { return activePetSlotsContainer.Get(); }
};

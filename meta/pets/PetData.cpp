/*
 * Holds the rules for owning pets, hatching eggs and filling the slots that equip pets. Ownership,
 * evolution level and slot contents live in shared ScriptableFloat numbers, and the methods here
 * read and write those and then fire events for listeners. A slot's Load works out from its number
 * whether it is open, and may subscribe to a requirement that opens it later; the container loads
 * its slots when enabled and ends their subscriptions when disabled. The roster looks pets up by
 * index, name or pointer.
 */
#include "meta/pets/PetData.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"

// A pet without an unlocked number counts as not owned.
bool PetData::IsUnlocked() const {
    NorvoKit::ScriptableFloat* sf = unlockedSF.Get();
    return sf && sf->GetValue() > 0;
}

// Does not check for an earlier unlock: each successful call writes 1 and fires OnUnlocked again.
// Purchase makes that check before calling it.
void PetData::Unlock() {
    NorvoKit::ScriptableFloat* sf = unlockedSF.Get();
    if (!sf) {
        engine::Log::Error(Describe() + ": the pet has no unlocked number; it cannot be owned", this);
        return;
    }
    sf->Set(1, false);
    OnUnlocked.Invoke(this);
}

// Takes no payment itself. Buying a pet already owned keeps its evolution level, yet still
// refreshes the properties and fires OnPurchased.
void PetData::Purchase() {
    if (!IsUnlocked()) {
        Unlock();
        if (NorvoKit::ScriptableFloat* level = EvolutionLevelSF()) level->Set(1, false);
    }
    // Runs after the level is set and before the event, so listeners find properties refreshed for
    // the starting level.
    RefreshPropertiesValue();
    OnPurchased.Invoke(this);
    NorvoKit::ScriptableFloat* level = EvolutionLevelSF();
    engine::Log::Info(engine::Format("Pet : {0} is Purchased with start level = {1}", Name(), level ? level->GetValue() : 0.0f));
}

std::string PetData::GetPriceName() const { return priceName.IsEmpty() ? std::string() : priceName.GetLocalizedString(); }

// Running totals in table order: chances of 50, 30 and 20 become 50, 80 and 100. LevelForRoll
// reads this list, so it has to be rebuilt whenever petLevelChances changes.
void PetEggData::CalculateCumulativeChances() {
    cumulativeChances.clear();
    int total = 0;
    for (const PetLevelChance& c : petLevelChances) {
        total += c.chance;
        cumulativeChances.push_back(total);
    }
}

// Picks the first entry whose running total reaches the roll. With totals 50, 80 and 100, rolls 1
// to 50 give the first level, 51 to 80 the second and 81 to 100 the third. A roll above the last
// total gives 0: with chances adding up to 90, that is 91 to 100.
int PetEggData::LevelForRoll(int roll) const {
    for (size_t i = 0; i < petLevelChances.size() && i < cumulativeChances.size(); ++i)
        if (cumulativeChances[i] >= roll) return petLevelChances[i].level;
    return 0;
}

int PetEggData::Hatch() {
    // Range(int) leaves its upper end out: 1..100 both included.
    const int roll = engine::Random::Range(1, 101);
    const int level = LevelForRoll(roll);
    engine::Log::Info(engine::Format("Egg : {0} is hatched Pet with Level : {1}", Name(), level));
    OnHatched.Invoke(level);
    return level;
}

// A copy is a new slot with the same settings: it does not carry the original's listener.
ActivePetSlot::ActivePetSlot(const ActivePetSlot& o)
    : unlockedByDefault(o.unlockedByDefault),
      purchasable(o.purchasable),
      slotRequirement(o.slotRequirement),
      activePetIndexSF(o.activePetIndexSF),
      OnPetChanged(o.OnPetChanged),
      OnUnlocked(o.OnUnlocked),
      isUnlocked(o.isUnlocked) {}

ActivePetSlot& ActivePetSlot::operator=(const ActivePetSlot& o) {
    if (this == &o) return *this;
    // Ends the subscription while listened_ still names the old number. The self-assignment test
    // comes first, as assigning a slot to itself would otherwise silence it. The assigned slot
    // does not listen until its next Load.
    StopListening();
    unlockedByDefault = o.unlockedByDefault;
    purchasable = o.purchasable;
    slotRequirement = o.slotRequirement;
    activePetIndexSF = o.activePetIndexSF;
    OnPetChanged = o.OnPetChanged;
    OnUnlocked = o.OnUnlocked;
    isUnlocked = o.isUnlocked;
    return *this;
}

int ActivePetSlot::GetActivePetIndex() const {
    NorvoKit::ScriptableFloat* sf = activePetIndexSF.Get();
    // A slot without a number reads as locked.
    return sf ? static_cast<int>(sf->GetValue()) : kLocked;
}

// Can be called again, because the old subscription is dropped first. A default slot at -2 is
// unlocked here, which writes -1 and fires OnUnlocked; later loads find -1 or a pet index and skip
// that step. A locked purchasable slot gets no listener and waits for a call to Unlock.
void ActivePetSlot::Load() {
    StopListening();
    if (unlockedByDefault && GetActivePetIndex() == kLocked) {
        Unlock();
        return;
    }
    isUnlocked = GetActivePetIndex() > kLocked;
    if (isUnlocked || purchasable) return;
    // A requirement already met at load opens the slot at its number's next change.
    if (NorvoKit::ScriptableFloat* req = slotRequirement.GetFloat()) {
        listened_ = slotRequirement.type;
        // The callback keeps this slot's address, so StopListening has to run before the slot is
        // moved or destroyed.
        listener_ = req->OnChange.AddListener([this](bool hidden) { OnRequirementFloatValueChanged(hidden); });
    }
}

void ActivePetSlot::StopListening() {
    // Uses the remembered number, not slotRequirement, which may have changed since. A listener_
    // of 0 means no subscription, so repeated calls do nothing.
    if (NorvoKit::ScriptableFloat* sf = listened_.Get(); sf && listener_) sf->OnChange.RemoveListener(listener_);
    listened_.Reset();
    listener_ = 0;
}

// Marks the slot empty as well as open; calling it on a slot that holds a pet would take the pet
// out.
void ActivePetSlot::Unlock() {
    isUnlocked = true;
    if (NorvoKit::ScriptableFloat* sf = activePetIndexSF.Get()) sf->Set(static_cast<float>(kEmpty), false);
    OnUnlocked.Invoke(this);
}

void ActivePetSlot::CheckRequirement() {
    NorvoKit::ScriptableFloat* req = slotRequirement.GetFloat();
    if (!req || req->GetValue() < slotRequirement.GetChangeAmount(false)) return;
    // Unsubscribes before opening. Otherwise the next change of the requirement's number would run
    // Unlock again and reset the slot to -1, losing the pet equipped by then.
    StopListening();
    Unlock();
}

void ActivePetSlot::OnRequirementFloatValueChanged(bool) { CheckRequirement(); }

// Stores the index as given, without checking it against the roster or the slot's lock; isUnlocked
// stays as it was.
void ActivePetSlot::SetActivePetIndex(int index) {
    if (NorvoKit::ScriptableFloat* sf = activePetIndexSF.Get()) sf->Set(static_cast<float>(index), false);
    OnPetChanged.Invoke();
}

void ActivePetSlotsContainer::OnEnable() {
    for (ActivePetSlot& s : mainActivePetSlots) s.Load();
    for (ActivePetSlot& s : purchasableActivePetSlots) s.Load();
}

void ActivePetSlotsContainer::OnDisable() {
    for (ActivePetSlot& s : mainActivePetSlots) s.StopListening();
    for (ActivePetSlot& s : purchasableActivePetSlots) s.StopListening();
}

// The pointers lead into the two lists, main slots first, and hold until either list is resized.
std::vector<ActivePetSlot*> ActivePetSlotsContainer::AllSlots() {
    std::vector<ActivePetSlot*> all;
    for (ActivePetSlot& s : mainActivePetSlots) all.push_back(&s);
    for (ActivePetSlot& s : purchasableActivePetSlots) all.push_back(&s);
    return all;
}

// An index out of range is logged, while an empty entry within range returns null without a
// message.
PetData* PetsContainer::GetPet(int index) const {
    if (index < 0 || index >= Count()) {
        engine::Log::Error(Path() + ": no pet at index " + std::to_string(index), this);
        return nullptr;
    }
    return pets[static_cast<size_t>(index)].Get();
}

// Two passes, so an asset name anywhere in the roster beats an item name: if id is the asset name
// of the fourth pet and the item name of the first, the fourth is returned.
PetData* PetsContainer::GetPet(const std::string& id) const {
    for (const auto& h : pets)
        if (PetData* p = h.Get(); p && p->Name() == id) return p;
    for (const auto& h : pets)
        if (PetData* p = h.Get(); p && p->GetItemData() && p->GetItemData()->GetItemName() == id) return p;
    return nullptr;
}

// The null test keeps a null argument from matching an empty roster entry. The -1 for not found is
// also the mark of an empty slot, so passing it on to SetActivePetIndex would clear the slot.
int PetsContainer::IndexOf(const PetData* pet) const {
    for (size_t i = 0; i < pets.size(); ++i)
        if (pet && pets[i].Get() == pet) return static_cast<int>(i);
    return -1;
}

int PetsContainer::GetUnlockedCount() const {
    int n = 0;
    for (const auto& h : pets)
        if (PetData* p = h.Get(); p && p->IsUnlocked()) ++n;
    return n;
}

ENGINE_REGISTER(PetData) {
    using T = PetData;
    type.Name("PetData")
        .Base<UpgradableItemData>()
        .Field("inLevelTemplate", &T::inLevelTemplate, "the pet spawned beside the hero in a level")
        .Field("mainMenuTemplate", &T::mainMenuTemplate, "the pet's model on the home screen")
        .Field("price", &T::price, "the shop price: currency and amount")
        .Field("priceName", &T::priceName, "the price currency's name, used in the shop's message")
        .Field("unlockedSF", &T::unlockedSF, "owned flag: above 0 = owned")
        .Event("OnPurchased", &T::OnPurchased)
        .Method("Purchase", &T::Purchase)
        .Method("Unlock", &T::Unlock);
}

ENGINE_REGISTER(PetLevelChance) {
    type.Name("PetEggData.PetLevelChance")
        .Field("level", &PetLevelChance::level, "the pet level")
        .Field("chance", &PetLevelChance::chance, "its chance, percent points");
}

ENGINE_REGISTER(PetEggData) {
    using T = PetEggData;
    type.Name("PetEggData")
        .Base<engine::Asset>()
        .Field("petEggItemData", &T::petEggItemData, "the egg's name and icon")
        .Field("petLevelChances", &T::petLevelChances, "the level table, in roll order")
        .Field("Price", &T::Price, "the egg's price (nothing sells eggs)")
        .Event("OnHatched", &T::OnHatched)
        .Method("Hatch_Test", &T::Hatch_Test)
        .Method("CalculateCumulativeChances", &T::CalculateCumulativeChances);
}

ENGINE_REGISTER(PetEggsContainer) {
    type.Name("PetEggsContainer").Base<engine::Asset>().Field("eggs", &PetEggsContainer::eggs, "every egg");
}

ENGINE_REGISTER(ActivePetSlot) {
    using T = ActivePetSlot;
    type.Name("ActivePetSlot")
        .Field("unlockedByDefault", &T::unlockedByDefault, "opens by itself on its first load")
        .Field("purchasable", &T::purchasable, "bought with slotRequirement as price; else opens when it is met")
        .Field("slotRequirement", &T::slotRequirement, "the price, or the threshold")
        .Field("activePetIndexSF", &T::activePetIndexSF, "-2 locked, -1 open and empty, else the pet's roster index")
        .Field("OnPetChanged", &T::OnPetChanged)
        .Field("OnUnlocked", &T::OnUnlocked);
}

ENGINE_REGISTER(ActivePetSlotsContainer) {
    using T = ActivePetSlotsContainer;
    type.Name("ActivePetSlotsContainer")
        .Base<engine::Asset>()
        .Field("mainActivePetSlots", &T::mainActivePetSlots, "slots open by default or by a requirement")
        .Field("purchasableActivePetSlots", &T::purchasableActivePetSlots, "slots bought with their price");
}

// Slots store a pet's position in this list, so reordering it or inserting before the end changes
// which pet a filled slot refers to.
ENGINE_REGISTER(PetsContainer) {
    using T = PetsContainer;
    type.Name("PetsContainer")
        .Base<engine::Asset>()
        .Field("pets", &T::pets, "every pet, in roster order")
        .Field("activePetSlotsContainer", &T::activePetSlotsContainer, "the equip slots");
}

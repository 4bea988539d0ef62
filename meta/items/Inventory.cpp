/*
 * Keeps an ordered list of owned items and mirrors it in PlayerPrefs as a count plus an id and a
 * level per position. The constructor first indexes the known item data by id, because Load uses
 * that index to turn saved ids back into items. Later changes rewrite the list when asked to save,
 * then raise an event. InventoryHandler builds the inventory and passes calls to it, and
 * InventoryItemSlot shows one entry.
 */
#include "meta/items/Inventory.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "meta/items/ItemUpgrader.h"

Inventory::Inventory(std::string id, const std::vector<engine::Handle<ItemData>>& itemDataList) : inventoryID(std::move(id)) {
    for (const auto& h : itemDataList) {
        ItemData* d = h.Get();
        if (!d) continue;
        // emplace keeps the first item under a name, so saved entries with that id resolve to it.
        if (!dataDic.emplace(IdOf(d), h).second)
            engine::Log::Error("Inventory " + inventoryID + ": two items share the name " + IdOf(d) + "; the second is left out.");
    }
    Load();
}

void Inventory::Load() {
    using engine::PlayerPrefs;
    const int n = PlayerPrefs::GetInt(inventoryID + ItemsCountPrefKey, 0);
    for (int i = 0; i < n; ++i) {
        const std::string prefix = inventoryID + std::to_string(i);
        const std::string id = PlayerPrefs::GetString(prefix + ItemIDPrefKey, "");
        const int level = PlayerPrefs::GetInt(prefix + ItemLevelPrefKey, 0);
        auto it = dataDic.find(id);
        // An id no longer in the item list is skipped, and the next Save writes the list without
        // it.
        if (it == dataDic.end()) continue;
        // Saving is off here, since a write in mid-loop would overwrite the positions still to be
        // read.
        AddItem(InventoryItem{id, it->second, level}, false);
    }
}

// Entries are renumbered from zero each time. After one of three is removed, the count becomes 2
// and positions 0 and 1 are rewritten; the old keys of position 2 remain, but Load stops before
// them.
void Inventory::Save() const {
    using engine::PlayerPrefs;
    PlayerPrefs::SetInt(inventoryID + ItemsCountPrefKey, static_cast<int>(inventoryItems.size()));
    for (size_t i = 0; i < inventoryItems.size(); ++i) {
        const std::string prefix = inventoryID + std::to_string(i);
        PlayerPrefs::SetString(prefix + ItemIDPrefKey, inventoryItems[i].Id);
        PlayerPrefs::SetInt(prefix + ItemLevelPrefKey, inventoryItems[i].Level);
    }
}

// The event comes after the save, so listeners find the stored list already up to date.
void Inventory::AddItem(const InventoryItem& entry, bool save) {
    inventoryItems.push_back(entry);
    if (save) Save();
    onItemAdded.Invoke(entry);
}

void Inventory::AddItem(const std::string& id, ItemData* itemData, int level) {
    AddItem(InventoryItem{id, engine::Handle<ItemData>(itemData), level}, true);
}

// Removes the first equal entry only. When none matches, the argument is handed back with no save
// and no event, so the return value does not tell whether anything was removed.
InventoryItem Inventory::RemoveItem(const InventoryItem& entry, bool save) {
    auto it = std::find(inventoryItems.begin(), inventoryItems.end(), entry);
    if (it == inventoryItems.end()) return entry;
    InventoryItem removed = *it;
    inventoryItems.erase(it);
    if (save) Save();
    onItemRemoved.Invoke(removed);
    return removed;
}

void Inventory::RemoveItem(int index) {
    if (index < 0 || index >= static_cast<int>(inventoryItems.size())) {
        engine::Log::Error("Inventory " + inventoryID + ": no entry at index " + std::to_string(index) + ".");
        return;
    }
    // Copied before the erase, because the event still needs the entry afterwards.
    const InventoryItem entry = inventoryItems[static_cast<size_t>(index)];
    inventoryItems.erase(inventoryItems.begin() + index);
    Save();
    onItemRemoved.Invoke(entry);
}

// A single matching entry is enough for true.
bool Inventory::HasDuplicates(const std::string& id) const {
    return std::any_of(inventoryItems.begin(), inventoryItems.end(), [&](const InventoryItem& e) { return e.Id == id; });
}

// OnInitialize runs first, so an id or item list it fills in is what the inventory is built from.
// Calls to AddItem and RemoveItem before this point do nothing.
void InventoryHandler::Initialize() {
    OnInitialize();
    inventory = std::make_unique<Inventory>(inventoryID, itemDataList);
}

void InventoryHandler::AddItem(ItemData* itemData, int level) {
    if (inventory && itemData) inventory->AddItem(Inventory::IdOf(itemData), itemData, level);
}

void InventoryHandler::RemoveItem(int index) {
    if (inventory) inventory->RemoveItem(index);
}

void InventoryItemSlot::SetData(ItemUpgrader* itemUpgrader, const InventoryItem& entry) {
    _itemUpgrader = engine::Handle<ItemUpgrader>(itemUpgrader);
    inventoryItem = entry;
    ItemData* data = entry.Data.Get();
    if (engine::UiImage* i = itemImg.Get()) i->sprite = data ? data->GetItemIcon() : std::string();
    // Indexed by the rarity's number, so the order must follow that enum. The number is clamped to
    // 0 to 5, making a 7 read "Ultimate"; an entry without data reads "None".
    static const char* kRarity[] = {"None", "Common", "Rare", "Epic", "Legendary", "Ultimate"};
    if (engine::Text* t = itemLvlTxt.Get()) {
        if (data && data->IsLevelBased()) t->SetText("Level " + std::to_string(entry.Level));
        else t->SetText(kRarity[data ? std::clamp(static_cast<int>(data->GetRarity()), 0, 5) : 0]);
    }
}

ENGINE_REGISTER(InventoryItemSlot) {
    using T = InventoryItemSlot;
    type.Name("InventoryItemSlot")
        .Base<engine::Component>()
        .Field("itemImg", &T::itemImg, "the entry's icon")
        .Field("itemLvlTxt", &T::itemLvlTxt, "its level or rarity")
        .Field("isUsed", &T::isUsed, "in use")
        .Method("Interact", &T::Interact)
        .Method("Add", &T::Add)
        .Method("Remove", &T::Remove);
}

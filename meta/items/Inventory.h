#pragma once
// The inventory: a list of (item id, item data, level) entries kept in the preferences store
// under keys built from an inventory id ("<id>_Count", "<id><i>_ID", "<id><i>_Level"). The pet
// inventory keeps its duplicates here. An entry is stored and looked up by its item data's asset
// name, which does not change with the player's language (a shown name would: an entry saved in
// one language would vanish in another). Entries naming an item the list no longer holds are
// dropped at load and leave the store at the next save; keys past a shorter list stay unread.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/hero/ItemData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class ItemUpgrader;

struct InventoryItem {
    std::string Id;
    engine::Handle<ItemData> Data;
    int Level = 0;
    bool operator==(const InventoryItem& o) const { return Id == o.Id && Data == o.Data && Level == o.Level; }
};

class Inventory {
public:
    static constexpr const char* ItemsCountPrefKey = "_Count";
    static constexpr const char* ItemLevelPrefKey = "_Level";
    static constexpr const char* ItemIDPrefKey = "_ID";

    std::unordered_map<std::string, engine::Handle<ItemData>> dataDic;
    std::vector<InventoryItem> inventoryItems;
    std::string inventoryID;
    engine::Event<const InventoryItem&> onItemAdded;
    engine::Event<const InventoryItem&> onItemRemoved;

    // Maps the items by asset name and loads the saved entries.
    Inventory(std::string id, const std::vector<engine::Handle<ItemData>>& itemDataList);

    void Load();
    void Save() const;
    void AddItem(const InventoryItem& entry, bool save);
    void AddItem(const std::string& id, ItemData* itemData, int level);
    // Removes the first equal entry; returns it.
    InventoryItem RemoveItem(const InventoryItem& entry, bool save);
    // Removes the entry at `index`; an index outside the list is reported and changes nothing.
    void RemoveItem(int index);
    std::vector<InventoryItem>& GetInventoryItems() { return inventoryItems; }
    bool HasDuplicates(const std::string& id) const;
    // The id an item is stored under: its asset name.
    static std::string IdOf(const ItemData* itemData) { return itemData ? itemData->Name() : std::string(); }
};

// The component that owns one inventory; a subclass fills the item list before it loads.
class InventoryHandler : public engine::Component {
public:
    std::string inventoryID;
    std::vector<engine::Handle<ItemData>> itemDataList;
    std::unique_ptr<Inventory> inventory;

    void Awake() override { Initialize(); }
    void Initialize();
    Inventory* getInventory() const { return inventory.get(); }
    virtual void AddItem(ItemData* itemData, int level);
    virtual void RemoveItem(int index);

protected:
    virtual void OnInitialize() = 0;
};

// A slot showing one inventory entry: its icon, and its level or rarity.
class InventoryItemSlot : public engine::Component {
public:
    engine::Handle<engine::UiImage> itemImg;
    engine::Handle<engine::Text> itemLvlTxt;
    InventoryItem inventoryItem;
    bool isUsed = false;
    engine::Handle<ItemUpgrader> _itemUpgrader;

    void SetData(ItemUpgrader* itemUpgrader, const InventoryItem& entry);
    void Interact() {}
    void Add() {}
    void Remove() {}
    void SetUsageState(bool used) { isUsed = used; }
};

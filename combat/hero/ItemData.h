#pragma once
// ItemData: how an item shows itself to the player: its icon, the background of its slot in
// lists, its name and description (plain or from the localization tables), its rarity and a level
// number carried with it. Loot kinds, currencies, boosters, inventory entries and every
// upgradable item (heroes, secondary weapons, pets) carry one.

#include <string>

#include "engine/data/Asset.h"
#include "kit/core/LocalizedString.h"

enum class Rarity { None = 0, Common = 1, Rare = 2, Epic = 3, Legendary = 4, Ultimate = 5 };

class ItemData : public engine::Asset {
public:
    std::string itemIcon;        // sprite name
    std::string slotBackground;  // sprite name
    std::string itemName;
    NorvoKit::LocalizedString itemNameLoc;  // wins over itemName when set
    std::string itemDescription;
    NorvoKit::LocalizedString itemDescriptionLoc;  // wins over itemDescription when set
    // Inventory slots show the item with its level ("Level " and the number) rather than its rarity.
    bool isLevelBased = false;
    Rarity rarity = Rarity::None;
    int level = 0;

    // The localized name when its reference is set, else the plain name.
    std::string GetItemName() const;
    // The localized description when its reference is set, else the plain one.
    std::string GetItemDescription() const;
    const std::string& GetItemIcon() const { return itemIcon; }
    const std::string& GetSlotBackground() const { return slotBackground; }
    bool IsLevelBased() const { return isLevelBased; }
    Rarity GetRarity() const { return rarity; }
    int GetLevel() const { return level; }
};

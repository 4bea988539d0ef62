/*
 * Picks the texts an item shows, with a localized reference winning over the plain string, and
 * registers the item's fields and the Rarity names with the engine's registry.
 */
#include "combat/hero/ItemData.h"

#include "engine/data/Registry.h"

std::string ItemData::GetItemName() const { return itemNameLoc.IsEmpty() ? itemName : itemNameLoc.GetLocalizedString(); }

std::string ItemData::GetItemDescription() const {
    return itemDescriptionLoc.IsEmpty() ? itemDescription : itemDescriptionLoc.GetLocalizedString();
}

ENGINE_REGISTER(ItemData) {
    // The names and numbers are written out by hand and have to match the enum in the header,
    // where Common is 1 and Ultimate is 5. A rarity added there is unknown to the registry until
    // it is listed here too.
    engine::Registry::DefineEnum<Rarity>(
        "Rarity", {{"None", 0}, {"Common", 1}, {"Rare", 2}, {"Epic", 3}, {"Legendary", 4}, {"Ultimate", 5}});
    type.Name("ItemData")
        .Base<engine::Asset>()
        .Field("itemIcon", &ItemData::itemIcon, "the icon's sprite name")
        .Field("slotBackground", &ItemData::slotBackground, "sprite name of the slot background in lists")
        .Field("itemName", &ItemData::itemName, "plain name")
        .Field("itemNameLoc", &ItemData::itemNameLoc, "localized name; wins over itemName when set")
        .Field("itemDescription", &ItemData::itemDescription, "plain description")
        .Field("itemDescriptionLoc", &ItemData::itemDescriptionLoc, "localized description; wins when set")
        .Field("isLevelBased", &ItemData::isLevelBased, "inventory slots show the level instead of the rarity")
        .Field("rarity", &ItemData::rarity, "None, Common, Rare, Epic, Legendary or Ultimate")
        .Field("level", &ItemData::level, "a level number carried with the descriptor");
}

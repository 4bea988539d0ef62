#pragma once
// ItemSlot: the icon of one item or currency in a list (end screens, chests, quests, the rewards
// screen): icon, optional background and side icon, quantity. Tapping it opens the shared info
// bubble with the item's name and description; tapping again while that bubble is open only
// forgets it, since the bubble closes itself on the next touch.

#include <string>

#include "combat/hero/ItemData.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class ItemSlot : public engine::Component {
public:
    engine::Handle<engine::UiImage> icon;
    engine::Handle<engine::UiImage> sideIcon;    // optional
    engine::Handle<engine::UiImage> background;  // optional
    engine::Handle<engine::Text> quantityTxt;
    std::string itemNameTxt;         // kept for the bubble
    std::string itemDescriptionTxt;  // kept for the bubble
    engine::Handle<engine::RectTransform> myRt;
    bool isClicked = false;

    void Awake() override;

    // Shows an item: its name and description for the bubble, icon and slot background; an
    // empty quantity text for 0 or less; the side icon shown with `sideIconSprite`, hidden
    // when it is empty.
    void InitializeSlot(const ItemData* itemData, int quantity, const std::string& sideIconSprite = {});
    // The same from explicit values; the background changes only when one is given.
    void InitializeSlot(const std::string& itemName, const std::string& itemDescription, const std::string& itemIcon,
                        const std::string& backgroundSprite, int quantity, const std::string& sideIconSprite = {});
    // The slot's tap: opens the info bubble, or forgets the one it opened.
    void ShowInfo();

private:
    void SetQuantity(int quantity);
    void SetSideIcon(const std::string& sprite);
};

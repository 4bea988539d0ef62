/*
 * Fills one slot's widgets from an item or from explicit values, and opens the shared info bubble
 * on a tap. Both InitializeSlot overloads store the name and description as plain strings, which
 * ShowInfo hands to the bubble later, so a slot has to be initialized before a tap has text to
 * show. The isClicked flag links slot and bubble: ShowInfo sets it, and the bubble's callback or a
 * second tap clears it.
 */
#include "meta/items/ItemSlot.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "kit/pools/GlobalPools.h"
#include "kit/ui/widgets/InfoBubble.h"

// The cast gives null when the transform is not a RectTransform, and ShowInfo then passes that
// null on to the bubble.
void ItemSlot::Awake() { myRt = engine::Handle<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(GetTransform())); }

void ItemSlot::SetQuantity(int quantity) {
    if (engine::Text* t = quantityTxt.Get()) t->SetText(quantity <= 0 ? std::string() : std::to_string(quantity));
}

void ItemSlot::SetSideIcon(const std::string& sprite) {
    engine::UiImage* side = sideIcon.Get();
    if (!side) return;
    // An empty name leaves the old sprite in place, unseen because the object is switched off
    // below.
    if (!sprite.empty()) side->sprite = sprite;
    side->GetGameObject()->SetActive(!sprite.empty());
}

void ItemSlot::InitializeSlot(const ItemData* itemData, int quantity, const std::string& sideIconSprite) {
    if (!itemData) {
        engine::Log::Error("ItemSlot: no item data to show.", GetGameObject());
        return;
    }
    itemNameTxt = itemData->GetItemName();
    itemDescriptionTxt = itemData->GetItemDescription();
    if (engine::UiImage* i = icon.Get()) i->sprite = itemData->GetItemIcon();
    // As with explicit values, the background changes only when the item has one: an empty
    // sprite would draw the slot as a plain white box under a white quantity.
    if (engine::UiImage* bg = background.Get(); bg && !itemData->GetSlotBackground().empty())
        bg->sprite = itemData->GetSlotBackground();
    SetQuantity(quantity);
    SetSideIcon(sideIconSprite);
}

void ItemSlot::InitializeSlot(const std::string& itemName, const std::string& itemDescription, const std::string& itemIcon,
                              const std::string& backgroundSprite, int quantity, const std::string& sideIconSprite) {
    itemNameTxt = itemName;
    itemDescriptionTxt = itemDescription;
    if (engine::UiImage* i = icon.Get()) i->sprite = itemIcon;
    if (engine::UiImage* bg = background.Get(); bg && !backgroundSprite.empty()) bg->sprite = backgroundSprite;
    SetQuantity(quantity);
    SetSideIcon(sideIconSprite);
}

void ItemSlot::ShowInfo() {
    if (isClicked) {
        isClicked = false;
        return;
    }
    GlobalPools* pools = GlobalPools::Instance.Get();
    InfoBubble* bubble = pools ? pools->RequestInfoBubbleUnit(InfoBubble::kPoolId).Get() : nullptr;
    if (!bubble) {
        engine::Log::Error("ItemSlot: no info bubble to show.", GetGameObject());
        return;
    }
    // The callback holds a handle, not a raw pointer, because the pooled bubble can outlive this
    // slot; a destroyed slot then resolves to null and is skipped.
    engine::Handle<ItemSlot> self(this);
    bubble->ShowInfo(myRt.Get(), itemNameTxt, itemDescriptionTxt, [self] {
        if (ItemSlot* s = self.Get()) s->isClicked = false;
    });
    // Set only once a bubble was obtained, so after a failed request the next tap tries again
    // instead of being swallowed by the check at the top.
    isClicked = true;
}

// myRt is not registered here because Awake fills it from the object's own transform.
ENGINE_REGISTER(ItemSlot) {
    using T = ItemSlot;
    type.Name("ItemSlot")
        .Base<engine::Component>()
        .Field("icon", &T::icon, "the item's icon")
        .Field("sideIcon", &T::sideIcon, "optional small icon beside it")
        .Field("background", &T::background, "optional slot background")
        .Field("quantityTxt", &T::quantityTxt, "the quantity, empty for none")
        .Field("itemNameTxt", &T::itemNameTxt, "name kept for the bubble")
        .Field("itemDescriptionTxt", &T::itemDescriptionTxt, "description kept for the bubble")
        .Field("isClicked", &T::isClicked, "the bubble was opened from this slot and has not closed")
        .Method("ShowInfo", &T::ShowInfo);
}

#pragma once
// AwardSlot: one card in a card menu: background, title, icon, description, badge and "new"
// marker, a button to take it, and a flying copy of its icon (the picked card of the tracked
// group flies into the tracker row). Slots are pooled by the card menu and filled again for each
// offer; the extra-upgrade offer and the awards-by-experience panel show one slot each.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/tween/RectToRect.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/awards/Award.h"

class AwardSlot : public engine::Component {
public:
    engine::Handle<engine::UiImage> slotImg;
    engine::Handle<engine::Text> titleTxt;
    engine::Handle<engine::UiImage> iconImg;
    engine::Handle<engine::Text> descriptionTxt;
    engine::Handle<engine::UiImage> badge_s;
    engine::Handle<engine::UiImage> badge_l;  // declared; nothing uses it
    engine::Handle<engine::GameObject> newBadge;
    engine::Handle<engine::UIElement> myUIE;
    engine::Handle<NorvoKit::UI::QButton> selectionBtn;
    engine::Handle<NorvoKit::UI::RectToRect> iconRectToRect;
    engine::Handle<engine::UiImage> iconRectToRectImg;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Event<> OnSelected;

    // Shows the card: texts, icon, "new" marker and badge (a card without badge keeps the slot's
    // background); a click runs onClick (when given), then raises OnSelected.
    void Populate(Award* award, std::function<void()> onClick = {});
    // The icon's copy flies from the icon onto `target` over `duration` seconds.
    void RectToRect(engine::RectTransform* target, float duration);
    // The flying copy hides and jumps back onto the icon; the icon stays hidden until the next
    // Populate.
    void ResetRectToRect();
    // Alpha of the slot; it takes clicks and blocks the pointer exactly when `state`.
    void SetActive(bool state, float alpha);

    NorvoKit::UI::QButton* GetButton() const { return selectionBtn.Get(); }
    engine::UIElement* GetUIElement() const { return myUIE.Get(); }
    NorvoKit::UI::RectToRect* GetIconRectToRect() const { return iconRectToRect.Get(); }
    engine::UiImage* GetIconRectToRectImage() const { return iconRectToRectImg.Get(); }
};

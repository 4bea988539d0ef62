/*
 * Fills one card button and forwards its click. Populate has to run before a click does anything,
 * since it binds the button; clickListener_ holds that one binding so that a later Populate or
 * OnDestroy can remove it.
 */
#include "level/perks/PerkSlot.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"

void PerkSlot::Populate(Award* award, std::function<void()> onClick) {
    // Without a card the slot keeps what it showed before, its click action included.
    if (!award) return;
    if (engine::Text* t = titleTxt.Get()) t->SetText(award->GetTitle());
    if (engine::UiImage* icon = iconImg.Get()) icon->sprite = award->GetIcon();
    NorvoKit::UI::QButton* button = selectionBtn.Get();
    if (!button) return;
    // A window opened again in the same scene must not take the card of an earlier opening too.
    if (clickListener_) button->m_OnClick.RemoveListener(clickListener_);
    // The slot is looked up only after onClick has run, so OnSelected is not raised if that action
    // removed the slot.
    engine::Handle<PerkSlot> self(this);
    clickListener_ = button->m_OnClick.AddListener([self, onClick = std::move(onClick)] {
        if (onClick) onClick();
        if (PerkSlot* slot = self.Get()) slot->OnSelected.Invoke();
    });
}

void PerkSlot::OnDestroy() {
    if (NorvoKit::UI::QButton* button = selectionBtn.Get(); button && clickListener_)
        button->m_OnClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}

ENGINE_REGISTER(PerkSlot) {
    using S = PerkSlot;
    type.Name("PerkSlot")
        .Base<engine::Component>()
        .Field("titleTxt", &S::titleTxt, "the card's title")
        .Field("iconImg", &S::iconImg, "the card's icon")
        .Field("selectionBtn", &S::selectionBtn, "takes the card")
        .Event("OnSelected", &S::OnSelected);
}

/*
 * Fills a card slot from an Award and handles the flight of its icon. Populate writes the card's
 * texts, images and badge and ties the button to the caller's action and OnSelected. RectToRect
 * hides the icon and sends a copy from its place to a target; ResetRectToRect brings the copy
 * back, and the next Populate shows the icon again. Widgets are reached through handles and
 * skipped when unset, so a slot may lack parts.
 */
#include "rewards/awards/AwardSlot.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "rewards/awards/AwardBadges.h"

void AwardSlot::Populate(Award* award, std::function<void()> onClick) {
    if (!award) return;
    if (engine::Text* t = titleTxt.Get()) t->SetText(award->GetTitle());
    if (engine::Text* t = descriptionTxt.Get()) t->SetText(award->GetDescription());
    if (engine::UiImage* icon = iconImg.Get()) {
        // RectToRect hides the icon object, so a slot that is filled again has to switch it back
        // on here.
        if (!icon->GetGameObject()->ActiveSelf()) icon->GetGameObject()->SetActive(true);
        icon->sprite = award->GetIcon();
    }
    if (engine::GameObject* marker = newBadge.Get()) marker->SetActive(award->ShouldDisplayNewBadge());
    if (award->GetBadge() != Badges::None) {
        AwardBadges* badges = AwardBadges::Instance.Get();
        if (engine::UiImage* bg = slotImg.Get()) bg->sprite = badges ? badges->GetBadgeSlotBg(award->GetBadge()) : std::string();
        if (engine::UiImage* b = badge_s.Get()) {
            b->sprite = badges ? badges->GetBadgeIcon(award->GetBadge()) : std::string();
            b->GetGameObject()->SetActive(true);
        }
    } else if (engine::UiImage* b = badge_s.Get()) {
        // A slot can be filled again; without this the previous card's badge would stay visible on
        // a card that has none.
        b->GetGameObject()->SetActive(false);
    }
    if (NorvoKit::UI::QButton* button = selectionBtn.Get()) {
        // The click holds a handle rather than a bare pointer because onClick may remove the slot;
        // it is resolved only after onClick has run.
        engine::Handle<AwardSlot> self(this);
        button->m_OnClick.AddListener([self, onClick = std::move(onClick)] {
            if (onClick) onClick();
            if (AwardSlot* slot = self.Get()) slot->OnSelected.Invoke();
        });
    }
}

void AwardSlot::RectToRect(engine::RectTransform* target, float duration) {
    engine::UiImage* icon = iconImg.Get();
    if (icon) icon->GetGameObject()->SetActive(false);
    if (engine::UiImage* flying = iconRectToRectImg.Get()) {
        if (icon) flying->sprite = icon->sprite;
        flying->GetGameObject()->SetActive(true);
    }
    if (NorvoKit::UI::RectToRect* mover = iconRectToRect.Get()) {
        // A move of duration 0 first puts the copy on the icon, so the timed move that follows
        // starts there and not where the last flight ended.
        if (icon) mover->GoToRect(icon->GetRectTransform(), 0);
        mover->GoToRect(target, duration);
    }
}

void AwardSlot::ResetRectToRect() {
    if (engine::UiImage* flying = iconRectToRectImg.Get()) flying->GetGameObject()->SetActive(false);
    if (NorvoKit::UI::RectToRect* mover = iconRectToRect.Get())
        if (engine::UiImage* icon = iconImg.Get()) mover->GoToRect(icon->GetRectTransform(), 0);
}

void AwardSlot::SetActive(bool state, float alpha) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = alpha;
        group->interactable = state;
        group->blocksRaycasts = state;
    }
}

ENGINE_REGISTER(AwardSlot) {
    using S = AwardSlot;
    type.Name("AwardSlot")
        .Base<engine::Component>()
        .Field("slotImg", &S::slotImg, "background; takes the badge's slot background")
        .Field("titleTxt", &S::titleTxt)
        .Field("iconImg", &S::iconImg)
        .Field("descriptionTxt", &S::descriptionTxt)
        .Field("badge_s", &S::badge_s, "the badge icon")
        .Field("badge_l", &S::badge_l, "declared; nothing uses it")
        .Field("newBadge", &S::newBadge, "the \"new\" marker")
        .Field("myUIE", &S::myUIE, "the slot's panel element")
        .Field("selectionBtn", &S::selectionBtn)
        .Field("iconRectToRect", &S::iconRectToRect, "moves the flying icon")
        .Field("iconRectToRectImg", &S::iconRectToRectImg, "the flying icon")
        .Field("canvasGroup", &S::canvasGroup)
        .Event("OnSelected", &S::OnSelected);
}

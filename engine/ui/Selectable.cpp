/*
 * Tracks the pointer, the selection and whether a control may be used, and shows the resulting
 * state on a graphic by tinting it or swapping its sprite. The event handlers set flags and then
 * call Refresh, which works the state out afresh and acts when it differs from the one last
 * applied. Update takes the same route to catch changes that arrive without an event. Enabling
 * applies the state at once, and disabling clears the flags so the next enable starts clean.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiImage.h"

namespace engine {

ENGINE_REGISTER(ColorBlock) {
    type.Name("UI.ColorBlock")
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier, "scales every state colour")
        .Field("fadeDuration", &ColorBlock::fadeDuration, "seconds of real time");
}

ENGINE_REGISTER(SpriteState) {
    type.Name("UI.SpriteState")
        .Field("highlightedSprite", &SpriteState::highlightedSprite)
        .Field("pressedSprite", &SpriteState::pressedSprite)
        .Field("selectedSprite", &SpriteState::selectedSprite)
        .Field("disabledSprite", &SpriteState::disabledSprite);
}

ENGINE_REGISTER(Selectable) {
    // The numbers repeat the order of the SelectableTransition enumerators; reordering the enum
    // without changing them would tie names to the wrong transitions.
    Registry::DefineEnum<SelectableTransition>("UI.SelectableTransition", {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}});
    type.Name("UI.Selectable")
        .Base<Component>()
        .Field("interactable", &Selectable::interactable, "off: the control is disabled")
        .Field("transition", &Selectable::transition, "None, ColorTint or SpriteSwap")
        .Field("spriteState", &Selectable::spriteState, "the sprites of a SpriteSwap transition")
        .Field("colors", &Selectable::colors, "the state colours")
        .Field("targetGraphic", &Selectable::targetGraphic, "the graphic tinted by the state")
        .Method("SetInteractable", &Selectable::SetInteractable)
        .Method("Select", &Selectable::Select);
}

Color ColorBlock::ForState(SelectionState state) const {
    Color c = normalColor;
    switch (state) {
        case SelectionState::Normal: c = normalColor; break;
        case SelectionState::Highlighted: c = highlightedColor; break;
        case SelectionState::Pressed: c = pressedColor; break;
        case SelectionState::Selected: c = selectedColor; break;
        case SelectionState::Disabled: c = disabledColor; break;
    }
    return c * colorMultiplier;
}

void Selectable::Awake() {
    // A graphic that was already assigned is kept. If none is found the handle stays null, and
    // Refresh then has nothing to draw on.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { Refresh(true); }

void Selectable::OnDisable() {
    // A hover or press cut short by the disable must not still count at the next enable.
    pointerInside_ = false;
    pointerDown_ = false;
    if (selected_) {
        // The selection is given up only if it is still this object, so one that has moved
        // elsewhere is not cleared.
        if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelected() == GetGameObject())
            es->SetSelected(nullptr);
        selected_ = false;
    }
    // Forgetting the applied state makes the next Refresh act even if the state turns out the
    // same.
    hasApplied_ = false;
}

void Selectable::Update() { Refresh(false); }

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::Effective(GetTransform()).interactable;
}

void Selectable::SetInteractable(bool value) {
    interactable = value;
    Refresh(false);
}

SelectionState Selectable::CurrentState() const {
    // The order of the tests is the priority. A press dragged off the control falls back to
    // Selected or Normal, and shows as Pressed again if the pointer returns before release,
    // because pointerDown_ stays set.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    if (selected_) return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::Select() {
    // selected_ is not touched here; it follows in OnSelect. Without a current event system the
    // call does nothing.
    if (EventSystem* es = EventSystem::Current()) es->SetSelected(GetGameObject());
}

void Selectable::Refresh(bool instant, SelectionState state) {
    // This early return makes the call from Update cheap and keeps a running fade from being
    // restarted every frame.
    if (hasApplied_ && state == applied_ && !instant) return;
    hasApplied_ = true;
    applied_ = state;
    if (transition == SelectableTransition::SpriteSwap) {
        auto* image = dynamic_cast<UiImage*>(targetGraphic.Get());
        if (!image) return;
        // The image's own sprite is read once, before the first swap. Reading it again later could
        // take a swapped sprite for the normal one.
        if (!normalSpriteKnown_) {
            normalSprite_ = image->sprite;
            normalSpriteKnown_ = true;
        }
        const std::string* swap = nullptr;
        switch (state) {
            case SelectionState::Highlighted: swap = &spriteState.highlightedSprite; break;
            case SelectionState::Pressed: swap = &spriteState.pressedSprite; break;
            case SelectionState::Selected: swap = &spriteState.selectedSprite; break;
            case SelectionState::Disabled: swap = &spriteState.disabledSprite; break;
            case SelectionState::Normal: break;
        }
        // A state with no sprite of its own goes back to the normal one: moving from Highlighted
        // to Pressed with an empty pressedSprite does not keep the highlighted sprite.
        image->sprite = swap && !swap->empty() ? *swap : normalSprite_;
        return;
    }
    if (transition != SelectableTransition::ColorTint) return;
    if (Graphic* g = targetGraphic.Get()) g->CrossFadeColor(colors.ForState(state), instant ? 0.0f : colors.fadeDuration);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    Refresh(false);
}

void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    Refresh(false);
}

void Selectable::OnPointerDown(const PointerEventData& e) {
    // A press on a disabled control is not remembered, so enabling it while the button is held
    // does not make it look pressed.
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    pointerDown_ = true;
    Refresh(false);
}

void Selectable::OnPointerUp(const PointerEventData& e) {
    // Interactability is not asked here: a control disabled in mid-press must still drop the flag
    // on release, or it would look pressed once enabled again under the pointer.
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    Refresh(false);
}

void Selectable::OnSelect() {
    // Hovering outranks selection, so under the pointer the selected look appears only after the
    // pointer leaves.
    selected_ = true;
    Refresh(false);
}

void Selectable::OnDeselect() {
    selected_ = false;
    Refresh(false);
}

}  // namespace engine

#pragma once

#include <string>
// Selectable: the base of every control a player can press (buttons and the like). Its state
// follows the pointer and the event system's selection: Disabled when it or a canvas group
// above it is not interactable; otherwise Pressed while a pointer that went down on it is still
// over it, Highlighted while a pointer hovers it, Selected when it holds the selection, Normal
// otherwise. With the colour-tint transition each state's colour (times colorMultiplier) tints
// the target graphic, fading over fadeDuration seconds of real time.

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None, ColorTint, SpriteSwap };

// The state colours of a selectable.
// Sprites shown by a SpriteSwap transition; an empty name keeps the image's own sprite.
struct SpriteState {
    std::string highlightedSprite;
    std::string pressedSprite;
    std::string selectedSprite;
    std::string disabledSprite;
};

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // seconds of real time

    Color ForState(SelectionState state) const;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Handle<Graphic> targetGraphic;  // defaults to a graphic on the same object

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Follows changes the selectable cannot see coming (a canvas group turning interactable).
    void Update() override;

    // Interactable itself and under every canvas group above it.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    SelectionState CurrentState() const;
    // Takes the event system's selection.
    void Select();

    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    // Applies the state's transition when the state changed (at once when `instant`).
    void Refresh(bool instant) { Refresh(instant, CurrentState()); }
    // The same for a state just read with CurrentState (a transition changes nothing it reads).
    void Refresh(bool instant, SelectionState state);

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
    bool hasApplied_ = false;
    bool normalSpriteKnown_ = false;
    std::string normalSprite_;
    SelectionState applied_ = SelectionState::Normal;
};

}  // namespace engine

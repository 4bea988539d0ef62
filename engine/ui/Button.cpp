#include "engine/ui/Button.h"

#include "engine/data/Registry.h"

namespace engine {

ENGINE_REGISTER(Button) {
    type.Name("UI.Button")
        .Base<Selectable>()
        .Event("onClick", &Button::onClick, "listeners called on a click")
        .Method("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine

/*
 * Turns left clicks and a shortcut key into onClick. Both routes end in Press, which holds the
 * checks on the button's state, so a call by name from data obeys them too.
 */
#include "engine/ui/Button.h"

#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

ENGINE_REGISTER(Button) {
    std::vector<std::pair<std::string, int>> keys;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        std::string name(KeyName(static_cast<Key>(k)));
        // A key named "7" is registered as "Digit7", so its name in data can't be taken for the
        // number 7.
        if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') name = "Digit" + name;  // not a number
        keys.emplace_back(std::move(name), k);
    }
    Registry::DefineEnum<Key>("Engine.Key", std::move(keys));
    type.Name("UI.Button")
        .Base<Selectable>()
        .Field("shortcutKey", &Button::shortcutKey, "a key that presses the button (None: none)")
        .Event("onClick", &Button::onClick, "listeners called on a click")
        .Method("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

void Button::Update() {
    Selectable::Update();
    if (shortcutKey == Key::None) return;
    // Without an input object the shortcut is skipped, while pointer clicks still work.
    if (const Input* in = EventSystem::GetInput(); in && in->GetKeyDown(shortcutKey)) Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine

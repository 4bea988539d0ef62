#pragma once
// Button: a selectable that raises onClick when it is clicked with the left button (or a
// finger) while interactable. onClick is designer-wired: scenes list the methods it calls by
// target and name. A shortcut key, when set, presses the button on the frame the key goes down
// (a back button answers Escape in the window).

#include "engine/core/Event.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    Key shortcutKey = Key::None;  // None: pointer clicks only

    void OnPointerClick(const PointerEventData& e) override;
    // Raises onClick as a click would, if the button is active and interactable.
    void Press();
    // Follows the selectable's state and presses on the shortcut key.
    void Update() override;
};

}  // namespace engine

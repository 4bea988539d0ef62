#pragma once
// Button: a selectable that raises onClick when it is clicked with the left button (or a
// finger) while interactable. onClick is designer-wired: scenes list the methods it calls by
// target and name.

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
    // Raises onClick as a click would, if the button is active and interactable.
    void Press();
};

}  // namespace engine

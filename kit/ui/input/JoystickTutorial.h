#pragma once
// JoystickTutorial: the hint that shows the player where to put a finger. It shows its group
// with the group's animation when it first runs, and hides it at once (raising OnHide) in every
// frame a finger is held, so the hint goes as soon as the player starts moving.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class UIElementGroup;
}

class JoystickTutorial : public engine::Component {
public:
    engine::Handle<engine::UIElementGroup> joystickUIEG;
    engine::Event<> OnShow;
    engine::Event<> OnHide;

    void Start() override;
    void Update() override;
    // Shows the hint with its animation and raises OnShow.
    void Show();
    // Hides the hint at once and raises OnHide.
    void Hide();
};

/*
 * Shows a hint group at start and takes it away while a pointer is held. Update calls Hide in each
 * held frame without asking whether the hint is up, so OnHide listeners have to bear repeated
 * calls.
 */
#include "kit/ui/input/JoystickTutorial.h"

#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/panels/UIElement.h"

void JoystickTutorial::Start() {
    // Shows the group directly, so this first appearance does not raise OnShow as a call of Show
    // does.
    if (engine::UIElementGroup* g = joystickUIEG.Get()) g->Show(false);
}

void JoystickTutorial::Update() {
    const engine::Input* input = engine::EventSystem::GetInput();
    if (input && input->GetPointerHeld()) Hide();
}

void JoystickTutorial::Show() {
    if (engine::UIElementGroup* g = joystickUIEG.Get()) g->Show(false);
    OnShow.Invoke();
}

void JoystickTutorial::Hide() {
    if (engine::UIElementGroup* g = joystickUIEG.Get()) g->Hide(true);
    OnHide.Invoke();
}

ENGINE_REGISTER(JoystickTutorial) {
    type.Name("JoystickTutorial")
        .Base<engine::Component>()
        .Field("joystickUIEG", &JoystickTutorial::joystickUIEG, "the hint's group of the panel package")
        .Event("OnShow", &JoystickTutorial::OnShow)
        .Event("OnHide", &JoystickTutorial::OnHide)
        .Method("Show", &JoystickTutorial::Show)
        .Method("Hide", &JoystickTutorial::Hide);
}

/*
 * Turns pointer steps into fractions of the screen. A press off the interface starts a drag, and
 * from the next frame on each step is reported; the release frame still reports its step before
 * the drag ends.
 */
#include "kit/ui/input/DragMove.h"

#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "kit/core/QHelper.h"

namespace NorvoKit {

void DragMove::Update() {
    if (!isControlable) return;
    const engine::Input* input = engine::EventSystem::GetInput();
    if (!input) return;
    const engine::Vector2 p = input->PointerPosition();
    if (active) {
        // With sensitivity 2, a step of 54 pixels on a screen 1080 wide reports 0.1 in x.
        OnValueChange.Invoke({(p.x - lastPointerPos.x) / screenSize.x * sensitivity,
                              (p.y - lastPointerPos.y) / screenSize.y * sensitivity, 0});
        lastPointerPos = p;
        if (input->GetPointerUp()) active = false;
        return;
    }
    if (input->GetPointerDown() && !QHelper::IsPointerOverSceneObject()) {
        active = true;
        lastPointerPos = p;
    }
}

void DragMove::ChangeControlableState(bool on) {
    isControlable = on;
    // Update divides by this size, so control has to be switched on here, not through the field
    // alone.
    screenSize = {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::DragMove) {
    using D = NorvoKit::DragMove;
    type.Name("NorvoKit.DragMove")
        .Base<engine::Component>()
        .Field("sensitivity", &D::sensitivity, "multiplies the reported fraction of the screen")
        .Field("isControlable", &D::isControlable, "drags are read only while on")
        .Method("ChangeControlableState", &D::ChangeControlableState);
}

/*
 * Puts an on or off value into effect: it moves the check mark, shows or hides the element, stores
 * the value and then tells the listeners. With prewarm on, Start takes the same path at once, so
 * listeners hear the default value too.
 */
#include "kit/tween/ToggleWithMotion.h"

#include "engine/data/Registry.h"

namespace NorvoKit::UI {

void ToggleWithMotion::Start() {
    if (prewarm) SetValue(defaultValue, true);
}

void ToggleWithMotion::SetValue(bool on, bool immediate) {
    if (RectToRect* mark = checkMarkRTR.Get()) mark->GoToRect(on ? 1 : 0, immediate ? 0.0f : mark->duration);
    if (engine::UIElement* element = onUIE.Get()) {
        if (on) element->Show(immediate);
        else element->Hide(immediate);
    }
    // Stored before the event, so a listener that reads IsOn gets the new value.
    isOn = on;
    OnValueChanged.Invoke(on);
}

}  // namespace NorvoKit::UI

ENGINE_REGISTER(NorvoKit::UI::ToggleWithMotion) {
    using T = NorvoKit::UI::ToggleWithMotion;
    type.Name("NorvoKit.UI.ToggleWithMotion")
        .Base<engine::Component>()
        .Field("prewarm", &T::prewarm, "take the default value at once when it first runs")
        .Field("defaultValue", &T::defaultValue)
        .Field("checkMarkRTR", &T::checkMarkRTR, "the check mark's slide: place 0 off, place 1 on")
        .Field("onUIE", &T::onUIE, "the UI element shown while on")
        .Event("OnValueChanged", &T::OnValueChanged)
        .Method("Switch", &T::Switch);
}

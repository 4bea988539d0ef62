#pragma once
// ToggleWithMotion: an on/off switch of the settings popups whose check mark slides between two
// places (place 0 off, place 1 on) and which shows a UI element while on. Every SetValue reports
// the value, also when it did not change.

#include "engine/core/Component.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/KitEvents.h"
#include "kit/tween/RectToRect.h"

namespace NorvoKit::UI {

class ToggleWithMotion : public engine::Component {
public:
    void Start() override;
    // Moves the check mark and shows or hides the element, at once or animated; raises OnValueChanged.
    void SetValue(bool on, bool immediate);
    // The opposite value, animated.
    void Switch() { SetValue(!isOn, false); }
    bool IsOn() const { return isOn; }

    bool prewarm = true;
    bool defaultValue = true;
    engine::Handle<RectToRect> checkMarkRTR;
    engine::Handle<engine::UIElement> onUIE;  // the UI element shown while on
    BoolEvent OnValueChanged;
    bool isOn = false;
};

}  // namespace NorvoKit::UI

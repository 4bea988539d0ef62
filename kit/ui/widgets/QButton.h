#pragma once
// QButton: the game's button. A primary click (or a submit from the keyboard) raises onClick and
// then plays its click sound, only while the button is active and interactable. Every screen of
// the game uses it: the info popup's buttons, the wave buttons, perk slots, end-screen buttons.
//
// The click sound goes through the sound kit, which installs QButton::clickSoundPlayer; until
// one is installed a click is silent. m_OnClickSFX names the sound's clip (empty: no sound).

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "kit/ui/widgets/QSelectable.h"

namespace NorvoKit::UI {

class QButton : public QSelectable, public engine::IPointerClickHandler, public engine::ISubmitHandler {
public:
    // The click event: no arguments.
    using ButtonClickedEvent = engine::Event<>;
    // Plays a click sound once, not looped; installed by the sound kit.
    using ClickSoundPlayer = std::function<void(const std::string& clip)>;
    static ClickSoundPlayer clickSoundPlayer;

    ButtonClickedEvent m_OnClick;
    std::string m_OnClickSFX;

    ButtonClickedEvent& onClick() { return m_OnClick; }

    // Raises the click and plays the click sound, when active and interactable.
    void Press();
    void OnPointerClick(const engine::PointerEventData& e) override;
    // Presses, then shows the pressed look for the colour fade time (real time) and returns to
    // the current state.
    void OnSubmit() override;

private:
    engine::Routine OnFinishSubmit();
};

}  // namespace NorvoKit::UI

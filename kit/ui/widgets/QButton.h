#pragma once
// QButton: the game's button. A primary click (or a submit from the keyboard) raises onClick and
// then plays its click sound, only while the button is active and interactable. Every screen of
// the game uses it: the info popup's buttons, the wave buttons, perk slots, end-screen buttons.
// The click sound plays through the kit's sound-effect player, not looped; a sound without a
// clip leaves the click silent.

#include "engine/core/Event.h"
#include "kit/audio/SFXClip.h"
#include "kit/ui/widgets/QSelectable.h"

namespace NorvoKit::UI {

class QButton : public QSelectable, public engine::IPointerClickHandler, public engine::ISubmitHandler {
public:
    // The click event: no arguments.
    using ButtonClickedEvent = engine::Event<>;
    ButtonClickedEvent m_OnClick;
    NorvoKit::SFXClip m_OnClickSFX;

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

/*
 * Pointer clicks and submits both go through Press, which checks that the button can be used,
 * raises the event and then plays the sound. A submit has no pointer press to show, so OnSubmit
 * also applies the pressed look, and a routine takes it back after the fade.
 */
#include "kit/ui/widgets/QButton.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "kit/audio/SFXPlayer.h"

namespace NorvoKit::UI {

ENGINE_REGISTER(NorvoKit::UI::QButton) {
    type.Name("NorvoKit.UI.QButton")
        .Base<NorvoKit::UI::QSelectable>()
        .Field("m_OnClickSFX", &QButton::m_OnClickSFX, "the click sound; no clip plays nothing")
        .Event("onClick", &QButton::m_OnClick, "listeners called on a click")
        .Method("Press", &QButton::Press);
}

void QButton::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    m_OnClick.Invoke();
    if (m_OnClickSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(m_OnClickSFX, false);
}

void QButton::OnPointerClick(const engine::PointerEventData& e) {
    if (e.button != engine::PointerButton::Left) return;
    Press();
}

void QButton::OnSubmit() {
    Press();
    // Checked again because a listener called by Press may have disabled the button; it then gets
    // no pressed look and no routine.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    if (transition == engine::SelectableTransition::ColorTint)
        if (engine::Graphic* g = targetGraphic.Get()) g->CrossFadeColor(colors.ForState(engine::SelectionState::Pressed), colors.fadeDuration);
    DoStateTransition(engine::SelectionState::Pressed, false);
    StartRoutine(OnFinishSubmit());
}

engine::Routine QButton::OnFinishSubmit() {
    const float fade = colors.fadeDuration;
    // Real time lets the look return even while a popup holds game time at zero.
    const float start = engine::Time::UnscaledTime();
    while (engine::Time::UnscaledTime() - start < fade) co_await engine::NextFrame{};
    // Read after the wait, so a button disabled or hovered in the meantime goes to that state, not
    // to the one it had at the submit.
    engine::SelectionState state = CurrentState();
    if (transition == engine::SelectableTransition::ColorTint)
        if (engine::Graphic* g = targetGraphic.Get()) g->CrossFadeColor(colors.ForState(state), colors.fadeDuration);
    DoStateTransition(state, false);
}

}  // namespace NorvoKit::UI

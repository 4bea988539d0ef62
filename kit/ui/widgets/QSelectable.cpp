/*
 * Extends the engine's selectable with a nudge: a content rect slides to an offset chosen by the
 * selection state. The pointer and selection handlers let the base class react first and then call
 * FollowState, and Update does the same to catch changes that come without an event. FollowState
 * drops repeats of the state last recorded, and DoStateTransition picks offset, duration and
 * easing and starts the move.
 */
#include "kit/ui/widgets/QSelectable.h"

#include "engine/data/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "kit/tween/QTweenPlayer.h"
#include "kit/tween/QTweener.h"

namespace NorvoKit::UI {

ENGINE_REGISTER(NorvoKit::UI::NodgeBlock) {
    type.Name("NorvoKit.UI.NodgeBlock")
        .Field("normalNodge", &NodgeBlock::normalNodge)
        .Field("highlightedNodge", &NodgeBlock::highlightedNodge)
        .Field("pressedNodge", &NodgeBlock::pressedNodge)
        .Field("selectedNodge", &NodgeBlock::selectedNodge)
        .Field("disabledNodge", &NodgeBlock::disabledNodge)
        .Field("defaultNodgeDuration", &NodgeBlock::defaultNodgeDuration, "seconds of real time")
        .Field("defaultNodgeEasing", &NodgeBlock::defaultNodgeEasing, "the slide's curve")
        .Field("customPressedNodgeProperties", &NodgeBlock::customPressedNodgeProperties)
        .Field("pressedNodgeDuration", &NodgeBlock::pressedNodgeDuration, "seconds of real time")
        .Field("pressedNodgeEasing", &NodgeBlock::pressedNodgeEasing, "the slide's curve");
}

ENGINE_REGISTER(NorvoKit::UI::QSelectable) {
    type.Name("NorvoKit.UI.QSelectable")
        .Base<engine::Selectable>()
        .Field("m_NodgeContent", &QSelectable::m_NodgeContent, "nudge the content rect per state")
        .Field("m_Content", &QSelectable::m_Content, "the rect that is nudged")
        .Field("m_NodgeBlock", &QSelectable::m_NodgeBlock);
}


engine::Vector2 NodgeBlock::OffsetFor(engine::SelectionState state) const {
    switch (state) {
        case engine::SelectionState::Normal: return normalNodge;
        case engine::SelectionState::Highlighted: return highlightedNodge;
        case engine::SelectionState::Pressed: return pressedNodge;
        case engine::SelectionState::Selected: return selectedNodge;
        case engine::SelectionState::Disabled: return disabledNodge;
    }
    // Reached only by a value outside the listed states, which gets the default offset.
    return {};
}

void QSelectable::DoStateTransition(engine::SelectionState state, bool instant) {
    // Recorded before the early returns, so a control with nudging off or no content still counts
    // as having followed the state, and Update does not try it again each frame.
    hasNodged_ = true;
    nodged_ = state;
    if (!m_NodgeContent) return;
    engine::RectTransform* content = m_Content.Get();
    if (!content) return;
    engine::Vector2 offset = m_NodgeBlock.OffsetFor(state);
    float duration = m_NodgeBlock.defaultNodgeDuration;
    const NorvoKit::EasingType* easing = &m_NodgeBlock.defaultNodgeEasing;
    // The custom timing applies on the way into Pressed; leaving it uses the default duration and
    // easing.
    if (state == engine::SelectionState::Pressed && m_NodgeBlock.customPressedNodgeProperties) {
        duration = m_NodgeBlock.pressedNodgeDuration;
        easing = &m_NodgeBlock.pressedNodgeEasing;
    }
    // Has to come after the choice above, so that an instant change also overrides a custom
    // pressed duration.
    if (instant) duration = 0;
    auto* host = GetComponent<NorvoKit::QTweeners::QTweenPlayer>();
    // The player that runs the tween is added on first need, so an object does not have to be set
    // up with one.
    if (!host) host = GetGameObject()->AddComponent<NorvoKit::QTweeners::QTweenPlayer>();
    // One tween object is kept and handed to each move, so quick state changes do not pile up
    // separate tweens on the same rect.
    if (!nodgeTween) nodgeTween = std::make_unique<NorvoKit::QTweeners::QTweenVector3>();
    // Unscaled time keeps the content moving while the game is paused, when the buttons of a
    // pausing popup are still in use.
    NorvoKit::QTweeners::QTweener::MoveLocal(nodgeTween.get(), content, engine::Vector3{offset.x, offset.y, 0}, duration, host)
        ->SetEasingType(*easing)
        ->SetUnscaledTimeUsage(true);
}

void QSelectable::FollowState(bool instant) { FollowState(CurrentState(), instant); }

void QSelectable::FollowState(engine::SelectionState state, bool instant) {
    // Before the first transition nodged_ says nothing, hence hasNodged_. An instant call passes
    // even for an unchanged state, so OnEnable places the content each time.
    if (hasNodged_ && state == nodged_ && !instant) return;
    DoStateTransition(state, instant);
}

void QSelectable::OnEnable() {
    Selectable::OnEnable();
    FollowState(true);
}

void QSelectable::Update() {
    // The state read once for both: the tint or sprite the selectable applies changes nothing the
    // state depends on, and the state asks every canvas group above the control.
    const engine::SelectionState state = CurrentState();
    Refresh(false, state);
    FollowState(state, false);
}

void QSelectable::OnPointerEnter(const engine::PointerEventData& e) {
    // The base class goes first, here and in the handlers below, because FollowState reads
    // CurrentState, which should already reflect the event.
    Selectable::OnPointerEnter(e);
    FollowState(false);
}

void QSelectable::OnPointerExit(const engine::PointerEventData& e) {
    Selectable::OnPointerExit(e);
    FollowState(false);
}

void QSelectable::OnPointerDown(const engine::PointerEventData& e) {
    Selectable::OnPointerDown(e);
    FollowState(false);
}

void QSelectable::OnPointerUp(const engine::PointerEventData& e) {
    Selectable::OnPointerUp(e);
    FollowState(false);
}

// Following here starts the nudge at once instead of at the next Update, where the same state is
// then dropped as a repeat.
void QSelectable::OnSelect() {
    Selectable::OnSelect();
    FollowState(false);
}

void QSelectable::OnDeselect() {
    Selectable::OnDeselect();
    FollowState(false);
}

}  // namespace NorvoKit::UI

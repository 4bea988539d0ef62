#pragma once
// QSelectable: the kit's selectable. On top of the interface toolkit's state transition (colour
// tint or sprite swap) it can nudge a content rect (the child holding the label and icon) to an
// offset chosen per selection state, so a pressed button's face sinks and springs back. The
// nudge runs on real time, so buttons of a pause menu still move while the game is frozen.
//
// The slide is one local-move tween, made at the first nudge and restarted for each state, run
// by a tween host on the selectable's own object (added at the first nudge when there is none),
// so it stops with the button.

#include <memory>

#include "engine/math/Vector.h"
#include "engine/ui/Selectable.h"
#include "kit/tween/MotionEquations.h"
#include "kit/tween/QTweens.h"

namespace engine {
class RectTransform;
}

namespace NorvoKit::UI {

// The nudge offsets per selection state (the content's anchored position in that state) and the
// timing of the slide. Designers set every field; nothing has a default in code.
struct NodgeBlock {
    engine::Vector2 normalNodge;
    engine::Vector2 highlightedNodge;
    engine::Vector2 pressedNodge;
    engine::Vector2 selectedNodge;
    engine::Vector2 disabledNodge;
    float defaultNodgeDuration = 0;
    NorvoKit::EasingType defaultNodgeEasing;
    bool customPressedNodgeProperties = false;
    float pressedNodgeDuration = 0;
    NorvoKit::EasingType pressedNodgeEasing;

    // The offset of a state.
    engine::Vector2 OffsetFor(engine::SelectionState state) const;
};

class QSelectable : public engine::Selectable {
public:
    bool m_NodgeContent = false;
    engine::Handle<engine::RectTransform> m_Content;
    NodgeBlock m_NodgeBlock;
    // The nudge tween; made at the first nudge and reused.
    std::unique_ptr<NorvoKit::QTweeners::QTweenVector3> nodgeTween;

    void OnEnable() override;
    void Update() override;
    void OnPointerEnter(const engine::PointerEventData& e) override;
    void OnPointerExit(const engine::PointerEventData& e) override;
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    // The state the nudge last followed.
    engine::SelectionState NodgedState() const { return nodged_; }

protected:
    // Runs the nudge for a state transition (after the toolkit's own transition has run).
    void DoStateTransition(engine::SelectionState state, bool instant);
    // Follows the toolkit's current state when it changed since the last nudge.
    void FollowState(bool instant);
    void FollowState(engine::SelectionState state, bool instant);

private:
    engine::SelectionState nodged_ = engine::SelectionState::Normal;
    bool hasNodged_ = false;
};

}  // namespace NorvoKit::UI

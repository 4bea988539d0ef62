#pragma once
// QSelectable: the kit's selectable. On top of the interface toolkit's state transition (colour
// tint or sprite swap) it can nudge a content rect (the child holding the label and icon) to an
// offset chosen per selection state, so a pressed button's face sinks and springs back. The
// nudge runs on real time, so buttons of a pause menu still move while the game is frozen.
//
// The eased movement itself belongs to the tween kit: it installs QSelectable::nodgeMover. Until
// one is installed the content is placed on its state's offset at once.

#include <functional>

#include "engine/math/Vector.h"
#include "engine/ui/Selectable.h"

namespace engine {
class RectTransform;
}

namespace NorvoKit::UI {

// The nudge offsets per selection state (the content's anchored position in that state) and the
// timing of the slide. Designers set every field; nothing has a default in code. Easings are the
// tween kit's easing type numbers.
struct NodgeBlock {
    engine::Vector2 normalNodge;
    engine::Vector2 highlightedNodge;
    engine::Vector2 pressedNodge;
    engine::Vector2 selectedNodge;
    engine::Vector2 disabledNodge;
    float defaultNodgeDuration = 0;
    int defaultNodgeEasing = 0;
    bool customPressedNodgeProperties = false;
    float pressedNodgeDuration = 0;
    int pressedNodgeEasing = 0;

    // The offset of a state.
    engine::Vector2 OffsetFor(engine::SelectionState state) const;
};

class QSelectable : public engine::Selectable {
public:
    // Moves `content` to `target` over `duration` seconds of real time with the easing number
    // `easing`, restarting any nudge this selectable already runs. Installed by the tween kit.
    using NodgeMover = std::function<void(QSelectable& owner, engine::RectTransform& content, engine::Vector3 target,
                                          float duration, int easing)>;
    static NodgeMover nodgeMover;

    bool m_NodgeContent = false;
    engine::Handle<engine::RectTransform> m_Content;
    NodgeBlock m_NodgeBlock;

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

private:
    engine::SelectionState nodged_ = engine::SelectionState::Normal;
    bool hasNodged_ = false;
};

}  // namespace NorvoKit::UI

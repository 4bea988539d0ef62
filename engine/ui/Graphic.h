#pragma once
// Graphic: the base of every UI element that draws (images, texts) and that pointers can hit.
// `color` is the authored colour; the tint on top of it is what selectables fade between their
// state colours, over real time so a paused game's menus still fade. A graphic with
// raycastTarget off is drawn but never hit by a pointer.

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class Canvas;
class DrawList;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void Awake() override;

    // The element's rect (added if the object had a plain Transform).
    RectTransform* GetRectTransform() const;
    // The nearest enabled canvas at or above this element; null outside any canvas.
    Canvas* GetCanvas() const;

    // Fades the tint to `target` over `duration` seconds of real time (0: at once).
    void CrossFadeColor(Color target, float duration);
    // The tint now, part way through any fade.
    Color CurrentTint() const;
    Color TargetTint() const { return fadeTo_; }
    // color x tint x alpha: what the graphic draws with under a group alpha.
    Color DrawColor(float groupAlpha) const;

    // True when a screen point hits this graphic (inside its rect). Not virtual: the event
    // system's raycast passes over graphics whose rect the point is far outside of before asking.
    bool RaycastHit(Vector2 screenPoint);
    // Appends the graphic's draw commands; `groupAlpha` comes from its canvas groups.
    virtual void AppendDraw(DrawList& list, float groupAlpha) = 0;
    // The size the graphic would like along an axis (0 = x, 1 = y) for layout; negative: none.
    virtual float PreferredSize(int axis) { (void)axis; return -1; }

private:
    Color fadeFrom_ = Color::White();
    Color fadeTo_ = Color::White();
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
};

// Component-wise product of two colours.
constexpr Color MultiplyColors(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace engine

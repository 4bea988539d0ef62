#pragma once
// ScrollRect: a viewport that shows part of a larger content rect and moves it with drags.
// Normalised positions run 0..1 (0 is the left, or the bottom, of the content); a drag sends its
// begin and end events, and the content keeps moving with its velocity after the release until
// it comes to rest.

#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"
#include "engine/core/Component.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // null: the scroll rect's own rect
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    Event<Vector2> onValueChanged;
    Event<> OnBeginDragEvent;
    Event<> OnEndDragEvent;

    void Update() override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
    bool IsDragging() const { return dragging_; }
    Vector2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

private:
    // How far the content can move (canvas units) on each axis, 0 when it fits the viewport.
    Vector2 Range() const;
    void MoveContent(Vector2 delta);
    RectTransform* View() const;
    bool dragging_ = false;
    Vector2 velocity_;
};

}  // namespace engine

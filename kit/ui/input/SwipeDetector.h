#pragma once
// SwipeDetector: turns a press and release on its UI element into a swipe up, down, left or
// right. The direction from press to release is normalised; a vertical swipe lies within 30
// degrees of the vertical axis and a horizontal one within 30 degrees of the horizontal axis, so
// at most one is raised and a diagonal raises none. There is no minimum length. Each direction
// must be enabled to be raised. The element needs a graphic that takes raycasts so that the event
// system sends it the press and the release.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

class SwipeDetector : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    bool enableSwipeRight = false;
    bool enableSwipeLeft = false;
    bool enableSwipeUp = false;
    bool enableSwipeDown = false;
    engine::Vector2 firstPressPos;
    engine::Vector2 secondPressPos;
    engine::Vector2 currentSwipe;
    engine::Event<> OnSwipedRight;
    engine::Event<> OnSwipedLeft;
    engine::Event<> OnSwipedUp;
    engine::Event<> OnSwipedDown;

    // The event system's press and release on this element.
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
};

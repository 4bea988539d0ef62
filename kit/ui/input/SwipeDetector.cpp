/*
 * Turns a press and a release into at most one swipe event: the press handler only stores the
 * start point, and the release handler does all the classification from it.
 */
#include "kit/ui/input/SwipeDetector.h"

#include "engine/data/Registry.h"

void SwipeDetector::OnPointerDown(const engine::PointerEventData& e) { firstPressPos = e.position; }

void SwipeDetector::OnPointerUp(const engine::PointerEventData& e) {
    secondPressPos = e.position;
    const engine::Vector2 d = secondPressPos - firstPressPos;
    const float length = d.Magnitude();
    // A release exactly on the press point gives the zero vector, which avoids a division by zero
    // and fails the strict sign tests below.
    currentSwipe = length > 0 ? d / length : engine::Vector2::Zero();
    const float x = currentSwipe.x;
    const float y = currentSwipe.y;
    // A drag of (30, 100) normalises to about (0.29, 0.96) and counts as up; (100, 100) gives 0.71
    // on both axes and matches nothing.
    if (enableSwipeUp && y > 0 && x > -0.5f && x < 0.5f) OnSwipedUp.Invoke();
    if (enableSwipeDown && y < 0 && x > -0.5f && x < 0.5f) OnSwipedDown.Invoke();
    if (enableSwipeLeft && x < 0 && y > -0.5f && y < 0.5f) OnSwipedLeft.Invoke();
    if (enableSwipeRight && x > 0 && y > -0.5f && y < 0.5f) OnSwipedRight.Invoke();
}

ENGINE_REGISTER(SwipeDetector) {
    type.Name("SwipeDetector")
        .Base<engine::Component>()
        .Field("enableSwipeRight", &SwipeDetector::enableSwipeRight)
        .Field("enableSwipeLeft", &SwipeDetector::enableSwipeLeft)
        .Field("enableSwipeUp", &SwipeDetector::enableSwipeUp)
        .Field("enableSwipeDown", &SwipeDetector::enableSwipeDown)
        .Event("OnSwipedRight", &SwipeDetector::OnSwipedRight)
        .Event("OnSwipedLeft", &SwipeDetector::OnSwipedLeft)
        .Event("OnSwipedUp", &SwipeDetector::OnSwipedUp)
        .Event("OnSwipedDown", &SwipeDetector::OnSwipedDown);
}

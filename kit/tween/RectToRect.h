#pragma once
// RectToRect: slides a UI rectangle onto one of several place rectangles with one reused rect
// tween (end-screen partitions, award cards, item slots). At set-up its anchors move to the
// centre without changing its size or place, so the tween's size delta is its size.
// RectTransformExtentions::SetAnchorsSoft is that anchor move.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "kit/tween/QTweens.h"

namespace NorvoKit::UI {

class RectTransformExtentions {
public:
    // Sets both anchors while the rectangle keeps its width, height and world position.
    static void SetAnchorsSoft(engine::RectTransform* rect, engine::Vector2 anchorMin, engine::Vector2 anchorMax);
};

class RectToRect : public engine::Component {
public:
    RectToRect();
    void Start() override;
    void OnDisable() override;

    // Tweens onto place `rectIndex` over `duration` (the index is not checked).
    void GoToRect(int rectIndex);
    // The same over `customDuration` seconds; 0 places it at once.
    void GoToRect(int rectIndex, float customDuration);
    // Tweens onto any rectangle.
    void GoToRect(engine::RectTransform* targetRect, float customDuration);

    std::vector<engine::Handle<engine::RectTransform>> rectsPlaces;
    EasingType easingType{MotionType::EaseInOut, EasingEquationsParameters()};
    float duration = 1;
    bool useUnscaledTime = false;
    int defaultPlace = 0;
    bool initialized = false;
    engine::Handle<engine::RectTransform> myRT;
    QTweeners::QTweenRect myTween;

private:
    void SetUp();
};

}  // namespace NorvoKit::UI

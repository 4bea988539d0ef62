#pragma once
// TweenUiSeam: what the rect and image tweens need of the UI module, as a small table of
// functions the UI module fills at start-up. A UI rectangle is a Transform (its world position,
// local scale and rotation move as usual) with a size delta, a rect size and a pivot; an image is
// a component with a colour; an animated element shows and hides itself. Until the table is
// filled, the UI factories report it and do nothing. The UI module fills it at start-up, e.g.
//     TweenUiSeam::Current().rectSizeDelta = [](const Transform& t) {
//         return static_cast<const ui::RectTransform&>(t).sizeDelta; };

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace NorvoKit::QTweeners {

struct TweenUiSeam {
    // UI rectangles: the size delta (read and write), the rect's width and height, the pivot.
    engine::Vector2 (*rectSizeDelta)(const engine::Transform& rect) = nullptr;
    void (*setRectSizeDelta)(engine::Transform& rect, engine::Vector2 sizeDelta) = nullptr;
    engine::Vector2 (*rectSize)(const engine::Transform& rect) = nullptr;
    engine::Vector2 (*rectPivot)(const engine::Transform& rect) = nullptr;
    // Sets both anchors of a UI rectangle (min and max, normalised in its parent).
    void (*setRectAnchors)(engine::Transform& rect, engine::Vector2 anchorMin, engine::Vector2 anchorMax) = nullptr;
    // Animated UI elements: show or hide one, at once or with its own animation.
    void (*showElement)(engine::Component& element, bool show, bool immediate) = nullptr;
    // Images: the colour (read and write).
    engine::Color (*imageColor)(const engine::Component& image) = nullptr;
    void (*setImageColor)(engine::Component& image, engine::Color color) = nullptr;

    bool HasRects() const { return rectSizeDelta && setRectSizeDelta && rectSize && rectPivot; }
    bool HasImages() const { return imageColor && setImageColor; }

    // The process's table; the UI module installs its functions here.
    static TweenUiSeam& Current();
};

}  // namespace NorvoKit::QTweeners

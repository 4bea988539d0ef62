#pragma once
// RectPlacement: puts a UI element's pivot on a world point (screen pixels for an overlay
// canvas) by moving its anchored position, so the placement survives the rect layout, which
// rewrites local positions from the layout fields. An element animated by the panel package
// (a UIElement) owns its anchored position, replaying it in every show and hide, so it is moved by
// its anchors instead, which keeps its slide animations relative to the new place. The joystick
// follows the finger this way, and the tutorial's hand and guide box their targets.
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
}

namespace NorvoKit {

class RectPlacement {
public:
    // Moves the element so that its pivot lies on `world` (x and y; z is kept).
    static void SetWorldPosition(engine::RectTransform* rect, engine::Vector3 world);
    // The world position of the element's pivot after syncing its chain.
    static engine::Vector3 WorldPosition(engine::RectTransform* rect);
};

}  // namespace NorvoKit

#pragma once
// RectPlacement: puts a UI element's pivot on a world point (screen pixels for an overlay
// canvas) by moving its anchored position, so the placement survives the rect layout, which
// rewrites local positions from the layout fields. The joystick and the tutorial's pointing hand
// follow fingers and targets this way.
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

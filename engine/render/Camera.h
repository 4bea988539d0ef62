#pragma once
// Camera: the scene's view of the world. The main camera (tagged "MainCamera", or else the first
// enabled camera) is what the presenter draws from; its lens and the object's placement make the
// projection between world and screen.

#include "engine/camera/CameraProjection.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60;       // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 10;  // half the view's height, units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.11f, 0.13f, 0.16f, 1};

    // The camera the game is drawn from, or null when the scene has none.
    static Camera* Main();
    // Lens and pose for a screen of that many pixels.
    CameraProjection Projection(int pixelWidth, int pixelHeight) const;
};

}  // namespace engine

#pragma once
// CameraProjection: the main camera's lens and pose, and the maths between the world and the
// screen: where a world point shows on screen (health bars and damage numbers over heads) and
// the ray under a screen point (taps on the ground). Screen points are in pixels with the origin
// at the bottom-left corner; their z is the distance in front of the camera along its forward
// axis. World axes as everywhere: left-handed, y up, the camera looking along its local +z.

#include <string>

#include "engine/math/Vector.h"

namespace engine {

// A half-line from `origin` along the unit vector `direction`.
struct CameraRay {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class CameraProjection {
public:
    float fieldOfView = 60;     // vertical, degrees (perspective)
    float orthographicSize = 5; // half the view's height in units (orthographic)
    bool orthographic = false;
    float nearClip = 0.3f;      // units
    float farClip = 1000;       // units
    int pixelWidth = 1080;
    int pixelHeight = 1920;
    Vector3 position;
    Quaternion rotation;

    // Width over height of the screen.
    float Aspect() const;
    Vector3 Forward() const { return rotation * Vector3::Forward(); }

    // Pixels from the bottom-left corner, z = distance in front of the camera (negative behind
    // it, where x and y mirror as a lens would).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // As WorldToScreenPoint with x and y in 0..1 across the screen.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // The world point at screen (x, y) and z units in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through screen point (x, y) (z ignored).
    CameraRay ScreenPointToRay(Vector3 screen) const;
};

}  // namespace engine

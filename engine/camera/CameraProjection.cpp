/*
 * Converts points between world and screen through the camera's local frame, where half the view's
 * height and width at a depth set the scale. ScreenToWorldPoint runs the mapping backwards, and
 * ScreenPointToRay calls it to place a ray.
 */
#include "engine/camera/CameraProjection.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
}

float CameraProjection::Aspect() const {
    return pixelHeight > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight) : 1.0f;
}

Vector3 CameraProjection::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = rotation.Inverse() * (world - position);
    float halfH, halfW;
    if (orthographic) {
        halfH = orthographicSize;
        halfW = halfH * Aspect();
        return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
    }
    float depth = local.z;
    // Keeps the division below finite for a point level with the camera, and keeps the sign so the
    // mirroring behind it holds. The returned z is still the unadjusted depth.
    if (std::fabs(depth) < 1e-6f) depth = depth < 0 ? -1e-6f : 1e-6f;
    // At 60 degrees and depth 10 this is about 5.77, so a local y of 5.77 lands at 1, the top
    // edge.
    halfH = std::tan(fieldOfView * 0.5f * kDeg2Rad) * depth;
    halfW = halfH * Aspect();
    return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
}

Vector3 CameraProjection::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth), v.y * static_cast<float>(pixelHeight), v.z};
}

Vector3 CameraProjection::ScreenToWorldPoint(Vector3 screen) const {
    // Maps pixels to -1..1: on a 1080 wide screen, 540 gives 0 and 1080 gives 1. A zero size falls
    // back to the centre.
    float nx = pixelWidth > 0 ? 2.0f * screen.x / static_cast<float>(pixelWidth) - 1.0f : 0.0f;
    float ny = pixelHeight > 0 ? 2.0f * screen.y / static_cast<float>(pixelHeight) - 1.0f : 0.0f;
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * kDeg2Rad) * screen.z;
    float halfW = halfH * Aspect();
    return position + rotation * Vector3{nx * halfW, ny * halfH, screen.z};
}

CameraRay CameraProjection::ScreenPointToRay(Vector3 screen) const {
    Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    // Orthographic rays are parallel, so only their origins differ.
    if (orthographic) return {nearPoint, Forward().Normalized()};
    Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip + 1.0f});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

}  // namespace engine

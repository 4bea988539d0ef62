/*
 * Takes the target's world position, turns it into a screen position through a camera that is
 * looked up once and kept until its handle empties, and places its own rect there; without a
 * target or camera the rect stays put.
 */
#include "secondary/drones/WorldPointFollower.h"

#include "engine/camera/CameraProjection.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/ui/Screen.h"
#include "kit/tween/RectPlacement.h"

void WorldPointFollower::LateUpdate() {
    engine::Transform* point = target.Get();
    if (!point) return;
    if (!cam_.Get()) cam_ = engine::Handle<engine::Camera>(engine::Camera::Main());
    engine::Camera* camera = cam_.Get();
    if (!camera) return;
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    engine::Vector3 at = camera->Projection(w, h).WorldToScreenPoint(point->Position());
    // Scaling by the height keeps the gap in proportion on every screen: 0.04 of 2000 pixels is
    // 80.
    at.y += raise * static_cast<float>(h);
    NorvoKit::QTweeners::RectPlacement::SetPosition(*GetTransform(), at);
}

ENGINE_REGISTER(WorldPointFollower) {
    using T = WorldPointFollower;
    type.Name("WorldPointFollower")
        .Base<engine::Component>()
        .Field("target", &T::target, "the world point the rect stays over")
        .Field("raise", &T::raise, "share of the screen's height above the point");
}

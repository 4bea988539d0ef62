#pragma once
// WorldPointFollower: keeps a UI rectangle on the screen over a point of the world (a drone's
// battery bar over the drone), raised by a share of the screen's height. It sits on the rect, which
// lies under a canvas of its own; each frame after the updates it projects the target through the
// main camera.

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

class WorldPointFollower : public engine::Component {
public:
    engine::Handle<engine::Transform> target;
    // Share of the screen's height the rect sits above the point.
    float raise = 0.04f;

    void LateUpdate() override;

private:
    engine::Handle<engine::Camera> cam_;
};

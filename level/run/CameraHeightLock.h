#pragma once
// CameraHeightLock: keeps the level camera at a fixed height whatever it follows. It hooks the
// virtual camera on its object after the body stage (the stage that places the camera) and
// rewrites the state's height, keeping x and z.

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"

class CameraHeightLock : public engine::Component {
public:
    // World height of the camera, units.
    float m_YPosition = 10;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Handle<engine::VirtualCamera> camera_;
    int extension_ = 0;
};

#pragma once
// CameraBrain: sits on the main camera and lets the live VirtualCamera drive it. In LateUpdate
// (after the targets moved in Update) it runs the run's rig, by scaled time or, with
// `ignoreTimeScale`, by real time (so the camera still settles while the game is paused), and
// writes the rig's pose onto its object's transform and its field of view onto the Camera
// component beside it. With no enabled virtual camera the main camera stays where it is.

#include "engine/core/Component.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    bool ignoreTimeScale = false;
    float blendTime = 0;  // seconds to blend when the live camera changes; 0 cuts

    // The virtual camera driving the main camera, or null.
    VirtualCamera* ActiveVirtualCamera() const;

    void LateUpdate() override;
};

}  // namespace engine

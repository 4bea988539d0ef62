#pragma once
// CameraRigService: the run's virtual camera rig and the VirtualCamera components that feed it.
// VirtualCamera components create their rig camera when they wake and remove it when destroyed;
// the CameraBrain on the main camera runs the rig once per frame. Made on first use, owned by
// the runtime (so cameras may reach it until the run ends).

#include <cstdint>
#include <vector>

#include "engine/camera/VirtualCameraRig.h"
#include "engine/core/Object.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class VirtualCamera;

class CameraRigService : public RuntimeService {
public:
    explicit CameraRigService(Runtime&) {}

    // The current run's service, made on first use; null without a runtime.
    static CameraRigService* Get();
    // The current run's service, or null when none has been made.
    static CameraRigService* Find();

    VirtualCameraRig& Rig() { return rig_; }

    void Add(VirtualCamera* camera);
    void Remove(VirtualCamera* camera);
    // The component whose rig camera has that id, or null.
    VirtualCamera* ComponentOf(VirtualCameraId id) const;

    // Copies every camera component's fields and targets into the rig, then runs it; at most once
    // per frame (a second brain reuses the frame's output).
    void UpdateOnce(float scaledDeltaTime, float unscaledDeltaTime);

private:
    VirtualCameraRig rig_;
    std::vector<Handle<VirtualCamera>> cameras_;
    int64_t lastFrame_ = -1;
};

}  // namespace engine

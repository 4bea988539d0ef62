/*
 * Hands its blend settings to the shared rig, has the service step it, then copies the resulting
 * pose onto its own object. The settings go in before the step so that the same frame uses them.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraRigService.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"

namespace engine {

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
    // Find, not Get, so that asking for the live camera never creates the service.
    CameraRigService* s = CameraRigService::Find();
    return s ? s->ComponentOf(s->Rig().Live()) : nullptr;
}

void CameraBrain::LateUpdate() {
    CameraRigService* s = CameraRigService::Get();
    if (!s) return;
    VirtualCameraRig& rig = s->Rig();
    rig.ignoreTimeScale = ignoreTimeScale;
    rig.blendTime = blendTime;
    // If another brain already stepped the rig this frame, this does nothing and the code below
    // copies the same output.
    s->UpdateOnce(Time::DeltaTime(), Time::UnscaledDeltaTime());
    if (!rig.IsValid(rig.Live())) return;
    const CameraState& out = rig.Output();
    GetTransform()->SetPositionAndRotation(out.position, out.rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = out.fieldOfView;
}

}  // namespace engine

ENGINE_REGISTER(engine::CameraBrain) {
    type.Name("Engine.CameraBrain")
        .Base<engine::Component>()
        .Field("ignoreTimeScale", &engine::CameraBrain::ignoreTimeScale, "run the cameras on real time")
        .Field("blendTime", &engine::CameraBrain::blendTime, "seconds to blend between live cameras; 0 cuts");
}

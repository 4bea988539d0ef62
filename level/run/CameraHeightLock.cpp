/*
 * Pins the height of a virtual camera by adding an extension to it while the component is enabled.
 * OnEnable keeps the camera handle and the extension id, and OnDisable uses the pair to take the
 * hook off again.
 */
#include "level/run/CameraHeightLock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"

void CameraHeightLock::OnEnable() {
    engine::VirtualCamera* cam = GetComponent<engine::VirtualCamera>();
    if (!cam) {
        engine::Log::Error(GetGameObject()->Name() + ": CameraHeightLock needs a VirtualCamera on the same object");
        return;
    }
    camera_ = engine::Handle<engine::VirtualCamera>(cam);
    // The callback holds a handle rather than a bare pointer, so a call arriving after this
    // component is gone does nothing.
    engine::Handle<CameraHeightLock> self(this);
    extension_ = cam->AddExtension([self](engine::CameraStage stage, engine::CameraState& state, float) {
        CameraHeightLock* lock = self.Get();
        // The height is read on each call, so a changed m_YPosition takes effect without
        // re-enabling.
        if (lock && stage == engine::CameraStage::Body) state.position.y = lock->m_YPosition;
    });
}

void CameraHeightLock::OnDisable() {
    if (engine::VirtualCamera* cam = camera_.Get()) cam->RemoveExtension(extension_);
    extension_ = 0;
}

ENGINE_REGISTER(CameraHeightLock) {
    type.Name("CameraHeightLock")
        .Base<engine::Component>()
        .Field("m_YPosition", &CameraHeightLock::m_YPosition, "world height of the camera");
}

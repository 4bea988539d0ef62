/*
 * Keeps the camera components as handles and steps the shared rig once per frame number. Active
 * components are copied in before the rig runs, so it works from their current poses and targets.
 */
#include "engine/camera/CameraRigService.h"

#include <algorithm>

#include "engine/camera/VirtualCamera.h"
#include "engine/time/Time.h"

namespace engine {

CameraRigService* CameraRigService::Get() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetService<CameraRigService>() : nullptr;
}

CameraRigService* CameraRigService::Find() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindService<CameraRigService>() : nullptr;
}

void CameraRigService::Add(VirtualCamera* camera) {
    Handle<VirtualCamera> h(camera);
    if (std::find(cameras_.begin(), cameras_.end(), h) == cameras_.end()) cameras_.push_back(h);
}

void CameraRigService::Remove(VirtualCamera* camera) { std::erase(cameras_, Handle<VirtualCamera>(camera)); }

VirtualCamera* CameraRigService::ComponentOf(VirtualCameraId id) const {
    if (!rig_.IsValid(id)) return nullptr;
    for (const Handle<VirtualCamera>& h : cameras_)
        if (VirtualCamera* c = h.Get(); c && c->id_ == id) return c;
    return nullptr;
}

void CameraRigService::UpdateOnce(float scaledDeltaTime, float unscaledDeltaTime) {
    int64_t frame = Time::FrameCount();
    // The first caller in a frame decides the deltas; later calls return without using theirs.
    // Starting at -1 lets frame 0 run.
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    // Dropping dead handles first is what lets the loop below use each pointer without a null
    // check.
    std::erase_if(cameras_, [](const Handle<VirtualCamera>& h) { return !h.Get(); });
    for (const Handle<VirtualCamera>& h : cameras_)
        if (VirtualCamera* c = h.Get(); c->IsActiveAndEnabled()) c->Sync();
    rig_.Update(scaledDeltaTime, unscaledDeltaTime);
}

}  // namespace engine

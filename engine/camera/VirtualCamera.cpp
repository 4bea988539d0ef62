/*
 * Mirrors a scene component into a camera inside the shared rig, looked up by id on each use so
 * that calls do nothing when it cannot be found. Awake creates the rig camera disabled, OnEnable
 * and OnDisable switch it, and OnDestroy removes it, while Sync copies pose, lens and targets
 * across. Noise and extensions are also kept in the component, so those set before waking take
 * effect once Awake has run. FixedHeightExtension hooks into that extension list to pin the
 * camera's height.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraRigService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"

namespace engine {

RigCamera* VirtualCamera::Rig() const {
    CameraRigService* s = CameraRigService::Find();
    return s ? s->Rig().Get(id_) : nullptr;
}

void VirtualCamera::Awake() {
    // Only waking may create the service here; the other methods just look it up, so teardown
    // cannot bring one into being.
    CameraRigService* s = CameraRigService::Get();
    if (!s) return;
    VirtualCameraDef def = VirtualCameraDef::Defaults();
    def.name = GetGameObject()->Name();
    def.priority = priority;
    def.enabled = false;  // enabled in OnEnable, which counts as its latest activation
    def.fieldOfView = fieldOfView;
    def.followOffset = followOffset;
    def.damping = damping;
    id_ = s->Rig().Create(def);
    s->Add(this);
    RigCamera* cam = s->Rig().Get(id_);
    if (!cam) return;
    // Noise given through AddNoise before waking wins over the asset.
    if (!noise_ && noise.Get()) noise_ = noise->profile;
    if (noise_) {
        cam->AddNoise(*noise_);
        // Gains go on after the noise, so values set before waking are the ones left in place.
        cam->SetNoiseGains(amplitudeGain_, frequencyGain_);
    }
    // One rig extension runs this component's list, so extensions added before or after waking
    // all take part, in the order they were added.
    Handle<VirtualCamera> self(this);
    // The callback holds a handle, not a raw pointer, so it does nothing once the component no
    // longer resolves.
    cam->AddExtension([self](CameraStage stage, CameraState& state, float dt) {
        VirtualCamera* c = self.Get();
        if (!c) return;
        // A snapshot, as an extension may remove itself or add others; the reused one unless
        // an extension runs this camera's stage again from inside.
        std::vector<std::shared_ptr<CameraExtension>> nested;
        // A nested run needs its own list, because clearing the shared one would break the loop of
        // the run outside it.
        std::vector<std::shared_ptr<CameraExtension>>& list = c->runningExtensions_ ? nested : c->running_;
        list.clear();
        // Copying the shared pointers keeps an extension alive while it removes itself. If A
        // removes B during a run, B still runs this time; one added during a run waits for the
        // next.
        for (const auto& [id, extension] : c->extensions_) list.push_back(extension);
        // Read before the flag is set, so that only the outermost run clears it.
        const bool outer = !c->runningExtensions_;
        c->runningExtensions_ = true;
        for (const auto& extension : list) (*extension)(stage, state, dt);
        if (outer) {
            if (VirtualCamera* again = self.Get()) {
                again->runningExtensions_ = false;
                again->running_.clear();  // keeps its room
            }
        }
    });
    Sync();
}

void VirtualCamera::OnEnable() {
    if (CameraRigService* s = CameraRigService::Find()) {
        Sync();  // start on the targets
        s->Rig().SetEnabled(id_, true);
    }
}

void VirtualCamera::OnDisable() {
    if (CameraRigService* s = CameraRigService::Find()) s->Rig().SetEnabled(id_, false);
}

void VirtualCamera::OnDestroy() {
    if (CameraRigService* s = CameraRigService::Find()) {
        s->Rig().Destroy(id_);
        s->Remove(this);
    }
    id_ = {};
}

void VirtualCamera::Sync() {
    RigCamera* cam = Rig();
    if (!cam) return;
    const Transform* t = GetTransform();
    cam->priority = priority;
    cam->position = t->Position();
    cam->rotation = t->Rotation();
    cam->fieldOfView = fieldOfView;
    cam->followOffset = followOffset;
    cam->damping = damping;
    const Transform* f = follow.Get();
    // An unset or vanished target is passed as no value, so the rig does not keep an old position
    // for it.
    cam->SetFollowTarget(f ? std::optional<Vector3>(f->Position()) : std::nullopt);
    const Transform* l = lookAt.Get();
    cam->SetLookAtTarget(l ? std::optional<Vector3>(l->Position()) : std::nullopt);
}

void VirtualCamera::AddNoise(const NoiseProfile& profile) {
    noise_ = profile;
    // A new profile starts at full strength even if the gains were 0 before, so set other gains
    // after this call.
    amplitudeGain_ = frequencyGain_ = 1;
    if (RigCamera* cam = Rig()) cam->AddNoise(profile);
}

void VirtualCamera::RemoveNoise() {
    noise_.reset();
    if (RigCamera* cam = Rig()) cam->RemoveNoise();
}

void VirtualCamera::SetNoiseGains(float amplitudeGain, float frequencyGain) {
    amplitudeGain_ = amplitudeGain;
    frequencyGain_ = frequencyGain;
    if (RigCamera* cam = Rig()) cam->SetNoiseGains(amplitudeGain, frequencyGain);
}

int VirtualCamera::AddExtension(CameraExtension extension) {
    // The extension is stored under the current number, which then counts up. Numbers are not
    // handed out again, so an old id cannot remove a later extension.
    extensions_.emplace_back(nextExtension_, std::make_shared<CameraExtension>(std::move(extension)));
    return nextExtension_++;
}

void VirtualCamera::RemoveExtension(int id) {
    std::erase_if(extensions_, [id](const auto& e) { return e.first == id; });
}

void VirtualCamera::Snap() {
    if (RigCamera* cam = Rig()) cam->Snap();
}

bool VirtualCamera::IsLive() const {
    CameraRigService* s = CameraRigService::Find();
    // The index test keeps a camera that has no rig camera yet from matching an empty live id.
    return s && id_.index != 0 && s->Rig().Live() == id_;
}

CameraState VirtualCamera::State() const {
    const RigCamera* cam = Rig();
    return cam ? cam->State() : CameraState{};
}

void FixedHeightExtension::OnEnable() {
    VirtualCamera* cam = GetComponent<VirtualCamera>();
    if (!cam) {
        Log::Warning(GetGameObject()->Name() + ": FixedHeightExtension needs a VirtualCamera on the same object");
        return;
    }
    // Remembering the camera lets OnDisable remove the extension from the same one it was added
    // to.
    camera_ = Handle<VirtualCamera>(cam);
    Handle<FixedHeightExtension> self(this);
    extension_ = cam->AddExtension([self](CameraStage stage, CameraState& state, float) {
        // Overwrites y at the Body stage only and leaves x and z alone: with height 5, a y of 7.3
        // becomes 5. The height is read on each run, so changes apply at the next one.
        if (FixedHeightExtension* e = self.Get(); e && stage == CameraStage::Body) state.position.y = e->height;
    });
}

void FixedHeightExtension::OnDisable() {
    if (VirtualCamera* cam = camera_.Get()) cam->RemoveExtension(extension_);
    // With the handle cleared, a repeated disable does nothing. Enabling again adds a new
    // extension at the end of the camera's list.
    camera_.Reset();
    extension_ = 0;
}

}  // namespace engine

ENGINE_REGISTER(engine::NoiseSettings) {
    type.Name("Engine.NoiseSettings")
        .Base<engine::Asset>()
        .Field("profile", &engine::NoiseSettings::profile, "noise waves per axis of position and rotation");
}

ENGINE_REGISTER(engine::VirtualCamera) {
    type.Name("Engine.VirtualCamera")
        .Base<engine::Component>()
        .Field("priority", &engine::VirtualCamera::priority, "the highest enabled camera is live")
        .Field("follow", &engine::VirtualCamera::follow, "object to follow")
        .Field("lookAt", &engine::VirtualCamera::lookAt, "object to face")
        .Field("followOffset", &engine::VirtualCamera::followOffset, "world units from the follow target")
        .Field("damping", &engine::VirtualCamera::damping, "seconds per axis; 0 is rigid")
        .Field("fieldOfView", &engine::VirtualCamera::fieldOfView, "vertical, degrees")
        .Field("noise", &engine::VirtualCamera::noise, "noise settings asset path")
        .Method("Snap", &engine::VirtualCamera::Snap)
        .Method("RemoveNoise", &engine::VirtualCamera::RemoveNoise);
}

ENGINE_REGISTER(engine::FixedHeightExtension) {
    type.Name("Engine.FixedHeightExtension")
        .Base<engine::Component>()
        .Field("height", &engine::FixedHeightExtension::height, "world y, units");
}

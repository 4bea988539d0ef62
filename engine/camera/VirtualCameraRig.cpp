/*
 * Turns a set of competing cameras into one pose and lens for the main camera. Create hands out
 * ids, the owner sets targets through Get, and Update then runs the enabled cameras, picks the
 * live one and cuts or blends to it; ApplyTo copies the result out, so it belongs after Update.
 * The output is the rig's own copy, so a blend needs nothing from the camera it leaves, even a
 * destroyed one.
 */
#include "engine/camera/VirtualCameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Share of a gap closed in dt by damping of `time` seconds: 99% of it after `time`.
float DampShare(float time, float dt) {
    if (time <= 0 || dt < 0) return 1.0f;
    // The constant is ln(100), so 1% of the gap is left after `time` seconds. The exponential
    // makes the result independent of how a span is cut into frames: with time 1, a step of 0.5
    // closes 90%, and two such steps leave 0.1 * 0.1 = 1%, the same as one step of 1.
    return 1.0f - std::exp(-4.6051702f * dt / time);
}

// Noise seed from the camera's name, so a camera shakes the same way in every run.
uint32_t NoiseSeedOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

RigCamera::RigCamera(const VirtualCameraDef& def)
    : name(def.name),
      priority(def.priority),
      position(def.position),
      rotation(Quaternion::Euler(def.rotationEuler)),
      fieldOfView(def.fieldOfView),
      followOffset(def.followOffset),
      damping(def.damping),
      noiseSeed_(NoiseSeedOf(def.name)) {
    // Lets State() give the authored pose before the first update has run.
    state_ = {position, rotation, fieldOfView};
    bodyPosition_ = position;
}

void RigCamera::AddNoise(NoiseProfile profile) {
    noise_ = std::move(profile);
    amplitudeGain_ = 1;
    frequencyGain_ = 1;
    noiseOffset_ = {};
}

void RigCamera::SetNoiseGains(float amplitudeGain, float frequencyGain) {
    amplitudeGain_ = amplitudeGain;
    frequencyGain_ = frequencyGain;
}

int RigCamera::AddExtension(CameraExtension extension) {
    extensions_.emplace_back(nextExtension_, std::move(extension));
    return nextExtension_++;
}

void RigCamera::RemoveExtension(int id) {
    extensions_.erase(std::remove_if(extensions_.begin(), extensions_.end(), [id](const auto& e) { return e.first == id; }),
                      extensions_.end());
}

void RigCamera::RunExtensions(CameraStage stage, float dt) {
    // Extensions run in the order they were added, each seeing the edits of those before it. All
    // are called at each stage, so an extension must test `stage` itself.
    for (size_t i = 0; i < extensions_.size(); ++i) extensions_[i].second(stage, state_, dt);
}

void RigCamera::UpdateState(float deltaTime) {
    float dt = deltaTime > 0 ? deltaTime : 0;
    state_.fieldOfView = fieldOfView;
    // Body.
    if (follow_) {
        Vector3 desired = *follow_ + followOffset;
        if (snap_) {
            bodyPosition_ = desired;
        } else {
            Vector3 gap = desired - bodyPosition_;
            bodyPosition_ += {gap.x * DampShare(damping.x, dt), gap.y * DampShare(damping.y, dt),
                              gap.z * DampShare(damping.z, dt)};
        }
    } else {
        // A follow target set later is then damped from this place, not from an old follow
        // position.
        bodyPosition_ = position;
    }
    // Cleared with or without a follow target, so a snap lasts for one update.
    snap_ = false;
    // Starting again from bodyPosition_ keeps a rewritten height or a shake from adding up over
    // the frames.
    state_.position = bodyPosition_;
    state_.rotation = rotation;
    // Has to come before the aim, which looks from state_.position and so allows for a rewritten
    // height.
    RunExtensions(CameraStage::Body, dt);
    // Aim.
    if (lookAt_) state_.rotation = Quaternion::LookRotation(*lookAt_ - state_.position, Vector3::Up());
    RunExtensions(CameraStage::Aim, dt);
    // Noise.
    noiseOffset_ = {};
    if (noise_) {
        // The gain scales the step, not the total time, so changing it alters the speed without a
        // jump in the noise.
        noiseTime_ += static_cast<double>(dt) * frequencyGain_;
        float t = static_cast<float>(noiseTime_);
        float pos[3] = {0, 0, 0}, rot[3] = {0, 0, 0};
        // Each octave takes the next seed, so the axes do not move in step. With one octave
        // everywhere, position x gets seed + 1, rotation x seed + 2 and position y seed + 3.
        uint32_t seed = noiseSeed_;
        for (int a = 0; a < 3; ++a) {
            for (const NoiseOctave& o : noise_->position[a]) pos[a] += o.amplitude * SmoothNoise(t * o.frequency, ++seed);
            for (const NoiseOctave& o : noise_->rotation[a]) rot[a] += o.amplitude * SmoothNoise(t * o.frequency, ++seed);
        }
        noiseOffset_ = Vector3{pos[0], pos[1], pos[2]} * amplitudeGain_;
        // Uses the aimed rotation, so it must come before the next line shakes that rotation.
        state_.position += state_.rotation * noiseOffset_;
        state_.rotation = state_.rotation * Quaternion::Euler(rot[0] * amplitudeGain_, rot[1] * amplitudeGain_,
                                                              rot[2] * amplitudeGain_);
    }
    RunExtensions(CameraStage::Noise, dt);
}

// ---- rig ----

VirtualCameraId VirtualCameraRig::Create(const VirtualCameraDef& def) {
    VirtualCameraDef checked = def;
    // Written as a negated range so that NaN fails it too.
    if (!(checked.fieldOfView > 0 && checked.fieldOfView < 180)) {
        Log::Warning("Virtual camera '" + def.name + "': fieldOfView must lie between 0 and 180 degrees; using 60");
        checked.fieldOfView = 60;
    }
    for (float* d : {&checked.damping.x, &checked.damping.y, &checked.damping.z}) {
        if (!(*d >= 0)) {
            Log::Warning("Virtual camera '" + def.name + "': damping cannot be negative; using 0");
            *d = 0;
        }
    }
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        slots_.emplace_back();
        // Indices start at 1 because 0 marks an invalid id: the third slot, slots_[2], has index
        // 3.
        index = static_cast<uint32_t>(slots_.size());
    }
    Slot& slot = slots_[index - 1];
    slot.camera = std::make_unique<RigCamera>(checked);
    slot.enabled = checked.enabled;
    slot.activation = checked.enabled ? ++activations_ : 0;
    return {index, slot.generation};
}

bool VirtualCameraRig::IsValid(VirtualCameraId id) const {
    return id.index > 0 && id.index <= slots_.size() && slots_[id.index - 1].camera &&
           slots_[id.index - 1].generation == id.generation;
}

void VirtualCameraRig::Destroy(VirtualCameraId id) {
    if (!IsValid(id)) return;
    Slot& slot = slots_[id.index - 1];
    slot.camera.reset();
    slot.enabled = false;
    // The slot will be reused, so old ids must stop matching: after {3, 1} is destroyed, the next
    // Create returns {3, 2}.
    ++slot.generation;
    free_.push_back(id.index);
}

RigCamera* VirtualCameraRig::Get(VirtualCameraId id) {
    return IsValid(id) ? slots_[id.index - 1].camera.get() : nullptr;
}

const RigCamera* VirtualCameraRig::Get(VirtualCameraId id) const {
    return IsValid(id) ? slots_[id.index - 1].camera.get() : nullptr;
}

void VirtualCameraRig::SetEnabled(VirtualCameraId id, bool enabled) {
    if (!IsValid(id)) return;
    Slot& slot = slots_[id.index - 1];
    // Enabling a camera that is already on changes nothing, so it cannot win a tie that way. A
    // disabled camera is not updated and its damped position goes stale, hence the snap.
    if (enabled && !slot.enabled) {
        slot.activation = ++activations_;
        slot.camera->Snap();
    }
    slot.enabled = enabled;
}

bool VirtualCameraRig::IsEnabled(VirtualCameraId id) const { return IsValid(id) && slots_[id.index - 1].enabled; }

VirtualCameraId VirtualCameraRig::PickLive() const {
    VirtualCameraId best;
    const Slot* bestSlot = nullptr;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.camera || !s.enabled) continue;
        if (!bestSlot || s.camera->priority > bestSlot->camera->priority ||
            (s.camera->priority == bestSlot->camera->priority && s.activation > bestSlot->activation)) {
            bestSlot = &s;
            best = {static_cast<uint32_t>(i + 1), s.generation};
        }
    }
    return best;
}

void VirtualCameraRig::Update(float scaledDeltaTime, float unscaledDeltaTime) {
    float dt = ignoreTimeScale ? unscaledDeltaTime : scaledDeltaTime;
    for (Slot& s : slots_)
        if (s.camera && s.enabled) s.camera->UpdateState(dt);
    VirtualCameraId live = PickLive();
    if (!(live == live_)) {
        // Blend from wherever the main camera was, unless there was no live camera to leave.
        bool hadLive = live_.index != 0;
        live_ = live;
        blendFrom_ = output_;
        blendElapsed_ = 0;
        // Elapsed time is 0 on the frame of the change, so a blend still shows the old pose there,
        // while a blendTime of 0 takes the new one at once. A change during a blend starts from
        // the pose reached so far.
        blendDuration_ = hadLive && IsValid(live) ? blendTime : 0;
    } else if (blendElapsed_ < blendDuration_) {
        blendElapsed_ += dt > 0 ? dt : 0;
    }
    const RigCamera* cam = Get(live_);
    if (!cam) return;  // nothing enabled: the main camera keeps its last pose
    const CameraState& target = cam->State();
    // Also keeps a duration of 0 away from the division below.
    if (blendElapsed_ >= blendDuration_) {
        output_ = target;
        return;
    }
    float t = blendElapsed_ / blendDuration_;
    // A quarter of the way in, 0.25 becomes 0.0625 * 2.5 = 0.15625.
    t = t * t * (3 - 2 * t);  // ease in and out
    output_.position = blendFrom_.position + (target.position - blendFrom_.position) * t;
    output_.rotation = Quaternion::Slerp(blendFrom_.rotation, target.rotation, t);
    output_.fieldOfView = blendFrom_.fieldOfView + (target.fieldOfView - blendFrom_.fieldOfView) * t;
}

void VirtualCameraRig::ApplyTo(CameraProjection& camera) const {
    camera.position = output_.position;
    camera.rotation = output_.rotation;
    camera.fieldOfView = output_.fieldOfView;
}

}  // namespace engine

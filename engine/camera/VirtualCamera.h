#pragma once
// VirtualCamera: a wish for the main camera, as a scene component (the hero follow camera, the
// boss intro close-up). The live one (highest priority among the enabled; on a tie the most
// recently enabled) drives the main camera through its CameraBrain each frame. Without a follow
// target the camera stays at its own object's position; without a look-at target it keeps its
// object's rotation. Targets are transforms held by handle: a destroyed target is let go.
//
// Its pipeline (engine/camera/VirtualCameraRig.h): body (follow with offset and damping), the
// extensions after each stage (FixedHeightExtension rewrites y after the body), aim, and the
// noise stage game code adds at run time for shakes, with amplitude and frequency gains.

#include <memory>
#include <optional>
#include <vector>

#include "engine/camera/CameraNoise.h"
#include "engine/camera/VirtualCameraRig.h"
#include "engine/core/Component.h"
#include "engine/data/Asset.h"

namespace engine {

class Transform;

// A noise profile as a data asset: {"type": "Engine.NoiseSettings", "profile": {"position":
// {"x": [{"amplitude", "frequency"}]}, "rotation": {...}}}.
class NoiseSettings : public Asset {
public:
    NoiseProfile profile;
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    Handle<Transform> follow;
    Handle<Transform> lookAt;
    Vector3 followOffset{0, 10, -10};  // world units from the follow target
    Vector3 damping{1, 1, 1};          // seconds per axis to close most of a gap; 0 is rigid
    float fieldOfView = 60;            // vertical, degrees
    Handle<NoiseSettings> noise;       // a noise stage from the start, when set

    // Adds (or replaces) the noise stage with both gains at 1.
    void AddNoise(const NoiseProfile& profile);
    void RemoveNoise();
    bool HasNoise() const { return noise_.has_value(); }
    // Amplitude scales the offsets, frequency the speed of the noise (the shakes raise both).
    void SetNoiseGains(float amplitudeGain, float frequencyGain);
    float AmplitudeGain() const { return amplitudeGain_; }
    float FrequencyGain() const { return frequencyGain_; }

    // Runs after `stage` of this camera's pipeline each frame; returns an id for removal.
    int AddExtension(CameraExtension extension);
    void RemoveExtension(int id);

    // Places the camera on its targets without damping at the next update (after a teleport).
    void Snap();
    // Whether this camera drives the main camera now.
    bool IsLive() const;
    // The pose and lens of this camera's last update.
    CameraState State() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class CameraRigService;
    RigCamera* Rig() const;
    // Copies the fields, the object's pose and the targets' positions into the rig camera.
    void Sync();

    VirtualCameraId id_{};
    std::optional<NoiseProfile> noise_;
    float amplitudeGain_ = 1;
    float frequencyGain_ = 1;
    // Shared, so a run keeps an extension that removes itself alive until it returns.
    std::vector<std::pair<int, std::shared_ptr<CameraExtension>>> extensions_;
    // The snapshot each stage walks, reused from frame to frame (none made while one is walked).
    std::vector<std::shared_ptr<CameraExtension>> running_;
    bool runningExtensions_ = false;
    int nextExtension_ = 1;
};

// Keeps the camera at a fixed height after the body stage (a top-down camera that follows the
// hero over ramps without bobbing). Needs a VirtualCamera on the same object.
class FixedHeightExtension : public Component {
public:
    float height = 10;  // world y, units

    void OnEnable() override;
    void OnDisable() override;

private:
    Handle<VirtualCamera> camera_;
    int extension_ = 0;
};

}  // namespace engine

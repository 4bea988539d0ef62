#pragma once
// The virtual camera rig. Each RigCamera describes a wish for the main camera (follow the
// hero with an offset, look at the boss, shake on a hit); the rig runs every enabled camera's
// pipeline each frame and the live one (highest priority; on a tie the most recently enabled)
// drives the output pose, optionally blending when the live camera changes. A camera's pipeline:
//   body   - with a follow target, move toward target + followOffset, damped per axis;
//            without one, stay at the camera's own position;
//   (extensions after the body stage, e.g. a height lock rewriting y)
//   aim    - with a look-at target, turn to face it; otherwise keep the camera's own rotation;
//   (extensions after aim)
//   noise  - add the noise profile's offsets, scaled by the amplitude and frequency gains;
//   (extensions after noise)
// Targets are plain positions the owner supplies every frame, so the rig knows no scene objects.
// Cameras are owned by the rig and reached through value ids that read invalid once destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/CameraNoise.h"
#include "engine/camera/CameraProjection.h"
#include "engine/math/Vector.h"

namespace engine {

// What a camera, or the rig's output, asks of the main camera this frame.
struct CameraState {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;
};

enum class CameraStage { Body, Aim, Noise };

// Runs after `stage` of a camera's pipeline and may rewrite the state (position, rotation, lens).
using CameraExtension = std::function<void(CameraStage stage, CameraState& state, float deltaTime)>;

// The authored camera. Fill from Defaults(); checked at creation.
struct VirtualCameraDef {
    std::string name;
    int priority = 10;
    bool enabled = true;
    Vector3 position;                 // the camera's own place, used without a follow target
    Vector3 rotationEuler;            // degrees; the camera's own rotation, used without a look-at
    float fieldOfView = 60;           // degrees, vertical
    Vector3 followOffset{0, 10, -10}; // world-space offset from the follow target
    Vector3 damping{1, 1, 1};         // seconds per axis to close most of a gap; 0 follows rigidly

    static VirtualCameraDef Defaults() { return {}; }
};

class RigCamera {
public:
    explicit RigCamera(const VirtualCameraDef& def);

    std::string name;
    int priority = 10;
    Vector3 position;       // own place without a follow target
    Quaternion rotation;    // own rotation without a look-at target
    float fieldOfView = 60;
    Vector3 followOffset;
    Vector3 damping;

    // Targets for this frame (the owner copies the target objects' positions in every frame).
    void SetFollowTarget(std::optional<Vector3> target) { follow_ = target; }
    void SetLookAtTarget(std::optional<Vector3> target) { lookAt_ = target; }
    std::optional<Vector3> FollowTarget() const { return follow_; }
    std::optional<Vector3> LookAtTarget() const { return lookAt_; }

    // The noise stage, added at run time with both gains at 1; replaces an existing profile.
    void AddNoise(NoiseProfile profile);
    void RemoveNoise() { noise_.reset(); }
    bool HasNoise() const { return noise_.has_value(); }
    // Gains of the noise stage (no effect without one). Amplitude scales the offsets, frequency
    // the speed at which the noise runs.
    void SetNoiseGains(float amplitudeGain, float frequencyGain);
    float AmplitudeGain() const { return amplitudeGain_; }
    float FrequencyGain() const { return frequencyGain_; }
    // The noise stage's offset this frame, in the camera's own frame.
    Vector3 NoiseOffset() const { return noiseOffset_; }

    // Adds a pipeline extension; returns its id for removal.
    int AddExtension(CameraExtension extension);
    void RemoveExtension(int id);

    // Places the camera without damping at the next update (after a teleport or when enabled).
    void Snap() { snap_ = true; }

    // Runs the pipeline for dt seconds.
    void UpdateState(float deltaTime);
    // The state of the last update.
    const CameraState& State() const { return state_; }

private:
    void RunExtensions(CameraStage stage, float dt);

    std::optional<Vector3> follow_;
    std::optional<Vector3> lookAt_;
    std::optional<NoiseProfile> noise_;
    float amplitudeGain_ = 1;
    float frequencyGain_ = 1;
    double noiseTime_ = 0;
    uint32_t noiseSeed_ = 0;
    Vector3 noiseOffset_;
    std::vector<std::pair<int, CameraExtension>> extensions_;
    int nextExtension_ = 1;
    bool snap_ = true;
    Vector3 bodyPosition_;  // damped body result, kept apart from what extensions and noise add
    CameraState state_;
};

// Value id of a camera in a rig; default-constructed ids are never valid.
struct VirtualCameraId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const VirtualCameraId&) const = default;
};

class VirtualCameraRig {
public:
    VirtualCameraRig() = default;
    VirtualCameraRig(const VirtualCameraRig&) = delete;
    VirtualCameraRig& operator=(const VirtualCameraRig&) = delete;

    // Creates a camera from a checked definition.
    VirtualCameraId Create(const VirtualCameraDef& def);
    // Removes a camera; its id and every copy of it read invalid afterwards.
    void Destroy(VirtualCameraId id);
    bool IsValid(VirtualCameraId id) const;
    // The camera, or null for an invalid id. Do not keep the pointer across frames.
    RigCamera* Get(VirtualCameraId id);
    const RigCamera* Get(VirtualCameraId id) const;

    // Enabling counts as the latest activation, which wins priority ties; it also snaps the
    // camera so it starts where its targets are.
    void SetEnabled(VirtualCameraId id, bool enabled);
    bool IsEnabled(VirtualCameraId id) const;

    // Seconds to blend when the live camera changes (0 cuts).
    float blendTime = 0;
    // The driver uses unscaled time (e.g. while the game is paused behind a supply crate).
    bool ignoreTimeScale = false;

    // Updates every enabled camera with the chosen clock, picks the live one, blends, and
    // stores the output.
    void Update(float scaledDeltaTime, float unscaledDeltaTime);

    // The live camera (invalid when none is enabled).
    VirtualCameraId Live() const { return live_; }
    bool IsBlending() const { return blendElapsed_ < blendDuration_; }
    // The main camera's pose and lens after the last Update.
    const CameraState& Output() const { return output_; }
    // Copies the output into the main camera.
    void ApplyTo(CameraProjection& camera) const;

private:
    struct Slot {
        std::unique_ptr<RigCamera> camera;
        uint32_t generation = 1;
        bool enabled = false;
        uint64_t activation = 0;
    };
    VirtualCameraId PickLive() const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint64_t activations_ = 0;
    VirtualCameraId live_;
    CameraState output_;
    CameraState blendFrom_;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
};

}  // namespace engine

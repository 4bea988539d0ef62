#pragma once
// Scene sensors. AreaDetector lists the colliders of some layers around a point at its own rate
// (not every frame) into one preallocated buffer and raises OnUpdate with the buffer and the
// count. QFieldOfView sweeps rays across an opening angle each frame, builds the visible-area fan
// for the mesh display on its object (blockers cut the rays short), and reports detectable
// objects coming into and going out of sight once each.

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshDisplay.h"
#include "kit/core/KitEvents.h"

namespace NorvoKit {

class AreaDetector : public engine::Component {
public:
    // Game seconds between detections.
    float detectionRate = 0.5f;
    float detectionRadius = 5;
    engine::Handle<engine::Transform> detectionCenter;
    // Size of the result buffer.
    int detectionMaxCount = 50;
    uint32_t detectionLayers = 0;
    bool activeByDefault = true;
    ColliderArrayIntEvent OnUpdate;

    // Run-time state: the buffer (ids, and the colliders they name), its valid entries.
    std::vector<engine::ColliderId> detectedColliders;
    std::vector<engine::Handle<engine::Collider>> detectedColliderHandles;
    int detectedCollidersCount = 0;
    double nextDetectionTime = 0;
    bool isActive = false;

    void Awake() override;
    void Update() override;
    void Activate() { isActive = true; }
    void Deactivate() { isActive = false; }
    // The next frame detects, whatever the rate.
    void ForceDetect();
    const std::vector<engine::ColliderId>& GetDetectedColliders() const { return detectedColliders; }
    // The collider of entry i of the last detection; null past the count or once it is gone.
    engine::Collider* GetDetectedCollider(int i) const;
    int GetDetectedCollidersCount() const { return detectedCollidersCount; }
    bool IsActive() const { return isActive; }

private:
    std::vector<engine::Collider*> scratch_;  // the query's output, used only inside a detection
};

class QFieldOfView : public engine::Component {
public:
    SceneObjectEvent OnSightEnter;
    SceneObjectEvent OnSightExit;
    uint32_t blocksVision = 0;
    uint32_t detectables = 0;
    // Opening angle, degrees.
    int fov = 90;
    float distance = 10;
    // Angle steps; rays + 1 rays are cast.
    int rays = 20;

    // Run-time state.
    uint32_t allDetectableLayers = 0;
    float angleStep = 0;
    engine::Handle<engine::MeshDisplay> fovMesh;
    std::vector<engine::Handle<engine::GameObject>> objectsInSight;

    void Start() override;
    void Update() override;
    void SetFOV(int value);
    void SetDistance(float value) { distance = value; }

private:
    // Buffers reused from frame to frame (the sweep's results are the same as fresh ones).
    std::vector<engine::Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<engine::Handle<engine::GameObject>> seen_;
};

}  // namespace NorvoKit

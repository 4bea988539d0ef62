/*
 * Two scene components that sense objects through physics queries and report them by events.
 * AreaDetector runs a sphere overlap at timed intervals into buffers sized in Awake, then
 * publishes the colliders with their count. QFieldOfView casts a fan of rays in every Update,
 * compares the objects hit with those of the previous update to raise enter and exit events, and
 * rebuilds a mesh of the visible area from the same rays. Its Start must run first, since it
 * derives the angle step and the combined layer mask that the rays use.
 */
#include "kit/core/SceneSensors.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"

namespace NorvoKit {

void AreaDetector::Awake() {
    isActive = activeByDefault;
    // The buffers get their size here, so a later change of detectionMaxCount does not resize
    // them. A negative count is treated as zero.
    const size_t size = static_cast<size_t>(std::max(0, detectionMaxCount));
    detectedColliders.assign(size, engine::ColliderId{});
    detectedColliderHandles.assign(size, {});
    scratch_.assign(size, nullptr);
    // The first detection comes one full interval after Awake unless ForceDetect is called.
    nextDetectionTime = engine::Time::TimeAsDouble() + detectionRate;
}

// Only makes the detection due: it happens in the next Update, and only while the detector is
// active.
void AreaDetector::ForceDetect() { nextDetectionTime = engine::Time::TimeAsDouble() - 1; }

engine::Collider* AreaDetector::GetDetectedCollider(int i) const {
    // The count is checked rather than the buffer size, because slots past it may still hold
    // results of an earlier, fuller detection.
    if (i < 0 || i >= detectedCollidersCount) return nullptr;
    return detectedColliderHandles[static_cast<size_t>(i)].Get();
}

void AreaDetector::Update() {
    if (!isActive) return;
    const double now = engine::Time::TimeAsDouble();
    if (now < nextDetectionTime) return;
    engine::Transform* center = detectionCenter ? detectionCenter.Get() : GetTransform();
    // An empty buffer skips the query and gives a count of zero, yet the event below is still
    // raised.
    const int found = scratch_.empty() ? 0
                                       : engine::Physics::OverlapSphere(center->Position(), detectionRadius, scratch_.data(),
                                                                        static_cast<int>(scratch_.size()), detectionLayers);
    detectedCollidersCount = found;
    for (int i = 0; i < found; ++i) {
        engine::Collider* c = scratch_[static_cast<size_t>(i)];
        detectedColliders[static_cast<size_t>(i)] = c ? c->PhysicsId() : engine::ColliderId{};
        detectedColliderHandles[static_cast<size_t>(i)] = engine::Handle<engine::Collider>(c);
        // Clears the raw pointer so that none is kept between detections; the handle and the id
        // carry the result onward.
        scratch_[static_cast<size_t>(i)] = nullptr;
    }
    // Set before the event is raised, so a listener that calls ForceDetect does not have its
    // request overwritten. Counting from now means intervals missed in a long frame are not made
    // up.
    nextDetectionTime = now + detectionRate;
    OnUpdate.Invoke(detectedColliders, detectedCollidersCount);
}

void QFieldOfView::Start() {
    angleStep = rays > 0 ? static_cast<float>(fov) / static_cast<float>(rays) : 0.0f;
    fovMesh = engine::Handle<engine::MeshDisplay>(GetComponent<engine::MeshDisplay>());
    // The first ray of each step uses this combined mask, so that one cast can meet either a
    // blocker or a detectable object.
    allDetectableLayers = blocksVision | detectables;
}

void QFieldOfView::SetFOV(int value) {
    fov = value;
    // The step depends on the angle and must change with it, or the fan would no longer span fov.
    angleStep = rays > 0 ? static_cast<float>(value) / static_cast<float>(rays) : 0.0f;
}

void QFieldOfView::Update() {
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    engine::Transform* t = GetTransform();
    const engine::Vector3 forward = t->Forward();
    // The facing as a compass angle about the vertical axis (0 along the world's forward).
    float h = engine::Vector3::Angle(engine::Vector3::Forward(), forward);
    // Angle gives 0 to 180 without a side; a negative y in the cross product means the object
    // faces left of forward, so 90 becomes 270.
    if (engine::Vector3::Cross(engine::Vector3::Forward(), forward).y < 0) h = 360 - h;

    const engine::Vector3 origin = t->Position();
    const int count = std::max(0, rays);
    // Vertex 0 stays at zero, the object's own position in local space and the tip of the fan; the
    // other count + 1 are the ray ends.
    vertices_.assign(static_cast<size_t>(count) + 2, engine::Vector3::Zero());
    triangles_.clear();
    seen_.clear();
    for (int i = 0; i <= count; ++i) {
        // Starts half the opening to the left: facing 0 with fov 90 and 3 steps, the rays go out
        // at -45, -15, 15 and 45 degrees.
        const float a = (h - static_cast<float>(fov) / 2 + angleStep * static_cast<float>(i)) * kDegToRad;
        const engine::Vector3 dir{std::sin(a), 0, std::cos(a)};
        float reach = distance;
        engine::PhysicsHit hit;
        if (engine::Physics::Raycast(origin, dir, distance, &hit, allDetectableLayers)) {
            engine::GameObject* o = hit.GetGameObject();
            const uint32_t layerBit = o ? engine::LayerMaskOf(o->Layer()) : 0;
            // Tested before blocksVision, so a layer in both masks counts as detectable.
            if (o && (layerBit & detectables)) {
                // Inside this block h is the object's handle and hides the facing angle of the
                // same name.
                engine::Handle<engine::GameObject> h(o);
                if (std::find(seen_.begin(), seen_.end(), h) == seen_.end()) seen_.push_back(h);
                // Adding the object at once keeps the other rays that hit it from raising the
                // event again.
                if (std::find(objectsInSight.begin(), objectsInSight.end(), h) == objectsInSight.end()) {
                    objectsInSight.push_back(h);
                    OnSightEnter.Invoke(o);
                }
                // A detectable object does not block sight: look on for a blocker along the ray.
                engine::PhysicsHit block;
                if (engine::Physics::Raycast(origin, dir, distance, &block, blocksVision)) reach = block.distance;
            } else if (layerBit & blocksVision) {
                reach = hit.distance;
            }
        }
        // Converted to local space, the space in which the tip at zero is the object itself.
        vertices_[static_cast<size_t>(i) + 1] = t->InverseTransformPoint(origin + dir * reach);
        // Each ray but the last forms a triangle with its successor: 3 steps give (0, 1, 2), (0,
        // 2, 3) and (0, 3, 4).
        if (i < count) {
            triangles_.push_back(0);
            triangles_.push_back(i + 1);
            triangles_.push_back(i + 2);
        }
    }
    // Whatever was in sight but was hit by no ray this time has left. An object destroyed
    // meanwhile has an empty handle and gets no exit event.
    for (const auto& o : objectsInSight)
        if (std::find(seen_.begin(), seen_.end(), o) == seen_.end())
            if (engine::GameObject* gone = o.Get()) OnSightExit.Invoke(gone);
    // Replaced only after the exit events, so the list must not be changed before that loop ends.
    objectsInSight = seen_;
    if (engine::MeshDisplay* display = fovMesh.Get()) {
        display->mesh.SetVertices(vertices_);
        display->mesh.SetTriangles(triangles_);
    }
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::AreaDetector) {
    using T = NorvoKit::AreaDetector;
    type.Name("NorvoKit.AreaDetector")
        .Base<engine::Component>()
        .Field("detectionRate", &T::detectionRate, "game seconds between detections")
        .Field("detectionRadius", &T::detectionRadius, "sphere radius")
        .Field("detectionCenter", &T::detectionCenter, "sphere centre (the object itself when unset)")
        .Field("detectionMaxCount", &T::detectionMaxCount, "size of the result buffer")
        .Field("detectionLayers", &T::detectionLayers, "layer mask of the colliders that count")
        .Field("activeByDefault", &T::activeByDefault)
        .Event("OnUpdate", &T::OnUpdate)
        .Method("Activate", &T::Activate)
        .Method("Deactivate", &T::Deactivate)
        .Method("ForceDetect", &T::ForceDetect);
}

ENGINE_REGISTER(NorvoKit::QFieldOfView) {
    using T = NorvoKit::QFieldOfView;
    // angleStep is not among the fields, as Start derives it from fov and rays.
    type.Name("NorvoKit.QFieldOfView")
        .Base<engine::Component>()
        .Field("blocksVision", &T::blocksVision, "layer mask of what stops sight")
        .Field("detectables", &T::detectables, "layer mask of the objects reported")
        .Field("fov", &T::fov, "opening angle, degrees")
        .Field("distance", &T::distance, "sight range")
        .Field("rays", &T::rays, "angle steps; rays + 1 rays are cast")
        .Event("OnSightEnter", &T::OnSightEnter)
        .Event("OnSightExit", &T::OnSightExit)
        .Method("SetFOV", &T::SetFOV)
        .Method("SetDistance", &T::SetDistance);
}

/*
 * Ties scene colliders to the run's physics world and turns their fields into shape definitions.
 * Enabling lists a collider with the physics service or switches it back on, disabling only
 * switches it off, and destruction removes it. Setters store the value and mark the service dirty,
 * leaving the world to catch up at the next query or step; the FillShape overrides then work the
 * object's scale into the sizes and the centre offset.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
// Absolute values keep a mirrored scale from losing: (-2, 1, 1) gives 2, not 1.
float Largest(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

// ---- Collider ----------------------------------------------------------------------------------

Rigidbody* Collider::AttachedRigidbody() const { return GetComponent<Rigidbody>(); }

int Collider::Layer() const { return GetGameObject() ? GetGameObject()->Layer() : 0; }

void Collider::SetCenter(Vector3 c) {
    center = c;
    MarkShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    // shapeChanged_ stays as it is, because the flag alone changes and the shape numbers do not.
    if (PhysicsService* s = PhysicsService::Find()) s->MarkDirty();
}

void Collider::Refresh() { MarkShapeChanged(); }

void Collider::MarkShapeChanged() {
    shapeChanged_ = true;
    if (PhysicsService* s = PhysicsService::Find()) s->MarkDirty();
}

void Collider::OnEnable() {
    PhysicsService* s = PhysicsService::Get();
    if (!s) return;
    // A negative index means the collider is not listed yet. OnDisable does not remove it, so a
    // later enable takes the other branch.
    if (serviceIndex_ < 0) s->Add(this);
    else s->SetColliderEnabled(this, true);
}

void Collider::OnDisable() {
    if (PhysicsService* s = PhysicsService::Find(); s && serviceIndex_ >= 0) s->SetColliderEnabled(this, false);
}

void Collider::OnDestroy() {
    // Find, not Get, so that destroying a collider cannot create a service. The index check skips
    // a collider that was never listed.
    if (PhysicsService* s = PhysicsService::Find(); s && serviceIndex_ >= 0) s->Remove(this);
}

// ---- shapes ------------------------------------------------------------------------------------

void SphereCollider::SetRadius(float r) {
    radius = r;
    MarkShapeChanged();
}

void SphereCollider::FillShape(ColliderDef& def, Vector3 scale) {
    def.shape = ColliderShape::Sphere;
    // A sphere cannot stretch, so at scale (1, 3, 2) a radius of 0.5 becomes 1.5. The centre keeps
    // the signed scale and follows a mirrored object.
    def.radius = radius * Largest(scale);
    def.center = Vector3::Scale(center, scale);
}

void BoxCollider::SetSize(Vector3 s) {
    size = s;
    MarkShapeChanged();
}

void BoxCollider::FillShape(ColliderDef& def, Vector3 scale) {
    def.shape = ColliderShape::Box;
    // Half extents must not turn negative under mirroring: size (2, 1, 1) at scale (-3, 1, 1)
    // gives (3, 0.5, 0.5).
    def.halfExtents = Vector3::Scale(size, Abs(scale)) * 0.5f;
    def.center = Vector3::Scale(center, scale);
}

void CapsuleCollider::SetRadius(float r) {
    radius = r;
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height = h;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction = axis;
    MarkShapeChanged();
}

void CapsuleCollider::FillShape(ColliderDef& def, Vector3 scale) {
    Vector3 s = Abs(scale);
    def.shape = ColliderShape::Capsule;
    def.center = Vector3::Scale(center, scale);
    // The height follows the scale of the capsule's own axis, the radius the larger of the other
    // two. Direction 1 with radius 0.5, height 2 and scale (2, 3, 1) gives radius 1 and height 6.
    switch (direction) {
        case 0:
            def.axis = CapsuleAxis::X;
            def.radius = radius * std::max(s.y, s.z);
            def.height = height * s.x;
            break;
        case 2:
            def.axis = CapsuleAxis::Z;
            def.radius = radius * std::max(s.x, s.y);
            def.height = height * s.z;
            break;
        // Takes direction 1 and also any value outside 0 to 2, so def is filled in every case.
        default:
            def.axis = CapsuleAxis::Y;
            def.radius = radius * std::max(s.x, s.z);
            def.height = height * s.y;
            break;
    }
}

void MeshCollider::FillShape(ColliderDef& def, Vector3 scale) {
    scaled_.clear();
    // The centre offset goes into each vertex before scaling, which is why def.center is not set
    // here.
    for (Vector3 v : vertices) scaled_.push_back(Vector3::Scale(v + center, scale));
    indices_.assign(triangles.begin(), triangles.end());  // a negative index becomes huge: refused
    def.shape = ColliderShape::TriangleMesh;
    // The definition views these member buffers, so they must stay unchanged until the world has
    // copied them.
    def.meshVertices = scaled_;
    def.meshIndices = indices_;
}

}  // namespace engine

// The shared fields are declared once here; the types below name this one as their base and list
// only their own.
ENGINE_REGISTER(engine::Collider) {
    type.Name("Engine.Collider")
        .Base<engine::Component>()
        .Field("center", &engine::Collider::center, "offset of the shape from the object's pivot, local units")
        .Field("isTrigger", &engine::Collider::isTrigger, "reports overlaps instead of pushing");
}
ENGINE_REGISTER(engine::SphereCollider) {
    type.Name("Engine.SphereCollider")
        .Base<engine::Collider>()
        .Field("radius", &engine::SphereCollider::radius, "local units, scaled by the largest axis");
}
ENGINE_REGISTER(engine::BoxCollider) {
    type.Name("Engine.BoxCollider")
        .Base<engine::Collider>()
        .Field("size", &engine::BoxCollider::size, "full lengths along the local axes");
}
ENGINE_REGISTER(engine::CapsuleCollider) {
    type.Name("Engine.CapsuleCollider")
        .Base<engine::Collider>()
        .Field("radius", &engine::CapsuleCollider::radius, "local units")
        .Field("height", &engine::CapsuleCollider::height, "tip to tip, local units")
        .Field("direction", &engine::CapsuleCollider::direction, "axis: 0 x, 1 y, 2 z");
}
ENGINE_REGISTER(engine::MeshCollider) {
    type.Name("Engine.MeshCollider")
        .Base<engine::Collider>()
        .Field("vertices", &engine::MeshCollider::vertices, "local positions")
        .Field("triangles", &engine::MeshCollider::triangles, "three vertex indices per triangle");
}

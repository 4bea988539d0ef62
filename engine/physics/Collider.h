#pragma once
// Colliders: the shapes scene objects occupy in the run's physics world. A collider follows its
// object's transform (position, rotation and scale), takes its object's layer, is found by
// queries while it is enabled on an active object, and leaves the world when it is destroyed.
// With a Rigidbody on the same object the physics step moves it instead and writes the object's
// transform back.
//
// Shape fields (radius, size, center...) are read when the collider enters the world and
// re-checked at every physics step; the setters apply a change before the next query.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Rigidbody;
class PhysicsService;

// The shared part of every collider: its offset from the object's pivot, its trigger flag and
// its link to the physics world (a ColliderId, never a pointer into the world).
class Collider : public Component {
public:
    // Offset of the shape's centre from the object's pivot, in the object's local units.
    Vector3 center{};
    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and never pushes anything.
    bool isTrigger = false;

    // The id in the physics world; null while the collider is not in it.
    ColliderId PhysicsId() const { return id_; }
    // The rigid body on the same object, or null.
    Rigidbody* AttachedRigidbody() const;
    // The layer the collider is on: its object's.
    int Layer() const;

    void SetCenter(Vector3 c);
    void SetTrigger(bool trigger);
    // Re-reads every field now (after editing fields directly, or a mesh's vertices).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Writes the shape into `def` for an object of the given world scale.
    virtual void FillShape(ColliderDef& def, Vector3 scale) = 0;
    // Level geometry that never moves and never carries a body (triangle meshes).
    virtual bool IsStaticGeometry() const { return false; }
    // Marks the shape changed so the next query or step rebuilds it.
    void MarkShapeChanged();

private:
    friend class PhysicsService;
    ColliderId id_{};
    int serviceIndex_ = -1;       // slot in the service's collider list; -1 when not listed
    ColliderDef applied_{};       // shape numbers the world holds (spans unused)
    Pose lastPose_{};             // the pose the world last got from, or wrote to, the transform
    int lastLayer_ = -1;
    bool lastTrigger_ = false;
    bool lastListener_ = false;   // the world's trigger listener flag
    bool shapeChanged_ = false;
};

// A sphere of `radius` around the centre; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void SetRadius(float r);

protected:
    void FillShape(ColliderDef& def, Vector3 scale) override;
};

// A box of `size` (full lengths along the object's local axes) around the centre.
class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};
    void SetSize(Vector3 s);

protected:
    void FillShape(ColliderDef& def, Vector3 scale) override;
};

// A capsule of `radius` and tip-to-tip `height` along `direction` (0 = x, 1 = y, 2 = z).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

protected:
    void FillShape(ColliderDef& def, Vector3 scale) override;
};

// Static level geometry as triangles in the object's local space (walls, ramps, the arena's
// rim). It never moves after it enters the world; call Refresh after changing the triangles.
class MeshCollider : public Collider {
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle

protected:
    void FillShape(ColliderDef& def, Vector3 scale) override;
    bool IsStaticGeometry() const override { return true; }

private:
    std::vector<Vector3> scaled_;    // the vertices the world copies at creation
    std::vector<uint32_t> indices_;
};

}  // namespace engine

#pragma once
// Value types of the physics world: collider ids, the definitions colliders and rigid bodies are
// created from, query results and the trigger and contact events a step reports.
// No physics-library type appears here; the world translates at its boundary.

#include <cstdint>
#include <span>

#include "engine/math/Vector.h"

namespace engine {

// A collider in one PhysicsWorld: slot index plus generation. It reads as stale once the collider
// is destroyed, also when the slot is reused. Index 0 is never a live slot, so a default id is null.
struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool operator==(const ColliderId&) const = default;
    // True for an id the world handed out (it may since have been destroyed: ask the world).
    constexpr bool IsValid() const { return index != 0; }
    // One 64-bit key per id, for maps and sorting.
    constexpr uint64_t Key() const { return (uint64_t(index) << 32) | generation; }
};

// Every layer of the game (the layer mask of a query that looks at everything).
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

enum class ColliderShape : uint8_t { Sphere, Box, Capsule, TriangleMesh };
enum class CapsuleAxis : uint8_t { X, Y, Z };

// Whether a query reports trigger colliders.
enum class TriggerQuery : uint8_t { Include, Ignore };

// What a collider is made of and where it is. Fill it from DefaultColliderDef() and change what
// differs; CreateCollider checks it and refuses bad sizes or non-finite numbers.
struct ColliderDef {
    ColliderShape shape = ColliderShape::Sphere;
    float radius = 0.5f;                  // sphere and capsule, units
    float height = 2.0f;                  // capsule, tip to tip; below 2 x radius it is a sphere
    CapsuleAxis axis = CapsuleAxis::Y;    // capsule
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box, half size along each local axis
    // Placement of the shape inside the collider's own frame (the object's pivot): the box's
    // centre and turn, or the centre of a sphere or capsule. Poses stay the object's pivot.
    Vector3 center{};
    Quaternion shapeRotation{};
    // Triangle mesh: vertices and three indices per triangle, copied at creation.
    std::span<const Vector3> meshVertices{};
    std::span<const uint32_t> meshIndices{};

    Vector3 position{};                   // pose of the collider's frame in the world
    Quaternion rotation{};
    uint64_t userData = 0;                // the owner's object id, handed back with every hit
    int layer = 0;                        // 0..31; the layer collision matrix decides contacts
    bool enabled = true;                  // disabled colliders are invisible to queries and contacts
    bool isTrigger = false;               // reports overlaps as trigger events, never pushes
    // Something on this collider's side hears its trigger events. A trigger pair is made only when
    // either collider has a listener: nobody would hear the events of the others.
    bool triggerListener = true;
    // Level geometry that never carries a rigid body. Triangle meshes are always static.
    bool isStatic = false;
};
ColliderDef DefaultColliderDef();

// A rigid body attached to a collider. Fill it from DefaultBodyDef().
struct BodyDef {
    float mass = 1.0f;                    // kg, > 0
    bool isKinematic = false;             // moved by game code only, pushes dynamic bodies
    bool useGravity = true;
    float linearDamping = 0.0f;           // 0..1, share of linear velocity lost per second (drag)
    float angularDamping = 0.05f;         // 0..1, share of angular velocity lost per second
    // Rotation locks per world axis; all three keep a character upright and unturned by hits.
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    // Keeps the body at its height: gravity, contacts and velocities never move it up or down
    // (a character on flat ground that must not be squeezed onto others or into the floor); a
    // pose set by game code still does.
    bool freezePositionY = false;
    Vector3 velocity{};                   // initial linear velocity, units per second
    Vector3 angularVelocity{};            // initial angular velocity, radians per second
};
BodyDef DefaultBodyDef();

// Where a collider's frame is in the world.
struct Pose {
    Vector3 position{};
    Quaternion rotation{};
};

// One hit of a ray, sphere cast or box cast: where the first contact is, the surface normal
// there, how far along the direction it lies, and which collider it touched.
struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
    ColliderId collider{};
    uint64_t userData = 0;
};

enum class PhysicsEventType : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// A trigger or contact change between two colliders, reported after a step; `a` is the one with
// the lower id. The user data is copied so that an exit for a collider destroyed since still
// names its owner.
struct PhysicsEvent {
    PhysicsEventType type = PhysicsEventType::TriggerEnter;
    ColliderId a{};
    ColliderId b{};
    uint64_t userDataA = 0;
    uint64_t userDataB = 0;
};

}  // namespace engine

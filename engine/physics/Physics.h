#pragma once
// Physics: the game's questions to the current run's physics world, in terms of components.
// Every query takes a 32-bit layer mask (bit N for layer N) and sees the world as it is now:
// objects moved earlier in the frame are found where they stand. Results name colliders through
// handles, or as Collider pointers valid until the end of the frame; a collider whose object is
// being destroyed is never returned. Bad input (a radius or distance <= 0, a null buffer, a
// capacity <= 0, a NaN or infinite number) gives 0 hits.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// The fixed layers of the game.
inline constexpr int kLootLayer = 7;    // collectible loot: mask 128
inline constexpr int kPlayerLayer = 8;  // the hero: mask 256
// The mask with only `layer` set.
constexpr uint32_t LayerMaskOf(int layer) { return 1u << layer; }

// One hit of a ray or a cast.
struct PhysicsHit {
    Vector3 point{};      // first contact, world units
    Vector3 normal{};     // surface normal there
    float distance = 0;   // along the direction from the origin
    Handle<Collider> collider;

    // The collider hit, or null once it is gone.
    Collider* GetCollider() const { return collider.Get(); }
    GameObject* GetGameObject() const;
    Transform* GetTransform() const;
    Rigidbody* GetRigidbody() const;
};

class Physics {
public:
    // Colliders overlapping the sphere into `results`; returns how many were written (at most
    // `capacity`, the excess dropped).
    static int OverlapSphere(Vector3 center, float radius, Collider** results, int capacity,
                             uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::Include);
    // Colliders overlapping the box of half size `halfExtents` turned by `rotation`.
    static int OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, Collider** results, int capacity,
                          uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::Include);
    // Colliders overlapping the capsule around the segment point0-point1.
    static int OverlapCapsule(Vector3 point0, Vector3 point1, float radius, Collider** results, int capacity,
                              uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::Include);

    // First collider along the ray within maxDistance; fills `hit`. Triggers are ignored unless asked.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, PhysicsHit* hit,
                        uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::Ignore);
    // Every collider along the ray, nearest first, into `results`; returns the count.
    static int RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, PhysicsHit* results, int capacity,
                          uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::Ignore);
    // First collider met by a sphere swept along `direction`; trigger colliders are ignored.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, PhysicsHit* hit,
                           uint32_t layerMask = kAllLayers);
    // First collider met by a box swept along `direction`; trigger colliders are ignored.
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rotation, Vector3 direction, float maxDistance,
                        PhysicsHit* hit, uint32_t layerMask = kAllLayers);

    // Gravity of the run's world, units per second squared; default (0, -9.81, 0).
    static void SetGravity(Vector3 gravity);
    static Vector3 Gravity();
    // Whether objects on the two layers touch (contacts and triggers); queries use their masks.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    // Pushes every moved transform to the world now (queries and steps do it themselves).
    static void SyncTransforms();
};

}  // namespace engine

#pragma once
// The physics world of a scene: colliders, rigid bodies, collision queries and the trigger and
// contact events of each fixed step.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

// PhysicsWorld holds every collider of a scene and answers the game's questions about them:
// what overlaps a sphere, box or capsule, what a ray or a swept sphere or box meets first. Game
// code moves colliders directly (SetPose) and queries see the move at once, in the same frame.
// Colliders may carry a rigid body that the fixed step (Step, 0.02 s) moves under gravity,
// forces and contacts; game code reads the result back with GetPose. After each step the world
// lists trigger enter / stay / exit and collision enter pairs for the caller to drain.
//
// Colliders are reached through ColliderId values; calls with a stale or null id change nothing
// (setters log a warning, getters return neutral values). Queries write into the caller's buffer and allocate nothing
// once the world has warmed up. Not thread-safe: one scene, one thread.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- colliders ---

    // Creates a collider; a bad definition logs a warning and returns a null id.
    ColliderId CreateCollider(const ColliderDef& def);
    // Removes the collider; its trigger pairs report exit at the next step.
    void DestroyCollider(ColliderId id);
    // True while the id names a live collider of this world.
    bool Exists(ColliderId id) const;
    // Number of live colliders.
    int ColliderCount() const;
    // Pairs the broadphase keeps this step: colliders whose bounds meet, whose layers collide and
    // that can touch or be heard (two plain static or kinematic colliders never pair, nor a
    // trigger and another collider when neither has a trigger listener).
    int BroadphasePairCount() const;

    // Moves the collider's frame. Queries see it at once; a kinematic collider moved between
    // steps pushes dynamic bodies as if it had travelled there during the step; a dynamic body
    // is teleported and keeps its velocity. Non-finite values are refused with a warning.
    void SetPose(ColliderId id, const Pose& pose);
    void SetPosition(ColliderId id, Vector3 position);
    // The collider's frame; for a dynamic body, where the last step left it.
    Pose GetPose(ColliderId id) const;

    void SetEnabled(ColliderId id, bool enabled);
    bool IsEnabled(ColliderId id) const;
    void SetTrigger(ColliderId id, bool isTrigger);
    bool IsTrigger(ColliderId id) const;
    // Layer 0..31; out-of-range layers are refused with a warning.
    void SetLayer(ColliderId id, int layer);
    int GetLayer(ColliderId id) const;
    // Whether something hears the collider's trigger events (see ColliderDef::triggerListener).
    // A change re-files the collider: a trigger pair it gains raises enter at the next step, one
    // it loses raises exit.
    void SetTriggerListener(ColliderId id, bool listener);
    bool HasTriggerListener(ColliderId id) const;
    void SetUserData(ColliderId id, uint64_t userData);
    uint64_t GetUserData(ColliderId id) const;

    // --- layers ---

    // Whether colliders on the two layers touch (contacts and trigger events). Queries ignore
    // the matrix: they use their own layer mask. Default: every layer collides with every layer.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;

    // --- queries ---
    // Each writes at most `capacity` results into `results` and returns how many it wrote; the
    // excess is dropped. Only colliders whose layer bit is in `layerMask` count. Bad input (a
    // radius or distance <= 0, a null buffer, capacity <= 0, a non-finite value, a zero
    // direction) returns 0.

    // Colliders overlapping the sphere. The order is no promise beyond this: the same calls on a
    // world give the same order (layer by layer from the lowest, each layer's colliders in the
    // order they were put in the world, one taken out leaving its place to the last one put in).
    int OverlapSphere(Vector3 center, float radius, ColliderId* results, int capacity,
                      uint32_t layerMask = kAllLayers,
                      TriggerQuery triggers = TriggerQuery::Include) const;
    // Colliders overlapping the box of the given half size turned by `rotation`.
    int OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, ColliderId* results,
                   int capacity, uint32_t layerMask = kAllLayers,
                   TriggerQuery triggers = TriggerQuery::Include) const;
    // Colliders overlapping the capsule around the segment point0-point1.
    int OverlapCapsule(Vector3 point0, Vector3 point1, float radius, ColliderId* results,
                       int capacity, uint32_t layerMask = kAllLayers,
                       TriggerQuery triggers = TriggerQuery::Include) const;

    // First collider along the ray within maxDistance; fills `hit` and returns true when one is
    // met. A collider that contains the origin is not reported.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                 uint32_t layerMask = kAllLayers,
                 TriggerQuery triggers = TriggerQuery::Ignore) const;
    // Every collider along the ray, one hit each, nearest first; with more than `capacity` the
    // nearest are kept.
    int RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* results,
                   int capacity, uint32_t layerMask = kAllLayers,
                   TriggerQuery triggers = TriggerQuery::Ignore) const;
    // First collider met by a sphere swept from `origin` along `direction` over maxDistance.
    // Colliders the sphere already overlaps at the start are not reported.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                    RaycastHit* hit, uint32_t layerMask = kAllLayers,
                    TriggerQuery triggers = TriggerQuery::Ignore) const;
    // The same for a box of the given half size turned by `rotation`.
    bool BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rotation, Vector3 direction,
                 float maxDistance, RaycastHit* hit, uint32_t layerMask = kAllLayers,
                 TriggerQuery triggers = TriggerQuery::Ignore) const;

    // --- rigid bodies ---

    // Gives the collider a rigid body (replacing any it had). Static colliders cannot carry
    // one; a bad definition is refused with a warning. Returns whether the body was attached.
    bool AttachBody(ColliderId id, const BodyDef& def);
    // Turns the collider back into a plain kinematic collider.
    void DetachBody(ColliderId id);
    bool HasBody(ColliderId id) const;
    // True for a body that the step moves (attached and not kinematic).
    bool IsDynamic(ColliderId id) const;

    void SetKinematic(ColliderId id, bool isKinematic);
    bool IsKinematic(ColliderId id) const;
    // kg, > 0.
    void SetMass(ColliderId id, float mass);
    float GetMass(ColliderId id) const;
    void SetUseGravity(ColliderId id, bool useGravity);
    bool UsesGravity(ColliderId id) const;
    void SetFreezeRotation(ColliderId id, bool x, bool y, bool z);
    // Holds the body at its height (see BodyDef::freezePositionY); a velocity set while held keeps
    // no vertical part.
    void SetFreezePositionY(ColliderId id, bool freeze);
    bool FreezesPositionY(ColliderId id) const;
    // Both 0..1, shares of velocity lost per second.
    void SetDamping(ColliderId id, float linear, float angular);

    // Units per second. Setting a non-finite velocity is refused with a warning.
    Vector3 GetVelocity(ColliderId id) const;
    bool SetVelocity(ColliderId id, Vector3 velocity);
    // Radians per second around each world axis.
    Vector3 GetAngularVelocity(ColliderId id) const;
    bool SetAngularVelocity(ColliderId id, Vector3 angularVelocity);
    // Newtons, applied through the centre of mass over the next step only.
    bool AddForce(ColliderId id, Vector3 force);
    // Newton-seconds through the centre of mass: the velocity changes by impulse / mass at once.
    bool AddImpulse(ColliderId id, Vector3 impulse);
    // Newton-metre-seconds around the centre of mass; frozen axes stay still.
    bool AddAngularImpulse(ColliderId id, Vector3 impulse);

    // --- simulation ---

    // Units per second squared; default (0, -9.81, 0).
    void SetGravity(Vector3 gravity);
    Vector3 GetGravity() const;
    // Advances the bodies by dt seconds (the fixed step, 0.02 s) and records the step's trigger
    // and contact events. A dt <= 0 or non-finite is refused with a warning.
    // Events: a trigger and any collider whose layers collide, either of them a trigger listener,
    // enter, stay each step and exit (also when either side is disabled or destroyed); a non-trigger pair with at least one
    // dynamic body raises collision enter once when it starts touching. Pairs are tested where
    // the colliders stood at the start of the step; two static colliders never pair.
    void Step(float dt);
    // Moves the events recorded since the last drain into `out` (replacing its contents). Swap
    // the same vector in every frame and no allocation happens once it has grown.
    void DrainEvents(std::vector<PhysicsEvent>& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

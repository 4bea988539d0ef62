#pragma once
// Rigidbody: makes the collider on the same object a body that the fixed physics step moves
// under gravity, forces and contacts; after each step the body's pose is written to the object's
// transform. A kinematic body follows its transform like a plain collider and pushes dynamic
// bodies out of its way. Without a collider on its object a rigid body does nothing.
//
// Fields set in data are applied when the body is made and re-checked at every physics step;
// the setters apply at once.

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class PhysicsService;

class Rigidbody : public Component {
public:
    float mass = 1.0f;             // kg, > 0
    bool useGravity = true;
    bool isKinematic = false;
    // Keeps the body upright and unturned by hits (all three rotation axes locked).
    bool freezeRotation = false;
    // Keeps the body at its height: gravity, contacts and velocities never move it up or down;
    // moving its transform still does (the hero on the arena's flat floor, lifted only by code).
    bool freezePositionY = false;
    float drag = 0.0f;             // 0..1, share of linear velocity lost per second
    float angularDrag = 0.05f;     // 0..1, share of angular velocity lost per second

    // The collider this body moves, or null.
    Collider* GetCollider() const;

    // Units per second. A NaN or infinite velocity is refused with a warning.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    // Radians per second around each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 angularVelocity);
    // Newtons through the centre of mass, over the next step only.
    void AddForce(Vector3 force);
    // Newton-seconds: the velocity changes by impulse / mass at once.
    void AddImpulse(Vector3 impulse);
    // Newton-metre-seconds around the centre of mass; frozen axes stay still.
    void AddAngularImpulse(Vector3 impulse);

    void SetMass(float kg);
    void SetUseGravity(bool on);
    void SetKinematic(bool kinematic);
    void SetFreezeRotation(bool freeze);
    void SetFreezePositionY(bool freeze);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class PhysicsService;
    BodyDef MakeDef() const;
    // The id of the collider carrying this body; false when it is not in the world.
    bool Linked(ColliderId& out) const;

    // What the world holds, to notice fields written directly.
    float appliedMass_ = 0;
    bool appliedGravity_ = true;
    bool appliedKinematic_ = false;
    bool appliedFreeze_ = false;
    bool appliedFreezeY_ = false;
    float appliedDrag_ = 0;
    float appliedAngularDrag_ = 0;
    // Velocities set before the body entered the world.
    Vector3 pendingVelocity_{};
    Vector3 pendingAngularVelocity_{};
};

}  // namespace engine

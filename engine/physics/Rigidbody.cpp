/*
 * Bridges a component's plain fields to a body held in the physics world, which is found through
 * the id of the collider on the same object. Nearly every operation first asks Linked whether that
 * body exists. If it does, the call goes straight to the world; if not, field values and
 * velocities stay in the component until MakeDef packs them into a body definition. Awake requests
 * the link and OnDestroy detaches the body.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsService.h"

namespace engine {

namespace {
// One bad component rejects the whole vector: (1, NaN, 0) is not finite.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Collider* Rigidbody::GetCollider() const { return GetComponent<Collider>(); }

BodyDef Rigidbody::MakeDef() const {
    // Starting from the defaults gives a value to whatever the lines below do not set.
    BodyDef d = DefaultBodyDef();
    d.mass = mass;
    d.useGravity = useGravity;
    d.isKinematic = isKinematic;
    // The single flag locks or frees all three rotation axes together.
    d.freezeRotationX = d.freezeRotationY = d.freezeRotationZ = freezeRotation;
    d.freezePositionY = freezePositionY;
    d.linearDamping = drag;
    d.angularDamping = angularDrag;
    // Carries over velocities set while there was no body to receive them.
    d.velocity = pendingVelocity_;
    d.angularVelocity = pendingAngularVelocity_;
    return d;
}

bool Rigidbody::Linked(ColliderId& out) const {
    PhysicsService* s = PhysicsService::Find();
    Collider* c = GetCollider();
    // The null tests must come first, since the later terms dereference both pointers. `out` is
    // written only on success, so callers must not use their id after a false result. A true
    // result also lets them use PhysicsService::Find() without testing it again.
    if (!s || !c || !c->PhysicsId().IsValid() || !s->World().HasBody(c->PhysicsId())) return false;
    out = c->PhysicsId();
    return true;
}

void Rigidbody::Awake() {
    PhysicsService* s = PhysicsService::Find();
    Collider* c = GetCollider();
    // The HasBody test keeps a collider that already carries a body from being linked a second
    // time. Without a valid collider id nothing happens here.
    if (s && c && c->PhysicsId().IsValid() && !s->World().HasBody(c->PhysicsId())) s->LinkBody(c);
}

void Rigidbody::OnDestroy() {
    ColliderId id;
    // Does nothing if the service, the collider or the body is already gone.
    if (Linked(id)) PhysicsService::Find()->World().DetachBody(id);
}

Vector3 Rigidbody::Velocity() const {
    ColliderId id;
    // Before linking, this reads back the value that SetVelocity stored.
    return Linked(id) ? PhysicsService::Find()->World().GetVelocity(id) : pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    ColliderId id;
    if (Linked(id)) {
        PhysicsService::Find()->World().SetVelocity(id, velocity);
    } else if (!Finite(velocity)) {
        Log::Warning("A rigid body's velocity must be finite; the new velocity is refused.", this);
    } else {
        // Checked above because this value is kept and later copied into the body definition. A
        // refused value leaves the previous pending one in place.
        pendingVelocity_ = velocity;
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    ColliderId id;
    return Linked(id) ? PhysicsService::Find()->World().GetAngularVelocity(id) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 angularVelocity) {
    ColliderId id;
    if (Linked(id)) {
        PhysicsService::Find()->World().SetAngularVelocity(id, angularVelocity);
    } else if (!Finite(angularVelocity)) {
        Log::Warning("A rigid body's angular velocity must be finite; the new value is refused.", this);
    } else {
        pendingAngularVelocity_ = angularVelocity;
    }
}

void Rigidbody::AddForce(Vector3 force) {
    ColliderId id;
    // Unlike a velocity, a force given while unlinked is dropped, not kept for later; the two
    // impulse calls behave the same way.
    if (Linked(id)) PhysicsService::Find()->World().AddForce(id, force);
}

void Rigidbody::AddImpulse(Vector3 impulse) {
    ColliderId id;
    if (Linked(id)) PhysicsService::Find()->World().AddImpulse(id, impulse);
}

void Rigidbody::AddAngularImpulse(Vector3 impulse) {
    ColliderId id;
    if (Linked(id)) PhysicsService::Find()->World().AddAngularImpulse(id, impulse);
}

void Rigidbody::SetMass(float kg) {
    // The field is written even when unlinked, so MakeDef can pick it up later. The applied copy
    // changes only once the world has been told: SetMass(5) on an unlinked body sets mass to 5 and
    // leaves appliedMass_ untouched. The setters below follow the same pattern.
    mass = kg;
    ColliderId id;
    if (Linked(id)) {
        PhysicsService::Find()->World().SetMass(id, kg);
        appliedMass_ = kg;
    }
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    ColliderId id;
    if (Linked(id)) {
        PhysicsService::Find()->World().SetUseGravity(id, on);
        appliedGravity_ = on;
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    ColliderId id;
    if (Linked(id)) {
        PhysicsService::Find()->World().SetKinematic(id, kinematic);
        appliedKinematic_ = kinematic;
    }
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation = freeze;
    ColliderId id;
    if (Linked(id)) {
        // One flag is passed for all three axes, matching what MakeDef does.
        PhysicsService::Find()->World().SetFreezeRotation(id, freeze, freeze, freeze);
        appliedFreeze_ = freeze;
    }
}

void Rigidbody::SetFreezePositionY(bool freeze) {
    freezePositionY = freeze;
    ColliderId id;
    if (Linked(id)) {
        PhysicsService::Find()->World().SetFreezePositionY(id, freeze);
        appliedFreezeY_ = freeze;
    }
}

}  // namespace engine

// Binds the public, data-editable fields to their names. The pending velocities and applied copies
// are left out because they are run-time state. The names are separate strings, so renaming a C++
// member does not rename its registered field.
ENGINE_REGISTER(engine::Rigidbody) {
    type.Name("Engine.Rigidbody")
        .Base<engine::Component>()
        .Field("mass", &engine::Rigidbody::mass, "kg, > 0")
        .Field("useGravity", &engine::Rigidbody::useGravity, "falls under the world's gravity")
        .Field("isKinematic", &engine::Rigidbody::isKinematic, "moved by game code only")
        .Field("freezeRotation", &engine::Rigidbody::freezeRotation, "keeps the body upright and unturned")
        .Field("freezePositionY", &engine::Rigidbody::freezePositionY,
               "keeps the body at its height: only moving its transform lifts or lowers it")
        .Field("drag", &engine::Rigidbody::drag, "0..1, share of velocity lost per second")
        .Field("angularDrag", &engine::Rigidbody::angularDrag, "0..1, share of angular velocity lost per second");
}

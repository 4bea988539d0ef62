// The physics world on Bullet: every collider is a btRigidBody (mass 0 and kinematic or static
// until a body is attached), filtered by layer through the broadphase group and mask, so one
// btDiscreteDynamicsWorld serves queries, bodies and trigger pairs alike.
// This file: creating and changing colliders, layers and rigid bodies.

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// The default values are the member initialisers in PhysicsTypes.h, so a changed default belongs
// there and reaches callers through these two functions.
ColliderDef DefaultColliderDef() { return ColliderDef{}; }
BodyDef DefaultBodyDef() { return BodyDef{}; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl type to
// delete it, and the header just declares it.
PhysicsWorld::~PhysicsWorld() = default;

// ---------------------------------------------------------------------------------------------
// Colliders

ColliderId PhysicsWorld::CreateCollider(const ColliderDef& def) {
    // Gives every failed check the same exit: a logged reason and a null id. All checks run before
    // a slot is taken, so a refused definition leaves the world as it was.
    auto refuse = [](const char* why) {
        Log::Warning(std::string("Physics: collider refused, ") + why);
        return ColliderId{};
    };
    btQuaternion rotation, shapeRotation;
    if (!Finite(def.position) || !ToBtRotation(def.rotation, &rotation))
        return refuse("pose must be finite");
    if (!Finite(def.center) || !ToBtRotation(def.shapeRotation, &shapeRotation))
        return refuse("shape centre and rotation must be finite");
    if (def.layer < 0 || def.layer > 31) return refuse("layer must be 0..31");

    // The slot is filled in a local first and moved into the table once the shape is accepted; an
    // early return simply frees whatever shape was begun.
    Impl::Slot fresh;
    fresh.kind = def.shape;
    switch (def.shape) {
        case ColliderShape::Sphere:
            if (!Positive(def.radius)) return refuse("radius must be a positive finite number");
            fresh.radius = def.radius;
            fresh.shape = std::make_unique<btSphereShape>(def.radius);
            break;
        case ColliderShape::Box:
            if (!Positive(def.halfExtents.x) || !Positive(def.halfExtents.y) || !Positive(def.halfExtents.z))
                return refuse("box half extents must be positive finite numbers");
            fresh.halfExtents = ToBt(def.halfExtents);
            fresh.shape = std::make_unique<btBoxShape>(fresh.halfExtents);
            break;
        case ColliderShape::Capsule: {
            if (!Positive(def.radius)) return refuse("radius must be a positive finite number");
            if (!Finite(def.height) || def.height < 0) return refuse("capsule height must be a finite number >= 0");
            // Bullet measures a capsule between the centres of its two end spheres, not tip to
            // tip, so both radii come off. Radius 0.5 and height 2 give inner 1 and halfSegment
            // 0.5; height 0.8 would give -0.2, which is clamped to 0 and leaves a sphere of radius
            // 0.5.
            float inner = std::max(0.0f, def.height - 2.0f * def.radius);
            fresh.radius = def.radius;
            fresh.halfSegment = inner * 0.5f;
            // Stored as a number in enum order: X is 0, Y is 1, Z is 2. Bullet has a separate
            // class for X and Z, while the plain btCapsuleShape stands along Y.
            fresh.axis = int(def.axis);
            if (def.axis == CapsuleAxis::X) fresh.shape = std::make_unique<btCapsuleShapeX>(def.radius, inner);
            else if (def.axis == CapsuleAxis::Z) fresh.shape = std::make_unique<btCapsuleShapeZ>(def.radius, inner);
            else fresh.shape = std::make_unique<btCapsuleShape>(def.radius, inner);
            break;
        }
        case ColliderShape::TriangleMesh: {
            const auto& v = def.meshVertices;
            const auto& ix = def.meshIndices;
            // The range test also covers an empty vertex list, since with no vertices every index
            // is out of range. It has to pass before the loop below uses the indices to read the
            // vertices unchecked.
            if (ix.empty() || ix.size() % 3 != 0 ||
                std::any_of(ix.begin(), ix.end(), [&](uint32_t i) { return i >= v.size(); }))
                return refuse("triangle mesh needs indices in threes that name its vertices");
            if (!std::all_of(v.begin(), v.end(), [](Vector3 p) { return Finite(p); }))
                return refuse("triangle mesh vertices must be finite");
            // The flags ask for 32-bit indices and three-component vertices. The false passed to
            // addTriangle skips the search for duplicate vertices, so each triangle stores its own
            // three corners.
            fresh.mesh = std::make_unique<btTriangleMesh>(true, false);
            for (size_t i = 0; i < ix.size(); i += 3)
                fresh.mesh->addTriangle(ToBt(v[ix[i]]), ToBt(v[ix[i + 1]]), ToBt(v[ix[i + 2]]), false);
            // The shape reads the triangles through this pointer and makes no copy, so the slot
            // must keep the mesh as long as the shape. Moving the slot is fine: the unique_ptr
            // changes hands but the mesh stays at its address.
            fresh.shape = std::make_unique<btBvhTriangleMeshShape>(fresh.mesh.get(), true);
            break;
        }
        default:
            return refuse("unknown shape");
    }
    // Placement of the shape relative to the object's pivot. It is multiplied in whenever a pose
    // goes to Bullet and divided out again in GetPose.
    fresh.offset = btTransform(shapeRotation, ToBt(def.center));
    fresh.userData = def.userData;
    fresh.layer = def.layer;
    fresh.enabled = def.enabled;
    fresh.trigger = def.isTrigger;
    fresh.triggerListener = def.triggerListener;
    fresh.isStatic = def.isStatic || def.shape == ColliderShape::TriangleMesh;

    uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
        // The generation left by DestroyCollider must survive the overwrite on the next line, or
        // an old id for this slot could match the new collider. If slot 5 was destroyed at
        // generation 3, it holds 4, and the new id is (5, 4) while (5, 3) stays stale.
        fresh.generation = impl_->slots[index].generation;
        impl_->slots[index] = std::move(fresh);
    } else {
        index = uint32_t(impl_->slots.size());
        impl_->slots.push_back(std::move(fresh));
    }
    Impl::Slot& s = impl_->slots[index];
    s.alive = true;
    // Mass 0 and no motion state: the body starts out immovable, and its transform is written and
    // read directly on the body. A mass comes later, through AttachBody.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get(), btVector3(0, 0, 0));
    s.body = std::make_unique<btRigidBody>(info);
    // The slot number travels on the Bullet object, so code that is handed a body by Bullet can
    // get back to its slot.
    s.body->setUserIndex(int(index));
    // The offset applies first, in the collider's own frame, then the pose. An unrotated collider
    // at (10, 0, 0) with its centre at (0, 1, 0) puts the Bullet body at (10, 1, 0).
    btTransform world = impl_->PoseTransform(ToBt(def.position), rotation) * s.offset;
    s.body->setWorldTransform(world);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms.
    // Starting them equal keeps a new collider from seeming to have raced in from the origin.
    s.body->setInterpolationWorldTransform(world);
    impl_->Refresh(s);
    ++impl_->liveCount;
    return impl_->IdOf(index);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl::Slot* s = impl_->Find(id);
    if (!s) return;
    // Has to come before the slot is reset: the Bullet world holds plain pointers to the body and
    // shape that the reset frees.
    impl_->RemoveFromWorld(*s);
    // Raising the generation is what turns every id handed out for this collider stale. After
    // 0xFFFFFFFF the sum wraps to 0 and is moved on to 1, so a reused slot does not get generation
    // 0.
    uint32_t generation = s->generation + 1;
    if (generation == 0) generation = 1;
    *s = Impl::Slot{};
    s->generation = generation;
    impl_->freeSlots.push_back(id.index);
    --impl_->liveCount;
}

bool PhysicsWorld::Exists(ColliderId id) const { return impl_->Find(id) != nullptr; }
int PhysicsWorld::ColliderCount() const { return impl_->liveCount; }

int PhysicsWorld::BroadphasePairCount() const {
    return impl_->world.getPairCache()->getNumOverlappingPairs();
}

void PhysicsWorld::SetPose(ColliderId id, const Pose& pose) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s) return;
    btQuaternion rotation;
    // A bad position or rotation refuses the whole pose, and the collider stays where it was.
    if (!Finite(pose.position) || !ToBtRotation(pose.rotation, &rotation)) {
        Log::Warning("Physics: pose refused, not finite");
        return;
    }
    btTransform world = impl_->PoseTransform(ToBt(pose.position), rotation) * s->offset;
    btRigidBody* body = s->body.get();
    body->setWorldTransform(world);
    // A kinematic collider keeps its previous transform so the step infers its velocity.
    if (impl_->Dynamic(*s) || s->isStatic) body->setInterpolationWorldTransform(world);
    // Refreshes the bounds in the broadphase right away, which is how queries in the same frame
    // find the collider at its new place. A collider outside the world has no broadphase entry to
    // update.
    if (s->inWorld) impl_->world.updateSingleAabb(body);
}

void PhysicsWorld::SetPosition(ColliderId id, Vector3 position) {
    // Reads the current pose to keep the rotation. With a stale id GetPose quietly returns a
    // default pose, and SetPose then logs the warning.
    Pose pose = GetPose(id);
    pose.position = position;
    SetPose(id, pose);
}

Pose PhysicsWorld::GetPose(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    if (!s) return {};
    // Undoes the product made in SetPose: world = frame * offset, so frame = world *
    // inverse(offset). A body at (10, 1, 0) with centre (0, 1, 0) and no rotation reads back as
    // (10, 0, 0).
    btTransform frame = s->body->getWorldTransform() * s->offset.inverse();
    return {FromBt(frame.getOrigin()), FromBt(frame.getRotation())};
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    // An unchanged value returns early because Refresh re-files the collider and makes the
    // broadphase rebuild its pairs. The trigger, listener and layer setters do the same.
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    impl_->Refresh(*s);
}
bool PhysicsWorld::IsEnabled(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->enabled;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s || s->trigger == isTrigger) return;
    s->trigger = isTrigger;
    impl_->Refresh(*s);
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->trigger;
}

void PhysicsWorld::SetTriggerListener(ColliderId id, bool listener) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s || s->triggerListener == listener) return;
    s->triggerListener = listener;
    impl_->Refresh(*s);
}
bool PhysicsWorld::HasTriggerListener(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->triggerListener;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s) return;
    if (layer < 0 || layer > 31) {
        Log::Warning("Physics: layer refused, must be 0..31");
        return;
    }
    if (s->layer == layer) return;
    s->layer = layer;
    impl_->Refresh(*s);
}
int PhysicsWorld::GetLayer(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    // 0 is also a real layer, so a caller that must tell a stale id from layer 0 has to ask
    // Exists.
    return s ? s->layer : 0;
}

void PhysicsWorld::SetUserData(ColliderId id, uint64_t userData) {
    // No Refresh here, as the user data plays no part in layers, pairs or contacts.
    if (Impl::Slot* s = impl_->FindOrWarn(id)) s->userData = userData;
}
uint64_t PhysicsWorld::GetUserData(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s ? s->userData : 0;
}

// ---------------------------------------------------------------------------------------------
// Layers

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Warning("Physics: layer refused, must be 0..31");
        return;
    }
    auto& masks = impl_->layerMasks;
    // Reading one direction is enough because the masks are kept symmetric: both branches below
    // change the bit on both sides. Parting layers 3 and 8 clears bit 8 in masks[3] and bit 3 in
    // masks[8]. With layerA equal to layerB the same bit is written twice, to the same effect.
    if (GetLayerCollision(layerA, layerB) == collide) return;
    if (collide) {
        masks[size_t(layerA)] |= 1u << layerB;
        masks[size_t(layerB)] |= 1u << layerA;
    } else {
        masks[size_t(layerA)] &= ~(1u << layerB);
        masks[size_t(layerB)] &= ~(1u << layerA);
    }
    // Re-file the colliders of both layers so the broadphase rebuilds their pairs.
    for (Impl::Slot& s : impl_->slots)
        if (s.alive && (s.layer == layerA || s.layer == layerB)) impl_->Refresh(s);
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    // Also guards the line below: a layer outside 0..31 would read past the masks or shift by an
    // undefined amount.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (impl_->layerMasks[size_t(layerA)] & (1u << layerB)) != 0;
}


// ---------------------------------------------------------------------------------------------
// Rigid bodies

bool PhysicsWorld::AttachBody(ColliderId id, const BodyDef& def) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s) return false;
    // Every check comes before the first field is written, so a refused definition leaves an
    // earlier body untouched.
    auto refuse = [](const char* why) {
        Log::Warning(std::string("Physics: body refused, ") + why);
        return false;
    };
    if (s->isStatic) return refuse("static colliders cannot carry a rigid body");
    if (!Positive(def.mass)) return refuse("mass must be a positive finite number");
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
    // and the negation turns that into a refusal.
    if (!(def.linearDamping >= 0 && def.linearDamping <= 1) || !(def.angularDamping >= 0 && def.angularDamping <= 1))
        return refuse("damping must be in 0..1");
    if (!Finite(def.velocity) || !Finite(def.angularVelocity)) return refuse("velocity must be finite");
    s->hasBody = true;
    s->kinematic = def.isKinematic;
    s->mass = def.mass;
    s->useGravity = def.useGravity;
    s->linearDamping = def.linearDamping;
    s->angularDamping = def.angularDamping;
    s->freeze[0] = def.freezeRotationX;
    s->freeze[1] = def.freezeRotationY;
    s->freeze[2] = def.freezeRotationZ;
    s->freezeY = def.freezePositionY;
    impl_->Refresh(*s);
    // Velocities go in after Refresh has applied the new body settings. A kinematic body takes
    // none from the definition, since its velocity comes from how game code moves it. With the
    // height frozen, (3, -2, 1) becomes (3, 0, 1).
    if (!def.isKinematic) {
        s->body->setLinearVelocity(ToBt(def.freezePositionY ? Vector3{def.velocity.x, 0, def.velocity.z} : def.velocity));
        s->body->setAngularVelocity(ToBt(def.angularVelocity));
    }
    return true;
}

void PhysicsWorld::DetachBody(ColliderId id) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s || !s->hasBody) return;
    // Mass, damping and freeze values stay in the slot but no longer count: the getters test
    // hasBody first, and the next AttachBody overwrites them.
    s->hasBody = false;
    s->kinematic = false;
    impl_->Refresh(*s);
}

bool PhysicsWorld::HasBody(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->hasBody;
}
bool PhysicsWorld::IsDynamic(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && impl_->Dynamic(*s);
}

void PhysicsWorld::SetKinematic(ColliderId id, bool isKinematic) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s || s->kinematic == isKinematic) return;
    s->kinematic = isKinematic;
    impl_->Refresh(*s);
}
bool PhysicsWorld::IsKinematic(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->hasBody && s->kinematic;
}

void PhysicsWorld::SetMass(ColliderId id, float mass) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return;
    if (!Positive(mass)) {
        Log::Warning("Physics: mass refused, must be a positive finite number");
        return;
    }
    // Kept in the slot for a kinematic body as well, so GetMass reports it. Bullet is not told
    // then, because setMassProps with a mass above 0 would clear the body's static flag.
    s->mass = mass;
    if (!impl_->Dynamic(*s)) return;
    btVector3 inertia(0, 0, 0);
    // Inertia depends on shape and mass, so it is computed anew; a sphere of radius 0.5 and mass
    // 10 gets 0.4 * 10 * 0.25 = 1 per axis. setMassProps stores it in the body's local frame, and
    // updateInertiaTensor then brings the world-space tensor in line for the next torque.
    s->shape->calculateLocalInertia(mass, inertia);
    s->body->setMassProps(mass, inertia);
    s->body->updateInertiaTensor();
}
float PhysicsWorld::GetMass(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->hasBody ? s->mass : 0.0f;
}

void PhysicsWorld::SetUseGravity(ColliderId id, bool useGravity) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s || s->useGravity == useGravity) return;
    s->useGravity = useGravity;
    impl_->Refresh(*s);
}
bool PhysicsWorld::UsesGravity(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->hasBody && s->useGravity;
}

void PhysicsWorld::SetFreezeRotation(ColliderId id, bool x, bool y, bool z) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return;
    s->freeze[0] = x;
    s->freeze[1] = y;
    s->freeze[2] = z;
    // A locked axis gets factor 0 and a free one 1: (true, false, true) gives (0, 1, 0), so torque
    // turns the body around y alone.
    if (impl_->Dynamic(*s)) s->body->setAngularFactor(btVector3(x ? 0 : 1, y ? 0 : 1, z ? 0 : 1));
}

void PhysicsWorld::SetFreezePositionY(ColliderId id, bool freeze) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s || s->freezeY == freeze) return;
    s->freezeY = freeze;
    if (!impl_->Dynamic(*s)) return;
    s->body->setLinearFactor(btVector3(1, freeze ? 0 : 1, 1));
    // The linear factor scales forces and impulses but not a velocity the body already has, so a
    // falling body would go on falling without this. The horizontal part is kept.
    if (freeze) {
        btVector3 v = s->body->getLinearVelocity();
        s->body->setLinearVelocity(btVector3(v.x(), 0, v.z()));
    }
}
bool PhysicsWorld::FreezesPositionY(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->hasBody && s->freezeY;
}

void PhysicsWorld::SetDamping(ColliderId id, float linear, float angular) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return;
    // One bad value refuses both, NaN included, so the pair changes together or not at all.
    if (!(linear >= 0 && linear <= 1) || !(angular >= 0 && angular <= 1)) {
        Log::Warning("Physics: damping refused, must be in 0..1");
        return;
    }
    s->linearDamping = linear;
    s->angularDamping = angular;
    if (impl_->Dynamic(*s)) s->body->setDamping(linear, angular);
}

Vector3 PhysicsWorld::GetVelocity(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    // This is the velocity of the Bullet body's origin, which sits at the shape's centre. With an
    // offset centre and some spin, the object's pivot moves at a different velocity.
    return s && s->hasBody ? FromBt(s->body->getLinearVelocity()) : Vector3{};
}

bool PhysicsWorld::SetVelocity(ColliderId id, Vector3 velocity) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return false;
    if (!Finite(velocity)) {
        Log::Warning("Physics: velocity refused, not finite");
        return false;
    }
    // Bullet's setter takes the velocity as given, without applying the linear factor, so the
    // frozen height has to be respected here.
    if (s->freezeY) velocity.y = 0;
    s->body->setLinearVelocity(ToBt(velocity));
    return true;
}

Vector3 PhysicsWorld::GetAngularVelocity(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->hasBody ? FromBt(s->body->getAngularVelocity()) : Vector3{};
}

bool PhysicsWorld::SetAngularVelocity(ColliderId id, Vector3 angularVelocity) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return false;
    if (!Finite(angularVelocity)) {
        Log::Warning("Physics: angular velocity refused, not finite");
        return false;
    }
    s->body->setAngularVelocity(ToBt(angularVelocity));
    return true;
}

bool PhysicsWorld::AddForce(ColliderId id, Vector3 force) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return false;
    if (!Finite(force)) {
        Log::Warning("Physics: force refused, not finite");
        return false;
    }
    // Forces add up until the next step uses them. A kinematic body ignores the force and the call
    // still returns true: the result says the request was valid, not that anything moved.
    if (impl_->Dynamic(*s)) s->body->applyCentralForce(ToBt(force));
    return true;
}

bool PhysicsWorld::AddImpulse(ColliderId id, Vector3 impulse) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return false;
    if (!Finite(impulse)) {
        Log::Warning("Physics: impulse refused, not finite");
        return false;
    }
    // An impulse of (0, 6, 0) on a mass of 2 adds 3 units per second upward; with the height
    // frozen the linear factor of 0 cancels it.
    if (impl_->Dynamic(*s)) s->body->applyCentralImpulse(ToBt(impulse));
    return true;
}

bool PhysicsWorld::AddAngularImpulse(ColliderId id, Vector3 impulse) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return false;
    if (!Finite(impulse)) {
        Log::Warning("Physics: angular impulse refused, not finite");
        return false;
    }
    // The change in spin depends on the inertia set with the mass, and the angular factor removes
    // the part around locked axes.
    if (impl_->Dynamic(*s)) s->body->applyTorqueImpulse(ToBt(impulse));
    return true;
}

}  // namespace engine

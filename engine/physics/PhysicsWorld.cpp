// The physics world on Bullet: every collider is a btRigidBody (mass 0 and kinematic or static
// until a body is attached), filtered by layer through the broadphase group and mask, so one
// btDiscreteDynamicsWorld serves queries, bodies and trigger pairs alike.

#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

ColliderDef DefaultColliderDef() { return ColliderDef{}; }
BodyDef DefaultBodyDef() { return BodyDef{}; }

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(Quaternion q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Unit quaternion for Bullet; false for one that cannot be normalised.
bool ToBtRotation(Quaternion q, btQuaternion* out) {
    if (!Finite(q)) return false;
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(len2 > 1e-12f)) return false;
    float inv = 1.0f / std::sqrt(len2);
    *out = btQuaternion(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
    return true;
}
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Squared distance from point p to segment ab.
btScalar SqrDistancePointSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
    return (a + ab * t - p).length2();
}

// Squared distance between segments p1q1 and p2q2 (closest points of two segments).
btScalar SqrDistanceSegmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                   const btVector3& q2) {
    const btScalar eps = btScalar(1e-9);
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= eps && e <= eps) return r.length2();
    if (a <= eps) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        btScalar c = d1.dot(r);
        if (e <= eps) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            btScalar b = d1.dot(d2);
            btScalar denom = a * e - b * b;
            s = denom > eps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from a point to a box given by its transform and half extents.
btScalar SqrDistancePointBox(const btVector3& p, const btTransform& box, const btVector3& half) {
    btVector3 local = box.invXform(p);
    btVector3 clamped(btClamped(local.x(), -half.x(), half.x()),
                      btClamped(local.y(), -half.y(), half.y()),
                      btClamped(local.z(), -half.z(), half.z()));
    return (local - clamped).length2();
}

// Collision flags this world manages on each body; the rest are left as Bullet keeps them.
constexpr int kManagedFlags = btCollisionObject::CF_STATIC_OBJECT |
                              btCollisionObject::CF_KINEMATIC_OBJECT |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE;

// Skips narrow-phase work for pairs that can raise no event and need no response: two
// colliders that are both static or kinematic and neither a trigger (enemies walking into each
// other on navigation would otherwise cost a contact test per pair and step).
class ArenaDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() &&
            a->hasContactResponse() && b->hasContactResponse())
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    // One collider and, when attached, its body's settings. Slot 0 is never used.
    struct Slot {
        uint32_t generation = 1;
        bool alive = false;
        bool inWorld = false;
        std::unique_ptr<btTriangleMesh> mesh;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> body;
        ColliderShape kind = ColliderShape::Sphere;
        btScalar radius = 0;
        btScalar halfSegment = 0;  // capsule: half the length of its inner segment
        int axis = 1;              // capsule axis index
        btVector3 halfExtents{0, 0, 0};
        btTransform offset = btTransform::getIdentity();  // shape frame inside the collider frame
        uint64_t userData = 0;
        int layer = 0;
        bool enabled = true;
        bool trigger = false;
        bool isStatic = false;
        bool hasBody = false;
        bool kinematic = false;
        float mass = 1.0f;
        bool useGravity = true;
        bool freeze[3] = {false, false, false};
        float linearDamping = 0.0f;
        float angularDamping = 0.05f;
    };

    // A touching pair of colliders as the last step saw it.
    struct Pair {
        uint64_t keyA = 0, keyB = 0;  // keyA < keyB
        ColliderId a{}, b{};
        uint64_t userA = 0, userB = 0;
        bool trigger = false;
        bool SameAs(const Pair& o) const { return keyA == o.keyA && keyB == o.keyB && trigger == o.trigger; }
        bool operator<(const Pair& o) const {
            if (keyA != o.keyA) return keyA < o.keyA;
            if (keyB != o.keyB) return keyB < o.keyB;
            return trigger < o.trigger;
        }
    };

    // The query shape of an overlap, in world space.
    struct OverlapShape {
        ColliderShape kind = ColliderShape::Sphere;  // Sphere, Box or Capsule
        btVector3 center{0, 0, 0};                    // sphere centre
        btScalar radius = 0;                          // sphere and capsule
        btVector3 p0{0, 0, 0}, p1{0, 0, 0};           // capsule segment
        btTransform box = btTransform::getIdentity();
        btVector3 halfExtents{0, 0, 0};
        btCollisionObject* object = nullptr;          // the same shape for Bullet's pair test
    };

    btDefaultCollisionConfiguration config;
    ArenaDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int liveCount = 0;
    std::array<uint32_t, 32> layerMasks;  // per layer: the layers it collides with

    std::vector<Pair> previousPairs;
    std::vector<Pair> currentPairs;
    std::vector<PhysicsEvent> events;
    btNodeStack nodeStack;  // reused by every overlap query

    Impl() {
        layerMasks.fill(kAllLayers);
        slots.emplace_back();  // slot 0: the null id
        world.setGravity(btVector3(0, btScalar(-9.81), 0));
        // Poses are set by game code between steps; refresh every moved box at each step.
        world.setForceUpdateAllAabbs(true);
    }

    ~Impl() {
        for (Slot& s : slots)
            if (s.inWorld) world.removeRigidBody(s.body.get());
    }

    Slot* Find(ColliderId id) {
        if (id.index == 0 || id.index >= slots.size()) return nullptr;
        Slot& s = slots[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    Slot* FindOrWarn(ColliderId id) {
        Slot* s = Find(id);
        if (!s) Log::Warning("Physics: collider id is stale or null");
        return s;
    }
    Slot* FindBodyOrWarn(ColliderId id) {
        Slot* s = FindOrWarn(id);
        if (s && !s->hasBody) {
            Log::Warning("Physics: collider has no rigid body");
            return nullptr;
        }
        return s;
    }
    ColliderId IdOf(uint32_t index) const { return {index, slots[index].generation}; }
    const Slot& SlotOf(const btCollisionObject* obj) const { return slots[size_t(obj->getUserIndex())]; }

    bool Dynamic(const Slot& s) const { return s.hasBody && !s.kinematic; }

    // Applies the slot's motion kind, trigger flag and body settings to its Bullet body.
    // The body must be out of the world (flags decide how Bullet files it).
    void ApplyBodySettings(Slot& s) {
        btRigidBody* body = s.body.get();
        if (Dynamic(s)) {
            btVector3 inertia(0, 0, 0);
            s.shape->calculateLocalInertia(s.mass, inertia);
            body->setMassProps(s.mass, inertia);
        } else {
            body->setMassProps(0, btVector3(0, 0, 0));
        }
        int flags = body->getCollisionFlags() & ~kManagedFlags;
        if (s.isStatic) flags |= btCollisionObject::CF_STATIC_OBJECT;
        else if (!Dynamic(s)) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body->setCollisionFlags(flags);
        if (s.isStatic) {
            body->forceActivationState(ISLAND_SLEEPING);
        } else {
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        if (Dynamic(s)) {
            body->setDamping(s.linearDamping, s.angularDamping);
            body->setAngularFactor(btVector3(s.freeze[0] ? 0 : 1, s.freeze[1] ? 0 : 1, s.freeze[2] ? 0 : 1));
            if (s.useGravity) {
                body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(world.getGravity());
            } else {
                body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
            }
        } else {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setDamping(0, 0);
            body->setAngularFactor(1);
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        body->updateInertiaTensor();
    }

    void RemoveFromWorld(Slot& s) {
        if (!s.inWorld) return;
        world.removeRigidBody(s.body.get());
        s.inWorld = false;
    }

    // (Re)files the collider with Bullet after a change of kind, layer, trigger flag or state.
    void Refresh(Slot& s) {
        RemoveFromWorld(s);
        ApplyBodySettings(s);
        if (!s.enabled) return;
        // No velocity is inferred from a move made while out of the world.
        s.body->setInterpolationWorldTransform(s.body->getWorldTransform());
        world.addRigidBody(s.body.get(), int(1u << s.layer), int(layerMasks[size_t(s.layer)]));
        s.inWorld = true;
    }

    btTransform PoseTransform(const btVector3& position, const btQuaternion& rotation) const {
        return btTransform(rotation, position);
    }

    // --- overlaps ---

    // Exact overlap of the query shape and one collider. Sphere, capsule and box pairs with a
    // closed form are tested here; the others go through Bullet's pair test.
    bool Overlaps(const OverlapShape& q, const Slot& s, btCollisionObject* obj) {
        const btTransform& t = obj->getWorldTransform();
        auto segment = [&](btVector3& a, btVector3& b) {
            btVector3 d = t.getBasis().getColumn(s.axis) * s.halfSegment;
            a = t.getOrigin() - d;
            b = t.getOrigin() + d;
        };
        if (q.kind == ColliderShape::Sphere) {
            if (s.kind == ColliderShape::Sphere) {
                btScalar r = q.radius + s.radius;
                return (q.center - t.getOrigin()).length2() <= r * r;
            }
            if (s.kind == ColliderShape::Box)
                return SqrDistancePointBox(q.center, t, s.halfExtents) <= q.radius * q.radius;
            if (s.kind == ColliderShape::Capsule) {
                btVector3 a, b;
                segment(a, b);
                btScalar r = q.radius + s.radius;
                return SqrDistancePointSegment(q.center, a, b) <= r * r;
            }
        } else if (q.kind == ColliderShape::Capsule) {
            if (s.kind == ColliderShape::Sphere) {
                btScalar r = q.radius + s.radius;
                return SqrDistancePointSegment(t.getOrigin(), q.p0, q.p1) <= r * r;
            }
            if (s.kind == ColliderShape::Capsule) {
                btVector3 a, b;
                segment(a, b);
                btScalar r = q.radius + s.radius;
                return SqrDistanceSegmentSegment(q.p0, q.p1, a, b) <= r * r;
            }
        } else if (q.kind == ColliderShape::Box && s.kind == ColliderShape::Sphere) {
            return SqrDistancePointBox(t.getOrigin(), q.box, q.halfExtents) <= s.radius * s.radius;
        }
        struct Touch : btCollisionWorld::ContactResultCallback {
            bool touched = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (cp.getDistance() <= 0) touched = true;
                return 0;
            }
        } touch;
        world.contactPairTest(q.object, obj, touch);
        return touch.touched;
    }

    // Walks both broadphase trees for colliders whose bounds meet the query's bounds and keeps
    // those that pass the mask, the trigger choice and the exact test.
    int Overlap(const OverlapShape& q, const btVector3& aabbMin, const btVector3& aabbMax,
                ColliderId* results, int capacity, uint32_t layerMask, TriggerQuery triggers) {
        struct Collector : btDbvt::ICollide {
            using btDbvt::ICollide::Process;
            Impl* impl = nullptr;
            const OverlapShape* q = nullptr;
            ColliderId* results = nullptr;
            int capacity = 0;
            int count = 0;
            uint32_t mask = 0;
            bool includeTriggers = true;
            void Process(const btDbvtNode* leaf) override {
                if (count >= capacity) return;
                auto* proxy = static_cast<btDbvtProxy*>(leaf->data);
                auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
                uint32_t index = uint32_t(obj->getUserIndex());
                const Slot& s = impl->slots[index];
                if ((mask & (1u << s.layer)) == 0) return;
                if (s.trigger && !includeTriggers) return;
                if (!impl->Overlaps(*q, s, obj)) return;
                results[count++] = impl->IdOf(index);
            }
        } collector;
        collector.impl = this;
        collector.q = &q;
        collector.results = results;
        collector.capacity = capacity;
        collector.mask = layerMask;
        collector.includeTriggers = triggers == TriggerQuery::Include;
        btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
        for (btDbvt& tree : broadphase.m_sets)
            tree.collideTVNoStackAlloc(tree.m_root, volume, nodeStack, collector);
        return collector.count;
    }

    // --- casts ---

    bool Passes(const btBroadphaseProxy* proxy, uint32_t mask, bool includeTriggers) const {
        const Slot& s = SlotOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return (mask & (1u << s.layer)) != 0 && (includeTriggers || !s.trigger);
    }

    RaycastHit MakeHit(const btCollisionObject* obj, const btVector3& point, const btVector3& normal,
                       btScalar distance) const {
        uint32_t index = uint32_t(obj->getUserIndex());
        RaycastHit hit;
        hit.point = FromBt(point);
        hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
        hit.distance = float(distance);
        hit.collider = IdOf(index);
        hit.userData = slots[index].userData;
        return hit;
    }

    bool Sweep(const btConvexShape& shape, const btQuaternion& rotation, const btVector3& from,
               const btVector3& direction, btScalar distance, RaycastHit* hit, uint32_t mask,
               TriggerQuery triggers) {
        struct FirstContact : btCollisionWorld::ConvexResultCallback {
            const Impl* impl = nullptr;
            uint32_t mask = 0;
            bool includeTriggers = false;
            const btCollisionObject* object = nullptr;
            btVector3 point{0, 0, 0}, normal{0, 0, 0};
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return impl->Passes(proxy, mask, includeTriggers);
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
                // A collider the shape already overlaps where it starts is not a contact ahead.
                if (r.m_hitFraction <= 0) return m_closestHitFraction;
                if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
                m_closestHitFraction = r.m_hitFraction;
                object = r.m_hitCollisionObject;
                point = r.m_hitPointLocal;
                normal = normalInWorld ? r.m_hitNormalLocal
                                       : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                return r.m_hitFraction;
            }
        } cb;
        cb.impl = this;
        cb.mask = mask;
        cb.includeTriggers = triggers == TriggerQuery::Include;
        btTransform start(rotation, from);
        btTransform end(rotation, from + direction * distance);
        world.convexSweepTest(&shape, start, end, cb);
        if (!cb.object) return false;
        *hit = MakeHit(cb.object, cb.point, cb.normal, cb.m_closestHitFraction * distance);
        return true;
    }

    // --- events ---

    // Pairs touching after this step: trigger pairs whose shapes overlap, and contact pairs
    // with at least one dynamic body.
    void CollectPairs() {
        currentPairs.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            uint32_t ia = uint32_t(m->getBody0()->getUserIndex());
            uint32_t ib = uint32_t(m->getBody1()->getUserIndex());
            const Slot& sa = slots[ia];
            const Slot& sb = slots[ib];
            Pair p;
            p.trigger = sa.trigger || sb.trigger;
            if (p.trigger) {
                bool overlapping = false;
                for (int c = 0; c < m->getNumContacts(); ++c)
                    if (m->getContactPoint(c).getDistance() <= 0) overlapping = true;
                if (!overlapping) continue;
            } else if (!Dynamic(sa) && !Dynamic(sb)) {
                continue;
            }
            ColliderId a = IdOf(ia), b = IdOf(ib);
            uint64_t ua = sa.userData, ub = sb.userData;
            if (b.Key() < a.Key()) {
                std::swap(a, b);
                std::swap(ua, ub);
            }
            p.a = a;
            p.b = b;
            p.keyA = a.Key();
            p.keyB = b.Key();
            p.userA = ua;
            p.userB = ub;
            currentPairs.push_back(p);
        }
        std::sort(currentPairs.begin(), currentPairs.end());
        currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end(),
                                       [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                           currentPairs.end());
    }

    void Emit(PhysicsEventType type, const Pair& p) {
        events.push_back({type, p.a, p.b, p.userA, p.userB});
    }

    // Compares this step's pairs with the last step's: new pairs enter, kept trigger pairs stay,
    // lost trigger pairs exit (also when a collider was disabled or destroyed).
    void DiffPairs() {
        size_t i = 0, j = 0;
        while (i < currentPairs.size() || j < previousPairs.size()) {
            if (j == previousPairs.size() || (i < currentPairs.size() && currentPairs[i] < previousPairs[j])) {
                const Pair& p = currentPairs[i++];
                Emit(p.trigger ? PhysicsEventType::TriggerEnter : PhysicsEventType::CollisionEnter, p);
            } else if (i == currentPairs.size() || previousPairs[j] < currentPairs[i]) {
                const Pair& p = previousPairs[j++];
                if (p.trigger) Emit(PhysicsEventType::TriggerExit, p);
            } else {
                const Pair& p = currentPairs[i++];
                ++j;
                if (p.trigger) Emit(PhysicsEventType::TriggerStay, p);
            }
        }
        std::swap(previousPairs, currentPairs);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---------------------------------------------------------------------------------------------
// Colliders

ColliderId PhysicsWorld::CreateCollider(const ColliderDef& def) {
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
            float inner = std::max(0.0f, def.height - 2.0f * def.radius);
            fresh.radius = def.radius;
            fresh.halfSegment = inner * 0.5f;
            fresh.axis = int(def.axis);
            if (def.axis == CapsuleAxis::X) fresh.shape = std::make_unique<btCapsuleShapeX>(def.radius, inner);
            else if (def.axis == CapsuleAxis::Z) fresh.shape = std::make_unique<btCapsuleShapeZ>(def.radius, inner);
            else fresh.shape = std::make_unique<btCapsuleShape>(def.radius, inner);
            break;
        }
        case ColliderShape::TriangleMesh: {
            const auto& v = def.meshVertices;
            const auto& ix = def.meshIndices;
            if (ix.empty() || ix.size() % 3 != 0 ||
                std::any_of(ix.begin(), ix.end(), [&](uint32_t i) { return i >= v.size(); }))
                return refuse("triangle mesh needs indices in threes that name its vertices");
            if (!std::all_of(v.begin(), v.end(), [](Vector3 p) { return Finite(p); }))
                return refuse("triangle mesh vertices must be finite");
            fresh.mesh = std::make_unique<btTriangleMesh>(true, false);
            for (size_t i = 0; i < ix.size(); i += 3)
                fresh.mesh->addTriangle(ToBt(v[ix[i]]), ToBt(v[ix[i + 1]]), ToBt(v[ix[i + 2]]), false);
            fresh.shape = std::make_unique<btBvhTriangleMeshShape>(fresh.mesh.get(), true);
            break;
        }
        default:
            return refuse("unknown shape");
    }
    fresh.offset = btTransform(shapeRotation, ToBt(def.center));
    fresh.userData = def.userData;
    fresh.layer = def.layer;
    fresh.enabled = def.enabled;
    fresh.trigger = def.isTrigger;
    fresh.isStatic = def.isStatic || def.shape == ColliderShape::TriangleMesh;

    uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
        fresh.generation = impl_->slots[index].generation;
        impl_->slots[index] = std::move(fresh);
    } else {
        index = uint32_t(impl_->slots.size());
        impl_->slots.push_back(std::move(fresh));
    }
    Impl::Slot& s = impl_->slots[index];
    s.alive = true;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get(), btVector3(0, 0, 0));
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserIndex(int(index));
    btTransform world = impl_->PoseTransform(ToBt(def.position), rotation) * s.offset;
    s.body->setWorldTransform(world);
    s.body->setInterpolationWorldTransform(world);
    impl_->Refresh(s);
    ++impl_->liveCount;
    return impl_->IdOf(index);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl::Slot* s = impl_->Find(id);
    if (!s) return;
    impl_->RemoveFromWorld(*s);
    uint32_t generation = s->generation + 1;
    if (generation == 0) generation = 1;
    *s = Impl::Slot{};
    s->generation = generation;
    impl_->freeSlots.push_back(id.index);
    --impl_->liveCount;
}

bool PhysicsWorld::Exists(ColliderId id) const { return impl_->Find(id) != nullptr; }
int PhysicsWorld::ColliderCount() const { return impl_->liveCount; }

void PhysicsWorld::SetPose(ColliderId id, const Pose& pose) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s) return;
    btQuaternion rotation;
    if (!Finite(pose.position) || !ToBtRotation(pose.rotation, &rotation)) {
        Log::Warning("Physics: pose refused, not finite");
        return;
    }
    btTransform world = impl_->PoseTransform(ToBt(pose.position), rotation) * s->offset;
    btRigidBody* body = s->body.get();
    body->setWorldTransform(world);
    // A kinematic collider keeps its previous transform so the step infers its velocity.
    if (impl_->Dynamic(*s) || s->isStatic) body->setInterpolationWorldTransform(world);
    if (s->inWorld) impl_->world.updateSingleAabb(body);
}

void PhysicsWorld::SetPosition(ColliderId id, Vector3 position) {
    Pose pose = GetPose(id);
    pose.position = position;
    SetPose(id, pose);
}

Pose PhysicsWorld::GetPose(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    if (!s) return {};
    btTransform frame = s->body->getWorldTransform() * s->offset.inverse();
    return {FromBt(frame.getOrigin()), FromBt(frame.getRotation())};
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    Impl::Slot* s = impl_->FindOrWarn(id);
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
    return s ? s->layer : 0;
}

void PhysicsWorld::SetUserData(ColliderId id, uint64_t userData) {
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
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (impl_->layerMasks[size_t(layerA)] & (1u << layerB)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Queries

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, ColliderId* results, int capacity,
                                uint32_t layerMask, TriggerQuery triggers) const {
    if (!results || capacity <= 0 || !Positive(radius) || !Finite(center)) return 0;
    Impl::OverlapShape q;
    q.kind = ColliderShape::Sphere;
    q.center = ToBt(center);
    q.radius = radius;
    btSphereShape shape(radius);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), q.center));
    q.object = &object;
    btVector3 r(radius, radius, radius);
    return impl_->Overlap(q, q.center - r, q.center + r, results, capacity, layerMask, triggers);
}

int PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                             ColliderId* results, int capacity, uint32_t layerMask,
                             TriggerQuery triggers) const {
    btQuaternion rot;
    if (!results || capacity <= 0 || !Finite(center) || !ToBtRotation(rotation, &rot) ||
        !Positive(halfExtents.x) || !Positive(halfExtents.y) || !Positive(halfExtents.z))
        return 0;
    Impl::OverlapShape q;
    q.kind = ColliderShape::Box;
    q.box = btTransform(rot, ToBt(center));
    q.halfExtents = ToBt(halfExtents);
    btBoxShape shape(q.halfExtents);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(q.box);
    q.object = &object;
    btVector3 aabbMin, aabbMax;
    shape.getAabb(q.box, aabbMin, aabbMax);
    return impl_->Overlap(q, aabbMin, aabbMax, results, capacity, layerMask, triggers);
}

int PhysicsWorld::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, ColliderId* results,
                                 int capacity, uint32_t layerMask, TriggerQuery triggers) const {
    if (!results || capacity <= 0 || !Positive(radius) || !Finite(point0) || !Finite(point1)) return 0;
    Impl::OverlapShape q;
    q.kind = ColliderShape::Capsule;
    q.p0 = ToBt(point0);
    q.p1 = ToBt(point1);
    q.radius = radius;
    btVector3 axis = q.p1 - q.p0;
    btScalar length = axis.length();
    btQuaternion rot = length > 0 ? shortestArcQuat(btVector3(0, 1, 0), axis / length)
                                  : btQuaternion::getIdentity();
    btCapsuleShape shape(radius, length);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(btTransform(rot, (q.p0 + q.p1) * btScalar(0.5)));
    q.object = &object;
    btVector3 r(radius, radius, radius);
    btVector3 aabbMin = q.p0, aabbMax = q.p0;
    aabbMin.setMin(q.p1);
    aabbMax.setMax(q.p1);
    return impl_->Overlap(q, aabbMin - r, aabbMax + r, results, capacity, layerMask, triggers);
}

namespace {
// A ray's start and unit direction, or false for a ray that cannot be cast.
bool RayInput(Vector3 origin, Vector3 direction, float maxDistance, btVector3* from, btVector3* dir) {
    if (!Finite(origin) || !Finite(direction) || !Positive(maxDistance)) return false;
    btVector3 d = ToBt(direction);
    btScalar len = d.length();
    if (!(len > btScalar(1e-6)) || !std::isfinite(len)) return false;
    *from = ToBt(origin);
    *dir = d / len;
    return true;
}
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                           uint32_t layerMask, TriggerQuery triggers) const {
    btVector3 from, dir;
    if (!hit || !RayInput(origin, direction, maxDistance, &from, &dir)) return false;
    struct Closest : btCollisionWorld::RayResultCallback {
        const Impl* impl = nullptr;
        uint32_t mask = 0;
        bool includeTriggers = false;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->Passes(proxy, mask, includeTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorld ? r.m_hitNormalLocal
                                   : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.includeTriggers = triggers == TriggerQuery::Include;
    btVector3 to = from + dir * maxDistance;
    impl_->world.rayTest(from, to, cb);
    if (!cb.m_collisionObject) return false;
    btScalar distance = cb.m_closestHitFraction * maxDistance;
    *hit = impl_->MakeHit(cb.m_collisionObject, from + dir * distance, cb.normal, distance);
    return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                             RaycastHit* results, int capacity, uint32_t layerMask,
                             TriggerQuery triggers) const {
    btVector3 from, dir;
    if (!results || capacity <= 0 || !RayInput(origin, direction, maxDistance, &from, &dir)) return 0;
    struct All : btCollisionWorld::RayResultCallback {
        const Impl* impl = nullptr;
        uint32_t mask = 0;
        bool includeTriggers = false;
        RaycastHit* results = nullptr;
        int capacity = 0;
        int count = 0;
        btVector3 from{0, 0, 0}, dir{0, 0, 0};
        btScalar length = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->Passes(proxy, mask, includeTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const btCollisionObject* obj = r.m_collisionObject;
            m_collisionObject = obj;
            btScalar distance = r.m_hitFraction * length;
            btVector3 normal = normalInWorld ? r.m_hitNormalLocal
                                             : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            RaycastHit hit = impl->MakeHit(obj, from + dir * distance, normal, distance);
            // One hit per collider (a mesh reports each triangle): keep its nearest.
            int slot = -1;
            for (int i = 0; i < count; ++i)
                if (results[i].collider == hit.collider) slot = i;
            if (slot >= 0) {
                if (hit.distance < results[slot].distance) results[slot] = hit;
            } else if (count < capacity) {
                results[count++] = hit;
            } else {
                int farthest = 0;
                for (int i = 1; i < count; ++i)
                    if (results[i].distance > results[farthest].distance) farthest = i;
                if (hit.distance < results[farthest].distance) results[farthest] = hit;
            }
            return m_closestHitFraction;  // keep looking along the whole ray
        }
    } cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.includeTriggers = triggers == TriggerQuery::Include;
    cb.results = results;
    cb.capacity = capacity;
    cb.from = from;
    cb.dir = dir;
    cb.length = maxDistance;
    impl_->world.rayTest(from, from + dir * maxDistance, cb);
    std::sort(results, results + cb.count,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.count;
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              RaycastHit* hit, uint32_t layerMask, TriggerQuery triggers) const {
    btVector3 from, dir;
    if (!hit || !Positive(radius) || !RayInput(origin, direction, maxDistance, &from, &dir)) return false;
    btSphereShape shape(radius);
    return impl_->Sweep(shape, btQuaternion::getIdentity(), from, dir, maxDistance, hit, layerMask, triggers);
}

bool PhysicsWorld::BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rotation, Vector3 direction,
                           float maxDistance, RaycastHit* hit, uint32_t layerMask,
                           TriggerQuery triggers) const {
    btVector3 from, dir;
    btQuaternion rot;
    if (!hit || !RayInput(center, direction, maxDistance, &from, &dir) || !ToBtRotation(rotation, &rot) ||
        !Positive(halfExtents.x) || !Positive(halfExtents.y) || !Positive(halfExtents.z))
        return false;
    btBoxShape shape(ToBt(halfExtents));
    return impl_->Sweep(shape, rot, from, dir, maxDistance, hit, layerMask, triggers);
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies

bool PhysicsWorld::AttachBody(ColliderId id, const BodyDef& def) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s) return false;
    auto refuse = [](const char* why) {
        Log::Warning(std::string("Physics: body refused, ") + why);
        return false;
    };
    if (s->isStatic) return refuse("static colliders cannot carry a rigid body");
    if (!Positive(def.mass)) return refuse("mass must be a positive finite number");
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
    impl_->Refresh(*s);
    if (!def.isKinematic) {
        s->body->setLinearVelocity(ToBt(def.velocity));
        s->body->setAngularVelocity(ToBt(def.angularVelocity));
    }
    return true;
}

void PhysicsWorld::DetachBody(ColliderId id) {
    Impl::Slot* s = impl_->FindOrWarn(id);
    if (!s || !s->hasBody) return;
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
    s->mass = mass;
    if (!impl_->Dynamic(*s)) return;
    btVector3 inertia(0, 0, 0);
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
    if (impl_->Dynamic(*s)) s->body->setAngularFactor(btVector3(x ? 0 : 1, y ? 0 : 1, z ? 0 : 1));
}

void PhysicsWorld::SetDamping(ColliderId id, float linear, float angular) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return;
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
    return s && s->hasBody ? FromBt(s->body->getLinearVelocity()) : Vector3{};
}

bool PhysicsWorld::SetVelocity(ColliderId id, Vector3 velocity) {
    Impl::Slot* s = impl_->FindBodyOrWarn(id);
    if (!s) return false;
    if (!Finite(velocity)) {
        Log::Warning("Physics: velocity refused, not finite");
        return false;
    }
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
    if (impl_->Dynamic(*s)) s->body->applyTorqueImpulse(ToBt(impulse));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Simulation

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) {
        Log::Warning("Physics: gravity refused, not finite");
        return;
    }
    impl_->world.setGravity(ToBt(gravity));
}

Vector3 PhysicsWorld::GetGravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::Step(float dt) {
    if (!Positive(dt)) {
        Log::Warning("Physics: step refused, dt must be a positive finite number");
        return;
    }
    impl_->world.stepSimulation(dt, 0);
    impl_->CollectPairs();
    impl_->DiffPairs();
}

void PhysicsWorld::DrainEvents(std::vector<PhysicsEvent>& out) {
    out.clear();
    std::swap(out, impl_->events);
}

}  // namespace engine

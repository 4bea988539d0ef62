#pragma once
// The physics world's private state on Bullet, shared by its sources (colliders and bodies,
// queries, events); only engine/physics includes it.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/physics/PhysicsBroadphase.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace physics_detail {


inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(Quaternion q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
inline bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Unit quaternion for Bullet; false for one that cannot be normalised.
inline bool ToBtRotation(Quaternion q, btQuaternion* out) {
    if (!Finite(q)) return false;
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(len2 > 1e-12f)) return false;
    float inv = 1.0f / std::sqrt(len2);
    *out = btQuaternion(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
    return true;
}
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Squared distance from point p to segment ab.
inline btScalar SqrDistancePointSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
    return (a + ab * t - p).length2();
}

// Squared distance between segments p1q1 and p2q2 (closest points of two segments).
inline btScalar SqrDistanceSegmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2,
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
inline btScalar SqrDistancePointBox(const btVector3& p, const btTransform& box, const btVector3& half) {
    btVector3 local = box.invXform(p);
    btVector3 clamped(btClamped(local.x(), -half.x(), half.x()),
                      btClamped(local.y(), -half.y(), half.y()),
                      btClamped(local.z(), -half.z(), half.z()));
    return (local - clamped).length2();
}

// Squared distance from a segment ab to a box given by its transform and half extents. In the
// box's frame the squared distance along the segment is convex and, between the points where the
// segment crosses one of the box's six face planes, a quadratic: its least value is at one of
// those crossings, an end, or the vertex of a piece's parabola.
inline btScalar SqrDistanceSegmentBox(const btVector3& a, const btVector3& b, const btTransform& box,
                                      const btVector3& half) {
    const btVector3 p = box.invXform(a);
    const btVector3 d = box.invXform(b) - p;
    auto at = [&](btScalar t) {
        btScalar sum = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = p[i] + d[i] * t;
            const btScalar out = x > half[i] ? x - half[i] : (x < -half[i] ? x + half[i] : btScalar(0));
            sum += out * out;
        }
        return sum;
    };
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (btScalar face : {half[i], -half[i]}) {
            const btScalar t = (face - p[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    std::sort(cuts, cuts + n);
    btScalar best = at(0);
    for (int k = 0; k < n; ++k) {
        best = std::min(best, at(cuts[k]));
        if (k + 1 == n) break;
        // The piece between two crossings: each axis is below, inside or above the box throughout.
        const btScalar lo = cuts[k], hi = cuts[k + 1], mid = (lo + hi) * btScalar(0.5);
        btScalar qa = 0, qb = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = p[i] + d[i] * mid;
            if (x > half[i] || x < -half[i]) {
                const btScalar face = x > half[i] ? half[i] : -half[i];
                qa += d[i] * d[i];
                qb += d[i] * (p[i] - face);
            }
        }
        if (qa > 0) best = std::min(best, at(btClamped(-qb / qa, lo, hi)));
    }
    return best;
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

// A filed collider's broadphase group is its layer's bit (see Impl::Refresh), so a layer mask is
// tested on the proxy alone.
inline uint32_t LayerBit(int layer) { return 1u << uint32_t(layer); }
inline bool InMask(const btBroadphaseProxy* proxy, uint32_t mask) {
    return (uint32_t(proxy->m_collisionFilterGroup) & mask) != 0;
}

// A collider's body carries whether something hears its trigger events in Bullet's second user
// index, for the pair filter.
inline bool IsTriggerListener(const btCollisionObject* o) { return o->getUserIndex2() != 0; }

// The same rule one step earlier, with the layer matrix: the broadphase files no pair for two
// colliders whose layers do not collide, for two that can neither touch (both static or
// kinematic) nor sense each other (neither is a trigger), and for a trigger and another collider
// when neither has a trigger listener (loot and enemy spheres lying on the floor and on each other:
// nothing would hear their events, and a trigger never pushes). A crowd of enemies moved by
// navigation is a crowd of kinematic colliders, overlapping all the time; their pairs would be
// made, refreshed and dropped every step for nothing; the broadphase keeps such colliders in a
// tree their moves do not search (ArenaBroadphase), so most of those pairs are never even offered
// here. A collider whose kind, trigger flag or listener changes is filed again, so its pairs
// (and its tree) are decided afresh.
class ArenaPairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a || !b) return true;
        if (!a->hasContactResponse() || !b->hasContactResponse()) return IsTriggerListener(a) || IsTriggerListener(b);
        return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    }
};

// The dynamics world with a step that refreshes only the boxes of bodies it moves itself.
// Bullet refreshes every active collider's box before each step's pair search; here a static or
// kinematic collider's box is set whenever its pose is (PhysicsWorld::SetPose, Impl::Refresh)
// and the step never moves it (there are no motion states), so refreshing it again finds the same
// box. The dynamic bodies are kept in a list in the world's own order (the order Bullet would
// refresh them in), so their boxes and pairs are filed as before.
class ArenaDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        // Appended last in the world's array, so the list stays in its order.
        if (!body->isStaticOrKinematicObject()) moving_.push_back(body);
    }

    void removeRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        auto it = std::find(moving_.begin(), moving_.end(), body);
        if (it != moving_.end()) moving_.erase(it);
        // The world fills the hole with its last collider: the order may have changed.
        ordered_ = false;
    }

    void updateAabbs() override {
        if (!ordered_) {
            std::sort(moving_.begin(), moving_.end(), [](const btRigidBody* a, const btRigidBody* b) {
                return a->getWorldArrayIndex() < b->getWorldArrayIndex();
            });
            ordered_ = true;
        }
        for (btRigidBody* body : moving_) updateSingleAabb(body);
    }

    // The dynamic bodies, the only colliders the step moves.
    const std::vector<btRigidBody*>& Moving() const { return moving_; }

private:
    std::vector<btRigidBody*> moving_;
    bool ordered_ = true;
};

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl final : ArenaBroadphase::LeafWatcher {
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
        bool triggerListener = true;
        bool isStatic = false;
        int filedLayer = -1;  // the layer list it is filed in while in the world
        int filedIndex = -1;  // its place there
        bool hasBody = false;
        bool kinematic = false;
        float mass = 1.0f;
        bool useGravity = true;
        bool freeze[3] = {false, false, false};
        bool freezeY = false;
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

        // The same shape for Bullet's pair test, made the first time a collider needs it (a box
        // or a mesh met by a box, a mesh met by anything); most queries never do.
        btCollisionObject* Object() const {
            if (object) return &*object;
            object.emplace();
            if (kind == ColliderShape::Sphere) {
                object->setCollisionShape(&sphere.emplace(radius));
                object->setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
            } else if (kind == ColliderShape::Box) {
                object->setCollisionShape(&boxShape.emplace(halfExtents));
                object->setWorldTransform(box);
            } else {
                const btVector3 axis = p1 - p0;
                const btScalar length = axis.length();
                const btQuaternion rot = length > 0 ? shortestArcQuat(btVector3(0, 1, 0), axis / length)
                                                    : btQuaternion::getIdentity();
                object->setCollisionShape(&capsule.emplace(radius, length));
                object->setWorldTransform(btTransform(rot, (p0 + p1) * btScalar(0.5)));
            }
            return &*object;
        }

    private:
        mutable std::optional<btSphereShape> sphere;
        mutable std::optional<btBoxShape> boxShape;
        mutable std::optional<btCapsuleShape> capsule;
        mutable std::optional<btCollisionObject> object;
    };

    // The colliders of one layer in the world as overlap queries read them, in the order of the
    // layer's `filed` list: each one's broadphase leaf box (the box the tree walk tested), in
    // blocks of four colliders bound by bound so a query tests four boxes at once, and what the
    // exact test of a sphere or capsule needs. A query scans its mask's layers from end to end
    // instead of walking the trees node by node and reading each leaf's proxy, body and slot; a
    // move rewrites one block and one entry.
    struct Packed {
        uint32_t index = 0, generation = 0;
        ColliderShape kind = ColliderShape::Sphere;
        bool trigger = false;
        float radius = 0;
        float a[3], b[3];  // a sphere's centre (in both), a capsule's segment
    };
    struct alignas(16) BoundsBlock {
        // min x, y, z, max x, y, z of four colliders; a lane without one holds a box that meets
        // nothing.
        float v[6][4];
        BoundsBlock() {
            for (int lane = 0; lane < 4; ++lane) Clear(lane);
        }
        void Clear(int lane) {
            for (int i = 0; i < 3; ++i) {
                v[i][lane] = BT_LARGE_FLOAT;
                v[3 + i][lane] = -BT_LARGE_FLOAT;
            }
        }
    };
    struct LayerPack {
        std::vector<BoundsBlock> blocks;
        std::vector<Packed> entries;

        void Add() {
            if (entries.size() % 4 == 0) blocks.emplace_back();
            entries.emplace_back();
        }
        void SetBounds(size_t i, const btVector3& lo, const btVector3& hi) {
            BoundsBlock& block = blocks[i / 4];
            const size_t lane = i % 4;
            for (int k = 0; k < 3; ++k) {
                block.v[k][lane] = lo[k];
                block.v[3 + k][lane] = hi[k];
            }
        }
        // Moves the last collider into place `i` (as RemoveFromWorld does with `filed`).
        void RemoveAt(size_t i) {
            const size_t last = entries.size() - 1;
            BoundsBlock& from = blocks[last / 4];
            BoundsBlock& to = blocks[i / 4];
            for (int k = 0; k < 6; ++k) to.v[k][i % 4] = from.v[k][last % 4];
            from.Clear(int(last % 4));
            entries[i] = entries[last];
            entries.pop_back();
            if (entries.size() % 4 == 0) blocks.pop_back();
        }
    };

    ArenaPairFilter pairFilter;  // before the world, which refers to it until it is gone
    btDefaultCollisionConfiguration config;
    ArenaDispatcher dispatcher{&config};
    ArenaBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    ArenaDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int liveCount = 0;
    std::array<uint32_t, 32> layerMasks;  // per layer: the layers it collides with
    std::array<std::vector<uint32_t>, 32> filed;  // per layer: the slots of its colliders in the world
    std::array<LayerPack, 32> packed;             // per layer: the same colliders, packed for overlaps

    std::vector<Pair> previousPairs;
    std::vector<Pair> currentPairs;
    std::vector<PhysicsEvent> events;

    Impl() {
        broadphase.SetLeafWatcher(this);
        layerMasks.fill(kAllLayers);
        slots.emplace_back();  // slot 0: the null id
        world.setGravity(btVector3(0, btScalar(-9.81), 0));
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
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
            // Every impulse, push and force Bullet applies is scaled by this per axis.
            body->setLinearFactor(btVector3(1, s.freezeY ? 0 : 1, 1));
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
            body->setLinearFactor(btVector3(1, 1, 1));
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        body->updateInertiaTensor();
    }

    void RemoveFromWorld(Slot& s) {
        if (!s.inWorld) return;
        world.removeRigidBody(s.body.get());
        s.inWorld = false;
        std::vector<uint32_t>& list = filed[size_t(s.filedLayer)];
        const uint32_t last = list.back();
        list[size_t(s.filedIndex)] = last;
        slots[last].filedIndex = s.filedIndex;
        list.pop_back();
        packed[size_t(s.filedLayer)].RemoveAt(size_t(s.filedIndex));
        s.filedLayer = s.filedIndex = -1;
    }

    // (Re)files the collider with Bullet after a change of kind, layer, trigger flag or state.
    void Refresh(Slot& s) {
        RemoveFromWorld(s);
        ApplyBodySettings(s);
        if (!s.enabled) return;
        // No velocity is inferred from a move made while out of the world.
        s.body->setInterpolationWorldTransform(s.body->getWorldTransform());
        s.body->setUserIndex2(s.triggerListener ? 1 : 0);
        // The group is the layer's bit and nothing else: queries test their mask on it.
        world.addRigidBody(s.body.get(), int(LayerBit(s.layer)), int(layerMasks[size_t(s.layer)]));
        s.inWorld = true;
        s.filedLayer = s.layer;
        s.filedIndex = int(filed[size_t(s.layer)].size());
        filed[size_t(s.layer)].push_back(uint32_t(s.body->getUserIndex()));
        packed[size_t(s.layer)].Add();
        // Filing gives the bare shape's box; the step's refresh would widen it by the contact
        // margin. The step refreshes only dynamic bodies, so a static or kinematic collider gets
        // that box here, as its moves get it in SetPose.
        if (!Dynamic(s)) world.updateSingleAabb(s.body.get());
        Pack(s);
    }

    // Copies a filed collider's leaf box, pose and shape into its packed entry.
    void Pack(const Slot& s) {
        LayerPack& pack = packed[size_t(s.filedLayer)];
        const size_t at = size_t(s.filedIndex);
        Packed& e = pack.entries[at];
        const btRigidBody* body = s.body.get();
        const btDbvtVolume& box = static_cast<const btDbvtProxy*>(body->getBroadphaseHandle())->leaf->volume;
        pack.SetBounds(at, box.Mins(), box.Maxs());
        e.index = uint32_t(body->getUserIndex());
        e.generation = s.generation;
        e.kind = s.kind;
        e.trigger = s.trigger;
        e.radius = s.radius;
        const btTransform& t = body->getWorldTransform();
        btVector3 a = t.getOrigin(), b = a;
        if (s.kind == ColliderShape::Capsule) {
            const btVector3 d = t.getBasis().getColumn(s.axis) * s.halfSegment;
            a = t.getOrigin() - d;
            b = t.getOrigin() + d;
        }
        for (int i = 0; i < 3; ++i) {
            e.a[i] = a[i];
            e.b[i] = b[i];
        }
    }

    // The broadphase set a leaf's box: its entry follows. A collider being filed is packed once
    // it is in its layer's list (Refresh).
    void LeafChanged(const btDbvtProxy* proxy) override {
        const Slot& s = SlotOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (s.filedLayer >= 0) Pack(s);
    }

    // The step moved the dynamic bodies after refreshing their boxes.
    void PackMoving() {
        for (const btRigidBody* body : world.Moving()) Pack(SlotOf(body));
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
            if (s.kind == ColliderShape::Box)
                return SqrDistanceSegmentBox(q.p0, q.p1, t, s.halfExtents) <= q.radius * q.radius;
        } else if (q.kind == ColliderShape::Box && s.kind == ColliderShape::Sphere) {
            return SqrDistancePointBox(t.getOrigin(), q.box, q.halfExtents) <= s.radius * s.radius;
        } else if (q.kind == ColliderShape::Box && s.kind == ColliderShape::Capsule) {
            btVector3 a, b;
            segment(a, b);
            return SqrDistanceSegmentBox(a, b, q.box, q.halfExtents) <= s.radius * s.radius;
        }
        struct Touch : btCollisionWorld::ContactResultCallback {
            bool touched = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (cp.getDistance() <= 0) touched = true;
                return 0;
            }
        } touch;
        world.contactPairTest(q.Object(), obj, touch);
        return touch.touched;
    }

    // The same test on a packed entry: spheres and capsules from the entry alone, other shapes
    // from their collider.
    bool Overlaps(const OverlapShape& q, const Packed& e) {
        if (e.kind != ColliderShape::Sphere && e.kind != ColliderShape::Capsule) {
            const Slot& s = slots[e.index];
            return Overlaps(q, s, s.body.get());
        }
        const btVector3 a(e.a[0], e.a[1], e.a[2]);
        const btScalar er = e.radius;
        if (q.kind == ColliderShape::Box) {
            if (e.kind == ColliderShape::Sphere) return SqrDistancePointBox(a, q.box, q.halfExtents) <= er * er;
            const btVector3 b(e.b[0], e.b[1], e.b[2]);
            return SqrDistanceSegmentBox(a, b, q.box, q.halfExtents) <= er * er;
        }
        const btScalar r = q.radius + er;
        if (q.kind == ColliderShape::Sphere) {
            if (e.kind == ColliderShape::Sphere) return (q.center - a).length2() <= r * r;
            const btVector3 b(e.b[0], e.b[1], e.b[2]);
            return SqrDistancePointSegment(q.center, a, b) <= r * r;
        }
        if (e.kind == ColliderShape::Sphere) return SqrDistancePointSegment(a, q.p0, q.p1) <= r * r;
        const btVector3 b(e.b[0], e.b[1], e.b[2]);
        return SqrDistanceSegmentSegment(q.p0, q.p1, a, b) <= r * r;
    }

    // The colliders on the mask's layers whose leaf box meets the query's bounds and that pass
    // the trigger choice and the exact test, layer by layer (lowest first) in each layer's filed
    // order, until the buffer is full.
    int Overlap(const OverlapShape& q, const btVector3& aabbMin, const btVector3& aabbMax,
                ColliderId* results, int capacity, uint32_t layerMask, TriggerQuery triggers) {
        const bool includeTriggers = triggers == TriggerQuery::Include;
        const float lox = aabbMin.x(), loy = aabbMin.y(), loz = aabbMin.z();
        const float hix = aabbMax.x(), hiy = aabbMax.y(), hiz = aabbMax.z();
        int count = 0;
#if defined(__SSE2__)
        const __m128 vlox = _mm_set1_ps(lox), vloy = _mm_set1_ps(loy), vloz = _mm_set1_ps(loz);
        const __m128 vhix = _mm_set1_ps(hix), vhiy = _mm_set1_ps(hiy), vhiz = _mm_set1_ps(hiz);
#endif
        for (uint32_t bits = layerMask; bits != 0; bits &= bits - 1) {
            const LayerPack& pack = packed[size_t(std::countr_zero(bits))];
            for (size_t block = 0; block < pack.blocks.size(); ++block) {
                // The tree walk's box test (btDbvt's Intersect) on the same leaf boxes, four at a
                // time, then the exact test for each box met, in order.
                const auto& v = pack.blocks[block].v;
#if defined(__SSE2__)
                __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(v[0]), vhix), _mm_cmpge_ps(_mm_load_ps(v[3]), vlox));
                in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(v[2]), vhiz), _mm_cmpge_ps(_mm_load_ps(v[5]), vloz)));
                in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(v[1]), vhiy), _mm_cmpge_ps(_mm_load_ps(v[4]), vloy)));
                unsigned met = unsigned(_mm_movemask_ps(in));
#else
                unsigned met = 0;
                for (int lane = 0; lane < 4; ++lane)
                    if (v[0][lane] <= hix && v[3][lane] >= lox && v[2][lane] <= hiz && v[5][lane] >= loz &&
                        v[1][lane] <= hiy && v[4][lane] >= loy)
                        met |= 1u << lane;
#endif
                for (; met != 0; met &= met - 1) {
                    const Packed& e = pack.entries[block * 4 + size_t(std::countr_zero(met))];
                    if (e.trigger && !includeTriggers) continue;
                    if (!Overlaps(q, e)) continue;
                    results[count++] = {e.index, e.generation};
                    if (count == capacity) return count;
                }
            }
        }
        return count;
    }

    // --- casts ---

    bool Passes(const btBroadphaseProxy* proxy, uint32_t mask, bool includeTriggers) const {
        if (!InMask(proxy, mask)) return false;
        if (includeTriggers) return true;
        return !SlotOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)).trigger;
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
        if (FiledOn(mask) <= kFewFiled) SweepFiled(shape, start, end, mask, cb);
        else world.convexSweepTest(&shape, start, end, cb);
        if (!cb.object) return false;
        *hit = MakeHit(cb.object, cb.point, cb.normal, cb.m_closestHitFraction * distance);
        return true;
    }

    // A sweep over layers that hold at most this many colliders tests them one by one instead of
    // walking the broadphase trees (a boss's beam at the hero through the whole crowd).
    static constexpr int kFewFiled = 32;

    int FiledOn(uint32_t mask) const {
        int n = 0;
        for (uint32_t bits = mask; bits != 0; bits &= bits - 1) n += int(filed[size_t(std::countr_zero(bits))].size());
        return n;
    }

    // Bullet's sweep (btCollisionWorld::convexSweepTest over btDbvtBroadphase::rayTest) on the
    // colliders of the mask's layers alone: the same swept bounds against each one's broadphase
    // box, then the same shape test. The tree walk meets exactly these boxes, so the candidates
    // and the hits are the same.
    void SweepFiled(const btConvexShape& shape, const btTransform& start, const btTransform& end, uint32_t mask,
                    btCollisionWorld::ConvexResultCallback& cb) {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(start, end, 1.0f, linear, angular);
        btTransform turn = btTransform::getIdentity();
        turn.setRotation(start.getRotation());
        btVector3 castMin, castMax;
        shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, castMin, castMax);
        const btVector3 travel = end.getOrigin() - start.getOrigin();
        const btVector3 dir = travel.fuzzyZero() ? btVector3(0, 0, 0) : travel.normalized();
        btVector3 inverse;
        unsigned int signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverse[i] < btScalar(0);
        }
        const btScalar lambdaMax = dir.dot(travel);
        for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
            for (uint32_t index : filed[size_t(std::countr_zero(bits))]) {
                if (cb.m_closestHitFraction == btScalar(0)) return;
                btRigidBody* body = slots[index].body.get();
                const auto* proxy = static_cast<const btDbvtProxy*>(body->getBroadphaseHandle());
                const btVector3 bounds[2] = {proxy->leaf->volume.Mins() - castMax, proxy->leaf->volume.Maxs() - castMin};
                btScalar tmin = 1, lambdaMin = 0;
                if (!btRayAabb2(start.getOrigin(), inverse, signs, bounds, tmin, lambdaMin, lambdaMax)) continue;
                if (!cb.needsCollision(body->getBroadphaseHandle())) continue;
                btCollisionWorld::objectQuerySingle(&shape, start, end, body, body->getCollisionShape(),
                                                    body->getWorldTransform(), cb, 0);
            }
        }
    }

    // --- events (PhysicsEvents.cpp) ---

    // Pairs touching after this step: trigger pairs whose shapes overlap, and contact pairs
    // with at least one dynamic body.
    void CollectPairs();
    void Emit(PhysicsEventType type, const Pair& p);
    // Compares this step's pairs with the last step's: new pairs enter, kept trigger pairs stay,
    // lost trigger pairs exit (also when a collider was disabled or destroyed).
    void DiffPairs();
};

}  // namespace engine

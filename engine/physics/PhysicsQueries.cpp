// Queries of the physics world: overlaps into caller buffers, raycasts and shape sweeps, filtered
// by layer mask and the trigger choice.

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Queries

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, ColliderId* results, int capacity,
                                uint32_t layerMask, TriggerQuery triggers) const {
    // Unusable input returns 0 before the world is asked, so a caller cannot tell a refused query
    // from one that found nothing.
    if (!results || capacity <= 0 || !Positive(radius) || !Finite(center)) return 0;
    Impl::OverlapShape q;
    q.kind = ColliderShape::Sphere;
    q.center = ToBt(center);
    q.radius = radius;
    // The bounds are the centre moved by the radius on each axis: centre (1, 2, 3) with radius 2
    // gives (-1, 0, 1) to (3, 4, 5). The exact shape goes along in q, because a box around a
    // sphere also covers corners the sphere does not reach.
    btVector3 r(radius, radius, radius);
    return impl_->Overlap(q, q.center - r, q.center + r, results, capacity, layerMask, triggers);
}

int PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                             ColliderId* results, int capacity, uint32_t layerMask,
                             TriggerQuery triggers) const {
    btQuaternion rot;
    // ToBtRotation fills rot as part of the test, so rot may be read only below this return. Each
    // half extent must be positive; a flat box is refused.
    if (!results || capacity <= 0 || !Finite(center) || !ToBtRotation(rotation, &rot) ||
        !Positive(halfExtents.x) || !Positive(halfExtents.y) || !Positive(halfExtents.z))
        return 0;
    Impl::OverlapShape q;
    q.kind = ColliderShape::Box;
    q.box = btTransform(rot, ToBt(center));
    q.halfExtents = ToBt(halfExtents);
    // Bullet's bounds of the box shape (its margin included), as the tree walk was given.
    btVector3 aabbMin, aabbMax;
    btBoxShape(q.halfExtents).getAabb(q.box, aabbMin, aabbMax);
    return impl_->Overlap(q, aabbMin, aabbMax, results, capacity, layerMask, triggers);
}

// The capsule is given by the centres of its two round ends, not by its tips, so its full length
// is the distance between the points plus twice the radius. Equal points are accepted and give the
// bounds of a sphere.
int PhysicsWorld::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, ColliderId* results,
                                 int capacity, uint32_t layerMask, TriggerQuery triggers) const {
    if (!results || capacity <= 0 || !Positive(radius) || !Finite(point0) || !Finite(point1)) return 0;
    Impl::OverlapShape q;
    q.kind = ColliderShape::Capsule;
    q.p0 = ToBt(point0);
    q.p1 = ToBt(point1);
    q.radius = radius;
    btVector3 r(radius, radius, radius);
    btVector3 aabbMin = q.p0, aabbMax = q.p0;
    // The points come in any order, so the lower and upper corners are picked per axis before the
    // radius widens them. Points (0, 2, 0) and (0, 0, 0) with radius 0.5 give (-0.5, -0.5, -0.5)
    // to (0.5, 2.5, 0.5).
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
    // A direction too short to normalise is refused, zero included. Finite components can still
    // have an infinite length once their squares overflow, hence the second test. The outputs are
    // written only on success.
    if (!(len > btScalar(1e-6)) || !std::isfinite(len)) return false;
    *from = ToBt(origin);
    *dir = d / len;
    return true;
}
}  // namespace

// Finds the nearest hit. The caller's hit is written only when the result is true.
bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                           uint32_t layerMask, TriggerQuery triggers) const {
    btVector3 from, dir;
    if (!hit || !RayInput(origin, direction, maxDistance, &from, &dir)) return false;
    struct Closest : btCollisionWorld::RayResultCallback {
        const Impl* impl = nullptr;
        uint32_t mask = 0;
        bool includeTriggers = false;
        btVector3 normal{0, 0, 0};
        // Replaces Bullet's own group and mask test. It is asked before a collider's shape is
        // tested, so a filtered collider cannot hide one behind it.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->Passes(proxy, mask, includeTriggers);
        }
        // Returning the hit's fraction shortens the ray for the rest of the search. Later calls
        // therefore bring nearer hits, and overwriting the stored one is enough.
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            // A local normal needs only the object's rotation, since a direction has no position.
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
    // The fraction runs from 0 to 1 between the ray's ends, and dir has unit length: 0.25 of a 40
    // unit ray is a distance of 10.
    btScalar distance = cb.m_closestHitFraction * maxDistance;
    *hit = impl_->MakeHit(cb.m_collisionObject, from + dir * distance, cb.normal, distance);
    return true;
}

// Fills results with at most one hit per collider, nearest first, and returns their number. When
// more colliders are hit than fit, the nearest ones are kept, whatever order Bullet reports them
// in.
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
                // The buffer is full, so a new hit must beat the farthest one kept. With capacity
                // 2 and hits at 3 and 8, a hit at 5 replaces the 8 and one at 9 is dropped. A
                // collider pushed out this way can return with a nearer triangle.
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
    // Bullet reports only a fraction, so the callback needs the ray itself to work out points and
    // distances.
    cb.from = from;
    cb.dir = dir;
    cb.length = maxDistance;
    impl_->world.rayTest(from, from + dir * maxDistance, cb);
    // Hits arrive in the order the trees are walked, and replacements land in any slot, so the
    // order is made here. Hits at equal distance have no fixed order.
    std::sort(results, results + cb.count,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.count;
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              RaycastHit* hit, uint32_t layerMask, TriggerQuery triggers) const {
    btVector3 from, dir;
    if (!hit || !Positive(radius) || !RayInput(origin, direction, maxDistance, &from, &dir)) return false;
    // The shape lives on the stack for this one call. A sphere looks the same however it is
    // turned, so the identity rotation serves.
    btSphereShape shape(radius);
    return impl_->Sweep(shape, btQuaternion::getIdentity(), from, dir, maxDistance, hit, layerMask, triggers);
}

bool PhysicsWorld::BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rotation, Vector3 direction,
                           float maxDistance, RaycastHit* hit, uint32_t layerMask,
                           TriggerQuery triggers) const {
    btVector3 from, dir;
    btQuaternion rot;
    // The box's centre takes the part of the ray's start. RayInput and ToBtRotation fill from, dir
    // and rot as they check, so the three are usable only after this test.
    if (!hit || !RayInput(center, direction, maxDistance, &from, &dir) || !ToBtRotation(rotation, &rot) ||
        !Positive(halfExtents.x) || !Positive(halfExtents.y) || !Positive(halfExtents.z))
        return false;
    btBoxShape shape(ToBt(halfExtents));
    return impl_->Sweep(shape, rot, from, dir, maxDistance, hit, layerMask, triggers);
}

}  // namespace engine

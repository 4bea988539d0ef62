/*
 * Answers the game's overlap, ray and sweep queries by running them in the physics world and
 * translating the collider ids it returns into components. Queries go through Ready, which syncs
 * the world first so that moved objects are found where they stand, and then drop hits whose
 * collider no longer resolves. The id and hit buffers belong to the service and are shared between
 * calls, so their contents last only until the next query that uses them. Gravity and layer
 * settings go straight to the world without that sync.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

GameObject* PhysicsHit::GetGameObject() const {
    // The handle is looked up on each call, so a hit kept after its collider is gone yields null,
    // not a stale pointer.
    Collider* c = collider.Get();
    return c ? c->GetGameObject() : nullptr;
}

Transform* PhysicsHit::GetTransform() const {
    Collider* c = collider.Get();
    return c ? c->GetTransform() : nullptr;
}

Rigidbody* PhysicsHit::GetRigidbody() const {
    Collider* c = collider.Get();
    return c ? c->AttachedRigidbody() : nullptr;
}

namespace {

// The service with the world brought up to date, or null without a runtime.
PhysicsService* Ready() {
    PhysicsService* s = PhysicsService::Get();
    if (s) s->Sync();
    return s;
}

// Runs an id query into the scratch buffer and keeps the colliders that still resolve.
template <class Query>
int CollectColliders(Collider** results, int capacity, Query&& query) {
    if (!results || capacity <= 0) return 0;
    PhysicsService* s = Ready();
    if (!s) return 0;
    auto& ids = s->IdScratch();
    // Grown here but never shrunk, so repeated queries of the same capacity do not allocate again.
    if (ids.size() < static_cast<size_t>(capacity)) ids.resize(static_cast<size_t>(capacity));
    int n = query(s->World(), ids.data(), capacity);
    int count = 0;
    // count falls behind i when an id does not resolve, so results has no gaps: of three ids with
    // the second gone, slots 0 and 1 are filled and 2 is returned.
    for (int i = 0; i < n; ++i)
        if (Collider* c = s->Resolve(ids[static_cast<size_t>(i)])) results[count++] = c;
    return count;
}

// Turns one world hit into a component hit; false when its collider no longer resolves.
bool ToHit(PhysicsService& s, const RaycastHit& in, PhysicsHit& out) {
    Collider* c = s.Resolve(in.collider);
    // Leaves out untouched on failure, which lets RaycastAll offer the same result slot to the
    // next hit.
    if (!c) return false;
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    out.collider = c;
    return true;
}

}  // namespace

int Physics::OverlapSphere(Vector3 center, float radius, Collider** results, int capacity, uint32_t layerMask,
                           TriggerQuery triggers) {
    // The lambda refers to the arguments by reference; CollectColliders runs it before returning,
    // while they are still alive.
    return CollectColliders(results, capacity, [&](PhysicsWorld& w, ColliderId* ids, int cap) {
        return w.OverlapSphere(center, radius, ids, cap, layerMask, triggers);
    });
}

int Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, Collider** results, int capacity,
                        uint32_t layerMask, TriggerQuery triggers) {
    return CollectColliders(results, capacity, [&](PhysicsWorld& w, ColliderId* ids, int cap) {
        return w.OverlapBox(center, halfExtents, rotation, ids, cap, layerMask, triggers);
    });
}

int Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, Collider** results, int capacity,
                            uint32_t layerMask, TriggerQuery triggers) {
    return CollectColliders(results, capacity, [&](PhysicsWorld& w, ColliderId* ids, int cap) {
        return w.OverlapCapsule(point0, point1, radius, ids, cap, layerMask, triggers);
    });
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, PhysicsHit* hit, uint32_t layerMask,
                      TriggerQuery triggers) {
    PhysicsService* s = Ready();
    if (!s) return false;
    RaycastHit raw;
    if (!s->World().Raycast(origin, direction, maxDistance, &raw, layerMask, triggers)) return false;
    PhysicsHit h;
    if (!ToHit(*s, raw, h)) {
        // The nearest one is being destroyed: the next along the ray counts.
        PhysicsHit all[1];
        // RaycastAll skips colliders that do not resolve and keeps the nearest first order, so one
        // slot is enough.
        if (RaycastAll(origin, direction, maxDistance, all, 1, layerMask, triggers) == 0) return false;
        h = all[0];
    }
    // A null hit is allowed for callers that only need the yes or no; a miss leaves the caller's
    // struct as it was.
    if (hit) *hit = h;
    return true;
}

int Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, PhysicsHit* results, int capacity,
                        uint32_t layerMask, TriggerQuery triggers) {
    if (!results || capacity <= 0) return 0;
    PhysicsService* s = Ready();
    if (!s) return 0;
    auto& raw = s->HitScratch();
    // Room for every collider, so colliders being destroyed do not crowd out live ones.
    size_t room = static_cast<size_t>(s->World().ColliderCount()) + 1;
    // The extra slot in room keeps the buffer from being empty when the world holds no colliders.
    if (raw.size() < room) raw.resize(room);
    int n = s->World().RaycastAll(origin, direction, maxDistance, raw.data(), static_cast<int>(room), layerMask,
                                  triggers);
    int count = 0;
    // i walks the world's hits and count the ones written, so the loop ends when the hits run out
    // or the caller's buffer is full. With capacity 2 and four hits of which the first is gone,
    // the second and third are returned.
    for (int i = 0; i < n && count < capacity; ++i)
        if (ToHit(*s, raw[static_cast<size_t>(i)], results[count])) ++count;
    return count;
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, PhysicsHit* hit,
                         uint32_t layerMask) {
    PhysicsService* s = Ready();
    if (!s) return false;
    RaycastHit raw;
    if (!s->World().SphereCast(origin, radius, direction, maxDistance, &raw, layerMask, TriggerQuery::Ignore))
        return false;
    PhysicsHit h;
    if (!ToHit(*s, raw, h)) return false;
    if (hit) *hit = h;
    return true;
}

// Follows the same steps as SphereCast: hit is written only when the sweep met a collider that
// still resolves.
bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rotation, Vector3 direction, float maxDistance,
                      PhysicsHit* hit, uint32_t layerMask) {
    PhysicsService* s = Ready();
    if (!s) return false;
    RaycastHit raw;
    if (!s->World().BoxCast(center, halfExtents, rotation, direction, maxDistance, &raw, layerMask,
                            TriggerQuery::Ignore))
        return false;
    PhysicsHit h;
    if (!ToHit(*s, raw, h)) return false;
    if (hit) *hit = h;
    return true;
}

void Physics::SetGravity(Vector3 gravity) {
    // Without a service there is no world to hold the value, so the call does nothing.
    if (PhysicsService* s = PhysicsService::Get()) s->World().SetGravity(gravity);
}

Vector3 Physics::Gravity() {
    PhysicsService* s = PhysicsService::Get();
    // The fallback equals the world's documented default, so callers get a usable vector without a
    // runtime.
    return s ? s->World().GetGravity() : Vector3{0, -9.81f, 0};
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The world is told whether the layers collide, the opposite of ignore, hence the negation.
    if (PhysicsService* s = PhysicsService::Get()) s->World().SetLayerCollision(layerA, layerB, !ignore);
}

void Physics::SyncTransforms() {
    if (PhysicsService* s = PhysicsService::Get()) s->Sync(true);
}

}  // namespace engine

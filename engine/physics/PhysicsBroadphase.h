#pragma once
// The physics world's broadphase: Bullet's two box trees for the colliders that can pair with
// anything, and a third tree for the colliders that can only pair with those. Private to
// engine/physics (and its tests).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine {
namespace physics_detail {

// A plain static or kinematic collider (not a trigger, no dynamic body) pairs only with triggers
// and dynamic bodies: two of them neither touch nor sense each other, so the pair filter refuses
// their pair. A crowd of enemies moved by navigation is a crowd of such colliders whose boxes
// overlap all the time; in one tree, every move searched all the neighbours it overlaps only for
// the filter to refuse each of them. These "passive" colliders live in a tree of their own: a
// passive collider's move searches only the trees of the others (triggers and dynamic bodies),
// while a trigger's or dynamic body's move searches all three trees.
//
// Everything else is Bullet's btDbvtBroadphase as it was: each collider's leaf box follows the
// same rules (a moving leaf widened by the margin when the new box leaves it, a leaf left
// unchanged for two searches made exact), so the pairs that pass the filter are found where
// they were. Queries (rays, sweeps, box tests) walk the passive tree too. The kind is taken
// when the collider is filed; the world files a collider again whenever its kind, trigger flag
// or filter changes.
//
// One rule differs: the clean-up that drops the pairs whose leaves no longer meet looks at every
// pair at every search (Bullet looks at a share that grows with the number of leaf overlaps
// found, refused ones included, so how soon a pair was dropped depended on how densely the
// crowd packed elsewhere). A pair therefore lives exactly while its leaves meet.
class ArenaBroadphase : public btDbvtBroadphase {
public:
    ArenaBroadphase();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;

    // Whether a collision object is filed as passive: static or kinematic and not a trigger.
    static bool PassiveObject(const void* clientObject);
    static bool IsPassive(const btBroadphaseProxy* proxy) {
        return static_cast<const btDbvtProxy*>(proxy)->stage > STAGECOUNT;
    }

    // The three trees, for queries that walk them directly.
    static constexpr int kTreeCount = 3;
    btDbvt& Tree(int i) { return i < 2 ? m_sets[i] : passive_; }
    int PassiveCount() const { return passive_.m_leaves; }

private:
    // A passive proxy's stage is kept as kPassiveStage + its stage (0..STAGECOUNT), so Bullet's
    // own stage lists never hold one and IsPassive reads the proxy alone.
    static constexpr int kPassiveStage = STAGECOUNT + 1;

    void SearchOthers(btDbvtProxy* proxy, bool includePassive);
    void SetPassiveAabb(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);

    btDbvt passive_;
    btDbvtProxy* passiveStages_[STAGECOUNT + 1] = {};
};

}  // namespace physics_detail
}  // namespace engine

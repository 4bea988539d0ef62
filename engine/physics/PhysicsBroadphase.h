#pragma once
// The physics world's broadphase: Bullet's two box trees for the colliders that can pair with
// anything, and trees of our own for the colliders that can pair only with some. Private to
// engine/physics (and its tests).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

namespace engine {
namespace physics_detail {

// A plain static or kinematic collider (not a trigger, no dynamic body) pairs only with triggers
// and dynamic bodies: two of them neither touch nor sense each other, so the pair filter refuses
// their pair. A crowd of enemies moved by navigation is a crowd of such colliders whose boxes
// overlap all the time; in one tree, every move searched all the neighbours it overlaps only for
// the filter to refuse each of them. Likewise a trigger nobody hears (loot lying on the floor)
// pairs only with colliders that have a trigger listener. So besides Bullet's two trees (the
// colliders that may pair with anything) there are three trees of our own:
// - "passive": the plain static and kinematic colliders without a trigger listener (the crowd).
//   Their moves search Bullet's trees only;
// - "listening": the plain static and kinematic colliders with a listener (the hero). Their
//   moves search Bullet's trees and the quiet tree;
// - "quiet": the triggers without a listener (loot lying on the floor). Their moves search
//   Bullet's trees and the listening tree;
// and a move in Bullet's trees searches all five. Only pairs the filter would refuse are skipped.
//
// Everything else is Bullet's btDbvtBroadphase as it was: each collider's leaf box follows the
// same rules (a moving leaf widened by the margin when the new box leaves it, a leaf left
// unchanged for two searches made exact), so the pairs that pass the filter are found where
// they were. Queries (rays, sweeps, box tests) walk all five trees. The tree is chosen when the
// collider is filed; the world files a collider again whenever its kind, trigger flag, listener
// or filter changes.
//
// One rule differs: the clean-up that drops the pairs whose leaves no longer meet looks at every
// pair at every search (Bullet looks at a share that grows with the number of leaf overlaps
// found, refused ones included, so how soon a pair was dropped depended on how densely the
// crowd packed elsewhere). A pair therefore lives exactly while its leaves meet.
class ArenaBroadphase : public btDbvtBroadphase {
public:
    // Told of every leaf whose box the broadphase has just set or made exact (a move, the step's
    // refresh, a still leaf made exact), after the change: the world keeps a packed copy of the
    // boxes for its overlap queries.
    struct LeafWatcher {
        virtual void LeafChanged(const btDbvtProxy* proxy) = 0;

    protected:
        ~LeafWatcher() = default;
    };
    void SetLeafWatcher(LeafWatcher* watcher) { watcher_ = watcher; }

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

    // The trees of our own, and the tree a collision object is filed in (-1: Bullet's).
    static constexpr int kPassive = 0;
    static constexpr int kListening = 1;
    static constexpr int kQuiet = 2;
    static constexpr int kOwnTrees = 3;
    static int OwnTreeFor(const void* clientObject);
    static int OwnTreeOf(const btBroadphaseProxy* proxy) {
        const int stage = static_cast<const btDbvtProxy*>(proxy)->stage;
        return stage < kOwnStage ? -1 : (stage - kOwnStage) / (STAGECOUNT + 1);
    }

    // All five trees, for queries that walk them directly.
    static constexpr int kTreeCount = 2 + kOwnTrees;
    btDbvt& Tree(int i) { return i < 2 ? m_sets[i] : own_[i - 2]; }
    int OwnCount(int tree) const { return own_[tree].m_leaves; }

private:
    // A proxy of our own trees keeps its stage as kOwnStage + tree * (STAGECOUNT + 1) + its stage
    // (0..STAGECOUNT), so Bullet's stage lists never hold one and its tree is read off the proxy.
    static constexpr int kOwnStage = STAGECOUNT + 1;

    // Offers the proxy's leaf to the trees its kind can pair in (Bullet's two first).
    void Search(btDbvtProxy* proxy, int tree, bool created);
    void SetOwnAabb(btDbvtProxy* proxy, int tree, const btVector3& aabbMin, const btVector3& aabbMax);

    void Changed(const btDbvtProxy* proxy) {
        if (watcher_) watcher_->LeafChanged(proxy);
    }

    btDbvt own_[kOwnTrees];
    btDbvtProxy* ownStages_[kOwnTrees][STAGECOUNT + 1] = {};
    LeafWatcher* watcher_ = nullptr;
    std::vector<btDbvtProxy*> madeExact_;  // Bullet's leaves its search makes exact, reused
};

}  // namespace physics_detail
}  // namespace engine

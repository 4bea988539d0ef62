// The physics world's broadphase: Bullet's two trees for the colliders that pair with anything,
// two for the plain static and kinematic colliders (listening or not), one for the triggers
// nobody hears (see PhysicsBroadphase.h).

#include "engine/physics/PhysicsBroadphase.h"

#include <btBulletCollisionCommon.h>

#include <new>

namespace engine {
namespace physics_detail {

namespace {

// The stage lists, linked through the proxies as Bullet links its own.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0]) item->links[0]->links[1] = item->links[1];
    else list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Offers each leaf a search meets to the pair cache as a pair with the searching proxy (the cache
// asks the pair filter first), as Bullet's own tree collider does.
struct PairAdder : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    btDbvtBroadphase* broadphase = nullptr;
    btDbvtProxy* proxy = nullptr;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        broadphase->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                                   static_cast<btDbvtProxy*>(b->data));
        ++broadphase->m_newpairs;
    }
    void Process(const btDbvtNode* leaf) override { Process(leaf, proxy->leaf); }
};

struct RayLeaves : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    btBroadphaseRayCallback* callback = nullptr;
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<btDbvtProxy*>(leaf->data)); }
};

struct BoxLeaves : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    btBroadphaseAabbCallback* callback = nullptr;
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<btDbvtProxy*>(leaf->data)); }
};

}  // namespace

ArenaBroadphase::ArenaBroadphase() {
    // The clean-up looks at every pair (from the first, so it never wraps).
    m_cupdates = 100;
}

int ArenaBroadphase::OwnTreeFor(const void* clientObject) {
    const auto* o = static_cast<const btCollisionObject*>(clientObject);
    if (!o) return -1;
    if (o->isStaticOrKinematicObject() && o->hasContactResponse()) return o->getUserIndex2() != 0 ? kListening : kPassive;
    if (!o->hasContactResponse() && o->getUserIndex2() == 0) return kQuiet;
    return -1;
}

// Bullet's trees first (unless Bullet searched them already), then those of our own trees where
// the filter may admit a pair: a Bullet-tree proxy pairs in all of them, a listening plain
// collider with the quiet triggers and a quiet trigger with the listening plain colliders.
void ArenaBroadphase::Search(btDbvtProxy* proxy, int tree, bool created) {
    if (m_deferedcollide) return;
    PairAdder adder;
    adder.broadphase = this;
    adder.proxy = proxy;
    if (tree >= 0) {
        if (created) {
            m_sets[0].collideTV(m_sets[0].m_root, proxy->leaf->volume, adder);
            m_sets[1].collideTV(m_sets[1].m_root, proxy->leaf->volume, adder);
        } else {
            m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy->leaf, adder);
            m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, adder);
        }
    }
    for (int other = 0; other < kOwnTrees; ++other) {
        const bool wanted = tree < 0 || (tree == kListening && other == kQuiet) || (tree == kQuiet && other == kListening);
        if (!wanted) continue;
        btDbvt& t = own_[other];
        if (created) t.collideTV(t.m_root, proxy->leaf->volume, adder);
        else t.collideTTpersistentStack(t.m_root, proxy->leaf, adder);
    }
}

btBroadphaseProxy* ArenaBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
    const int tree = OwnTreeFor(userPtr);
    if (tree < 0) {
        // Bullet files it and searches its two trees; ours are searched here.
        auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
            aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
        Search(proxy, tree, true);
        return proxy;
    }
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->stage = kOwnStage + tree * (STAGECOUNT + 1) + m_stageCurrent;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = own_[tree].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    ListAppend(proxy, ownStages_[tree][m_stageCurrent]);
    Search(proxy, tree, true);
    return proxy;
}

void ArenaBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
    const int tree = OwnTreeOf(absproxy);
    if (tree < 0) {
        btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    own_[tree].remove(proxy->leaf);
    ListRemove(proxy, ownStages_[tree][proxy->stage - kOwnStage - tree * (STAGECOUNT + 1)]);
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    m_needcleanup = true;
}

void ArenaBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    const int tree = OwnTreeOf(proxy);
    if (tree >= 0) {
        SetOwnAabb(proxy, tree, aabbMin, aabbMax);
        Changed(proxy);
        return;
    }
    // Bullet's own update; it marks the clean-up exactly when the leaf changed and it searched
    // its trees, and then ours are searched too.
    const bool cleanupBefore = m_needcleanup;
    m_needcleanup = false;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    const bool searched = m_needcleanup;
    m_needcleanup = cleanupBefore || searched;
    if (searched) Search(proxy, tree, false);
    Changed(proxy);
}

// Bullet's update of a leaf, in one of our trees: a leaf made exact (still for two searches)
// takes the new box as it is; a moving leaf is widened by the margin when the new box leaves it;
// a box that no longer meets its leaf (a jump) is taken as it is.
void ArenaBroadphase::SetOwnAabb(btDbvtProxy* proxy, int tree, const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvt& own = own_[tree];
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    const int stage = proxy->stage - kOwnStage - tree * (STAGECOUNT + 1);
    bool moved = false;
    if (stage == STAGECOUNT) {
        own.update(proxy->leaf, box);
        moved = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, box)) {
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (own.update(proxy->leaf, box, velocity, gDbvtMargin)) {
                ++m_updates_done;
                moved = true;
            }
        } else {
            own.update(proxy->leaf, box);
            ++m_updates_done;
            moved = true;
        }
    }
    ListRemove(proxy, ownStages_[tree][stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = kOwnStage + tree * (STAGECOUNT + 1) + m_stageCurrent;
    ListAppend(proxy, ownStages_[tree][m_stageCurrent]);
    if (moved) {
        m_needcleanup = true;
        Search(proxy, tree, false);
    }
}

void ArenaBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Bullet's search moves on to the next stage and makes the leaves filed at that stage exact
    // (left unchanged since); the leaves of our trees at that stage are made exact here, first.
    const int next = (m_stageCurrent + 1) % STAGECOUNT;
    for (int tree = 0; tree < kOwnTrees; ++tree) {
        btDbvtProxy* current = ownStages_[tree][next];
        if (!current) continue;
        do {
            btDbvtProxy* following = current->links[1];
            ListRemove(current, ownStages_[tree][next]);
            ListAppend(current, ownStages_[tree][STAGECOUNT]);
            btDbvtVolume exact = btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax);
            own_[tree].update(current->leaf, exact);
            current->stage = kOwnStage + tree * (STAGECOUNT + 1) + STAGECOUNT;
            Changed(current);
            current = following;
        } while (current);
        m_needcleanup = true;
    }
    for (btDbvt& own : own_) own.optimizeIncremental(1);
    // Bullet's search makes the leaves of its own trees at that stage exact likewise.
    madeExact_.clear();
    for (btDbvtProxy* p = m_stageRoots[next]; p; p = p->links[1]) madeExact_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (const btDbvtProxy* p : madeExact_) Changed(p);
}

void ArenaBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    RayLeaves leaves;
    leaves.callback = &rayCallback;
    for (btDbvt& own : own_)
        own.rayTestInternal(own.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                            rayCallback.m_lambda_max, aabbMin, aabbMax, m_rayTestStacks[0], leaves);
}

void ArenaBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    BoxLeaves leaves;
    leaves.callback = &callback;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& own : own_) own.collideTV(own.m_root, bounds, leaves);
}

void ArenaBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    bool any = !m_sets[0].empty() || !m_sets[1].empty();
    for (const btDbvt& own : own_) {
        if (own.empty()) continue;
        if (!any) {
            aabbMin = own.m_root->volume.Mins();
            aabbMax = own.m_root->volume.Maxs();
            any = true;
            continue;
        }
        aabbMin.setMin(own.m_root->volume.Mins());
        aabbMax.setMax(own.m_root->volume.Maxs());
    }
}

void ArenaBroadphase::resetPool(btDispatcher* dispatcher) {
    // Bullet resets only an empty broadphase; so does this one, our trees included.
    for (const btDbvt& own : own_)
        if (!own.empty()) return;
    btDbvtBroadphase::resetPool(dispatcher);
    if (m_sets[0].empty() && m_sets[1].empty()) {
        for (btDbvt& own : own_) own.clear();
        for (auto& lists : ownStages_)
            for (btDbvtProxy*& list : lists) list = nullptr;
        m_cupdates = 100;
    }
}

}  // namespace physics_detail
}  // namespace engine

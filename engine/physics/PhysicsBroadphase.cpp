// The physics world's broadphase: Bullet's two trees for the colliders that pair with anything,
// a third for the plain static and kinematic colliders (see PhysicsBroadphase.h).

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

bool ArenaBroadphase::PassiveObject(const void* clientObject) {
    const auto* o = static_cast<const btCollisionObject*>(clientObject);
    return o && o->isStaticOrKinematicObject() && o->hasContactResponse();
}

void ArenaBroadphase::SearchOthers(btDbvtProxy* proxy, bool includePassive) {
    if (m_deferedcollide) return;
    PairAdder adder;
    adder.broadphase = this;
    adder.proxy = proxy;
    m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy->leaf, adder);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, adder);
    if (includePassive) passive_.collideTTpersistentStack(passive_.m_root, proxy->leaf, adder);
}

btBroadphaseProxy* ArenaBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
    if (!PassiveObject(userPtr)) {
        // Bullet files it and searches its two trees; the passive tree is searched here.
        auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
            aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
        if (!m_deferedcollide) {
            PairAdder adder;
            adder.broadphase = this;
            adder.proxy = proxy;
            passive_.collideTV(passive_.m_root, proxy->leaf->volume, adder);
        }
        return proxy;
    }
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy->stage = kPassiveStage + m_stageCurrent;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = passive_.insert(box, proxy);
    ListAppend(proxy, passiveStages_[m_stageCurrent]);
    if (!m_deferedcollide) {
        PairAdder adder;
        adder.broadphase = this;
        adder.proxy = proxy;
        m_sets[0].collideTV(m_sets[0].m_root, box, adder);
        m_sets[1].collideTV(m_sets[1].m_root, box, adder);
    }
    return proxy;
}

void ArenaBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
    if (!IsPassive(absproxy)) {
        btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    passive_.remove(proxy->leaf);
    ListRemove(proxy, passiveStages_[proxy->stage - kPassiveStage]);
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    m_needcleanup = true;
}

void ArenaBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (IsPassive(proxy)) {
        SetPassiveAabb(proxy, aabbMin, aabbMax);
        return;
    }
    // Bullet's own update; it marks the clean-up exactly when the leaf changed and it searched
    // its trees, and then the passive tree is searched too.
    const bool cleanupBefore = m_needcleanup;
    m_needcleanup = false;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    const bool searched = m_needcleanup;
    m_needcleanup = cleanupBefore || searched;
    if (searched && !m_deferedcollide) {
        PairAdder adder;
        adder.broadphase = this;
        adder.proxy = proxy;
        passive_.collideTTpersistentStack(passive_.m_root, proxy->leaf, adder);
    }
}

// Bullet's update of a leaf, in the passive tree: a leaf made exact (still for two searches)
// takes the new box as it is; a moving leaf is widened by the margin when the new box leaves it;
// a box that no longer meets its leaf (a jump) is taken as it is. Only the other trees are
// searched.
void ArenaBroadphase::SetPassiveAabb(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    const int stage = proxy->stage - kPassiveStage;
    bool moved = false;
    if (stage == STAGECOUNT) {
        passive_.update(proxy->leaf, box);
        moved = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, box)) {
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (passive_.update(proxy->leaf, box, velocity, gDbvtMargin)) {
                ++m_updates_done;
                moved = true;
            }
        } else {
            passive_.update(proxy->leaf, box);
            ++m_updates_done;
            moved = true;
        }
    }
    ListRemove(proxy, passiveStages_[stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = kPassiveStage + m_stageCurrent;
    ListAppend(proxy, passiveStages_[m_stageCurrent]);
    if (moved) {
        m_needcleanup = true;
        SearchOthers(proxy, false);
    }
}

void ArenaBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Bullet's search moves on to the next stage and makes the leaves filed at that stage exact
    // (left unchanged since); the passive leaves of that stage are made exact here, first.
    const int next = (m_stageCurrent + 1) % STAGECOUNT;
    if (btDbvtProxy* current = passiveStages_[next]) {
        do {
            btDbvtProxy* following = current->links[1];
            ListRemove(current, passiveStages_[next]);
            ListAppend(current, passiveStages_[STAGECOUNT]);
            btDbvtVolume exact = btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax);
            passive_.update(current->leaf, exact);
            current->stage = kPassiveStage + STAGECOUNT;
            current = following;
        } while (current);
        m_needcleanup = true;
    }
    passive_.optimizeIncremental(1);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void ArenaBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    RayLeaves leaves;
    leaves.callback = &rayCallback;
    passive_.rayTestInternal(passive_.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                             rayCallback.m_lambda_max, aabbMin, aabbMax, m_rayTestStacks[0], leaves);
}

void ArenaBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    BoxLeaves leaves;
    leaves.callback = &callback;
    passive_.collideTV(passive_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), leaves);
}

void ArenaBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    if (passive_.empty()) return;
    if (m_sets[0].empty() && m_sets[1].empty()) {
        aabbMin = passive_.m_root->volume.Mins();
        aabbMax = passive_.m_root->volume.Maxs();
        return;
    }
    aabbMin.setMin(passive_.m_root->volume.Mins());
    aabbMax.setMax(passive_.m_root->volume.Maxs());
}

void ArenaBroadphase::resetPool(btDispatcher* dispatcher) {
    // Bullet resets only an empty broadphase; so does this one, passive tree included.
    if (!passive_.empty()) return;
    btDbvtBroadphase::resetPool(dispatcher);
    if (m_sets[0].empty() && m_sets[1].empty()) {
        passive_.clear();
        for (btDbvtProxy*& list : passiveStages_) list = nullptr;
        m_cupdates = 100;
    }
}

}  // namespace physics_detail
}  // namespace engine

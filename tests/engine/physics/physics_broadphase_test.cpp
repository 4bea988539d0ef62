// The broadphase that keeps plain static and kinematic colliders (listening or not), and
// triggers nobody hears, in trees of their own, driven side by side with Bullet's own
// broadphase through the same seeded script: the same pairs after every search, the same
// leaves for box and ray tests, and fewer leaf overlaps offered to the pair filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsBroadphase.h"
#include "engine/physics/PhysicsWorldImpl.h"

using namespace engine::physics_detail;

namespace {

enum class Kind { Passive, Static, ListeningPassive, Trigger, ListeningTrigger, Dynamic, kCount };

struct Thing {
    std::unique_ptr<btCollisionObject> object;
    btBroadphaseProxy* mine = nullptr;
    btBroadphaseProxy* bullets = nullptr;
    btVector3 center{0, 0, 0};
    btScalar half = 0.5f;
    int layer = 0;
};

void Configure(btCollisionObject& o, Kind kind, int index) {
    int flags = 0;
    if (kind == Kind::Passive || kind == Kind::ListeningPassive) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kind == Kind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kind == Kind::Trigger || kind == Kind::ListeningTrigger)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setUserIndex(index);
    o.setUserIndex2(kind == Kind::ListeningTrigger || kind == Kind::ListeningPassive ? 1 : 0);
}

using PairSet = std::set<std::pair<int, int>>;

PairSet Pairs(btBroadphaseInterface& bp) {
    PairSet out;
    btBroadphasePairArray& pairs = bp.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        int a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)->getUserIndex();
        int b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)->getUserIndex();
        out.insert({std::min(a, b), std::max(a, b)});
    }
    return out;
}

struct Seen : btBroadphaseRayCallback {
    std::multiset<int> leaves;
    bool process(const btBroadphaseProxy* proxy) override {
        leaves.insert(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
        return true;
    }
};

}  // namespace

// A dense crowd of kinematic colliders (the enemies, a few listening like the hero), statics,
// triggers with and without listeners and dynamic bodies on four layers with a layer matrix, moved by small steps, jumps and
// not at all (so leaves go exact and back), some filed again as another kind each round. Both
// broadphases see the same calls; after every search their pairs are the same set, and box and
// ray tests meet the same leaves.
TEST(PhysicsBroadphase, PairsAndTestedLeavesMatchBulletsBroadphaseThroughAScriptedCrowd) {
    ArenaPairFilter filter;  // the world's, on both
    btDbvtBroadphase bullets;
    bullets.m_cupdates = 100;  // the clean-up at every pair, as the arena's does
    ArenaBroadphase mine;
    bullets.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    mine.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    std::mt19937 rng(20261227);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::array<int, 4> masks{0b1111, 0b0011, 0b0111, 0b1101};
    // Keep the matrix symmetric: layer 1 and 3 do not meet.
    masks[1] &= ~0b1000;
    masks[3] &= ~0b0010;

    std::vector<Thing> things;
    std::vector<Kind> kinds;
    auto kindAt = [&](int i) {
        const float r = unit(rng);
        if (i % 20 < 15) return Kind::Passive;  // most are the crowd
        if (r < 0.15f) return Kind::Static;
        if (r < 0.3f) return Kind::ListeningPassive;  // the hero
        if (r < 0.6f) return Kind::Trigger;           // loot nobody hears
        if (r < 0.8f) return Kind::ListeningTrigger;
        return Kind::Dynamic;
    };
    auto box = [](const Thing& t, btVector3& lo, btVector3& hi) {
        lo = t.center - btVector3(t.half, t.half, t.half);
        hi = t.center + btVector3(t.half, t.half, t.half);
    };
    auto file = [&](int i) {
        Thing& t = things[size_t(i)];
        Configure(*t.object, kinds[size_t(i)], i);
        btVector3 lo, hi;
        box(t, lo, hi);
        const int group = 1 << t.layer, mask = masks[size_t(t.layer)];
        t.bullets = bullets.createProxy(lo, hi, 0, t.object.get(), group, mask, nullptr);
        t.mine = mine.createProxy(lo, hi, 0, t.object.get(), group, mask, nullptr);
    };
    auto unfile = [&](int i) {
        Thing& t = things[size_t(i)];
        bullets.destroyProxy(t.bullets, nullptr);
        mine.destroyProxy(t.mine, nullptr);
    };
    constexpr int kThings = 160;
    for (int i = 0; i < kThings; ++i) {
        Thing t;
        t.object = std::make_unique<btCollisionObject>();
        t.center = btVector3(unit(rng) * 12, 0, unit(rng) * 12);  // ~160 boxes of 1 on 12 x 12
        t.half = 0.4f + 0.3f * unit(rng);
        t.layer = int(rng() % 4);
        things.push_back(std::move(t));
        kinds.push_back(kindAt(i));
        file(i);
    }

    auto expectTrees = [&] {
        int passive = 0, listening = 0, quiet = 0;
        for (Kind k : kinds) {
            passive += (k == Kind::Passive || k == Kind::Static) ? 1 : 0;
            listening += k == Kind::ListeningPassive ? 1 : 0;
            quiet += k == Kind::Trigger ? 1 : 0;
        }
        return mine.OwnCount(ArenaBroadphase::kPassive) == passive &&
               mine.OwnCount(ArenaBroadphase::kListening) == listening && mine.OwnCount(ArenaBroadphase::kQuiet) == quiet;
    };
    EXPECT_TRUE(expectTrees());

    long offeredMine = 0, offeredBullets = 0;
    for (int round = 0; round < 120; ++round) {
        for (int i = 0; i < kThings; ++i) {
            Thing& t = things[size_t(i)];
            const float r = unit(rng);
            if (r < 0.35f) continue;  // stands still: its leaf goes exact after two searches
            if (r < 0.97f) t.center += btVector3(unit(rng) - 0.5f, 0, unit(rng) - 0.5f) * 0.12f;
            else t.center = btVector3(unit(rng) * 12, 0, unit(rng) * 12);  // a jump
            btVector3 lo, hi;
            box(t, lo, hi);
            bullets.setAabb(t.bullets, lo, hi, nullptr);
            mine.setAabb(t.mine, lo, hi, nullptr);
        }
        // A few are filed again as another kind (a kinematic made a trigger or dynamic and back).
        for (int n = 0; n < 3; ++n) {
            const int i = 20 * int(rng() % (kThings / 20)) + int(rng() % 4);
            unfile(i);
            kinds[size_t(i)] = kinds[size_t(i)] == Kind::Passive ? Kind(1 + rng() % (int(Kind::kCount) - 1)) : Kind::Passive;
            file(i);
        }
        ASSERT_TRUE(expectTrees()) << "round " << round;
        offeredMine += mine.m_newpairs;
        offeredBullets += bullets.m_newpairs;
        bullets.calculateOverlappingPairs(nullptr);
        mine.calculateOverlappingPairs(nullptr);
        ASSERT_EQ(Pairs(mine), Pairs(bullets)) << "round " << round;

        // Queries see every leaf, whichever tree holds it.
        const btVector3 lo(unit(rng) * 10, -1, unit(rng) * 10);
        const btVector3 hi = lo + btVector3(1 + unit(rng) * 3, 2, 1 + unit(rng) * 3);
        Seen inBullets, inMine;
        bullets.aabbTest(lo, hi, inBullets);
        mine.aabbTest(lo, hi, inMine);
        EXPECT_EQ(inMine.leaves, inBullets.leaves) << "round " << round;
        const btVector3 from(-1, 0, unit(rng) * 12), to(13, 0, unit(rng) * 12);
        Seen rayBullets, rayMine;
        for (Seen* s : {&rayBullets, &rayMine}) {
            btVector3 dir = (to - from).normalized();
            for (int k = 0; k < 3; ++k) {
                s->m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
                s->m_signs[k] = s->m_rayDirectionInverse[k] < 0;
            }
            s->m_lambda_max = dir.dot(to - from);
        }
        bullets.rayTest(from, to, rayBullets);
        mine.rayTest(from, to, rayMine);
        EXPECT_EQ(rayMine.leaves, rayBullets.leaves) << "round " << round;
        EXPECT_FALSE(rayMine.leaves.empty() && inMine.leaves.empty()) << "round " << round;
    }
    // The crowd's moves no longer offer each other to the filter.
    EXPECT_LT(offeredMine * 2, offeredBullets);
    EXPECT_GT(Pairs(mine).size(), 20u);

    for (int i = 0; i < kThings; ++i) unfile(i);
    for (int tree = 0; tree < ArenaBroadphase::kOwnTrees; ++tree) EXPECT_EQ(mine.OwnCount(tree), 0);
    EXPECT_EQ(mine.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}

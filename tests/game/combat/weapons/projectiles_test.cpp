/*
 * Launches projectiles directly with Initialize, with no weapon involved, and checks whom they
 * hurt, by how much and when they go back to their pool. Each test places enemies, makes a
 * projectile from inline JSON at the origin facing +z, and steps frames until it is no longer
 * alive before reading the damage. Tests that care about the return first put the projectile in
 * the fixture's one-unit pool and pass that pool to Initialize; the others pass a null pool.
 * Looped tests destroy their objects and run a frame between cases, because the cases reuse the
 * same positions.
 */
#include <vector>

#include "combat/weapons/Bullet.h"
#include "tests/game/combat/weapons/WeaponsFixture.h"

namespace {

using weapontest::kEnemyMask;

class Projectiles : public weapontest::WeaponsTest {
protected:
    // A one-unit pool around the projectile, taken out as a weapon takes it.
    void Pool(Bullet* b) {
        // Runs again for each case of a looped test, so the same pool member is rebuilt around the
        // new projectile.
        pool.Construct({engine::Handle<Bullet>(b)}, nullptr, false, 0, true);
        pool.Initialize();
        ASSERT_EQ(pool.RequestUnit(nullptr, true, true).Get(), b);
    }
    // Both halves matter: a unit listed twice after a double return would make the size 2 and fail
    // here, just as a projectile still switched on would.
    bool Returned(Bullet* b) const { return pool.pool.size() == 1 && !b->GetGameObject()->ActiveSelf(); }
    // Frames until the projectile stops being alive (its last contact); -1 when it never does.
    int FramesUntilDone(Bullet* b, int limit = 600) {
        // Counting starts at 1, so contact in the very first frame still passes the callers' check
        // for a result above 0.
        for (int i = 1; i <= limit; ++i) {
            rt.Frames(1);
            if (!b->IsAlive()) return i;
        }
        return -1;
    }
    // The layer bit as decimal text (1 << 9 gives 512), ready to be spliced into the JSON fields.
    static std::string Mask() { return std::to_string(kEnemyMask); }

    NorvoKit::DynamicPool<Bullet> pool;
};

TEST_F(Projectiles, APlainShotHitsItsTargetOnceWithItsFlagsAndReturnsThreeSecondsAfterContact) {
    struct Case {
        bool byPlayer;
        bool critical;
    };
    // The two flags are opposite in each case, so mixing them up on the way to the health
    // component would fail.
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.byPlayer ? "shot by the player" : "not shot by the player");
        Enemy* enemy = SpawnEnemy({0, 0, 5}, 10);
        bool diedCritical = false;
        Health(enemy)->OnDeathAnimation.AddListener([&](bool critical) { diedCritical = critical; });
        Bullet* b = MakeProjectile("Bullet");
        Pool(b);
        // 15 damage against 10 health kills in one hit, which the death flags below depend on. The
        // loss then reads 10, not 15.
        b->Initialize(15, Health(enemy), &pool, true, c.byPlayer, c.critical);

        ASSERT_GT(FramesUntilDone(b), 0);
        EXPECT_TRUE(Health(enemy)->IsDead());
        EXPECT_EQ(Health(enemy)->IsDeadByPlayer(), c.byPlayer);
        EXPECT_EQ(diedCritical, c.critical);
        EXPECT_TRUE(b->madeContact);
        EXPECT_FALSE(b->mesh->ActiveSelf()) << "the body hides at contact";

        // It lingers where it hit for destroyAfter seconds, then goes back to its pool.
        Seconds(2.9f);
        // 174 frames after contact it must still be out; 12 more make 3.1 s, just past the
        // three-second wait.
        EXPECT_FALSE(Returned(b));
        Seconds(0.2f);
        EXPECT_TRUE(Returned(b));
        EXPECT_EQ(Lost(enemy), 10) << "one contact only";
        b->Deactivate();  // a second return changes nothing
        rt.Frames(1);
        EXPECT_TRUE(Returned(b));
        EXPECT_NE(pool.pool.front().Get(), nullptr) << "the unit is still the pool's";
        engine::World::Current()->Destroy(enemy->GetGameObject());
        engine::World::Current()->Destroy(b->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(Projectiles, AShotWithoutATargetFliesStraightAndReturnsInsteadOfFlyingForever) {
    struct Case {
        const char* name;
        bool loseTarget;  // else launched without one
    };
    for (Case c : {Case{"target gone mid-flight", true}, Case{"launched without a target", false}}) {
        SCOPED_TRACE(c.name);
        // At 20 units per second for one second the shot covers about 20 units, so even the enemy
        // left active at z = 30 is out of reach.
        Enemy* enemy = SpawnEnemy({0, 0, 30});
        Bullet* b = MakeProjectile("Bullet", R"(, "destroyAfter": 1)");
        Pool(b);
        b->Initialize(10, c.loseTarget ? Health(enemy) : nullptr, &pool, true, true, false);
        rt.Frames(6);
        if (c.loseTarget) enemy->GetGameObject()->SetActive(false);  // back in its pool
        // One frame for the shot to meet the loss of its target before its straight flight is
        // measured.
        rt.Frames(1);
        const float z = b->GetTransform()->Position().z;
        Seconds(0.5f);
        EXPECT_NEAR(b->GetTransform()->Position().z - z, 10.0f, 0.5f) << "straight ahead at its speed";
        EXPECT_FALSE(Returned(b));
        Seconds(0.6f);
        EXPECT_TRUE(Returned(b)) << "destroyAfter seconds after the target was lost";
        EXPECT_EQ(Lost(enemy), 0);
        engine::World::Current()->Destroy(enemy->GetGameObject());
        engine::World::Current()->Destroy(b->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(Projectiles, APenetratingShotLosesDamageThroughEachEnemyUntilItsCountIsReached) {
    struct Case {
        bool unite;
        std::vector<int> damage;  // per enemy along the line
    };
    // Each pass takes off a quarter. Compounding gives 100, 75, then 56.25 cut to 56; united keeps
    // 75 after the first reduction. The fourth enemy stands beyond the count of 3 and must lose
    // nothing.
    for (Case c : {Case{false, {100, 75, 56, 0}}, Case{true, {100, 75, 75, 0}}}) {
        SCOPED_TRACE(c.unite ? "united reduction" : "compounding reduction");
        std::vector<Enemy*> line;
        for (float z : {5.0f, 7.0f, 9.0f, 11.0f}) line.push_back(SpawnEnemy({0, 0, z}));
        auto* b = MakeProjectile<PenetratingBullet>(
            "PenetratingBullet", R"(, "penetrationCount": 3, "enemiesLayer": )" + Mask() +
                                     R"(, "unitePenetrationDamage": )" + (c.unite ? "true" : "false"));
        b->Initialize(100, Health(line[0]), nullptr, true, true, false);
        ASSERT_GT(FramesUntilDone(b), 0);
        for (size_t i = 0; i < line.size(); ++i) EXPECT_EQ(Lost(line[i]), c.damage[i]) << "enemy " << i;
        EXPECT_EQ(b->curPenetrationCount, 3);
        // Enemies left standing would be in the next case's line of fire and use up its
        // penetrations.
        for (Enemy* e : line) engine::World::Current()->Destroy(e->GetGameObject());
        engine::World::Current()->Destroy(b->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(Projectiles, ARicochetJumpsToTheNearestEnemiesAroundItsFirstTargetWithItsShare) {
    struct Case {
        int others;
        int hitOthers;  // the nearest ones; maxTargets 5 keeps at most 4 beside the first
    };
    // Six and five neighbours both exceed the four remaining jumps, five by exactly one; with two,
    // the jumps run out of enemies first.
    for (Case c : {Case{6, 4}, Case{5, 4}, Case{2, 2}}) {
        SCOPED_TRACE(std::to_string(c.others) + " enemies around the first");
        Enemy* first = SpawnEnemy({0, 0, 5});
        std::vector<Enemy*> around;
        // Each neighbour stands 0.2 further out than the one before, so the index is also the rank
        // by distance and the check below can compare it with hitOthers. The share is half of 25,
        // cut to 12.
        for (int i = 0; i < c.others; ++i) around.push_back(SpawnEnemy({0.8f + 0.2f * i, 0, 5}));
        auto* b = MakeProjectile<RicochetBullet>("RicochetBullet", R"(, "destroyAfter": 1, "enemiesLayer": )" + Mask());
        Pool(b);
        b->Initialize(25, Health(first), &pool, true, true, false);
        ASSERT_GT(FramesUntilDone(b), 0);
        EXPECT_EQ(Lost(first), 25);
        for (int i = 0; i < c.others; ++i) EXPECT_EQ(Lost(around[i]), i < c.hitOthers ? 12 : 0) << "neighbour " << i;
        // The return routine restarts at every contact: it counts from the last one.
        Seconds(0.95f);
        EXPECT_FALSE(Returned(b));
        Seconds(0.1f);
        EXPECT_TRUE(Returned(b));
        engine::World::Current()->Destroy(first->GetGameObject());
        for (Enemy* e : around) engine::World::Current()->Destroy(e->GetGameObject());
        engine::World::Current()->Destroy(b->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(Projectiles, AnAreaShotHurtsItsTargetOnceAndEveryOtherEnemyInItsRadius) {
    Enemy* target = SpawnEnemy({0, 0, 5});
    Enemy* near1 = SpawnEnemy({1.5f, 0, 5});
    Enemy* near2 = SpawnEnemy({0, 0, 7});
    Enemy* far = SpawnEnemy({5, 0, 5});
    auto* b = MakeProjectile<AOEBullet>("AOEBullet", R"(, "aoeRadius": 2.5, "enemiesLayer": )" + Mask());
    // The odd 41 shows the rounding: half is 20.5 and the neighbours lose 20. A target also caught
    // by the area damage would lose 61.
    b->Initialize(41, Health(target), nullptr, true, false, false);
    ASSERT_GT(FramesUntilDone(b), 0);
    EXPECT_EQ(Lost(target), 41) << "never its own secondary damage as well";
    EXPECT_EQ(Lost(near1), 20);
    EXPECT_EQ(Lost(near2), 20);
    EXPECT_EQ(Lost(far), 0);
}

TEST_F(Projectiles, SearchesConsiderNoMoreCollidersThanTheirSharedBuffersHold) {
    struct Case {
        const char* kind;
        const char* fields;
        int buffer;
    };
    // maxTargets 40 exceeds the 31 enemies present, so the buffer is what limits the ricochet, not
    // its target count.
    for (Case c : {Case{"AOEBullet", R"(, "aoeRadius": 3)", AOEBullet::kBufferSize},
                   Case{"RicochetBullet", R"(, "detectionRadius": 3, "maxTargets": 40, "speed": 200)",
                        RicochetBullet::kBufferSize}}) {
        SCOPED_TRACE(c.kind);
        Enemy* target = SpawnEnemy({0, 0, 5});
        std::vector<Enemy*> crowd;
        // The crowd spans x from -1.4 to 1.5, at most about 1.6 from the target and so inside the
        // radius of 3. With 30 enemies, a buffer size above 31 would put the lower bound below out
        // of reach; enlarge the crowd along with the buffer.
        for (int i = 0; i < 30; ++i) crowd.push_back(SpawnEnemy({-1.4f + 0.1f * i, 0, 5.5f}));
        Bullet* b = MakeProjectile(c.kind, std::string(c.fields) + R"(, "enemiesLayer": )" + Mask());
        b->Initialize(40, Health(target), nullptr, true, true, false);
        ASSERT_GT(FramesUntilDone(b), 0);
        int hurt = 0;
        for (Enemy* e : crowd) hurt += Lost(e) > 0 ? 1 : 0;
        // The buffer may hold the target itself among the colliders found.
        EXPECT_GE(hurt, c.buffer - 1);
        EXPECT_LE(hurt, c.buffer);
        engine::World::Current()->Destroy(target->GetGameObject());
        for (Enemy* e : crowd) engine::World::Current()->Destroy(e->GetGameObject());
        engine::World::Current()->Destroy(b->GetGameObject());
        rt.Frames(1);
    }
}

}  // namespace

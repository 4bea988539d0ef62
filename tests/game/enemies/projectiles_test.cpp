// Enemy projectiles: contact with the hero, the travel limit, the expiry restarted by a contact,
// the tracing orb's time-up puff, the lob and the rise, and the thrown drop with its copy removed.

#include "engine/physics/Collider.h"
#include "level/enemies/projectiles/ProjectileDropHandler.h"
#include "tests/game/enemies/ProjectilesFixture.h"

using namespace projectiletest;
using engine::Vector3;

namespace {

TEST_F(ProjectilesTest, StraightShotBurstsOnTheHeroAndItsContactRestartsItsExpiry) {
    EnemyBullet* shot = Take("straight", {0, 0.5f, -6});
    ASSERT_NE(shot, nullptr);
    // Initialize with these flags only prepares the shot; SetAlive launches it. The ten frames in
    // between show that it neither moves nor hits while it waits.
    shot->Initialize(12, hero, nullptr, false, false, false);
    rt.Frames(10);
    EXPECT_EQ(shot->GetTransform()->Position(), Vector3(0, 0.5f, -6)) << "held until launched";
    shot->SetAlive(true);
    ASSERT_TRUE(rt.RunUntil([&] { return shot->madeContact; }, 60));
    EXPECT_EQ(hero->GetCurHealth(), 88);
    EXPECT_FALSE(shot->IsAlive());
    EXPECT_FALSE(Shown(shot));
    const float z = shot->GetTransform()->Position().z;
    // Counted from the contact, 150 frames fall short of the fresh 180 that a 3 s expiry takes.
    // The 40 further on bring it to 190, so the shot is then back in its pool.
    rt.Frames(150);  // past 3 s from the launch: the contact gave it 3 s more
    EXPECT_TRUE(Out(shot));
    EXPECT_EQ(shot->GetTransform()->Position().z, z) << "a spent shot no longer moves";
    EXPECT_EQ(hero->GetCurHealth(), 88) << "one burst, one hit";
    rt.Frames(40);
    EXPECT_FALSE(Out(shot));
    EXPECT_EQ(Free("straight"), 1u);
}

TEST_F(ProjectilesTest, DistanceLimitedShotHoversAtItsReachAndStillHurtsAHeroWhoWalksIn) {
    EnemyBullet* shot = Take("short", {0, 0.5f, -10});
    shot->Initialize(5, hero, nullptr, false, false, false);
    shot->SetAlive(true);
    // More than enough time for the 4 units of travel, so the position read is where it hovers:
    // -10 + 4 = -6.
    rt.Frames(60);
    EXPECT_NEAR(shot->GetTransform()->Position().z, -6, 0.2f) << "stops after 4 units";
    EXPECT_EQ(hero->GetCurHealth(), 100);
    // The shot has stopped moving but is still alive, so contact made by the hero's own step costs
    // the 5 damage.
    MoveHero({0, 0, -6.2f});
    rt.Frames(2);
    EXPECT_EQ(hero->GetCurHealth(), 95);

    // One placed alive by its attack (a volley) measures its travel from where it is placed.
    MoveHero({});
    EnemyBullet* placed = Take("short", {-5, 0.5f, -10});
    // This overload takes a position and starts the shot alive, so no SetAlive follows. A start
    // point left at the origin would end the travel in the wrong place, which is what the check
    // below guards.
    placed->Initialize(5, Vector3(-5, 0.5f, -10), nullptr, true, -1, {});
    rt.Frames(60);
    EXPECT_NEAR(placed->GetTransform()->Position().z, -6, 0.2f);

    // Another that nobody walks into goes back to its pool 3 s after its launch.
    MoveHero({});
    EnemyBullet* idle = Take("short", {5, 0.5f, -10});
    idle->Initialize(5, hero, nullptr, false, false, false);
    idle->SetAlive(true);
    // 170 frames are just under the 3 s expiry of 180 and the next 15 pass it, so the pair
    // brackets the moment of return.
    rt.Frames(170);
    EXPECT_TRUE(Out(idle));
    rt.Frames(15);
    EXPECT_FALSE(Out(idle));
}

TEST_F(ProjectilesTest, TracingOrbTurnsOntoTheHeroAndLeavesItsPuffOnlyWhenItMisses) {
    GlobalPools* global = GlobalPools::Instance.Get();
    auto puffsOut = [&] { return global->sceneObjectPool.poolsDic["puff"]->takenUnits.size(); };

    // Starts at (4, 1, 4) heading along +x, so a hit is possible only if it turns round.
    EnemyTracingBullet* orb = Take<EnemyTracingBullet>("orb", {4, 1, 4}, {1, 0, 0});  // launched facing away
    ASSERT_NE(orb, nullptr);
    orb->Initialize(7, hero, nullptr, false, false, false);
    orb->SetAlive(true);
    // 170 frames stay within the 3 s life, so the orb is seen to hit before it could expire.
    ASSERT_TRUE(rt.RunUntil([&] { return orb->madeContact; }, 170));
    EXPECT_EQ(hero->GetCurHealth(), 93);
    ASSERT_TRUE(rt.RunUntil([&] { return !Out(orb); }, 200));
    EXPECT_EQ(puffsOut(), 0u) << "no puff after a hit";

    // One that cannot catch the hero in 3 s puffs where it expires.
    MoveHero({0, 0, 14});
    // The hero is 28 units away along z, too far for the orb's 3 s.
    EnemyTracingBullet* late = Take<EnemyTracingBullet>("orb", {0, 1, -14});
    late->Initialize(7, hero, nullptr, false, false, false);
    late->SetAlive(true);
    Vector3 last;
    ASSERT_TRUE(rt.RunUntil([&] {
        // Recorded on each frame while the orb is out, because its position after the return to
        // the pool need not be where it expired.
        if (Out(late)) last = late->GetTransform()->Position();
        return !Out(late);
    }, 200));
    ASSERT_EQ(puffsOut(), 1u);
    engine::GameObject* puff = global->sceneObjectPool.poolsDic["puff"]->takenUnits.front().Get();
    EXPECT_LT(Vector3::Distance(puff->GetTransform()->Position(), last), 0.1f);
    EXPECT_EQ(hero->GetCurHealth(), 93);
}

TEST_F(ProjectilesTest, LobLandsOnTheHerosGroundPointTakenAtLaunchUnderATelegraph) {
    struct Case {
        const char* name;
        Vector3 heroAt;      // at launch
        Vector3 heroAfter;   // once launched
        Vector3 landing;
        int health;
    };
    // The mesh ends at z = 15. From z = 19 the nearest mesh point is 4 units short of the hero, so
    // the landing misses; from z = 60 no mesh point is found and the hero's own position is used,
    // so it hits.
    const Case cases[] = {
        {"hero stays", {3, 0, 2}, {3, 0, 2}, {3, 0, 2}, 85},
        {"hero walks away", {3, 0, 2}, {-3, 0, 2}, {3, 0, 2}, 100},
        {"hero off the mesh", {0, 0, 19}, {0, 0, 19}, {0, 0, 15}, 100},
        {"hero beyond every mesh point: lands at the hero", {0, 0, 60}, {0, 0, 60}, {0, 0, 60}, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores full health, so each case's expected value counts from 100: a hit of 15 leaves
        // 85.
        hero->Respawn();
        MoveHero(c.heroAt);
        EnemyObliqueProjectile* lob = Take<EnemyObliqueProjectile>("lob", {0, 1, -6});
        lob->Initialize(15, hero, nullptr, false, false, false);
        lob->SetAlive(true);
        ASSERT_TRUE(TelegraphOut());
        CircularAttackIndicator* mark = lob->indicator.Get();
        ASSERT_NE(mark, nullptr);
        // Scaling by (1, 0, 1) drops the height, leaving the distance along the ground.
        EXPECT_LT(Vector3::Distance(Vector3::Scale(mark->GetTransform()->Position(), Vector3(1, 0, 1)), c.landing), 0.3f);
        // Moved only after the launch has fixed the landing point, so a hero who walks away
        // escapes and the lob does not follow.
        MoveHero(c.heroAfter);
        rt.Frames(20);
        EXPECT_GT(lob->GetTransform()->Position().y, 1) << "in the air mid-flight";
        // The flight runs as a routine whose handle turns invalid when it ends, which marks the
        // landing.
        ASSERT_TRUE(rt.RunUntil([&] { return !lob->droppingProjectileIE.IsValid(); }, 60));
        const Vector3 at = lob->GetTransform()->Position();
        EXPECT_LT(Vector3::Distance(Vector3::Scale(at, Vector3(1, 0, 1)), c.landing), 0.3f);
        // The layer-8 test ignores playerLayer (0 in this template).
        EXPECT_EQ(hero->GetCurHealth(), c.health);
        EXPECT_TRUE(Shown(lob)) << "the body stays until it expires";
        rt.Frames(12);
        EXPECT_FALSE(TelegraphOut());
        // Past the 3 s expiry, so this lob is back in its pool before the next case takes one.
        rt.Frames(185);
        EXPECT_FALSE(Out(lob));
    }
}

TEST_F(ProjectilesTest, LobCutOffTakesItsTelegraphWithIt) {
    EnemyObliqueProjectile* lob = Take<EnemyObliqueProjectile>("lob", {0, 1, -6});
    lob->Initialize(15, hero, nullptr, false, false, false);
    lob->SetAlive(true);
    rt.Frames(10);
    // Ten frames in, the lob is still in the air, as the test above shows it to be after 20.
    // Ending it here must release the telegraph and drop the landing damage.
    lob->Deactivate();
    rt.Frames(12);
    EXPECT_FALSE(TelegraphOut());
    EXPECT_EQ(hero->GetCurHealth(), 100);
}

TEST_F(ProjectilesTest, GroundSpikeRisesAtItsPointThenHitsThere) {
    EnemyCircularGroundProjectile* spike = Take<EnemyCircularGroundProjectile>("spike", {});
    int arrived = 0;
    spike->Initialize(20, Vector3(0.4f, 0, 0.3f), nullptr, true, 1.2f, [&] { ++arrived; });
    // The spike starts one unit below its point and rises to it, with the damage and the callback
    // held back until it arrives.
    EXPECT_EQ(spike->GetTransform()->Position(), Vector3(0.4f, -1, 0.3f));
    EXPECT_FLOAT_EQ(spike->damageRadius, 1.2f);
    rt.Frames(5);
    const float y = spike->GetTransform()->Position().y;
    EXPECT_GT(y, -1);
    EXPECT_LT(y, 0);
    EXPECT_EQ(arrived, 0);
    rt.Frames(15);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(spike->GetTransform()->Position(), Vector3(0.4f, 0, 0.3f));
    // The point (0.4, 0, 0.3) is 0.5 from the origin, inside the radius of 1.2, so 20 damage
    // leaves 80.
    EXPECT_EQ(hero->GetCurHealth(), 80);
    EXPECT_TRUE(Shown(spike)) << "stays visible until it expires";
    rt.Frames(185);
    EXPECT_FALSE(Out(spike));

    // Radius -1 keeps the template's, and a hero outside it is not hit.
    EnemyCircularGroundProjectile* wide = Take<EnemyCircularGroundProjectile>("spike", {});
    wide->Initialize(20, Vector3(3, 0, 0), nullptr, true, -1, {});
    EXPECT_FLOAT_EQ(wide->damageRadius, 1.2f) << "the same unit again, its radius kept";
    rt.Frames(20);
    EXPECT_EQ(hero->GetCurHealth(), 80);
}

TEST_F(ProjectilesTest, ProjectileNoPoolTakesIsDestroyed) {
    engine::GameObject* loose = engine::GameObject::Create("Loose");
    EnemyBullet* shot = loose->AddComponent<EnemyBullet>();
    // With no pool to return to, Deactivate destroys the object instead; the frame after it lets
    // the destruction take effect.
    shot->Deactivate();
    rt.Frames(1);
    EXPECT_EQ(engine::World::Current()->Find("Loose"), nullptr);
}

class DropTest : public ProjectilesTest {
protected:
    // A fresh copy of a thrown projectile at `at`, as the ranged behaviour makes one per throw.
    engine::Collider* Copy(Vector3 at) {
        engine::GameObject* o = engine::GameObject::Create("Thrown");
        o->GetTransform()->SetPosition(at);
        // Made smaller than full size so that the reset to scale 1 at the start of the drop can be
        // seen.
        o->GetTransform()->SetLocalScale({0.3f, 0.3f, 0.3f});
        return o->AddComponent<engine::SphereCollider>();
    }
    engine::Component* Host() const { return Telegraphs(); }
};

TEST_F(DropTest, DropHitsForTenNearItsLandingAndTheCopyGoes) {
    struct Case {
        const char* name;
        Vector3 heroAt;
        Vector3 landing;
        int health;
    };
    const Case cases[] = {
        {"hero on the mesh", {2, 0, 3}, {2, 0, 3}, 90},
        {"hero beyond every mesh point: lands at the hero", {0, 0, 60}, {0, 0, 60}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero->Respawn();
        MoveHero(c.heroAt);
        engine::Collider* copy = Copy({-4, 1, -4});
        engine::Handle<engine::GameObject> thrown(copy->GetGameObject());
        // The routine runs up to its first wait inside this call, which is why the scale can be
        // checked with no frame in between.
        Host()->StartRoutine(ProjectileDropHandler::DroppingProjectile(copy, 3));
        EXPECT_EQ(copy->GetTransform()->LocalScale(), Vector3(1, 1, 1));
        Vector3 last;
        ASSERT_TRUE(rt.RunUntil([&] {
            // The handle turns null once the copy is gone, so it can be polled where a raw pointer
            // would dangle. The last position read before that is taken as the landing.
            if (engine::GameObject* o = thrown.Get(); o && !o->IsDestroyed()) last = o->GetTransform()->Position();
            return !thrown.Get();
        }, 80));
        EXPECT_LT(Vector3::Distance(Vector3::Scale(last, Vector3(1, 0, 1)), c.landing), 0.3f);
        EXPECT_EQ(hero->GetCurHealth(), c.health);
    }
}

TEST_F(DropTest, DropCutOffStillRemovesItsCopy) {
    MoveHero({2, 0, 3});
    engine::Collider* copy = Copy({-4, 1, -4});
    engine::Handle<engine::GameObject> thrown(copy->GetGameObject());
    Host()->StartRoutine(ProjectileDropHandler::DroppingProjectile(copy, 3));
    rt.Frames(10);
    // Ten frames in, the drop has not landed. The routine will not reach its own end, so the copy
    // has to be removed as the routine is torn down.
    Host()->GetGameObject()->SetActive(false);  // the thrower's routines end with it
    rt.Frames(2);
    EXPECT_EQ(thrown.Get(), nullptr);
    EXPECT_EQ(hero->GetCurHealth(), 100);
    // The host is the fixture's telegraph component, so it is switched back on after use.
    Host()->GetGameObject()->SetActive(true);
}

}  // namespace

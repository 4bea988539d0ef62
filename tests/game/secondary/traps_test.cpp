// The trap weapons: the hold at the maximum count, an untriggered trap's expiry, what triggers a
// trap, the explosive burst (one hit per collider), electric shocks (a survivor keeps the trap,
// no enemy shocked twice, a burst that kills all finishes at once, the shakes and their end, shocks
// with no length), a dead hero at the burst, and the placement with and without the mesh in reach.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/time/Time.h"
#include "secondary/deployables/TrapSpawner.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

using engine::Vector3;

class TrapsTest : public secondarytest::SecondaryTest {
protected:
    // A weapon of `kind` ("ExplosiveTrap" or "ElectricTrap") with one trap in a growing pool:
    // damage 4 + the data's 6.5 (10), radius 1 + the data's 1.5, shocks of 1 + 1 s.
    TrapSpawner* Open(const std::string& kind, float cooldown = 30, const std::string& trapFields = "") {
        Num("TrapLevel");
        Num("TrapTimer", cooldown);
        Num("TrapDamage", 4);
        Num("TrapSize", 1);
        Num("TrapShock", 1);
        WriteWeaponData("TrapData", 2, 6.5f, 1, 0, 1.5f);
        const bool electric = kind == "ElectricTrap";
        const std::string trap = R"({"type": ")" + kind + R"(", "targetLayerMask": 512, "detectionRadius": 0.6,
            "damageSF": "W/TrapDamage", "addedExplosionSizeSF": "W/TrapSize", "mesh": "Traps/T0/Body")" +
                                 (electric ? R"(, "electricShockDurationSF": "W/TrapShock", "graphicGO": "Traps/T0/Body")" : "") +
                                 trapFields + "}";
        OpenArena(R"({"name": "Traps", "components": [{"type": ")" + std::string(electric ? "ElectricTrapSpawner" : "TrapSpawner") +
                  R"(", "levelSF": "W/TrapLevel", "timerTF": "W/TrapTimer", "weaponData": "Weapons2/TrapData",
            "trapsPool": {"pool": ["Traps/T0"], "poolHolder": "Traps", "flexibleSize": true})" +
                  (electric ? R"(, "shockVFXPool": {"pool": ["Traps/Shock"], "poolHolder": "Traps", "flexibleSize": true},
            "electricExplosionVFXPool": {"pool": ["Traps/Burst"], "poolHolder": "Traps", "flexibleSize": true})"
                            : "") +
                  R"(}], "children": [{"name": "T0", "components": [)" + trap + R"(], "children": [{"name": "Body"}]},
              {"name": "Shock", "components": [{"type": "Engine.ParticleSystem", "main": {"duration": 1, "looping": true, "playOnAwake": false}}]},
              {"name": "Burst", "components": [{"type": "Engine.ParticleSystem", "main": {"duration": 0.2, "looping": false,
                "startLifetime": 0.2, "rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]}}]}]})");
        return Find<TrapSpawner>("Traps");
    }
    static Trap* LastTrap(TrapSpawner* s) { return s->spawnedTrap.Get(); }
    // Fires the weapon and lets the trap arm (0.5 s).
    Trap* Place(TrapSpawner* s) {
        Saved("TrapLevel")->Set(1);
        rt.Frames(31);
        return LastTrap(s);
    }
};

TEST_F(TrapsTest, TheWeaponHoldsAtFiveTrapsAndCountsAgainWhenOneGoes) {
    TrapSpawner* s = Open("ExplosiveTrap", 0.25f);
    Saved("TrapLevel")->Set(1);
    rt.Frames(150);  // 2.5 s: five activations at most
    EXPECT_EQ(s->curTrapsCount, 5);
    EXPECT_EQ(s->trapsPool.takenUnits.size(), 5u);
    EXPECT_TRUE(s->IsOnHold());
    EXPECT_FALSE(s->timerTickingEnum.IsValid());
    // The first trap expires 10.5 s after it was placed: the weapon counts again and a sixth comes.
    int released = 0;
    s->OnReleased.AddListener([&] { ++released; });
    ASSERT_TRUE(rt.RunUntil([&] { return released > 0; }, 60 * 10));
    EXPECT_EQ(s->curTrapsCount, 4);
    EXPECT_FALSE(s->IsOnHold());
    EXPECT_TRUE(s->timerTickingEnum.IsValid());
    // A full cooldown later the next trap is down.
    int fired = 0;
    s->OnActivated.AddListener([&] { ++fired; });
    rt.Frames(17);
    EXPECT_EQ(fired, 1);
}

TEST_F(TrapsTest, AnUntriggeredTrapGoesBackTenAndAHalfSecondsAfterItWasPlaced) {
    TrapSpawner* s = Open("ExplosiveTrap");
    Saved("TrapLevel")->Set(1);
    Trap* t = LastTrap(s);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isDeploying);
    rt.Frames(60 * 10 + 25);  // 10.42 s
    EXPECT_TRUE(t->GetGameObject()->ActiveSelf());
    rt.Frames(10);
    EXPECT_FALSE(t->GetGameObject()->ActiveSelf());
    EXPECT_EQ(s->curTrapsCount, 0);
}

TEST_F(TrapsTest, OnlyTargetableRegisteredEnemiesTriggerAndTheBurstHitsEachCollider) {
    TrapSpawner* s = Open("ExplosiveTrap");
    Trap* t = Place(s);
    ASSERT_TRUE(t->IsArmed());
    const Vector3 at = t->GetTransform()->Position();
    // An unregistered enemy and an untargetable one stand on it: nothing happens.
    Enemy* stranger = SpawnEnemy(at + Vector3(0.2f, 0, 0), 100);
    EnemiesTracker::UnregisterLiveEnemy(stranger);
    Enemy* hidden = SpawnEnemy(at + Vector3(-0.2f, 0, 0), 100);
    hidden->SetIsTargetable(false);
    rt.Frames(40);
    EXPECT_TRUE(t->IsArmed());
    EXPECT_FALSE(t->isExploding);
    // A registered enemy of two colliders steps on it; another stands in the burst's radius.
    Enemy* big = SpawnEnemy(at + Vector3(0, 0, 0.3f), 100, "", "",
                            R"({"type": "Engine.SphereCollider", "radius": 0.5}, {"type": "Engine.BoxCollider", "size": [1, 1, 1]})");
    Enemy* near = SpawnEnemy(at + Vector3(0, 0, -2), 100);
    ASSERT_TRUE(rt.RunUntil([t] { return t->isExploding; }, 20));
    EXPECT_EQ(Health(big), 100);
    rt.Frames(31);
    EXPECT_EQ(Health(big), 80);  // 4 + 6 (6.5 truncated), twice
    EXPECT_EQ(Health(near), 90);
    EXPECT_EQ(Health(stranger), 100);
    EXPECT_FALSE(t->GetGameObject()->ActiveSelf());
    EXPECT_EQ(s->curTrapsCount, 0);
}

TEST_F(TrapsTest, ATrapBurstingWithTheHeroDeadGoesBackWithoutBursting) {
    TrapSpawner* s = Open("ExplosiveTrap");
    Trap* t = Place(s);
    Enemy* e = SpawnEnemy(t->GetTransform()->Position(), 100);
    ASSERT_TRUE(rt.RunUntil([t] { return t->isExploding; }, 20));
    LevelManager::PlayerHealthy()->TakeDamage(1000, false, false);
    rt.Frames(35);
    EXPECT_EQ(Health(e), 100);
    EXPECT_FALSE(t->GetGameObject()->ActiveSelf());
    EXPECT_EQ(s->curTrapsCount, 0);
}

TEST_F(TrapsTest, ElectricShocksKeepTheTrapUntilTheLastEndsAndNeverShockTwice) {
    auto* s = dynamic_cast<ElectricTrapSpawner*>(Open("ElectricTrap"));
    ASSERT_NE(s, nullptr);
    auto* t = dynamic_cast<ElectricTrap*>(Place(s));
    ASSERT_NE(t, nullptr);
    const Vector3 at = t->GetTransform()->Position();
    Enemy* survivor = SpawnEnemy(at + Vector3(0.3f, 0, 0), 100);
    Enemy* weak = SpawnEnemy(at + Vector3(-1, 0, 0), 10);
    rt.Frames(1);  // their motors take their own death listeners as they start
    const size_t deathListeners = survivor->GetHealthyTarget()->OnDeath.ListenerCount();
    ASSERT_TRUE(rt.RunUntil([t] { return t->isExploding; }, 20));
    rt.Frames(31);
    EXPECT_EQ(Health(survivor), 90);
    EXPECT_TRUE(weak->GetHealthyTarget()->IsDead());
    EXPECT_EQ(t->ShockedEnemiesCount, 1);
    EXPECT_TRUE(s->IsShocking(survivor));
    EXPECT_FALSE(s->IsShocking(weak));
    EXPECT_TRUE(t->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(t->graphicGO->ActiveSelf());  // hidden while the shock lasts
    EXPECT_EQ(s->shockVFXPool.takenUnits.size(), 1u);
    // A second trap bursting on it now neither hurts nor shocks it again.
    s->Activate();
    auto* second = dynamic_cast<ElectricTrap*>(LastTrap(s));
    ASSERT_NE(second, t);
    second->GetTransform()->SetPosition(survivor->GetTransform()->Position());
    ASSERT_TRUE(rt.RunUntil([second] { return second->isExploding; }, 60));
    rt.Frames(31);
    EXPECT_EQ(Health(survivor), 90);
    EXPECT_FALSE(second->GetGameObject()->ActiveSelf());  // it shocked nobody: finished at once
    // The shock (1 + 1 s) ends: thawed, upright, the trap back in the pool with its graphic.
    ASSERT_TRUE(rt.RunUntil([t] { return !t->GetGameObject()->ActiveSelf(); }, 120));
    EXPECT_FALSE(s->IsShocking(survivor));
    EXPECT_TRUE(t->graphicGO->ActiveSelf());
    EXPECT_EQ(s->shockVFXPool.takenUnits.size(), 0u);
    EXPECT_EQ(s->curTrapsCount, 0);
    EXPECT_EQ(survivor->GetHealthyTarget()->OnDeath.ListenerCount(), deathListeners);
}

TEST_F(TrapsTest, AShockedEnemyDyingEndsItsShockAtOnce) {
    auto* s = dynamic_cast<ElectricTrapSpawner*>(Open("ElectricTrap"));
    auto* t = dynamic_cast<ElectricTrap*>(Place(s));
    Enemy* e = SpawnEnemy(t->GetTransform()->Position(), 100);
    Enemy* other = SpawnEnemy(t->GetTransform()->Position() + Vector3(0.3f, 0, 0), 100);
    rt.Frames(1);  // its motor takes its own death listener as it starts
    const size_t deathListeners = e->GetHealthyTarget()->OnDeath.ListenerCount();
    ASSERT_TRUE(rt.RunUntil([t] { return t->isExploding; }, 20));
    rt.Frames(31);
    ASSERT_TRUE(s->IsShocking(e));
    ASSERT_TRUE(s->IsShocking(other));
    EXPECT_EQ(e->GetHealthyTarget()->OnDeath.ListenerCount(), deathListeners + 1);
    e->GetHealthyTarget()->TakeDamage(1000, false, false);
    EXPECT_FALSE(s->IsShocking(e));
    EXPECT_TRUE(s->IsShocking(other)) << "only the one that died is let go";
    EXPECT_EQ(t->ShockedEnemiesCount, 1);
    EXPECT_TRUE(t->GetGameObject()->ActiveSelf());
    EXPECT_EQ(e->GetHealthyTarget()->OnDeath.ListenerCount(), deathListeners);
    other->GetHealthyTarget()->TakeDamage(1000, false, false);
    EXPECT_EQ(t->ShockedEnemiesCount, 0);
    EXPECT_FALSE(t->GetGameObject()->ActiveSelf());
}

// The body a shock tilts.
engine::Transform* Body(Enemy* e) { return e->GetAnimator()->GetTransform(); }
bool Upright(Enemy* e) {
    const engine::Quaternion r = Body(e)->LocalRotation();
    return std::abs(r.x) < 1e-6f && std::abs(r.z) < 1e-6f;
}

TEST_F(TrapsTest, ShockedEnemiesAreShakenEveryFrameUntilTheirShocksEndTogether) {
    auto* s = dynamic_cast<ElectricTrapSpawner*>(Open("ElectricTrap"));
    auto* t = dynamic_cast<ElectricTrap*>(Place(s));
    const Vector3 at = t->GetTransform()->Position();
    Enemy* first = SpawnEnemy(at + Vector3(0.3f, 0, 0), 100);
    Enemy* second = SpawnEnemy(at + Vector3(-0.3f, 0, 0), 100);
    Enemy* dies = SpawnEnemy(at + Vector3(0, 0, 0.3f), 100);
    ASSERT_TRUE(rt.RunUntil([&] { return s->IsShocking(first); }, 60));
    const float burstAt = engine::Time::TimeSinceStart();
    ASSERT_EQ(t->ShakenEnemies().size(), 3u);
    // Shaken in the burst's frame already, each within the tilt range.
    for (Enemy* e : {first, second, dies}) {
        EXPECT_FALSE(Upright(e));
        const Vector3 tilt = Body(e)->LocalRotation().EulerAngles();
        for (float a : {tilt.x, tilt.z}) EXPECT_LE(std::abs(a > 180 ? a - 360 : a), 10.01f);
    }
    // One dies a few frames in: it stands up at once and is shaken no more.
    rt.Frames(5);
    dies->GetHealthyTarget()->TakeDamage(1000, false, false);
    EXPECT_TRUE(Upright(dies));
    EXPECT_EQ(t->ShakenEnemies().size(), 2u);
    // The others get a new tilt every frame for the whole shock (1 + 1 s of game time), and both
    // end in the first frame at or past it.
    int frames = 0, changes = 0;
    while (s->IsShocking(first)) {
        ASSERT_LT(engine::Time::TimeSinceStart(), burstAt + 2);
        const engine::Quaternion before = Body(first)->LocalRotation();
        rt.Frames(1);
        ++frames;
        if (s->IsShocking(first)) {
            changes += Body(first)->LocalRotation() == before ? 0 : 1;
            EXPECT_TRUE(s->IsShocking(second));
            EXPECT_FALSE(Upright(second));
            EXPECT_TRUE(Upright(dies));
        }
        ASSERT_LT(frames, 200);
    }
    EXPECT_GE(engine::Time::TimeSinceStart(), burstAt + 2);
    EXPECT_GE(changes, frames - 2);
    EXPECT_FALSE(s->IsShocking(second));
    for (Enemy* e : {first, second}) {
        EXPECT_TRUE(Upright(e));
        EXPECT_FALSE(e->IsFrozen());
    }
    EXPECT_TRUE(t->ShakenEnemies().empty());
    EXPECT_FALSE(t->GetGameObject()->ActiveSelf());
    EXPECT_EQ(s->curTrapsCount, 0);
    EXPECT_EQ(s->shockVFXPool.takenUnits.size(), 0u);
}

TEST_F(TrapsTest, ShocksWithNoLengthEndWithinTheBurstAndTheTrapGoesBackOnce) {
    auto* s = dynamic_cast<ElectricTrapSpawner*>(Open("ElectricTrap"));
    Saved("TrapShock")->allowNegativeValues = true;
    Saved("TrapShock")->Set(-1);  // -1 + the data's 1 s
    auto* t = dynamic_cast<ElectricTrap*>(Place(s));
    const Vector3 at = t->GetTransform()->Position();
    Enemy* a = SpawnEnemy(at + Vector3(0.3f, 0, 0), 100);
    Enemy* b = SpawnEnemy(at + Vector3(-0.3f, 0, 0), 100);
    int exploded = 0;
    t->OnExploded.AddListener([&] { ++exploded; });
    rt.Frames(1);  // their health is full once they start
    ASSERT_TRUE(rt.RunUntil([&] { return Health(a) < 100; }, 60));
    for (Enemy* e : {a, b}) {
        EXPECT_EQ(Health(e), 90);
        EXPECT_FALSE(e->IsFrozen());
        EXPECT_FALSE(s->IsShocking(e));
        EXPECT_TRUE(Upright(e));
    }
    EXPECT_EQ(exploded, 1);
    EXPECT_EQ(t->ShockedEnemiesCount, 0);
    EXPECT_FALSE(t->GetGameObject()->ActiveSelf());
    EXPECT_EQ(s->curTrapsCount, 0);
    EXPECT_EQ(s->shockVFXPool.takenUnits.size(), 0u);
}

TEST_F(TrapsTest, ATrapLiesOnTheInnerMeshOrWhereTheHeroStandsWithoutOne) {
    Open("ExplosiveTrap");
    const Vector3 onMesh = TrapSpawner::PlacementFor(Vector3(20, 1, 0));  // outside the inner area
    EXPECT_NEAR(onMesh.x, 15, 0.3f);
    const Vector3 off = TrapSpawner::PlacementFor(Vector3(100, 1, 100));
    EXPECT_FLOAT_EQ(off.x, 100);
    EXPECT_FLOAT_EQ(off.z, 100);
}

}  // namespace

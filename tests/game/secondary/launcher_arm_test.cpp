// The launcher arm: mounting on the hero's socket, the range edge and nearest-only targeting, the
// freeze with its tint (immune enemies left out), a second burst restarting the thaw, a death
// clearing the freeze at once, the missile coming back to the arm, and the bursts going back to
// the arm's pool once played out.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/fx/MaterialColors.h"
#include "engine/time/Time.h"
#include "secondary/deployables/LauncherArm.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

using engine::Vector3;

class LauncherArmTest : public secondarytest::SecondaryTest {
protected:
    // Freeze 1 + the data's 1 s (2 s), burst radius 1 + 1, cooldown 30 s; the socket sits on the hero.
    LauncherArm* Open() {
        Num("ArmLevel");
        Num("ArmTimer", 30);
        Num("ArmFreeze", 1);
        Num("ArmSize", 1);
        WriteWeaponData("ArmData", 2, 0, 1, 0, 1);
        OpenArena(R"({"name": "Socket", "components": [{"type": "LauncherArmSocket"}]},
          {"name": "Arm", "components": [{"type": "LauncherArm", "levelSF": "W/ArmLevel", "timerTF": "W/ArmTimer",
            "weaponData": "Weapons2/ArmData", "missile": "Arm/Rig/Shoulder/Elbow/Wrist/Launcher/Missile", "armGO": "Arm/Rig",
            "shoulderJoint": "Arm/Rig/Shoulder", "elbowJoint": "Arm/Rig/Shoulder/Elbow", "wristJoint": "Arm/Rig/Shoulder/Elbow/Wrist",
            "launcherJoint": "Arm/Rig/Shoulder/Elbow/Wrist/Launcher", "recoilDuration": 0.2,
            "explosionsPool": {"pool": ["Arm/Burst"], "poolHolder": "Arm", "flexibleSize": true}}],
            "children": [{"name": "Burst", "components": [{"type": "Engine.ParticleSystem", "main": {"duration": 0.2,
                "looping": false, "startLifetime": 0.2, "rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]}}]},
              {"name": "Rig", "active": false, "children": [{"name": "Shoulder", "children": [{"name": "Elbow",
                "position": [0, 0, 0.5], "children": [{"name": "Wrist", "position": [0, 0, 0.5], "children": [
                {"name": "Launcher", "children": [{"name": "Missile", "position": [0, 0, 0.3], "components": [
                  {"type": "LauncherMissile", "launcherArm": "Arm", "mesh": "Arm/Rig/Shoulder/Elbow/Wrist/Launcher/Missile/Body",
                   "targetLayerMask": 512, "effectDurationSF": "W/ArmFreeze", "explosionSizeSF": "W/ArmSize",
                   "launchVFX": "Arm/Rig/Shoulder/Elbow/Wrist/Launcher/Missile/Trail"}],
                  "children": [{"name": "Body"}, {"name": "Trail", "active": false}]}]}]}]}]}]}]})");
        return Find<LauncherArm>("Arm");
    }
    // An enemy whose body can be tinted.
    Enemy* Tintable(Vector3 at, int health = 100, const std::string& extra = "") {
        Enemy* e = SpawnEnemy(at, health, extra);
        e->GetHealthyTarget()->materials.push_back(
            engine::Handle<engine::MaterialColors>(e->GetGameObject()->AddComponent<engine::MaterialColors>()));
        return e;
    }
    static engine::Color TintOf(Enemy* e) {
        return e->GetHealthyTarget()->GetMaterials()[0]->materials.GetColor(engine::MaterialColors::kOverlayColor2);
    }
    Vector3 AtSqr(float sqrDistance) { return HeroPosition() + Vector3(std::sqrt(sqrDistance), 0, 0); }
};

TEST_F(LauncherArmTest, UnlockingMountsTheArmAndOnlyTheNearestEnemyInRangeIsAimedAt) {
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    auto* socket = Find<LauncherArmSocket>("Socket");
    ASSERT_TRUE(socket->HasArm());
    EXPECT_EQ(a->armGO->GetTransform()->Parent(), socket->GetTransform());
    EXPECT_TRUE(a->IsInvoking("FindNearestEnemy"));
    // The nearest stands beyond the range: nobody is aimed at.
    Enemy* far = SpawnEnemy(AtSqr(240), 100);
    rt.Frames(1);
    SortEnemies();
    a->FindNearestEnemy();
    EXPECT_FALSE(a->IsLaunching());
    EnemiesTracker::UnregisterLiveEnemy(far);
    Enemy* near = SpawnEnemy(AtSqr(200), 100);
    rt.Frames(1);
    SortEnemies();
    int found = 0;
    a->OnTargetFound.AddListener([&] { ++found; });
    a->FindNearestEnemy();
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(a->IsLaunching());
    EXPECT_EQ(a->target.Get(), near->GetHealthyTarget());
    EXPECT_FALSE(a->IsInvoking("FindNearestEnemy"));
}

TEST_F(LauncherArmTest, TheBurstFreezesAndTintsAllButTheImmuneAndTheFreezeThaws) {
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    Enemy* target = Tintable(AtSqr(25));
    Enemy* beside = Tintable(target->GetTransform()->Position() + Vector3(0, 0, 1.6f));
    // A body of two renderers: both are tinted.
    auto* secondBody = beside->GetGameObject()->AddComponent<engine::MaterialColors>();
    beside->GetHealthyTarget()->materials.push_back(engine::Handle<engine::MaterialColors>(secondBody));
    Enemy* immune = Tintable(target->GetTransform()->Position() + Vector3(0, 0, -1.2f), 100, R"(, "immuneToFreeze": true)");
    rt.Frames(1);
    SortEnemies();
    LauncherMissile* m = a->missile.Get();
    ASSERT_TRUE(rt.RunUntil([m] { return m->isMoving; }, 60));
    ASSERT_TRUE(rt.RunUntil([m] { return !m->isMoving; }, 60));
    EXPECT_TRUE(m->IsFrozenByMe(target));
    EXPECT_TRUE(m->IsFrozenByMe(beside));
    EXPECT_FALSE(m->IsFrozenByMe(immune));
    EXPECT_EQ(TintOf(target), m->freezeColor);
    EXPECT_EQ(TintOf(beside), m->freezeColor);
    EXPECT_EQ(secondBody->materials.GetColor(engine::MaterialColors::kOverlayColor2), m->freezeColor);
    EXPECT_EQ(TintOf(immune), engine::Color::Clear());
    EXPECT_EQ(Health(target), 100);  // it only freezes
    // A second burst a little later restarts the thaw from the full length.
    rt.Frames(30);
    m->SetTarget(beside->GetHealthyTarget());
    m->GetTransform()->SetPosition(beside->GetTransform()->Position() + Vector3(0, 0, 1.5f));  // out of the first's reach
    m->Explode();
    rt.Frames(100);  // 2.17 s after the first burst, 1.67 s after the second
    EXPECT_FALSE(m->IsFrozenByMe(target));
    EXPECT_TRUE(m->IsFrozenByMe(beside));
    rt.Frames(40);
    EXPECT_FALSE(m->IsFrozenByMe(beside));
    rt.Frames(35);
    EXPECT_EQ(TintOf(target), engine::Color::Clear());
    EXPECT_EQ(TintOf(beside), engine::Color::Clear());
}

// A second burst over a frozen enemy moves its thaw to the full freeze after that burst, whether
// the new freeze is as long (the countdown waits on) or shorter (the countdown starts again): the
// thaw comes in the first frame at or past that time.
TEST_F(LauncherArmTest, ASecondBurstMovesTheThawToTheFullFreezeAfterIt) {
    struct Case {
        float secondFreeze;  // the freeze number at the second burst (the data adds 1 s)
        float length;        // the second freeze's length
    };
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    Enemy* target = Tintable(AtSqr(25));
    rt.Frames(1);
    LauncherMissile* m = a->missile.Get();
    auto burst = [&] {
        m->SetTarget(target->GetHealthyTarget());
        m->GetTransform()->SetPosition(target->GetTransform()->Position());
        m->Explode();
    };
    for (const Case c : {Case{1, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.length);
        Saved("ArmFreeze")->Set(1);
        burst();
        ASSERT_TRUE(m->IsFrozenByMe(target));
        rt.Frames(45);
        Saved("ArmFreeze")->Set(c.secondFreeze);
        burst();
        const double thawAt = engine::Time::TimeAsDouble() + c.length;
        double before = engine::Time::TimeAsDouble();
        while (m->IsFrozenByMe(target) && before < thawAt + 1) {
            before = engine::Time::TimeAsDouble();
            rt.Frames(1);
        }
        EXPECT_FALSE(m->IsFrozenByMe(target));
        EXPECT_LT(before, thawAt) << "no later than the first frame at or past the time";
        EXPECT_GE(engine::Time::TimeAsDouble(), thawAt) << "not before it";
        EXPECT_EQ(TintOf(target), m->freezeColor) << "the tint fades from the thaw on";
        rt.Frames(35);
        EXPECT_EQ(TintOf(target), engine::Color::Clear());
    }
}

TEST_F(LauncherArmTest, ADeathClearsTheFreezeAtOnceAndTheMissileComesBack) {
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    Enemy* target = Tintable(AtSqr(25));
    Enemy* beside = Tintable(target->GetTransform()->Position() + Vector3(0, 0, 1.6f));
    rt.Frames(1);
    const size_t deathListeners = target->GetHealthyTarget()->OnDeath.ListenerCount();
    SortEnemies();
    LauncherMissile* m = a->missile.Get();
    ASSERT_TRUE(rt.RunUntil([m] { return m->isMoving; }, 60));
    EXPECT_EQ(m->GetTransform()->Parent(), nullptr);
    ASSERT_TRUE(rt.RunUntil([m] { return !m->isMoving; }, 60));
    ASSERT_TRUE(m->IsFrozenByMe(target));
    EXPECT_EQ(target->GetHealthyTarget()->OnDeath.ListenerCount(), deathListeners + 1);
    target->GetHealthyTarget()->TakeDamage(1000, false, false);
    EXPECT_FALSE(m->IsFrozenByMe(target));
    EXPECT_EQ(TintOf(target), engine::Color::Clear());
    EXPECT_TRUE(m->IsFrozenByMe(beside)) << "only the one that died is let go";
    EXPECT_EQ(TintOf(beside), m->freezeColor);
    EXPECT_EQ(target->GetHealthyTarget()->OnDeath.ListenerCount(), deathListeners);
    EXPECT_FALSE(m->mesh->ActiveSelf());
    // Three seconds after the burst it is back on the arm, grown to its size.
    rt.Frames(60 * 3 + 20);
    EXPECT_EQ(m->GetTransform()->Parent(), a->launcherJoint.Get());
    EXPECT_TRUE(m->mesh->ActiveSelf());
    EXPECT_FLOAT_EQ(m->GetTransform()->LocalScale().x, m->defaultScale.x);
    EXPECT_TRUE(a->explosionsPool.takenUnits.empty());
}

TEST_F(LauncherArmTest, EachBurstGoesBackOncePlayedOutAndOneRoutineWatchesThemAll) {
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    rt.Frames(1);
    engine::RoutineScheduler* routines = engine::RoutineScheduler::Current();
    const size_t running = routines->RunningCount();
    // Two bursts now and a third 0.1 s later; each plays 0.2 s.
    engine::GameObject* first = a->RequestExplosion();
    engine::GameObject* second = a->RequestExplosion();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(routines->RunningCount(), running + 1);
    rt.Frames(6);
    engine::GameObject* third = a->RequestExplosion();
    ASSERT_TRUE(third);
    EXPECT_EQ(routines->RunningCount(), running + 1) << "one routine for every burst in play";
    EXPECT_EQ(a->explosionsPool.takenUnits.size(), 3u);
    // A burst lit in a frame is not looked at before the next, even where it has not played yet.
    rt.Frames(1);
    EXPECT_EQ(a->explosionsPool.takenUnits.size(), 3u);
    ASSERT_TRUE(rt.RunUntil([a] { return a->explosionsPool.takenUnits.size() == 1; }, 60));
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_TRUE(third->ActiveSelf());
    ASSERT_TRUE(rt.RunUntil([a] { return a->explosionsPool.takenUnits.empty(); }, 60));
    rt.Frames(1);
    EXPECT_EQ(routines->RunningCount(), running) << "the watch ends with the last burst";
    // A burst after the watch ended starts it again.
    ASSERT_TRUE(a->RequestExplosion());
    ASSERT_TRUE(rt.RunUntil([a] { return a->explosionsPool.takenUnits.empty(); }, 60));
}

// One routine counts down every freeze however many enemies a burst reaches; an enemy frozen again
// while its tint fades after a thaw shows the freeze's tint for the whole new freeze, and a missile
// switched off mid-fade leaves no enemy tinted.
TEST_F(LauncherArmTest, OneRoutineCountsDownEveryFreezeAndAFadeEndsWithANewFreezeOrTheMissile) {
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    Enemy* target = Tintable(AtSqr(25));
    Enemy* second = Tintable(target->GetTransform()->Position() + Vector3(0, 0, 1.6f));
    Enemy* third = Tintable(target->GetTransform()->Position() + Vector3(0, 0, -1.6f));
    rt.Frames(1);
    LauncherMissile* m = a->missile.Get();
    auto burst = [&](float radius) {
        Saved("ArmSize")->Set(radius - 1);  // the data adds 1
        m->SetTarget(target->GetHealthyTarget());
        m->GetTransform()->SetPosition(target->GetTransform()->Position());
        m->Explode();
    };
    engine::RoutineScheduler* routines = engine::RoutineScheduler::Current();
    burst(0.2f);
    ASSERT_TRUE(m->IsFrozenByMe(target));
    ASSERT_FALSE(m->IsFrozenByMe(second));
    const size_t running = routines->RunningCount();
    burst(2.5f);
    ASSERT_TRUE(m->IsFrozenByMe(second) && m->IsFrozenByMe(third));
    EXPECT_EQ(routines->RunningCount(), running) << "no countdown of its own for each enemy";
    // The 2 s freeze thaws; 10 frames into the fade the target is frozen again.
    ASSERT_TRUE(rt.RunUntil([&] { return !m->IsFrozenByMe(target); }, 200));
    rt.Frames(10);
    const engine::Color fading = TintOf(target);
    EXPECT_GT(fading.a, 0);
    EXPECT_LT(fading.a, m->freezeColor.a);
    burst(0.2f);
    EXPECT_EQ(TintOf(target), m->freezeColor);
    rt.Frames(60);
    ASSERT_TRUE(m->IsFrozenByMe(target));
    EXPECT_EQ(TintOf(target), m->freezeColor) << "frozen, and shown frozen";
    EXPECT_EQ(TintOf(second), engine::Color::Clear()) << "the others' fades played out";
    // Thawed again, then the missile goes mid-fade.
    ASSERT_TRUE(rt.RunUntil([&] { return !m->IsFrozenByMe(target); }, 200));
    rt.Frames(10);
    ASSERT_GT(TintOf(target).a, 0);
    m->GetGameObject()->SetActive(false);
    EXPECT_EQ(TintOf(target), engine::Color::Clear());
    EXPECT_EQ(routines->RunningCount() < running, true) << "the watch ended with the missile";
}

// Each death clears its own enemy's freeze and no other, also once the listeners of the dead are
// reused for enemies frozen later.
TEST_F(LauncherArmTest, EachDeathClearsItsOwnFreezeAndNoOther) {
    LauncherArm* a = Open();
    Saved("ArmLevel")->Set(1);
    const Vector3 at = AtSqr(25);
    std::vector<Enemy*> enemies;
    for (int i = 0; i < 6; ++i)
        enemies.push_back(Tintable(at + Vector3(1.2f * static_cast<float>(i % 3) - 1.2f, 0, i < 3 ? -0.8f : 0.8f)));
    rt.Frames(1);
    LauncherMissile* m = a->missile.Get();
    auto burstAt = [&](Enemy* e) {
        m->SetTarget(e->GetHealthyTarget());
        m->GetTransform()->SetPosition(e->GetTransform()->Position());
        m->Explode();
    };
    Saved("ArmSize")->Set(3);
    burstAt(enemies[1]);
    for (Enemy* e : enemies) ASSERT_TRUE(m->IsFrozenByMe(e));
    std::vector<bool> dead(enemies.size(), false);
    auto kill = [&](size_t i) {
        enemies[i]->GetHealthyTarget()->TakeDamage(1000, false, false);
        dead[i] = true;
        for (size_t k = 0; k < enemies.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(m->IsFrozenByMe(enemies[k]), !dead[k]);
            EXPECT_EQ(TintOf(enemies[k]), dead[k] ? engine::Color::Clear() : m->freezeColor);
        }
    };
    kill(2);
    kill(0);
    kill(5);
    // A newcomer frozen after those deaths, then killed.
    Saved("ArmSize")->Set(-0.5f);
    Enemy* late = Tintable(at + Vector3(0, 0, 4));
    rt.Frames(1);
    burstAt(late);
    ASSERT_TRUE(m->IsFrozenByMe(late));
    late->GetHealthyTarget()->TakeDamage(1000, false, false);
    EXPECT_FALSE(m->IsFrozenByMe(late));
    for (size_t k : {1u, 3u, 4u}) EXPECT_TRUE(m->IsFrozenByMe(enemies[k]));
    kill(3);
}

}  // namespace

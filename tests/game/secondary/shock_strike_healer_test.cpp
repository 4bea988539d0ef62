// The shock wave (who is in range, the push by distance, kills during the wave, one hit per
// enemy), the light strike (picks near the hero only, the strike a physics step later, a lost
// target searched again) and the healer (waiting for a hit at full health, the capped heal).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "secondary/area/LightStrikeSpawner.h"
#include "secondary/area/PlayerHealer.h"
#include "secondary/area/ShockWave.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

using engine::Vector3;

class ShockWaveTest : public secondarytest::SecondaryTest {
protected:
    // Radius 4 (the weapon's number), damage 3 + the data's 2.9 (truncated: 5), cooldown 30 s.
    ShockWave* Open() {
        Num("WaveLevel");
        Num("WaveTimer", 30);
        Num("WaveDamage", 3);
        Num("WaveSize", 4);
        WriteWeaponData("WaveData", 2, 2.9f, 0, 0, 0);
        OpenArena(R"({"name": "Wave", "components": [{"type": "ShockWave", "levelSF": "W/WaveLevel",
            "timerTF": "W/WaveTimer", "weaponData": "Weapons2/WaveData", "damageSF": "W/WaveDamage",
            "ShockWaveSizeSF": "W/WaveSize", "shockVFX": "Wave/Effect"}],
            "children": [{"name": "Effect", "active": false}]})");
        return Find<ShockWave>("Wave");
    }
    // A point at that squared distance from the hero as the registry measures it (the hero's
    // pivot stands `heroAbove` over the enemies' feet), in the direction of `angle`.
    Vector3 AtSqr(float sqrDistance, float angle, float heroAbove) {
        const float flat = std::sqrt(std::max(0.0f, sqrDistance - heroAbove * heroAbove));
        return HeroPosition() + Vector3(flat * std::cos(angle), -heroAbove, flat * std::sin(angle));
    }
    // How far the hero's pivot stands over an enemy's feet on the floor.
    float HeroAbove() {
        Enemy* probe = SpawnEnemy(HeroPosition() + Vector3(10, 0, 10));
        rt.Frames(1);
        const float above = HeroPosition().y - probe->GetTransform()->Position().y;
        EnemiesTracker::UnregisterLiveEnemy(probe);
        probe->GetGameObject()->SetActive(false);
        return above;
    }
};

TEST_F(ShockWaveTest, HitsTheRegistryUpToTheRadiusAndPushesByCloseness) {
    ShockWave* w = Open();
    // Placed at about these squared distances; what counts is the distance of the last sort.
    const float placed[] = {4, 15.9f, 16.3f, 1};
    // The last enemy stands near but after the first one beyond the radius in the registry: the
    // walk stops there (registered after the sort, it has no distance yet).
    const float above = HeroAbove();
    std::vector<Enemy*> enemies;
    for (size_t i = 0; i < 3; ++i) enemies.push_back(SpawnEnemy(AtSqr(placed[i], 2.1f * i, above), 100));
    rt.Frames(1);
    SortEnemies();
    std::vector<float> d2;
    for (size_t i = 0; i < 3; ++i) d2.push_back(EnemiesTracker::SqrDistanceOf(enemies[i]));
    ASSERT_LT(d2[1], 16);
    ASSERT_GT(d2[2], 16);
    enemies.push_back(SpawnEnemy(AtSqr(placed[3], 1, above), 100));
    d2.push_back(engine::Mathf::Infinity);
    rt.Frames(1);
    std::vector<Vector3> before;
    for (Enemy* e : enemies) before.push_back(e->GetTransform()->Position());
    EXPECT_FLOAT_EQ(w->shockWaveSqrSize, 16);
    Saved("WaveLevel")->Set(1);  // the first card fires at once
    EXPECT_TRUE(w->shockVFX->ActiveSelf());
    rt.Frames(40);
    for (size_t i = 0; i < enemies.size(); ++i) {
        SCOPED_TRACE(d2[i]);
        const bool hit = d2[i] <= 16;
        EXPECT_EQ(Health(enemies[i]), hit ? 95 : 100);
        const float moved = (enemies[i]->GetTransform()->Position() - before[i]).Magnitude();
        EXPECT_NEAR(moved, hit ? (1 - d2[i] / 16) * 2.5f : 0.0f, 0.15f);
    }
}

TEST_F(ShockWaveTest, KillsDuringTheWaveSkipNobodyAndEachEnemyIsHitOnce) {
    ShockWave* w = Open();
    // The weak ones leave the registry at their death, as the directors take them.
    std::vector<Enemy*> weak;
    for (int i = 0; i < 6; ++i) {
        Enemy* e = SpawnEnemy(HeroPosition() + Vector3(std::cos(i * 1.0f), 0, std::sin(i * 1.0f)) * (1 + 0.3f * i), 5);
        e->GetHealthyTarget()->OnDeath.AddListener([e] { EnemiesTracker::UnregisterLiveEnemy(e); });
        weak.push_back(e);
    }
    // One enemy of two colliders, after the weak ones.
    Enemy* big = SpawnEnemy(HeroPosition() + Vector3(0, 0, -3), 100, "", "",
                            R"({"type": "Engine.SphereCollider", "radius": 0.5}, {"type": "Engine.BoxCollider", "size": [1, 1, 1]})");
    rt.Frames(1);
    SortEnemies();
    Saved("WaveLevel")->Set(1);
    for (Enemy* e : weak) EXPECT_TRUE(e->GetHealthyTarget()->IsDead());
    EXPECT_EQ(Health(big), 95);
    EXPECT_EQ(EnemiesTracker::Count(), 1u);
    // The radius follows a change of the weapon's number.
    Saved("WaveSize")->Set(2);
    EXPECT_FLOAT_EQ(w->shockWaveSqrSize, 4);
}

class LightStrikeTest : public secondarytest::SecondaryTest {
protected:
    LightStrikeSpawner* Open() {
        Num("StrikeLevel");
        Num("StrikeTimer", 30);
        Num("StrikeDamage", 7);
        OpenArena(R"({"name": "Strike", "components": [{"type": "LightStrikeSpawner", "levelSF": "W/StrikeLevel",
            "timerTF": "W/StrikeTimer", "damageSF": "W/StrikeDamage", "targetLayerMask": 512,
            "lightStrikePool": {"pool": ["Strike/Bolt"], "poolHolder": "Strike", "flexibleSize": true}}],
            "children": [{"name": "Bolt"}]})");
        return Find<LightStrikeSpawner>("Strike");
    }
    Vector3 AtSqr(float sqrDistance, float angle) {
        const float r = std::sqrt(sqrDistance);
        return HeroPosition() + Vector3(r * std::cos(angle), 0, r * std::sin(angle));
    }
};

TEST_F(LightStrikeTest, PicksOnlyEnemiesInRangeAboutEvenly) {
    LightStrikeSpawner* s = Open();
    Enemy* a = SpawnEnemy(AtSqr(10, 0));
    Enemy* b = SpawnEnemy(AtSqr(30, 2));
    Enemy* c = SpawnEnemy(AtSqr(50, 4));
    rt.Frames(1);
    SortEnemies();
    engine::Random::InitState(7);
    std::map<Enemy*, int> picks;
    for (int i = 0; i < 400; ++i) {
        s->LookForEnemyTarget();
        ++picks[s->GetTarget()];
        EXPECT_TRUE(s->GetTarget()->invokeUnregisterEvent);
        s->RemoveCurrentTarget();
    }
    EXPECT_EQ(picks[c], 0);
    EXPECT_GT(picks[a], 160);
    EXPECT_GT(picks[b], 160);
    EXPECT_FALSE(a->invokeUnregisterEvent);
}

TEST_F(LightStrikeTest, StrikesAStepAfterThePickAndHitsAroundTheImpact) {
    LightStrikeSpawner* s = Open();
    Enemy* target = SpawnEnemy(AtSqr(10, 0), 100);
    Enemy* beside = SpawnEnemy(target->GetTransform()->Position() + Vector3(0, 0, 2.5f), 100);  // d² about 16.25
    Enemy* far = SpawnEnemy(target->GetTransform()->Position() + Vector3(0, 0, -4), 100);
    rt.Frames(1);
    SortEnemies();
    s->sqrDetectionDistanceFromPlayer = 12;  // only the target can be picked
    Saved("StrikeLevel")->Set(1);
    EXPECT_TRUE(s->IsOnHold());
    ASSERT_TRUE(rt.RunUntil([s] { return s->GetTarget() != nullptr; }, 10));
    EXPECT_EQ(Health(target), 100);
    ASSERT_TRUE(rt.RunUntil([&] { return Health(target) < 100; }, 3));
    EXPECT_EQ(Health(target), 93);
    EXPECT_EQ(Health(beside), 93);
    EXPECT_EQ(Health(far), 100);
    EXPECT_FALSE(s->IsOnHold());
    EXPECT_TRUE(s->timerTickingEnum.IsValid());
    EXPECT_EQ(s->GetTarget(), nullptr);
    // The effect goes back to its pool half a second later.
    EXPECT_EQ(s->lightStrikePool.takenUnits.size(), 1u);
    rt.Frames(35);
    EXPECT_EQ(s->lightStrikePool.takenUnits.size(), 0u);
}

TEST_F(LightStrikeTest, ATargetLostBeforeTheStrikeIsDroppedAndSearchedAgain) {
    LightStrikeSpawner* s = Open();
    Enemy* first = SpawnEnemy(AtSqr(10, 0), 100);
    rt.Frames(1);
    SortEnemies();
    s->LookForEnemyTarget();
    ASSERT_EQ(s->GetTarget(), first);
    first->SetIsTargetable(false);  // raises its unregister event
    EXPECT_EQ(s->GetTarget(), nullptr);
    EXPECT_EQ(first->OnUnregister.ListenerCount(), 0u);
    EXPECT_EQ(first->OnDespawn.ListenerCount(), 0u);
    EXPECT_FLOAT_EQ(s->nextTargetDetectTime, 0);
    // With nobody in range the weapon keeps searching on hold.
    Saved("StrikeLevel")->Set(1);
    rt.Frames(60);
    EXPECT_TRUE(s->IsOnHold());
    Enemy* second = SpawnEnemy(AtSqr(8, 1), 100);
    rt.Frames(1);
    SortEnemies();
    ASSERT_TRUE(rt.RunUntil([&] { return Health(second) < 100; }, 40));
    EXPECT_FALSE(s->IsOnHold());
}

class HealerTest : public secondarytest::SecondaryTest {
protected:
    PlayerHealer* Open() {
        Num("HealLevel");
        Num("HealTimer", 2);
        Num("HealAmount", 10.8f);
        OpenArena(R"({"name": "Healer", "components": [{"type": "PlayerHealer", "levelSF": "W/HealLevel",
            "timerTF": "W/HealTimer", "healAmountSF": "W/HealAmount", "healingVFX": "Healer/Glow"}],
            "children": [{"name": "Glow", "components": [{"type": "Engine.ParticleSystem",
              "main": {"duration": 0.5, "looping": false, "playOnAwake": false}}]}]})");
        return Find<PlayerHealer>("Healer");
    }
    static NorvoKit::Healthy* HeroHealth() { return LevelManager::PlayerHealthy(); }
};

TEST_F(HealerTest, AtFullHealthItWaitsForAHitThenHealsAfterAFullCooldown) {
    PlayerHealer* h = Open();
    const size_t heroListeners = HeroHealth()->OnHit.ListenerCount();
    Saved("HealLevel")->Set(1);  // fires at once: nothing to heal
    EXPECT_TRUE(h->IsWaitingForHit());
    EXPECT_EQ(HeroHealth()->OnHit.ListenerCount(), heroListeners + 1);
    EXPECT_FALSE(h->timerTickingEnum.IsValid());
    EXPECT_EQ(h->healingVFX->GetTransform()->Parent(), HeroHealth()->GetTransform());
    rt.Frames(300);
    EXPECT_FALSE(h->timerTickingEnum.IsValid());
    HeroHealth()->TakeDamage(30, false, false);
    EXPECT_FALSE(h->IsWaitingForHit());
    EXPECT_EQ(HeroHealth()->OnHit.ListenerCount(), heroListeners);
    rt.Frames(115);  // 1.92 s
    EXPECT_EQ(HeroHealth()->GetCurHealth(), 70);
    rt.Frames(10);
    EXPECT_EQ(HeroHealth()->GetCurHealth(), 80);  // 10.8 truncated
    EXPECT_TRUE(h->healingVFX->IsPlaying());
    // Two seconds on: healed up to the maximum, no further.
    rt.Frames(125);
    EXPECT_EQ(HeroHealth()->GetCurHealth(), 90);
    rt.Frames(125);
    EXPECT_EQ(HeroHealth()->GetCurHealth(), 100);
    rt.Frames(125);
    EXPECT_EQ(HeroHealth()->GetCurHealth(), 100);
    EXPECT_TRUE(h->IsWaitingForHit());
}

}  // namespace

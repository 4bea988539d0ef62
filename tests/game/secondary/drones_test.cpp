// The drones and their spawner: the start count and one drone per addition, offsets handed out in
// turn, the battery draining only during waves, death and recycling (one deduction a life, none
// for the offer's drones), the target pick and its distances, the shot cadence, the hold freeze,
// "Drones_b", and the extra-drone offer's timing, its one-time reward and its giving way.

#include <gtest/gtest.h>

#include <map>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/GameReset.h"
#include "kit/core/TimeMachine.h"
#include "rewards/drops/RVLootCollection.h"
#include "secondary/drones/DroneSpawner.h"
#include "secondary/drones/RVExtraDrones.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

using engine::Vector3;

class DronesTest : public secondarytest::SecondaryTest {
protected:
    DronesTest() { engine::PlayerPrefs::DeleteKey("DRVDisplay"); }
    // A spawner with `count` drones, three offsets and a pool of one drone (it grows); batteries of
    // `lifetime` s, shots every 1 s for 3 damage.
    DroneSpawner* Open(float count, float lifetime = 20, const std::string& droneFields = "", const std::string& extra = "") {
        Num("Drones", count);
        Saved("Drones")->Set(count);
        Num("DroneDamage", 3.7f);
        Num("DroneCooldown", 1);
        Num("DroneLifetime", lifetime);
        Saved("DroneLifetime")->Set(lifetime);
        Saved("DroneCooldown")->Set(1);
        OpenArena(R"({"name": "Hatch", "position": [0, 0, -5], "components": [{"type": "DroneSpawner", "drones": "W/Drones",
            "spawnPoint": "Hatch/Point", "doorUp": "Hatch/Up", "doorDown": "Hatch/Down",
            "offsets": [[1, 0, 0], [-1, 0, 0], [0, 0, 1]],
            "pool": {"pool": ["Hatch/Drones/D0"], "poolHolder": "Hatch/Drones", "flexibleSize": true}}],
            "children": [{"name": "Point"}, {"name": "Up"}, {"name": "Down"},
              {"name": "Drones", "children": [{"name": "D0", "components": [
                {"type": "Engine.Rigidbody", "isKinematic": true, "useGravity": true},
                {"type": "Engine.SphereCollider", "radius": 0.3},
                {"type": "Drone", "damage": "W/DroneDamage", "shootingCoolDown": "W/DroneCooldown",
                 "batteryLifetime": "W/DroneLifetime", "mesh": "Hatch/Drones/D0/Body", "shootingPointL": "Hatch/Drones/D0/Body")" +
                  droneFields + R"(}], "children": [{"name": "Body"}]}]}]})" + extra);
        return Find<DroneSpawner>("Hatch");
    }
    std::vector<Drone*> Taken(DroneSpawner* s) {
        std::vector<Drone*> out;
        for (const auto& h : s->pool.takenUnits) out.push_back(h.Get());
        return out;
    }
};

TEST_F(DronesTest, TheStartCountGivesThatManyDronesAndEachAdditionOneMore) {
    DroneSpawner* s = Open(3);
    auto drones = Taken(s);
    ASSERT_EQ(drones.size(), 3u);
    EXPECT_EQ(drones[0]->targetOffset, Vector3(1, 0, 0));
    EXPECT_EQ(drones[1]->targetOffset, Vector3(-1, 0, 0));
    EXPECT_EQ(drones[2]->targetOffset, Vector3(0, 0, 1));
    for (Drone* d : drones) EXPECT_FLOAT_EQ(d->BatteryLife(), 1);
    // An addition of two gives one drone, with the first offset again.
    Saved("Drones")->Add(2);
    ASSERT_EQ(s->pool.takenUnits.size(), 4u);
    EXPECT_EQ(Taken(s)[3]->targetOffset, Vector3(1, 0, 0));
    // They slide out, then join the active ones, holding their batteries between waves.
    EXPECT_TRUE(Taken(s)[3]->isDeploying);
    rt.Frames(50);
    EXPECT_EQ(s->activeDrones.size(), 4u);
    for (Drone* d : Taken(s)) {
        EXPECT_FALSE(d->isDeploying);
        EXPECT_TRUE(d->holdBatteryDraining);
    }
}

TEST_F(DronesTest, AFractionalCountRoundsUp) {
    DroneSpawner* s = Open(2.5f);
    EXPECT_EQ(s->pool.takenUnits.size(), 3u);
}

TEST_F(DronesTest, BatteriesDrainOnlyDuringWavesAndAnEmptyOneKillsTheDroneOnce) {
    DroneSpawner* s = Open(1, 2);
    rt.Frames(50);
    Drone* d = Taken(s)[0];
    rt.Frames(120);
    EXPECT_FLOAT_EQ(d->BatteryLife(), 1);  // between waves
    s->OnWaveStarted(1);
    rt.Frames(60);
    EXPECT_NEAR(d->BatteryLife(), 0.5f, 0.02f);
    s->OnWaveCompleted(1);
    rt.Frames(60);
    EXPECT_NEAR(d->BatteryLife(), 0.5f, 0.02f);
    // A drone spawned during a wave drains once it has slid out.
    s->OnWaveStarted(2);
    int deaths = 0;
    d->OnDeath.AddListener([&](Drone*) { ++deaths; });
    rt.Frames(65);
    EXPECT_FALSE(d->IsAlive());
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(d->GetRigidbody()->isKinematic);
    // It lies 3 s, sinks 1 s and goes back; the number loses exactly one.
    rt.Frames(60 * 4 + 10);
    EXPECT_FALSE(d->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(s->activeDrones.empty());
    EXPECT_FLOAT_EQ(Saved("Drones")->GetValue(), 0);
    // Its next life (the same unit from the pool) dies and takes one more, not two.
    Saved("Drones")->Add(1);
    ASSERT_EQ(Taken(s)[0], d);
    rt.Frames(50 + 130 + 60 * 4 + 20);
    EXPECT_FLOAT_EQ(Saved("Drones")->GetValue(), 0);
    EXPECT_EQ(deaths, 2);
}

TEST_F(DronesTest, TheOffersDronesCostTheNumberNothing) {
    DroneSpawner* s = Open(1, 1);
    s->SpawnExtra();
    ASSERT_EQ(s->pool.takenUnits.size(), 2u);
    EXPECT_TRUE(s->IsExtra(Taken(s)[1]));
    EXPECT_FLOAT_EQ(Saved("Drones")->GetValue(), 1);
    rt.Frames(50);
    s->OnWaveStarted(1);
    rt.Frames(70 + 60 * 4 + 20);
    EXPECT_TRUE(s->pool.takenUnits.empty());
    EXPECT_FLOAT_EQ(Saved("Drones")->GetValue(), 0);  // only the counted one took one off
}

TEST_F(DronesTest, ADronePicksAmongEnemiesNearTheHeroAndDropsOnesThatStray) {
    DroneSpawner* s = Open(1);
    rt.Frames(50);
    Drone* d = Taken(s)[0];
    const Vector3 hero = HeroPosition();
    std::vector<Enemy*> near = {SpawnEnemy(hero + Vector3(5, 0, 0), 1000), SpawnEnemy(hero + Vector3(0, 0, 8), 1000),
                                SpawnEnemy(hero + Vector3(-10, 0, 0), 1000)};
    Enemy* beyond = SpawnEnemy(hero + Vector3(14, 0, 6), 1000);  // d² 232 from the hero
    rt.Frames(1);
    SortEnemies();
    engine::Random::InitState(3);
    std::map<Enemy*, int> picks;
    for (int i = 0; i < 300; ++i) {
        d->LookForEnemyTarget();
        ++picks[d->GetTarget()];
        d->RemoveCurrentTarget();
    }
    EXPECT_EQ(picks[beyond], 0);
    for (Enemy* e : near) EXPECT_GT(picks[e], 70);
    // A target wandering past the retreat distance is dropped, listeners and flag with it.
    d->LookForEnemyTarget();
    Enemy* t = d->GetTarget();
    ASSERT_NE(t, nullptr);
    t->GetComponent<engine::NavMeshAgent>()->Warp(hero + Vector3(0, 0, -14.9f));
    rt.Frames(2);
    EXPECT_EQ(d->GetTarget(), t);  // d² about 222 + the hero's height: kept
    // The hero walks off to a corner: the target is now beyond 30 units of it.
    t->GetComponent<engine::NavMeshAgent>()->Warp(Vector3(15, 0, 15));
    LevelManager::PlayerHealthy()->GetTransform()->SetPosition(Vector3(-15, hero.y, -15));
    SortEnemies();  // so the next search sees where everyone now stands
    rt.Frames(2);
    EXPECT_NE(d->GetTarget(), t);
    EXPECT_FALSE(t->invokeUnregisterEvent);
    EXPECT_EQ(t->OnDespawn.ListenerCount(), 0u);
}

TEST_F(DronesTest, ADyingDroneLetsGoOfItsTargetWhole) {
    DroneSpawner* s = Open(1);
    rt.Frames(50);
    Drone* d = Taken(s)[0];
    Enemy* e = SpawnEnemy(HeroPosition() + Vector3(3, 0, 0), 1000);
    rt.Frames(1);
    SortEnemies();
    d->LookForEnemyTarget();
    ASSERT_EQ(d->GetTarget(), e);
    d->Die();
    EXPECT_EQ(d->GetTarget(), nullptr);
    EXPECT_FALSE(e->invokeUnregisterEvent);
    EXPECT_EQ(e->OnDespawn.ListenerCount(), 0u);
    EXPECT_EQ(e->OnUnregister.ListenerCount(), 0u);
}

TEST_F(DronesTest, TheFirstShotComesAFullCooldownAfterThePickAndTheHoldFreezesAll) {
    DroneSpawner* s = Open(1);
    rt.Frames(50);
    Drone* d = Taken(s)[0];
    EXPECT_FLOAT_EQ(d->randomCooldownRange, 0);  // evenly spaced until the cooldown changes
    Enemy* e = SpawnEnemy(d->GetTransform()->Position() + Vector3(2, -3, 0), 1000);
    rt.Frames(1);
    SortEnemies();
    d->LookForEnemyTarget();
    ASSERT_EQ(d->GetTarget(), e);
    const float picked = engine::Time::TimeSinceStart();
    EXPECT_FLOAT_EQ(d->nextShootTime, picked + 1);
    // A level hold: no movement, battery, fans or shots.
    s->OnWaveStarted(1);
    Hub()->HoldLevel();
    const Vector3 at = d->GetTransform()->Position();
    const float battery = d->BatteryLife();
    rt.Frames(120);
    EXPECT_EQ(d->GetTransform()->Position(), at);
    EXPECT_FLOAT_EQ(d->BatteryLife(), battery);
    EXPECT_FLOAT_EQ(d->nextShootTime, picked + 1);
    Hub()->UnholdLevel();
    rt.Frames(2);
    EXPECT_GT(d->nextShootTime, picked + 1);  // it went on and shot
    // A changed cooldown spreads the shots by 5 %.
    Saved("DroneCooldown")->Set(2);
    EXPECT_FLOAT_EQ(d->curCooldown, 2);
    EXPECT_FLOAT_EQ(d->randomCooldownRange, 0.1f);
}

TEST_F(DronesTest, FocusLossWritesTheActiveBatteriesOnlyDuringAnActiveRun) {
    DroneSpawner* s = Open(2);
    rt.Frames(50);
    Taken(s)[1]->SetBatteryLife(0.25f);
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Drones_b"), "1,0.25");
    engine::PlayerPrefs::DeleteKey("Drones_b");
    Hub()->runState = RunState::Won;
    engine::Application::NotifyFocus(false);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Drones_b"));
    s->OnDataReset();
}

// The offer shows after 2 s, for 1 s, and again 3 s after each hiding; it gives way to the skull
// offer's button.
class ExtraDronesOfferTest : public DronesTest {
protected:
    RVExtraDrones* OpenOffer() {
        Open(0, 20, "", R"(,
          {"name": "OfferCanvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
            {"name": "Drones", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
              {"type": "UI.UIElement", "startVisible": false}, {"type": "NorvoKit.UI.QButton"}],
             "children": [{"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]}]},
            {"name": "Skulls", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
              {"type": "UI.UIElement", "startVisible": false}, {"type": "NorvoKit.UI.QButton"}]}]},
          {"name": "SkullsOffer", "components": [{"type": "RVSkullsCollection", "rvBtn": "OfferCanvas/Skulls"}]},
          {"name": "Offer", "components": [{"type": "RVExtraDrones", "btn": "OfferCanvas/Drones", "progressBar": "OfferCanvas/Drones/Bar",
            "skullsCollectionBtn": "SkullsOffer", "droneSpawner": "Hatch", "firstActivationTime": 2, "displayDuration": 1,
            "repeatedActivationTime": 3}]})");
        return Find<RVExtraDrones>("Offer");
    }
};

TEST_F(ExtraDronesOfferTest, ShowsOnItsClockWhichAPauseStops) {
    RVExtraDrones* o = OpenOffer();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->canDisplay);
    rt.Frames(100);  // about 1.7 s
    EXPECT_FALSE(o->IsShown());
    rt.Frames(25);
    EXPECT_TRUE(o->IsShown());
    EXPECT_GT(o->progressBar->value, 0.5f);
    rt.Frames(65);  // its second runs out
    EXPECT_FALSE(o->IsShown());
    // A stopped game stops its clock.
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(400);
    EXPECT_FALSE(o->IsShown());
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    rt.Frames(170);
    EXPECT_FALSE(o->IsShown());
    rt.Frames(20);  // 3 s of game after the hiding
    EXPECT_TRUE(o->IsShown());
    // The skull offer coming up sends it away.
    Find<RVSkullsCollection>("SkullsOffer")->GetBtnUIE()->Show(true);
    EXPECT_FALSE(o->IsShown());
}

TEST_F(ExtraDronesOfferTest, AWatchedAdGivesUncountedDronesAndEndsTheOfferForGood) {
    RVExtraDrones* o = OpenOffer();
    DroneSpawner* s = Find<DroneSpawner>("Hatch");
    rt.Frames(125);
    ASSERT_TRUE(o->IsShown());
    o->OnRVSuccess();
    EXPECT_EQ(s->pool.takenUnits.size(), 1u);
    EXPECT_TRUE(s->IsExtra(Taken(s)[0]));
    EXPECT_FLOAT_EQ(Saved("Drones")->GetValue(), 0);
    EXPECT_FALSE(o->IsShown());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DRVDisplay", 1), 0);
    // A later level never shows it, until a developer reset wipes the saved choice.
    RVExtraDrones* later = OpenOffer();
    EXPECT_FALSE(later->canDisplay);
    rt.Frames(200);
    EXPECT_FALSE(later->IsShown());
    NorvoKit::GameReset::ResetAllSavedData();
    EXPECT_TRUE(later->canDisplay);
}

}  // namespace

// The director base: a unit's death, the last-kill shot, the hero down at the last kill, thrown
// units, played minutes and the shot's release.

#include <cmath>

#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "services/analytics/AnalyticsManager.h"
#include "tests/game/modes/WavesFixture.h"

using namespace wavestest;

// Two kills are followed from the unit's death to the start of the next wave, then through the
// slow-motion shot and the return to the pool. The events are checked without running a frame in
// between, because the director raises them all inside the killing call.
TEST_F(WavesTest, AUnitsDeathRaisesItsEventsInOrderAndTheLastKillPlaysTheShot) {
    // The second wave's delay of 5 s keeps its unit out of the level while the shot is being
    // checked.
    OpenWaves(Wave(Group(Burst(0, 2))) + "," + Wave(Group(Burst(1, 1)), 5));
    WavesHandler* d = Director();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(d->spawnedCounter, 2);
    EXPECT_EQ(d->GetCurrentWaveProgress(), 0);
    for (Enemy* e : Live()) EXPECT_TRUE(EnemiesTracker::IsRegistered(e));

    std::vector<std::string> order;
    d->OnEnemyDeathData.AddListener([&](EnemiesHandler::UnitPosData u) {
        order.push_back("data " + std::to_string(u.PoolIndex) + ":" + std::to_string(u.GroupIndex) + ":" + std::to_string(u.BurstIndex));
    });
    d->OnEnemyDeath.AddListener([&](Enemy*) { order.push_back("death"); });
    d->OnWaveProgress.AddListener([&](float p) { order.push_back("progress " + std::to_string(p)); });
    d->OnWaveCompleted.AddListener([&](int w) { order.push_back("completed " + std::to_string(w)); });
    d->OnWaveStarted.AddListener([&](int w) { order.push_back("started " + std::to_string(w)); });

    Enemy* first = Live()[0];
    Kill(first);
    EXPECT_FALSE(EnemiesTracker::IsRegistered(first)) << "a dead unit is no longer a target";
    EXPECT_EQ(d->FindUnit(first), nullptr);
    EXPECT_EQ(Number("Kills")->GetValue(), 1);
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    Enemy* last = Live()[0];
    Kill(last);
    // Each death gives its data, the death itself and then the progress: 1 of 2 units is 0.5, 2 of
    // 2 is 1. Only the second goes on to complete the wave. The completed and started events carry
    // wave numbers from 1, while CurrentWaveIndex counts from 0.
    const std::vector<std::string> expected = {"data 0:0:0", "death", "progress 0.500000",
                                               "data 0:0:0", "death", "progress 1.000000", "completed 1", "started 2"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(d->CurrentWaveIndex(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentWave", -1), 1);
    EXPECT_EQ(Number("Waves")->GetValue(), 1);
    EXPECT_EQ(Number("Kills")->GetValue(), 2);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.1f) << "the shot runs in slow motion";
    EXPECT_TRUE(d->waveCompletedCam->GetGameObject()->ActiveSelf());
    EXPECT_EQ(d->waveCompletedCam->follow.Get(), last->GetTransform());
    EXPECT_FALSE(Stick()->IsActive());

    // One real second of shot, then the next wave's start delay goes on at full speed.
    ASSERT_TRUE(rt.RunUntil([&] { return !d->IsShotPlaying(); }, 90));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(d->waveCompletedCam->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Stick()->IsActive());

    // Dead units sink and go back to their pool after the release delay.
    rt.Frames(100);
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf());
    // The level lists one Grunt for this pool and the burst asked for two, so the pool ends up
    // holding the listed unit and the one added for the burst.
    EXPECT_EQ(d->pools[0].pool.size(), 2u);
}

TEST_F(WavesTest, TheLastKillWhileTheHeroIsDownEndsTheWaveOnReviveWithoutTheShot) {
    OpenWaves(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 5));
    WavesHandler* d = Director();
    Hero()->TakeDamage(1000, false, false);
    Kill(Live()[0]);
    EXPECT_EQ(d->CurrentWaveIndex(), 0) << "no wave ends while the hero is down";
    // The kill itself is counted at once; only the end of the wave is held back, and the revive
    // below picks it up.
    EXPECT_EQ(d->spawnedCounter, 0);
    rt.Frames(1);
    Hero()->Respawn();
    EXPECT_EQ(d->CurrentWaveIndex(), 1);
    EXPECT_FALSE(d->IsShotPlaying());
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // A death and revive during the next wave's start delay (nothing counted yet) skips nothing.
    rt.Frames(2);
    // The counter is 0 here just as it is after a last kill, so a revive cannot take 0 alone to
    // mean that a wave is waiting to end. If it did, this second and last wave would be skipped
    // and the level completed without its unit.
    ASSERT_EQ(d->spawnedCounter, 0);
    Hero()->TakeDamage(1000, false, false);
    rt.Frames(1);
    Hero()->Respawn();
    EXPECT_EQ(d->CurrentWaveIndex(), 1);
    EXPECT_FALSE(d->IsComplete());
}

TEST_F(WavesTest, ThrownUnitsJoinTheWaveOnlyWhenTheirSpawnerDies) {
    OpenWaves(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 5));
    WavesHandler* d = Director();
    Enemy* spawner = Live()[0];

    // A thrown unit killed while its spawner lives: a kill, no wave progress.
    Enemy* stray = d->SpawnForeignerEnemy(1);
    ASSERT_NE(stray, nullptr);
    EXPECT_TRUE(EnemiesTracker::IsRegistered(stray));
    int deaths = 0;
    d->OnEnemyDeath.AddListener([&](Enemy*) { ++deaths; });
    Kill(stray);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Number("Kills")->GetValue(), 1);
    // The stray was not registered with the wave, so the count still stands for the spawner alone.
    // It does add to the lifetime kills.
    EXPECT_EQ(d->spawnedCounter, 1);
    EXPECT_EQ(d->GetCurrentWaveProgress(), 0);

    // The spawner dies with three thrown units alive: they join before its own death is counted.
    std::vector<Enemy*> thrown;
    for (int i = 0; i < 3; ++i) thrown.push_back(d->SpawnForeignerEnemy(1));
    // The spawner's own death listener (added when it was enabled) runs ahead of the director's.
    for (Enemy* e : thrown) d->RegisterForeignEnemy(e, 1);
    // The thrown units must be registered before this kill. In the other order the counter would
    // drop from 1 to 0 and the wave would end with three units still alive. As it is, 1 + 3 - 1
    // leaves 3, out of a total of 4.
    Kill(spawner);
    EXPECT_EQ(d->spawnedTotal, 4);
    EXPECT_EQ(d->spawnedCounter, 3);
    EXPECT_EQ(d->CurrentWaveIndex(), 0) << "the wave waits for the thrown units";
    ASSERT_NE(d->FindUnit(thrown[0]), nullptr);
    // A joined unit is filed under its own pool, 1, with group 0 and burst 0.
    EXPECT_EQ(*d->FindUnit(thrown[0]), EnemiesHandler::UnitPosData(1, 0, 0));
    for (Enemy* e : thrown) Kill(e);
    EXPECT_EQ(d->CurrentWaveIndex(), 1);
    // The stray, the spawner and the three thrown units make five.
    EXPECT_EQ(Number("Kills")->GetValue(), 5);
}

TEST_F(WavesTest, APlayedMinuteCountsForTheArenaAndABadArenaIndexIsReportedNotUsed) {
    struct Case {
        float arena;
        float minutes1, minutes2;
        bool error;
    };
    // Arenas count from 1 and the fraction is cut off: 2.7 is arena 2, where rounding would give 3
    // and fall outside the two counters. 0, -1 and 3 have no counter, so they log an error and
    // leave both untouched.
    for (const Case& c : {Case{1, 1, 0, false}, Case{2.7f, 0, 1, false}, Case{0, 0, 0, true}, Case{-1, 0, 0, true},
                          Case{3, 0, 0, true}}) {
        SCOPED_TRACE(c.arena);
        OpenWaves(Wave(Group(Burst(0, 1))));
        // The counters are set back for each case, so that a minute from an earlier one cannot be
        // taken for this one's.
        for (const char* n : {"MinutesAll", "Minutes1", "Minutes2"}) Number(n)->Set(0);
        Number("Arena")->Set(c.arena);
        log.Clear();
        Director()->remainingSecondsToCompleteMinute = 0.01f;
        rt.Frames(2);
        // The overall minute is counted even when the arena index is bad.
        EXPECT_EQ(Number("MinutesAll")->GetValue(), 1);
        EXPECT_EQ(Number("Minutes1")->GetValue(), c.minutes1);
        EXPECT_EQ(Number("Minutes2")->GetValue(), c.minutes2);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "has no played-minutes counter"), c.error);
        EXPECT_EQ(Director()->remainingSecondsToCompleteMinute, 60) << "restarted on the frame it ran out";
    }
    // No time passes for the run while the hero is down.
    const float before = Director()->GetTotalTime();
    Hero()->TakeDamage(1000, false, false);
    rt.Frames(30);
    EXPECT_EQ(Director()->GetTotalTime(), before);
    // The run's analytics read the director's played time.
    Director()->totalTime = 125;
    // 125 s is two full minutes and 5 s of the third, and the minute in progress is the one
    // reported.
    EXPECT_EQ(AnalyticsManager::Minute(), 3);
    Director()->SetEnabled(false);
    EXPECT_EQ(AnalyticsManager::Minute(), 0) << "a switched-off director reports nothing";
    EXPECT_EQ(Director()->remainingSecondsToCompleteMinute, 60) << "restarted on the frame it ran out";
}

TEST_F(WavesTest, ADirectorSwitchedOffMidShotReleasesTheSlowMotion) {
    OpenWaves(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 5));
    Kill(Live()[0]);
    ASSERT_TRUE(Director()->IsShotPlaying());
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.1f);
    Director()->SetEnabled(false);
    // The time scale is shared by the whole game, so a director that went away holding it would
    // leave everything at a tenth of its speed. The next check is stricter than the scale alone:
    // no influence at all may be left behind.
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(NorvoKit::TimeMachine::influenceReceiver().HasAnyInfluence());
    EXPECT_FALSE(Director()->waveCompletedCam->GetGameObject()->ActiveSelf());
}

TEST_F(WavesTest, TheLastWaveWinsTheLevelAndLeavesTheStickOff) {
    // With a single wave, its last kill is also the last of the level.
    OpenWaves(Wave(Group(Burst(0, 1))));
    int allDone = 0;
    Director()->OnAllWavesCompleted.AddListener([&] { ++allDone; });
    Kill(Live()[0]);
    EXPECT_EQ(allDone, 1);
    EXPECT_TRUE(Director()->IsComplete());
    EXPECT_TRUE(LevelManager::IsLevelOnHold()) << "held at once";
    // The hold comes within the killing call, but the run stays active until the loot is in. Code
    // that reacts to the win must wait for the Won state and not for OnAllWavesCompleted.
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active) << "won once the last kills' loot is gathered";
    EXPECT_EQ(Number("Waves")->GetValue(), 1) << "counted in the frame of the last kill";
    ASSERT_TRUE(rt.RunUntil([&] { return Hub()->GetRunState() == RunState::Won; }, 10 * 60));
    ASSERT_TRUE(rt.RunUntil([&] { return !Director()->IsShotPlaying(); }, 90));
    // After a shot between waves the stick comes back on; after the winning one it stays off even
    // though the shot has ended.
    EXPECT_FALSE(Stick()->IsActive());
}

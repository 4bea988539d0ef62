// Authored waves: the start delay and its skip, group activation, the saved wave state and its
// resume, a saved state that does not fit, the best wave per level, no save after the run ended.

#include "tests/game/modes/WavesFixture.h"

using namespace wavestest;
using engine::PlayerPrefs;

TEST_F(WavesTest, TheStartDelayCountsTimeAlreadySpentAndCanBeSkipped) {
    OpenWaves(Wave(Group(Burst(0, 2)), 2) + "," + Wave(Group(Burst(0, 1)), 10), R"(, "playOnStart": false)");
    WavesHandler* d = Director();
    std::vector<std::pair<int, float>> started;
    d->OnWaveStartedTimer.AddListener([&](int w, float delay) { started.emplace_back(w, delay); });
    int spawning = 0;
    d->OnWaveCompletedTimer.AddListener([&](int) { ++spawning; });

    // The wave's delay is 2 s and 5 s are passed as already spent, so nothing is left to wait: the
    // event carries wave number 1, counted from one, and a delay of 0.
    d->StartCurrentWave(5);
    EXPECT_EQ(started, (std::vector<std::pair<int, float>>{{1, 0.0f}}));
    EXPECT_EQ(Live().size(), 2u) << "no wait when the delay is already spent";
    EXPECT_EQ(spawning, 1);

    KillAll();
    ASSERT_EQ(d->CurrentWaveIndex(), 1);
    EXPECT_EQ(started.back(), std::make_pair(2, 10.0f));
    rt.Frames(3);
    EXPECT_TRUE(Live().empty());
    EXPECT_GT(d->GetCurrentWaveDelayTimer(), 9);
    // The skip is a request that the next frame takes up. It must be cleared by then, or the
    // following wave would lose its delay as well.
    d->SkipCurrentWaveDelay();
    rt.Frames(1);
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_EQ(d->GetCurrentWaveDelayTimer(), 0);
    EXPECT_FALSE(d->skipWaveDelay) << "the request is used up";
}

// With an activation count of 3, two kills bring group 0 from 5 to 3 and group 1 starts, which
// leaves 3 + 1 units alive. With 0, all five have to die first and the new unit stands alone.
TEST_F(WavesTest, AGroupStartsOnceTheGroupBeforeIsDownToItsActivationCount) {
    for (int activation : {0, 3}) {
        SCOPED_TRACE(activation);
        OpenWaves(Wave(Group(Burst(0, 5)) + "," + Group(Burst(1, 1, 0, "SpawnB"), activation)));
        WavesHandler* d = Director();
        EXPECT_EQ(d->spawnedCounter, 6) << "every group is counted from the start";
        int kills = 0;
        while (!d->IsActiveGroup(1) && kills < 5) {
            Kill(Live()[0]);
            ++kills;
            rt.Frames(1);
        }
        EXPECT_EQ(kills, 5 - activation);
        EXPECT_EQ(d->spawnWaves[0].SpawnGroups[0].SpawnCount, activation);
        EXPECT_EQ(Live().size(), static_cast<size_t>(activation + 1));
    }
}

TEST_F(WavesTest, TheWaveStateIsSavedOnFocusLossAndResumedWithTheSameUnits) {
    // Group 1 may start with up to 5 units of group 0 left. Group 0 has two, so both groups are
    // out at once and both have units and timers to save.
    const std::string waves = Wave(Group(Burst(0, 1) + "," + Burst(0, 1, 0, "SpawnB")) + "," + Group(Burst(1, 1), 5)) + "," +
                              Wave(Group(Burst(0, 1)), 30);
    OpenWaves(waves, R"(, "allowSaveAndLoad": true)");
    WavesHandler* d = Director();
    rt.Frames(1);
    ASSERT_EQ(Live().size(), 3u);
    Kill(Live()[0]);  // the unit of group 0, burst 0
    // The timers are set by hand because their real values depend on the frames run, and the saved
    // text is compared exactly.
    d->spawnWaves[0].SpawnGroups[0].Timer = 1.5f;
    d->spawnWaves[0].SpawnGroups[1].Timer = 0.25f;
    engine::Application::NotifyFocus(false);
    // A saved unit is the first argument of its Burst, then its group, then its burst: 0:0:1 comes
    // from the second burst of group 0, 1:1:0 from the first burst of group 1. A saved timer is
    // the group and its seconds.
    EXPECT_EQ(PlayerPrefs::GetString("Wave_s"), "0:0:1|1:1:0");
    EXPECT_EQ(PlayerPrefs::GetString("Wave_gt"), "0:1.5|1:0.25") << "a '.' whatever the device's format";
    EXPECT_NEAR(PlayerPrefs::GetFloat("Wave_t"), d->waveTimer, 1e-6);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWave"), 0);

    Restart();
    d = Director();
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(d->spawnedCounter, 2) << "the units alive, nothing counted twice";
    EXPECT_EQ(*d->FindUnit(Live()[0]), EnemiesHandler::UnitPosData(0, 0, 1));
    EXPECT_EQ(Live()[0]->GetTransform()->Position().x, -6) << "back at its burst's spawn point";
    EXPECT_EQ(Live()[0]->GetTransform()->Position().z, 0);
    EXPECT_EQ(*d->FindUnit(Live()[1]), EnemiesHandler::UnitPosData(1, 1, 0));
    EXPECT_GT(d->spawnWaves[0].SpawnGroups[0].Timer, 1.5f) << "the group timer goes on from where it was";
    EXPECT_LT(d->spawnWaves[0].SpawnGroups[0].Timer, 1.6f);
    KillAll();
    EXPECT_EQ(d->CurrentWaveIndex(), 1);

    // No live unit and no started group: the saved texts are empty.
    engine::Application::NotifyFocus(false);
    // The fallback tells a text that was written empty from a key that is not there. The second
    // wave is still in its 30 s delay, so it has nothing to list.
    EXPECT_EQ(PlayerPrefs::GetString("Wave_s", "absent"), "");
    EXPECT_EQ(PlayerPrefs::GetString("Wave_gt", "absent"), "");
}

TEST_F(WavesTest, AResumedWaveCountsOnlyUnitsAliveOrStillToSpawn) {
    // Group 1 spawns two units now and two more after 5 s; group 2 follows once group 1 is clear.
    OpenWaves(Wave(Group(Burst(0, 1)) + "," + Group(Burst(0, 2) + "," + Burst(1, 2, 5, "SpawnB")) + "," + Group(Burst(1, 1))),
              R"(, "allowSaveAndLoad": true)");
    KillAll();
    rt.Frames(2);
    ASSERT_TRUE(Director()->IsActiveGroup(1));
    KillAll();
    ASSERT_TRUE(Live().empty());
    engine::Application::NotifyFocus(false);
    ASSERT_EQ(PlayerPrefs::GetString("Wave_s"), "");

    Restart();
    WavesHandler* d = Director();
    // The wave holds 1 + 4 + 1 units, and three were dead and none alive when it was saved. That
    // leaves 2 still due in group 1 and 1 in group 2; starting from the full 6 would leave 3 over
    // after the last kill.
    EXPECT_EQ(d->spawnedCounter, 3) << "group 1's pending burst and group 2; groups 0 and 1 are not started again";
    EXPECT_TRUE(Live().empty());
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 2; }, 400));
    // The late burst was counted while it was pending, so its arrival leaves the counter as it
    // was.
    EXPECT_EQ(d->spawnedCounter, 3);
    KillAll();
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }, 10));
    Kill(Live()[0]);
    EXPECT_TRUE(d->IsComplete()) << "the resumed wave ends";
}

// The level has one wave of two groups with one burst each, so the cases point outside it or are
// not numbers. One bad part drops the whole state, even where another part fits, as the unit 0:0:0
// saved with wave 7; the counter is then back at 2 + 1.
TEST_F(WavesTest, ASavedStateThatDoesNotFitTheWavesIsDroppedAndTheWaveStartsAfresh) {
    struct Case {
        const char* units;
        const char* groups;
        int wave;
    };
    for (const Case& c : {Case{"9:0:0", "", 0}, Case{"0:7:0", "", 0}, Case{"0:0:5", "", 0}, Case{"0:x", "", 0},
                          Case{"", "4:1", 0}, Case{"", "0:one", 0}, Case{"0:0:0", "", 7}, Case{"", "", -2}}) {
        SCOPED_TRACE(std::string(c.units) + " / " + c.groups + " / " + std::to_string(c.wave));
        PlayerPrefs::SetString("Wave_s", c.units);
        PlayerPrefs::SetString("Wave_gt", c.groups);
        PlayerPrefs::SetInt("CurrentWave", c.wave);
        PlayerPrefs::SetFloat("Wave_t", 3);
        log.Clear();
        OpenWaves(Wave(Group(Burst(0, 2)) + "," + Group(Burst(1, 1))), R"(, "allowSaveAndLoad": true)");
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "does not fit this level's waves"));
        EXPECT_EQ(Director()->CurrentWaveIndex(), 0);
        EXPECT_EQ(Director()->spawnedCounter, 3);
        EXPECT_EQ(Live().size(), 2u) << "group 1 waits for group 0";
    }
    // A group timer written with a decimal comma is still read.
    PlayerPrefs::SetString("Wave_s", "0:0:0");
    PlayerPrefs::SetString("Wave_gt", "0:1,5");
    PlayerPrefs::SetInt("CurrentWave", 0);
    log.Clear();
    OpenWaves(Wave(Group(Burst(0, 2, 1) + "," + Burst(0, 1, 2))), R"(, "allowSaveAndLoad": true, "playOnStart": false)");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "does not fit"));
    EXPECT_NEAR(Director()->spawnWaves[0].SpawnGroups[0].Timer, 1.5f, 0.1f);
}

TEST_F(WavesTest, TheBestWaveIsKeptUnderTheLevelPlayedAndOnlyWhenHigher) {
    OpenWaves(Wave(Group(Burst(0, 1))), R"(, "allowSaveAndLoad": true)");
    Hub()->FailLevel();
    EXPECT_FALSE(PlayerPrefs::HasKey("Wave_hs_0")) << "wave 1 is the default best";
    EXPECT_EQ(Director()->GetHighScore(0), 1);
    // The run is over: losing focus now must not save units for the next run.
    engine::Application::NotifyFocus(false);
    EXPECT_FALSE(PlayerPrefs::HasKey("Wave_s"));

    PlayerPrefs::DeleteKey("CurrentWave");
    OpenWaves(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1))), R"(, "allowSaveAndLoad": true)");
    KillAll();
    rt.Frames(2);
    KillAll();
    ASSERT_TRUE(Director()->IsComplete());
    ASSERT_TRUE(rt.RunUntil([&] { return Hub()->GetRunState() == RunState::Won; }, 10 * 60));
    // The win moves progression on to the next level, so the best has to go under the index of the
    // level played, 0. An index read after that move would put it in Wave_hs_1.
    EXPECT_EQ(PlayerPrefs::GetFloat("Wave_hs_0"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("Wave_hs_1")) << "not under the level progression moved on to";
    EXPECT_EQ(Director()->GetHighScore(0), 2);
    engine::Application::NotifyFocus(false);
    EXPECT_FALSE(PlayerPrefs::HasKey("Wave_s"));
}

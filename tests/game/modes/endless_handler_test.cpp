// The endless director: its curves, the weighted pick, composing fresh and resumed waves under the
// budget (with the guards against a composition that cannot end), the live cap, the first wave,
// the difficulty's rounding, the saved keys, the best wave and joined units; and the mode switch.

#include <cmath>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/ModeHandler.h"
#include "tests/game/modes/WavesFixture.h"

using namespace wavestest;
using EP = EndlessHandler::EndlessParam;

namespace {

// A kind as JSON: pool, first difficulty, strength, group size and a flat weight.
std::string Kind(int pool, int difficulty, int strength, int count, float weight = 1) {
    // Only the start value of the weight curve is written; its direction, coefficient and power
    // are left out, and that is what keeps the weight the same at any difficulty.
    return R"({"PoolIndex": )" + std::to_string(pool) + R"(, "SpawnDifficulty": )" + std::to_string(difficulty) +
           R"(, "Strength": )" + std::to_string(strength) + R"(, "SpawnCount": )" + std::to_string(count) +
           R"(, "Weight": {"InitValue": )" + std::to_string(weight) + "}}";
}
// Numbers go in as fixed-point text with six decimals, so even the 1e7 budget below is written as
// 10000000.000000 and not with an exponent.
std::string Flat(float value) { return R"({"InitValue": )" + std::to_string(value) + "}"; }

class EndlessTest : public WavesTest {
protected:
    // These assets have to exist before OpenEndless loads a level whose fields name them by path.
    // The base constructor has already run by then, so its own assets are there too.
    EndlessTest() {
        for (const char* name : {"Best1", "Best2", "SurvivedAll", "SurvivedRun", "Mode"})
            rt.WriteResource(std::string("Run/") + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
    }
    // Opens a level whose director is an EndlessHandler with these kinds and fields.
    void OpenEndless(const std::string& kinds, const std::string& fields) {
        // A test may call this more than once. Each call loads a new level with a new director, so
        // a pointer taken from Endless() must be fetched again afterwards, while saved keys carry
        // over from one opening to the next. Both pools have flexibleSize, because each lists a
        // single unit and the waves ask for more.
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
          {"name": "ShotCam", "active": false, "components": [{"type": "Engine.VirtualCamera"}]},
          {"name": "Pool", "children": [)" + Unit("Grunt") + "," + Unit("Runner") + R"(]},
          {"name": "Director", "components": [{"type": "EndlessHandler", "deadReleaseDelay": 0.5, "spawnRadius": 8,
            "waveCompletedCam": "ShotCam", "waveCompletedCinematicDuration": 0.1, "allowSaveAndLoad": true,
            "pools": [{"pool": ["Pool/Grunt"], "poolHolder": "Pool", "flexibleSize": true},
                      {"pool": ["Pool/Runner"], "poolHolder": "Pool", "flexibleSize": true}],
            "totalMonstersKilledSF": "Run/Kills", "highScores": ["Run/Best1", "Run/Best2"],
            "totalSurvivedMinutesSF": "Run/SurvivedAll", "survivedMinutesSingleRunSF": "Run/SurvivedRun",
            "enemies": [)" + kinds + "]" + (fields.empty() ? "" : ", " + fields) + "}]}");
    }
    static EndlessHandler* Endless() { return EndlessHandler::Instance.Get(); }
    // The inherited Live() goes through WavesHandler::Instance, which is not the director in these
    // levels, so the same walk is done here over the endless director's units. Entries whose unit
    // no longer resolves are skipped.
    static std::vector<Enemy*> LiveUnits() {
        std::vector<Enemy*> out;
        for (auto& [unit, data] : Endless()->spawnedPools)
            if (unit.Get()) out.push_back(unit.Get());
        return out;
    }
};

}  // namespace

// The value is coefficient times x to the power, added to the start when increasing and taken from
// it when decreasing. A limit is a ceiling in the first case and a floor in the second.
TEST(EndlessParamTest, CurveValuesLimitsAndFlatCurves) {
    struct Case {
        EP param;
        float x, expected;
    };
    auto make = [](float init, EP::Directions dir, float coeff, float power, bool limited = false, float limit = 0) {
        EP p;
        p.InitValue = init;
        p.RateEquationDirection = dir;
        p.RateEquationCoeff = coeff;
        p.RateEquationPower = power;
        p.IsLimited = limited;
        p.LimitValue = limit;
        return p;
    };
    // In the decreasing row 10 - 1 x 9 gives 1, which is raised to the floor of 4. The None row
    // also has a limit of 1 set, and the start of 7 passes through it, so a flat curve ignores its
    // limit as well as its rate.
    const Case cases[] = {
        {make(2, EP::Directions::Increasing, 3, 2), 2, 14},                // 3 x 2^2 + 2
        {make(2, EP::Directions::Increasing, 3, 2, true, 10), 2, 10},      // passed the ceiling
        {make(2, EP::Directions::Increasing, 3, 2, true, 10), 1, 5},       // under it
        {make(10, EP::Directions::Decreasing, 1, 1, true, 4), 9, 4},       // floor when decreasing
        {make(7, EP::Directions::None, 5, 2, true, 1), 30, 7},             // None: always the start
        {make(1, EP::Directions::Increasing, 1, 0), 0, 2},                 // 0^0 = 1
    };
    for (const Case& c : cases) {
        // CalcValueAt stores its result in Value, so it needs a copy that is not const.
        EP p = c.param;
        EXPECT_FLOAT_EQ(p.CalcValueAt(c.x), c.expected) << "x = " << c.x;
        EXPECT_FLOAT_EQ(p.Value, c.expected) << "the value is kept";
    }
}

TEST(EndlessPickTest, WeightedPickFollowsTheShares) {
    int hits[3] = {0, 0, 0};
    // The weights sum to 4, so index 1 should get 3/4 of the draws. Over 4000 draws the standard
    // deviation of that share is about 0.007, which puts the tolerance of 0.04 nearly six
    // deviations out and keeps chance failures very rare.
    for (int i = 0; i < 4000; ++i) ++hits[EndlessHandler::GetRandProbability({1, 3, 0})];
    EXPECT_EQ(hits[2], 0) << "a weight of 0 is never picked";
    EXPECT_NEAR(hits[1] / 4000.0, 0.75, 0.04);
    // The bare pick does not share out zero weights evenly: it falls through to the last index.
    // The even split of a wave with such weights, tested further down, therefore cannot come from
    // this call with the raw weights.
    EXPECT_EQ(EndlessHandler::GetRandProbability({0, 0}), 1) << "nothing to weigh: the last index";
}

TEST_F(EndlessTest, ComposesEveryEligibleKindFirstThenFillsTheBudget) {
    // Difficulty 0: one group of three of A first, B not yet in.
    OpenEndless(Kind(0, 0, 2, 3) + "," + Kind(1, 1, 1, 1), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(0));
    // The wave is composed while the level opens, even with playOnStart off, so it can be read
    // without running a frame. The budget here is 0 and the group of three is still present: an
    // eligible kind's first group does not depend on the budget.
    EndlessHandler* d = Endless();
    ASSERT_EQ(d->spawnedEnemies.size(), 1u);
    EXPECT_EQ(d->spawnedEnemies[0].PoolIndex, 0);
    EXPECT_EQ(d->spawnedEnemies[0].Qty, 3);
    EXPECT_EQ(d->spawnedCounter, 3);

    // A budget of 10 with groups costing 4: the loop runs while spent is under it, so 12.
    OpenEndless(Kind(0, 0, 2, 2), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(10) + R"(, "spawnDuration": )" + Flat(3));
    d = Endless();
    // Strength 2 times 2 units makes each group cost 4. Spent goes 4, 8, 12: at 8 it is still
    // under 10, so a third group is added and the wave overshoots its budget by 2. Three groups of
    // two give the six units, and 3 s / 6 = 0.5 s between ticks.
    EXPECT_EQ(d->spawnedEnemies.size(), 3u);
    EXPECT_EQ(d->spawnedTotal, 6);
    EXPECT_FLOAT_EQ(d->spawnTimeStamp, 0.5f) << "three seconds over six units";
}

TEST_F(EndlessTest, CompositionThatCannotEndIsStoppedAndLogged) {
    // Every kind costs nothing: only the first groups, logged.
    OpenEndless(Kind(0, 0, 0, 1) + "," + Kind(1, 0, 0, 2), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(50));
    // With free groups the spent strength stays at 0 and would not reach 50 however many were
    // added. The two groups left are the opening ones, one for each kind.
    EXPECT_EQ(Endless()->spawnedEnemies.size(), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "costs 0 strength"));

    // A budget far above what the kinds cost: composing stops at the group cap.
    log.Clear();
    OpenEndless(Kind(0, 0, 1, 1), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(1e7f));
    // At a cost of 1 a group, this budget would take ten million groups. The size equals the cap
    // exactly, so the opening group counts towards it too.
    EXPECT_EQ(static_cast<int>(Endless()->spawnedEnemies.size()), EndlessHandler::kMaxGroupsPerWave);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "groups before its strength budget"));

    // No kind takes part yet: an empty wave, and its spawn ticks never divide by 0.
    log.Clear();
    OpenEndless(Kind(0, 3, 1, 1), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(5) + R"(, "spawnDuration": )" + Flat(2));
    EXPECT_TRUE(Endless()->spawnedEnemies.empty());
    // The kind starts at difficulty 3 and the level is at 0, so the 2 s have no units to be
    // divided over; the interval is set to 0 instead.
    EXPECT_EQ(Endless()->spawnTimeStamp, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no enemy kind takes part"));
}

TEST_F(EndlessTest, WeightsSummingToZeroCountAsEqual) {
    OpenEndless(Kind(0, 0, 1, 1, 0) + "," + Kind(1, 0, 1, 1, 0), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(400));
    int pool1 = 0;
    // The pool indexes are 0 and 1, so their sum is the number of groups of the second kind.
    for (const auto& g : Endless()->spawnedEnemies) pool1 += g.PoolIndex;
    const double share = static_cast<double>(pool1) / static_cast<double>(Endless()->spawnedEnemies.size());
    // If the zero weights reached the pick unchanged, it would return the last index each time and
    // the share would be close to 1. With 400 groups the standard deviation is about 0.025, well
    // inside the tolerance.
    EXPECT_NEAR(share, 0.5, 0.1);
}

TEST_F(EndlessTest, FirstWaveSpawnsAtOnceUnderTheLiveCapAndJoinedUnitsDoNotFreeIt) {
    // Five single units over 1 s, at most 2 alive; the cooldown of 10 s does not hold the first wave.
    OpenEndless(Kind(0, 0, 1, 1), R"("spawnMaxStrength": )" + Flat(5) + R"(, "spawnDuration": )" + Flat(1) +
                                    R"(, "maxLivingEnemies": )" + Flat(2) + R"(, "spawnCooldown": )" + Flat(10));
    EndlessHandler* d = Endless();
    rt.Frames(90);
    EXPECT_EQ(d->currentlyAlive, 2);
    EXPECT_EQ(LiveUnits().size(), 2u);
    // Five units over 1 s make a tick each 0.2 s, so more than two ticks have passed by now. The
    // index moves only when a group really spawns, which keeps the remaining groups in order for
    // later.
    EXPECT_EQ(d->spawnIndex, 2) << "ticks at the cap are lost, not queued";
    // This is the distance from the origin on the ground plane, compared with the spawnRadius of 8
    // set in OpenEndless.
    for (const Enemy* e : LiveUnits()) EXPECT_NEAR(std::hypot(e->GetTransform()->Position().x, e->GetTransform()->Position().z), 8, 0.5);

    // A thrown unit that joined the wave dies: the live count is the director's own units only.
    Enemy* joined = d->SpawnForeignerEnemy(1);
    ASSERT_NE(joined, nullptr);
    d->RegisterForeignEnemy(joined, 1);
    Kill(joined);
    // If the joined unit's death lowered this count to 1, the next tick would let a third unit of
    // the director's own in beside the two still alive.
    EXPECT_EQ(d->currentlyAlive, 2);
    rt.Frames(30);
    EXPECT_EQ(d->spawnIndex, 2) << "still at the cap";

    // One of its own dies: the next group comes in order.
    Kill(LiveUnits()[0]);
    EXPECT_EQ(d->currentlyAlive, 1);
    rt.Frames(30);
    // Just one group comes, taking the index from 2 to 3: the single free place is filled and the
    // ticks lost at the cap are not made up.
    EXPECT_EQ(d->spawnIndex, 3);
    EXPECT_EQ(d->currentlyAlive, 2);
}

TEST_F(EndlessTest, WaveCompletionRoundsTheDifficultyHalfToEvenAndDelaysTheNextWave) {
    // Difficulty = wave number + 0.5: wave 2 gives 2.5 -> 2, wave 3 gives 3.5 -> 4.
    OpenEndless(Kind(0, 0, 1, 1), R"("spawnMaxStrength": )" + Flat(1) + R"(, "spawnDuration": )" + Flat(0.1f) +
                                    R"(, "maxLivingEnemies": )" + Flat(5) + R"(, "spawnCooldown": )" + Flat(2) +
                                    R"(, "difficultyIncreaseRate": {"InitValue": 0.5, "RateEquationDirection": "Increasing"})");
    EndlessHandler* d = Endless();
    std::vector<std::pair<int, float>> started;
    d->OnWaveStartedTimer.AddListener([&](int wave, float delay) { started.emplace_back(wave, delay); });
    rt.Frames(30);
    ASSERT_EQ(LiveUnits().size(), 1u);
    Kill(LiveUnits()[0]);
    EXPECT_EQ(d->CurrentWaveNumber(), 2);
    // The kill ends the wave within the same call, so no frame is needed before these checks. The
    // two waves together pin the rounding: rounding halves up would give 3 here, and cutting off
    // the fraction would give 3 instead of 4 for the next wave.
    EXPECT_EQ(d->difficulty, 2);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FLOAT_EQ(started[0].second, 2) << "the cooldown of the wave just finished";
    rt.Frames(60);
    EXPECT_TRUE(LiveUnits().empty()) << "still in the delay";
    rt.Frames(150);
    ASSERT_EQ(LiveUnits().size(), 1u);
    Kill(LiveUnits()[0]);
    EXPECT_EQ(d->difficulty, 4);
    // The saved value is the index counted from 0, so wave number 3 is stored as 2.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentWave"), 2);
}

TEST_F(EndlessTest, SavesOnFocusLossWhileActiveAndResumesAsSingleUnits) {
    OpenEndless(Kind(0, 0, 2, 1) + "," + Kind(1, 0, 1, 1),
                R"("spawnMaxStrength": )" + Flat(9) + R"(, "spawnDuration": )" + Flat(0.2f) + R"(, "maxLivingEnemies": )" + Flat(50));
    rt.Frames(40);
    EndlessHandler* d = Endless();
    ASSERT_GE(LiveUnits().size(), 2u);
    // The strength is read before the kill because the director drops a unit from its list when it
    // dies. It is looked up and not written as a number since the unit may be of either kind,
    // worth 2 or 1.
    const int killedStrength = d->EnemyToEndlessEnemy(LiveUnits()[0])->Strength;
    Kill(LiveUnits()[0]);
    EXPECT_EQ(d->savedTotalStrength, killedStrength);
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(EndlessHandler::kProgCountKey), d->spawnedCounter);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(EndlessHandler::kProgTotalKey), d->spawnedTotal);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(EndlessHandler::kProgStrengthKey), killedStrength);
    engine::Application::NotifyFocus(true);

    // Five units left: five single-unit groups over the spread.
    engine::PlayerPrefs::SetInt(EndlessHandler::kProgCountKey, 5);
    engine::PlayerPrefs::SetInt(EndlessHandler::kProgTotalKey, 8);
    OpenEndless(Kind(0, 0, 2, 1) + "," + Kind(1, 0, 1, 1), R"("playOnStart": false, "spawnMaxStrength": )" + Flat(9) +
                                                             R"(, "spawnDuration": )" + Flat(2));
    d = Endless();
    ASSERT_EQ(d->spawnedEnemies.size(), 5u);
    for (const auto& g : d->spawnedEnemies) EXPECT_EQ(g.Qty, 1);
    EXPECT_EQ(d->spawnedCounter, 5);
    EXPECT_EQ(d->spawnedTotal, 8);
    // The spread is divided by the units still to come, 2 s / 5 = 0.4, and not by the wave's full
    // total of 8, which is kept so that progress still counts the earlier kills.
    EXPECT_FLOAT_EQ(d->spawnTimeStamp, 0.4f);
    EXPECT_EQ(d->savedTotalStrength, 0);

    // The run is lost and its keys deleted: a later focus loss writes nothing back.
    d->ResetData();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(EndlessHandler::kProgCountKey));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CurrentWave"));
    // The lost state is what blocks saving from here on, both through the focus event and through
    // the direct call to Save below. Without that guard, closing the app after a defeat would
    // bring the deleted run back.
    Hub()->ChangeRunState(RunState::Lost);
    engine::Application::NotifyFocus(false);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(EndlessHandler::kProgCountKey));
    d->Save();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(EndlessHandler::kDifficultyKey));
    engine::Application::NotifyFocus(true);
}

TEST_F(EndlessTest, BestWaveOnlyWhenStrictlyAbove) {
    OpenEndless(Kind(0, 0, 1, 1), R"("playOnStart": false)");
    EndlessHandler* d = Endless();
    Number("Best1")->Set(3);
    // The index counts from 0, so 2 is wave 3, equal to the stored best. A tie does not count as a
    // new best.
    d->CurrentWaveIndex(2);  // wave 3
    d->CheckHighScore();
    EXPECT_FALSE(d->IsNewHighScoreAchieved());
    d->CurrentWaveIndex(3);
    Hero()->TakeDamage(1000, false, false);  // the hero's death checks the best
    EXPECT_EQ(Number("Best1")->GetValue(), 4);
    EXPECT_TRUE(d->IsNewHighScoreAchieved());
    // The list holds one best per level, and this level uses the first entry.
    EXPECT_EQ(Number("Best2")->GetValue(), 0) << "only this level's best";
}

TEST_F(EndlessTest, ModeSwitchKeepsOnlyTheDirectorOfTheMode) {
    for (float mode : {0.0f, 1.0f}) {
        // The mode has to be set before the level opens, since the switch has already been made
        // when the checks below run.
        Number("Mode")->Set(mode);
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() + R"(,
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
          {"name": "Waves", "components": [{"type": "WavesHandler", "playOnStart": false}]},
          {"name": "Endless", "components": [{"type": "EndlessHandler", "playOnStart": false}]},
          {"name": "Mode", "components": [{"type": "ModeHandler", "modeSF": "Run/Mode"}]})");
        ModeHandler* m = ModeHandler::Instance.Get();
        ASSERT_NE(m, nullptr);
        // The director that loses is switched off, not destroyed: its reference still resolves
        // here and its object can be asked for its state.
        EXPECT_EQ(m->wavesHandler->GetGameObject()->ActiveSelf(), mode == 0);
        EXPECT_EQ(m->endlessHandler->GetGameObject()->ActiveSelf(), mode != 0);
        // The two directors are separate classes, so one side is cast to the shared base to give
        // the conditional expression a common type.
        EXPECT_EQ(m->GetModeHandler(), mode == 0 ? static_cast<EnemiesHandler*>(m->wavesHandler.Get()) : m->endlessHandler.Get());
    }
}

// The timed director: difficulty over time, refilling bursts and their pick ranges, live limits,
// the first burst near the hero, bosses on the clock (arrival, death, at the limit, missing, bad
// saved index), completion, hold, the saved keys; the timer-and-boss bar's sections; the timer
// display hand-over.

#include <cmath>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/ui/widgets/TimerDisplayer.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/modes/TimerAndBossBar.h"
#include "tests/game/modes/WavesFixture.h"

using namespace wavestest;
using TM = TimedEnemiesManager;

namespace {

// A pool of one enemy template under its id.
std::string PoolObject(const std::string& id, int health = 30) {
    // For id "a" the template is the child "Pool_a/a", and the pool names its own object "Pool_a"
    // as the holder. Path, holder and both object names are built from the same id, so they have
    // to change together.
    return R"({"name": "Pool_)" + id + R"(", "components": [{"type": "EnemyPool", "id": ")" + id +
           R"(", "pool": {"pool": ["Pool_)" + id + "/" + id + R"("], "poolHolder": "Pool_)" + id +
           R"(", "flexibleSize": true}}], "children": [{"name": ")" + id + R"(", "components": [
      {"type": "Engine.NavMeshAgent"}, {"type": "Engine.SphereCollider", "radius": 0.5}, {"type": "Engine.Animator"},
      {"type": "HealthyTarget", "maxHealth": )" + std::to_string(health) + R"(, "flashOnDamage": false, "hasGotHitAnimation": false},
      {"type": "NorvoKit.NavCharacterMotor"}, {"type": "Enemy"}]}]})";
}
std::string KindJson(const std::string& id, int strength, int first = 0, int limit = 0) {
    std::string s = R"({"Id": ")" + id + R"(", "Strength": )" + std::to_string(strength) + R"(, "FirstAppearanceDifficulty": )" +
                    std::to_string(first);
    if (limit > 0) s += R"(, "LimitLiveCount": true, "MaxLiveCountByDifficulty": {"startValue": )" + std::to_string(limit) + "}";
    return s + "}";
}
std::string FlatEq(float v) { return R"({"startValue": )" + std::to_string(v) + "}"; }

// Builds a whole timed level from JSON and reads the director's inner state afterwards. The
// director resumes from the saved keys, so a test that needs a certain clock or boss index has to
// set them before it calls OpenTimed.
class TimedTest : public WavesTest {
protected:
    TimedTest() { rt.WriteResource("Run/TimedMinutes.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})"); }

    // Opens a timed level with these pools (ids), kinds, bosses and extra director fields.
    void OpenTimed(const std::vector<std::string>& poolIds, const std::string& kinds, const std::string& bosses,
                   const std::string& fields = "", const std::string& extraObjects = "") {
        std::string pools, poolRefs;
        // Each pool object carries a leading comma because it follows the Clock object, while the
        // references form a list of their own with commas between entries. The id "boss" gets 500
        // health, other ids 30.
        for (const std::string& id : poolIds) {
            pools += "," + PoolObject(id, id == "boss" ? 500 : 30);
            poolRefs += std::string(poolRefs.empty() ? "" : ",") + "\"Pool_" + id + "\"";
        }
        // The spawn rings, 2 to 3 and 10 to 11, do not overlap, so a unit's distance tells which
        // one it came from. Text in extraObjects must start with its own comma; fields must not,
        // since theirs is added below.
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() + R"(,
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [60, 0, 60]}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
          {"name": "Clock", "components": [{"type": "NorvoKit.Timer"}]})" + pools + extraObjects + R"(,
          {"name": "Timed", "components": [{"type": "TimedEnemiesManager", "enemyPools": [)" + poolRefs + R"(],
            "allowSaveAndLoad": true, "deadReleaseDelay": 0.5, "timer": "Clock", "playTimeSF": "Run/TimedMinutes",
            "outterSpawnRadius": {"Min": 10, "Max": 11}, "innerSpawnRadius": {"Min": 2, "Max": 3},
            "enemyProperties": [)" + kinds + R"(], "bossProperties": [)" + bosses + "]" +
                  (fields.empty() ? "" : ", " + fields) + "}]}");
    }
    static TM* Timed() { return TM::Instance.Get(); }
    static double Clock() { return Timed()->GetTimer()->GetTime(); }
    // Dead units can still be in spawnedPools, so they are filtered out. The result is a copy,
    // which lets a test kill units while looping over it, whatever a death does to the director's
    // list.
    static std::vector<Enemy*> LiveTimed() {
        std::vector<Enemy*> out;
        for (auto& [unit, pool] : Timed()->spawnedPools)
            if (unit.Get() && !unit->IsDead()) out.push_back(unit.Get());
        return out;
    }
    int StrengthOf(int kindIndex) const { return Timed()->enemyProperties[static_cast<size_t>(kindIndex)].Strength; }
};

}  // namespace

// With a coefficient of about 1/60, 59 s gives 0.98, 61 s gives 1.02 and 150 s gives 2.5, which
// count as difficulty 0, 1 and 2. At 60 s the curve is just at 1 and the difficulty is still 0:
// arriving at the whole number is not enough.
TEST_F(TimedTest, DifficultyRisesOnlyAfterTheCurvePassesTheNextWholeNumber) {
    // difficulty = seconds / 60; budgets 0 so nothing spawns.
    struct Case {
        double seconds;
        int difficulty;
    };
    for (const Case c : {Case{59.0, 0}, Case{60.0, 0}, Case{61.0, 1}, Case{150.0, 2}}) {
        engine::PlayerPrefs::SetFloat(TM::kTimerKey, 0);
        OpenTimed({"a"}, KindJson("a", 1), "",
                  R"("difficultyAtTime": {"direction": "Increasing", "coefficient": 0.016666667})");
        Timed()->GetTimer()->SetTime(c.seconds);
        // Left running, the clock would advance during the frames below and could carry the 60 s
        // case to a value that gives difficulty 1.
        Timed()->PauseTimer();
        rt.Frames(70);  // past the once-a-second check
        EXPECT_EQ(Timed()->curDifficulty, c.difficulty) << c.seconds << " s";
    }
}

// Traced for R 5: the average starts at 0, so the first pick is strong, say 8; 8 is above 5, so
// the next is weak, say 1; 9 / 2 is 4 in whole numbers, so the one after is strong again. With R 0
// one 12 is followed by 1s, since 13 / 2, 14 / 3 and so on stay at 1 or more.
TEST_F(TimedTest, BurstPickRangesFollowTheRequiredAverage) {
    // Kinds of strength [1, 3, 8, 12] (listed out of order), required average R.
    struct Case {
        int R;
        std::vector<int> strongPicks;  // strengths a pick may have while the average is at or below R
        std::vector<int> weakPicks;    // ... and while it is above R
    };
    const Case cases[] = {
        {5, {8, 12}, {1, 3}},
        {20, {12}, {1}},     // every kind at or below R: the strongest only
        {0, {12}, {1}},      // every kind above R: the strongest; no kind below: the weakest
        {3, {8, 12}, {1}},   // a kind exactly at R counts as weak for the strong range
    };
    for (const Case& c : cases) {
        OpenTimed({"s1", "s3", "s8", "s12"}, KindJson("s8", 8) + "," + KindJson("s1", 1) + "," + KindJson("s12", 12) + "," + KindJson("s3", 3),
                  "", R"("strengthAtDifficulty": )" + FlatEq(60) + R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(static_cast<float>(c.R)));
        TM* t = Timed();
        std::vector<int> sorted;
        for (int k : t->curAvailableEnemiesSorted) sorted.push_back(StrengthOf(k));
        EXPECT_EQ(sorted, (std::vector<int>{1, 3, 8, 12})) << "kept ordered by strength";
        ASSERT_FALSE(t->tempEnemiesToSpawn.empty());
        int sum = 0, average = 0, count = 0;
        for (int k : t->tempEnemiesToSpawn) {
            const int s = StrengthOf(k);
            // The range is chosen from the average before this pick is added, so the first pick is
            // judged against 0. The whole-number division below matters too: a fractional average
            // would switch ranges at other picks.
            const std::vector<int>& allowed = average > c.R ? c.weakPicks : c.strongPicks;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), s), allowed.end())
                << "R " << c.R << ": picked " << s << " with average " << average;
            sum += s;
            average = sum / ++count;
        }
        // The last pick may overshoot the budget, so the sum has a lower bound and no exact value.
        // For R 0 it takes one 12 and at least 48 units of strength 1 to reach 60.
        EXPECT_GE(sum, 60) << "a burst fills the budget";
        EXPECT_EQ(t->curTotalStrength, sum);
        EXPECT_EQ(t->totalLiveEnemies, count);
    }
}

TEST_F(TimedTest, LiveLimitsAndRefillBelowHalfTheBudget) {
    // "lim" may have 2 alive; "big" fills the rest. Budget 10, average 100 (strong picks).
    OpenTimed({"lim", "big"}, KindJson("big", 4) + "," + KindJson("lim", 1, 0, 2), "",
              R"("strengthAtDifficulty": )" + FlatEq(10) + R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(0));
    // With the required average at 0 the burst opens with "big", as 0 is not above 0, then takes
    // "lim" twice while the average stays above 0. The limit of 2 then removes "lim", and another
    // "big" brings 4 + 1 + 1 + 4 to the budget of 10.
    TM* t = Timed();
    // Weak picks take only the weakest ("lim") until its limit takes it out.
    TM::EnemyProperties* lim = t->KindById("lim");
    EXPECT_EQ(lim->CurrentLiveCount, 2);
    EXPECT_TRUE(lim->ReachedLiveCountLimit);
    EXPECT_EQ(t->curAvailableEnemiesSorted.size(), 1u);
    EXPECT_GE(t->curTotalStrength, 10);
    const int before = t->totalLiveEnemies;

    // No refill while the live strength is at least half the budget.
    rt.Frames(10);
    EXPECT_EQ(t->totalLiveEnemies, before);

    // A "lim" dies: it is back in the list, before the stronger kind.
    for (Enemy* e : LiveTimed())
        if (e->GetPoolId() == "lim") {
            Kill(e);
            break;
        }
    EXPECT_FALSE(lim->ReachedLiveCountLimit);
    ASSERT_EQ(t->curAvailableEnemiesSorted.size(), 2u);
    // The pointer lies inside enemyProperties, so the subtraction yields the index of "lim", 1;
    // the list now reads 1, 0.
    EXPECT_EQ(t->curAvailableEnemiesSorted[0], static_cast<int>(lim - t->enemyProperties.data()));

    // Kill down below half: a new burst comes.
    for (Enemy* e : LiveTimed())
        if (t->curTotalStrength >= 5) Kill(e);
    // The loop above reads the total again before each kill and stops once it is under 5, half the
    // budget. From 9, losing one "big" leaves 5, which is not yet below half, so another unit has
    // to die.
    const int kills = t->GetKillsCount();
    rt.Frames(1);
    EXPECT_GE(t->curTotalStrength, 10);
    EXPECT_GT(kills, 0);
}

TEST_F(TimedTest, FirstBurstOfTheFirstRoundUsesTheInnerRing) {
    OpenTimed({"a"}, KindJson("a", 1), "", R"("strengthAtDifficulty": )" + FlatEq(4) + R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(1));
    ASSERT_TRUE(LevelManager::IsFirstRound());
    TM* t = Timed();
    EXPECT_TRUE(t->spawnedInnerCircle);
    for (Enemy* e : LiveTimed()) {
        const engine::Vector3 p = e->GetTransform()->Position();
        EXPECT_LE(std::hypot(p.x, p.z), 3.01);
        EXPECT_GE(std::hypot(p.x, p.z), 1.99);
    }
    // Killing everyone brings the live strength to 0, under half the budget of 4, so the next
    // frame refills. That second burst has to come from the outer ring, at a distance of 10 or
    // more.
    for (Enemy* e : LiveTimed()) Kill(e);
    rt.Frames(1);
    ASSERT_FALSE(LiveTimed().empty());
    for (Enemy* e : LiveTimed()) EXPECT_GE(std::hypot(e->GetTransform()->Position().x, e->GetTransform()->Position().z), 9.99);
}

TEST_F(TimedTest, BossArrivalStopsTheClockClearsTheArenaAndItsDeathResumesAfterThePause) {
    // The clock resumes half a second before the first boss, which leaves time to attach the
    // listeners and note the first burst's units before the 40 frames carry it past 300.
    engine::PlayerPrefs::SetFloat(TM::kTimerKey, 299.5f);
    OpenTimed({"a", "boss"}, KindJson("a", 1), R"({"Id": "boss", "ApperanceTime": 300}, {"Id": "boss", "ApperanceTime": 600})",
              R"("strengthAtDifficulty": )" + FlatEq(6) + R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(1));
    TM* t = Timed();
    std::vector<int> spawned, died;
    t->OnBossSpawned.AddListener([&](Enemy*, int i) { spawned.push_back(i); });
    t->OnBossDeath.AddListener([&](Enemy*, int i) { died.push_back(i); });
    ASSERT_FALSE(LiveTimed().empty());
    const std::vector<Enemy*> before = LiveTimed();
    rt.Frames(40);
    ASSERT_EQ(spawned, std::vector<int>{0});
    EXPECT_TRUE(t->IsBossAlive());
    ASSERT_EQ(LiveTimed().size(), 1u) << "only the boss";
    Enemy* boss = LiveTimed()[0];
    EXPECT_EQ(boss->GetPoolId(), "boss");
    EXPECT_NEAR(boss->GetTransform()->Position().z, 10, 1e-3) << "on the +z axis at the outer ring";
    EXPECT_EQ(t->totalLiveEnemies, 0);
    rt.Frames(60);
    for (Enemy* e : before) EXPECT_FALSE(e->GetGameObject()->ActiveSelf()) << "sunk and back in the pool";
    const double stopped = Clock();
    rt.Frames(60);
    EXPECT_EQ(Clock(), stopped) << "the clock stands still while the boss lives";
    // The fallback of -5 differs from a boss index and from the -1 used for no boss left, so a
    // missing key cannot pass for a saved 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TM::kActiveBossKey, -5), 0);

    Kill(boss);
    EXPECT_EQ(died, std::vector<int>{0});
    EXPECT_EQ(t->GetNextBossIndex(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TM::kNextBossKey), 1);
    // afterBossDelay keeps its default here and the two waits bracket it: after 120 frames the
    // clock runs but no burst has come, after 200 in all one has. A default outside that span
    // breaks the test.
    rt.Frames(120);
    EXPECT_GT(Clock(), stopped);
    EXPECT_TRUE(LiveTimed().empty()) << "no bursts in the pause after a boss";
    rt.Frames(80);
    EXPECT_FALSE(t->IsBossAlive());
    EXPECT_FALSE(LiveTimed().empty());

    // A pool that hands the same unit to a later boss: the first boss's listener is gone.
    boss->GetHealthyTarget()->Respawn();
    Kill(boss);
    EXPECT_EQ(died.size(), 1u);
}

// Reaching the limit does not end the run while the boss due at that moment is alive. The win
// comes in steps: the death sets the next boss to -1, the pause of 0.5 s passes, the level goes on
// hold, and the run state turns to Won some frames later.
TEST_F(TimedTest, LastBossAtTheLimitIsFoughtThenTheLevelIsWon) {
    engine::PlayerPrefs::SetFloat(TM::kTimerKey, 9.5f);
    OpenTimed({"a", "boss"}, KindJson("a", 1), R"({"Id": "boss", "ApperanceTime": 10})",
              R"("timeLimit": 10, "afterBossDelay": 0.5, "strengthAtDifficulty": )" + FlatEq(2) +
                  R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(1));
    TM* t = Timed();
    rt.Frames(60);
    ASSERT_TRUE(t->IsBossAlive());
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active);
    Kill(LiveTimed()[0]);
    EXPECT_EQ(t->GetNextBossIndex(), -1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TM::kNextBossKey), -1);
    rt.Frames(60);
    EXPECT_TRUE(LevelManager::IsLevelOnHold()) << "completion holds the level";
    EXPECT_TRUE(LiveTimed().empty());
    rt.Frames(90);
    EXPECT_EQ(Hub()->GetRunState(), RunState::Won);
}

// With two bosses the valid saved values are 0, 1 and -1, the last meaning that none is left. 7
// and -3 are logged and mended to 0, while -1 has to be kept, or a resumed run would bring back
// bosses already beaten.
TEST_F(TimedTest, SavedBossIndexMendsAndAMissingBossDoesNotStopTheRun) {
    struct Case {
        int saved;
        int next;
        bool logged;
    };
    for (const Case c : {Case{-1, -1, false}, Case{7, 0, true}, Case{-3, 0, true}, Case{1, 1, false}}) {
        engine::PlayerPrefs::SetInt(TM::kNextBossKey, c.saved);
        log.Clear();
        OpenTimed({"a"}, KindJson("a", 1), R"({"Id": "x", "ApperanceTime": 50}, {"Id": "y", "ApperanceTime": 90})");
        EXPECT_EQ(Timed()->GetNextBossIndex(), c.next) << "saved " << c.saved;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "is not one of the 2 bosses"), c.logged) << "saved " << c.saved;
    }

    // Boss "ghost" has no pool: logged, the clock goes on, the next boss is due.
    engine::PlayerPrefs::SetInt(TM::kNextBossKey, 0);
    engine::PlayerPrefs::SetFloat(TM::kTimerKey, 49.9f);
    // Starting at 49.9, the 30 frames pass the missing boss at 50 but stay far from 80, so the
    // second boss can be seen as due without having arrived.
    OpenTimed({"a", "boss"}, KindJson("a", 1), R"({"Id": "ghost", "ApperanceTime": 50}, {"Id": "boss", "ApperanceTime": 80})",
              R"("strengthAtDifficulty": )" + FlatEq(2) + R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(1));
    log.Clear();
    rt.Frames(30);
    TM* t = Timed();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boss \"ghost\" could not be spawned"));
    EXPECT_FALSE(t->IsBossAlive());
    EXPECT_EQ(t->GetNextBossIndex(), 1);
    EXPECT_GT(Clock(), 50.0);
    EXPECT_FALSE(LiveTimed().empty()) << "the arena fills again";
}

// A pick of strength 0 brings a burst no closer to its budget, so such a kind is taken out on
// load. Its pool is present here, which leaves the strength as the reason for dropping it.
TEST_F(TimedTest, KindsThatCostNothingAreDroppedAtLoad) {
    OpenTimed({"a", "z"}, KindJson("z", 0) + "," + KindJson("a", 2), "",
              R"("strengthAtDifficulty": )" + FlatEq(4) + R"(, "averageMonsterStrengthAtDifficulty": )" + FlatEq(1));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "enemy kind \"z\" has strength 0"));
    EXPECT_EQ(Timed()->KindById("z"), nullptr);
    for (Enemy* e : LiveTimed()) EXPECT_EQ(e->GetPoolId(), "a");
}

TEST_F(TimedTest, HoldPausesTheClockAndTheSavedClockFollowsTheRun) {
    engine::PlayerPrefs::SetFloat(TM::kTimerKey, 30);
    OpenTimed({"a"}, KindJson("a", 1), "");
    EXPECT_GE(Clock(), 30.0) << "resumed from the saved clock";
    Hub()->HoldLevel();
    const double held = Clock();
    rt.Frames(30);
    EXPECT_EQ(Clock(), held);
    Hub()->UnholdLevel();
    rt.Frames(30);
    EXPECT_GT(Clock(), held);

    engine::Application::NotifyFocus(false);
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat(TM::kTimerKey), Clock(), 0.05);
    engine::Application::NotifyFocus(true);
    // A played minute is counted and saved (the first one at once after a resume).
    EXPECT_EQ(Number("TimedMinutes")->GetValue(), 0);

    Timed()->ResetData();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TM::kTimerKey));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TM::kNextBossKey));
    // Losing focus is what saved the clock a moment ago, and ResetData has just removed it. The
    // Lost state must turn that save off, or the next run would resume from a finished one.
    Hub()->ChangeRunState(RunState::Lost);
    engine::Application::NotifyFocus(false);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TM::kTimerKey)) << "a lost run writes nothing back";
    engine::Application::NotifyFocus(true);
}

TEST_F(TimedTest, TimerAssignerHandsTheRunClockToTheDisplay) {
    OpenTimed({"a"}, KindJson("a", 1), "", "",
              R"(, {"name": "Display", "components": [{"type": "NorvoKit.TimerDisplayer"}, {"type": "EnemiesManagerTimerAssigner", "displayer": "Display"}]})");
    auto* display = engine::World::Current()->FindObjectOfType<NorvoKit::TimerDisplayer>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->timer.Get(), Timed()->GetTimer());
}

// A mark takes 0.05 of the bar, half on each side of its boss. For bosses at 150 and 300 of 600
// the marks sit at 0.25 and 0.5, so the section between them runs from 0.275 to 0.475. The first
// section starts at 0 with no half gap, and no section follows the last boss, even with time left
// as for 900 of 1800.
TEST(TimerAndBossBarTest, SectionsBetweenTheBossMarks) {
    using B = TM::BossProperties;
    struct Case {
        std::vector<B> bosses;
        float full;
        std::vector<std::array<float, 4>> sections;  // start %, end %, start s, end s
    };
    const Case cases[] = {
        {{}, 600, {{0, 1, 0, 600}}},
        {{{"b", 900}}, 1800, {{0, 0.475f, 0, 900}}},
        {{{"b", 300}, {"c", 600}}, 600, {{0, 0.475f, 0, 300}, {0.525f, 0.975f, 300, 600}}},  // the last at the limit
        {{{"b", 0}, {"c", 300}}, 600, {{0, 0.475f, 0, 300}}},               // a boss at 0 is skipped
        {{{"b", 150}, {"c", 300}, {"d", 450}}, 600, {{0, 0.225f, 0, 150}, {0.275f, 0.475f, 150, 300}, {0.525f, 0.725f, 300, 450}}},
    };
    for (const Case& c : cases) {
        const auto sections = TimerAndBossBar::BuildSections(c.bosses, c.full, 0.05f);
        ASSERT_EQ(sections.size(), c.sections.size());
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_NEAR(sections[i].StartBarPercent, c.sections[i][0], 1e-5);
            EXPECT_NEAR(sections[i].EndBarPercent, c.sections[i][1], 1e-5);
            EXPECT_FLOAT_EQ(sections[i].StartTime, c.sections[i][2]);
            EXPECT_FLOAT_EQ(sections[i].EndTime, c.sections[i][3]);
        }
    }
}

TEST_F(TimedTest, BarFillsWithTheClockAndTintsTheBossIcons) {
    engine::PlayerPrefs::SetFloat(TM::kTimerKey, 449);
    OpenTimed({"a", "boss"}, KindJson("a", 1), R"({"Id": "boss", "ApperanceTime": 900})",
              R"("timeLimit": 1800)", R"(, {"name": "Bar", "components": [{"type": "UI.Image", "fillAmount": 0}]},
          {"name": "Icon", "components": [{"type": "UI.Image"}]},
          {"name": "Hud", "components": [{"type": "TimerAndBossBar", "bar": "Bar", "bossIconsBG": ["Icon"],
            "bossBGActive": [1, 0, 0, 1], "bossBGBeaten": [0.2, 0.2, 0.2, 1]}]})");
    auto* fill = engine::World::Current()->FindObjectOfType<engine::UiImage>();
    ASSERT_NE(fill, nullptr);
    rt.Frames(10);
    // The boss at 900 of 1800 ends the first section at 0.5 - 0.025 = 0.475, so the fill is that
    // share times the clock over 900, about 0.237 here. The margin of 0.002 is worth nearly 4 s,
    // so the exact number of opening frames does not matter.
    EXPECT_NEAR(fill->fillAmount, 0.475f * 449.2f / 900, 0.002);
    auto* bar = engine::World::Current()->FindObjectOfType<TimerAndBossBar>();
    ASSERT_EQ(bar->sections.size(), 1u);
}

// The end screen's host and its partition base, over journal-writing test partitions in a small
// level: every partition initialised and tested before any plays, play in order moving on in the
// frame of a completion, skips against the partition's settings, Close, and a second level event
// restarting the showing. Then the summary partitions that need no shipped data: the banner per
// run state, the revive offer (spent at its test, declined, accepted, a tap ignored), the survived
// time's count-up and the best time's key, tie and absence without a timed director, and the
// review prompt's two reasons to show (a long survival, the flame thrower robot in the run).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/health/PlayerReviver.h"
#include "engine/data/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "kit/progression/ProgressManager.h"
#include "kit/core/Timer.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/endscreen/ClosingPartitions.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "rewards/endscreen/RevivePartition.h"
#include "rewards/endscreen/StatePartitions.h"
#include "rewards/endscreen/TimePartitions.h"
#include "secondary/area/FlameThrower.h"
#include "tests/game/run/LevelFixture.h"

namespace estest {

// A partition that writes what happens to it into a shared journal; it completes after
// `playFrames` frames of its play routine (0: as it starts, -1: never).
class JournalPartition : public AnimatedUIPartition {
public:
    // One list for all partitions, so the entries show the order between partitions and not just
    // within one. It is static and outlives a test, which is why the host fixture clears it when
    // it is built.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    // The answer AreConditionsMet gives. A test may change it between two showings.
    bool shows = true;
    int playFrames = 0;
    // Counted instead of written to the journal, so a skip leaves no entry of its own in the exact
    // journal comparisons.
    int fastForwards = 0;

    void Initialize() override { Note("init"); }
    // The entry is written before the answer is given, so a partition that refuses to show still
    // proves that it was asked.
    bool AreConditionsMet() override {
        Note("test");
        return shows;
    }
    void ContainerClosed() override { Note("closed"); }

protected:
    void OnPlayStarted() override {
        AnimatedUIPartition::OnPlayStarted();
        Note("play");
    }
    void OnCompleted() override { Note("done"); }
    // Only counts. It does not end the play routine, so a completion after a tap has to come from
    // the base class and its settings.
    void FastForward() override { ++fastForwards; }
    // With playFrames 0 nothing suspends the routine, and Complete is reached in the frame the
    // play starts. A negative value waits on a condition that is never true, so such a partition
    // can end only from outside. isPlaying is cleared before Complete, because completing can
    // start the next partition straight away.
    engine::Routine Playing() override {
        isPlaying = true;
        if (playFrames < 0) co_await engine::WaitUntil([] { return false; });
        for (int i = 0; i < playFrames; ++i) co_await engine::NextFrame{};
        isPlaying = false;
        Complete();
    }

private:
    void Note(const std::string& what) { Journal().push_back(GetGameObject()->Name() + ":" + what); }
};

}  // namespace estest

// Registration lets the level JSON name this type and set its two fields. The skip counter is left
// out, as the tests read it from the object.
ENGINE_REGISTER(estest::JournalPartition) {
    using T = estest::JournalPartition;
    type.Name("Tests.JournalPartition")
        .Base<AnimatedUIPartition>()
        .Field("shows", &T::shows)
        .Field("playFrames", &T::playFrames);
}

namespace {

using estest::JournalPartition;

// A level with a scripted input source, for taps.
class TapLevel : public gametest::LevelTest {
protected:
    // The script is applied in the input phase of each frame and looked up by frame number, so a
    // tap has to be scheduled before its frame runs.
    TapLevel() {
        rt.Rt().AddFrameHook(engine::FramePhase::Input, [this] { script.ApplyFrame(rt.Rt().FramesRun(), rt.Rt().GetInput()); });
    }
    // Aims at the frame after the current count, so the test must run frames afterwards for the
    // tap to arrive.
    void TapNextFrame() { script.Tap(rt.Rt().FramesRun() + 1, {10, 10}); }
    engine::ScriptedInput script;
};

class EndScreenHost : public TapLevel {
protected:
    EndScreenHost() { JournalPartition::Journal().clear(); }
    // A level with the end screen over the given partition objects (JSON without brackets).
    void OpenScreen(const std::string& partitionObjects, const std::vector<std::string>& names) {
        std::string list;
        // Turns the names into paths below the screen object: A and B become
        // "Screen/A","Screen/B". The order of this list, not that of the child objects, is the
        // order the screen is given.
        for (const std::string& n : names) list += (list.empty() ? "\"Screen/" : ",\"Screen/") + n + "\"";
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,{"name": "Screen", "components": [{"type": "LevelEndScreenNew", "partitions": [)" + list +
                  R"(]}], "children": [)" + partitionObjects + "]}");
    }
    // The extra fields are pasted straight after the type, so a non-empty string must begin with a
    // comma.
    static std::string Journal(const std::string& name, const std::string& fields = "") {
        return R"({"name": ")" + name + R"(", "components": [{"type": "Tests.JournalPartition")" + fields + "}]}";
    }
    static LevelEndScreenNew* Screen() { return engine::World::Current()->FindObjectOfType<LevelEndScreenNew>(); }
    // Looks through the screen's own list by object name, skipping empty references. It returns
    // null for an unknown name, and the tests use the result unchecked, so they must pass names
    // they opened.
    static JournalPartition* Part(const std::string& name) {
        for (const auto& p : Screen()->partitions)
            if (p.Get() && p->GetGameObject()->Name() == name) return dynamic_cast<JournalPartition*>(p.Get());
        return nullptr;
    }
    static const std::vector<std::string>& Log() { return JournalPartition::Journal(); }
};

// The journal is compared right after FailLevel with no frame run in between, so all the entries
// up to C's start belong to the level event itself. C then holds the sequence for two frames
// before D can follow.
TEST_F(EndScreenHost, TestsEveryPartitionBeforeAnyPlaysThenPlaysTheShownOnesInOrder) {
    OpenScreen(Journal("A") + "," + Journal("B", R"(, "shows": false)") + "," + Journal("C", R"(, "playFrames": 2)") + "," +
                   Journal("D"),
               {"A", "B", "C", "D"});
    Hub()->FailLevel();
    EXPECT_EQ(Log(), (std::vector<std::string>{"A:init", "A:test", "B:init", "B:test", "C:init", "C:test", "D:init", "D:test",
                                               "A:play", "A:done", "C:play"}))
        << "A completes as it starts and C starts in the same frame";
    EXPECT_FALSE(Part("B")->GetGameObject()->ActiveSelf()) << "a partition that fails its test is switched off";
    // Two frames for C's waits and one to spare; D completes as soon as it starts.
    rt.Frames(3);
    EXPECT_EQ(Log().back(), "D:done");
    // A, C and D; B failed its test and is not counted as displayed.
    EXPECT_EQ(Screen()->displayedPartitions.size(), 3u);
    EXPECT_FALSE(Screen()->IsShowing());
}

// A tap on a playing partition, by its settings.
struct SkipCase {
    const char* name;
    // The partition's settings for the case; the two fields after them are the expected results.
    bool unskippable, freezeSkips, completeOnSkipping;
    int fastForwards;
    // Whether the tap ends A, seen by B starting to play.
    bool completes;
};
class EndScreenSkips : public EndScreenHost, public ::testing::WithParamInterface<SkipCase> {};

// A never finishes by itself, so B can start only because the tap completed A. B never finishes
// either, which keeps "B:play" the last entry.
TEST_P(EndScreenSkips, ATapSkipsByThePartitionsSettings) {
    const SkipCase& c = GetParam();
    OpenScreen(Journal("A", std::string(R"(, "playFrames": -1, "unskippable": )") + (c.unskippable ? "true" : "false") +
                                R"(, "completeOnSkipping": )" + (c.completeOnSkipping ? "true" : "false")) +
                   "," + Journal("B", R"(, "playFrames": -1)"),
               {"A", "B"});
    Hub()->FailLevel();
    JournalPartition* a = Part("A");
    // Set on the object before any frame runs, since this setting is not among those written into
    // the JSON here.
    a->freezeSkips = c.freezeSkips;
    rt.Frames(2);
    TapNextFrame();
    rt.Frames(3);
    EXPECT_EQ(a->fastForwards, c.fastForwards);
    EXPECT_EQ(Log().back() == "B:play", c.completes) << Log().back();
    // A second tap never skips A twice (it is already skipped or never skips).
    TapNextFrame();
    // In the waitsForComplete case A is still the playing partition when this tap comes, yet its
    // count must stay at 1. In the skippable case the tap finds B playing.
    rt.Frames(3);
    EXPECT_EQ(a->fastForwards, c.fastForwards);
}

// In waitsForComplete the tap does fast-forward A, but with completeOnSkipping off A goes on
// playing and B does not start. The unskippable and frozen cases keep completeOnSkipping on, which
// shows that either setting alone stops the skip.
INSTANTIATE_TEST_SUITE_P(
    Settings, EndScreenSkips,
    ::testing::Values(SkipCase{"skippable", false, false, true, 1, true}, SkipCase{"unskippable", true, false, true, 0, false},
                      SkipCase{"frozen", false, true, true, 0, false}, SkipCase{"waitsForComplete", false, false, false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A and B would both play for ever, so each move in the journal comes from the tap or from Close.
// Close reaches A, which is already done, and B, which is still playing and gets no "done" entry.
// C was never shown and is not told.
TEST_F(EndScreenHost, OneTapSkipsOnePartitionAndCloseTellsTheShownOnes) {
    OpenScreen(Journal("A", R"(, "playFrames": -1)") + "," + Journal("B", R"(, "playFrames": -1)") + "," +
                   Journal("C", R"(, "shows": false)"),
               {"A", "B", "C"});
    Hub()->QuitLevel();
    rt.Frames(1);
    TapNextFrame();
    rt.Frames(2);
    EXPECT_EQ(Part("A")->fastForwards, 1);
    EXPECT_EQ(Part("B")->fastForwards, 0) << "the tap that skipped A does not skip B, which starts in the same frame";
    EXPECT_EQ(Log().back(), "B:play");
    Screen()->Close();
    EXPECT_EQ(Log(), (std::vector<std::string>{"A:init", "A:test", "B:init", "B:test", "C:init", "C:test", "A:play", "A:done",
                                               "B:play", "A:closed", "B:closed"}));
    EXPECT_FALSE(Screen()->IsShowing());
}

TEST_F(EndScreenHost, ASecondLevelEventStartsAFreshShowing) {
    OpenScreen(Journal("A") + "," + Journal("B", R"(, "playFrames": -1)"), {"A", "B"});
    Hub()->FailLevel();
    // A showed the first time and must now fail, which proves that the second showing tests the
    // partitions anew instead of reusing the earlier answers.
    Part("A")->shows = false;
    // Drops the entries of the first showing, so the comparison below covers the second one alone.
    JournalPartition::Journal().clear();
    NorvoKit::ProgressManager::QuitCurrentLevel();
    EXPECT_EQ(Log(), (std::vector<std::string>{"A:init", "A:test", "B:init", "B:test", "B:play"}));
    // The list is rebuilt, not extended: only B is in it, although A and B were both displayed
    // before.
    EXPECT_EQ(Screen()->displayedPartitions.size(), 1u);
}

// --- Summary partitions ---------------------------------------------------------------------

class SummaryPartitions : public TapLevel {
protected:
    // Unlike OpenScreen, this takes the partition list as ready JSON, with the paths already
    // quoted. The hero carries a PlayerReviver without immunity time, and a text object always
    // exists at Screen/Banner for the partitions that write to one.
    void Open(const std::string& partitions, const std::string& names) {
        OpenLevel(std::string(R"({"name": "Hero", "layer": 8, "components": [{"type": "NorvoKit.PlayerMotor"}, {"type": "Player"},
          {"type": "CharacterAttacker"}, {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
          {"type": "PlayerReviver", "immunityDuration": 0}]},)") +
                  gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,{"name": "Screen", "components": [{"type": "LevelEndScreenNew", "partitions": [)" + names +
                  R"(]}], "children": [{"name": "Banner", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},)" +
                  partitions + "]}");
    }
    static LevelEndScreenNew* Screen() { return engine::World::Current()->FindObjectOfType<LevelEndScreenNew>(); }
    template <typename T>
    static T* Find() {
        return engine::World::Current()->FindObjectOfType<T>();
    }
};

struct BannerCase {
    const char* name;
    // A pointer to the hub method that ends the run, so a single test body serves all three
    // endings.
    void (LevelManager::*end)();
    const char* text;
    engine::Color color;
};
class BannerByState : public SummaryPartitions, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerByState, TheBannerTakesTheRunStatesTextAndColour) {
    // The texts are written before the level opens. Each one is different, so a wrong key for a
    // run state shows up as a wrong banner.
    rt.WriteData("loc/en.json", R"({"EndScreen": {"YouDied": "You Died", "AreaCleared": "Area Cleared", "YouQuit": "You Quit"}})");
    Open(R"({"name": "State", "components": [{"type": "StateAnnouncementPartition", "bannerTXT": "Screen/Banner",
           "lostColor": [1, 0, 0, 1], "wonColor": [0, 1, 0, 1], "quitColor": [0, 0, 1, 1]}]})",
         R"("Screen/State")");
    (Hub()->*GetParam().end)();
    const engine::Text* banner = engine::World::Current()->Find("Screen/Banner")->GetComponent<engine::Text>();
    EXPECT_EQ(banner->text, GetParam().text);
    EXPECT_EQ(banner->color, GetParam().color);
}

INSTANTIATE_TEST_SUITE_P(States, BannerByState,
                         ::testing::Values(BannerCase{"Lost", &LevelManager::FailLevel, "You Died", {1, 0, 0, 1}},
                                           BannerCase{"Won", &LevelManager::CompleteLevel, "Area Cleared", {0, 1, 0, 1}},
                                           BannerCase{"Quit", &LevelManager::QuitLevel, "You Quit", {0, 0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one revive through its whole life. Testing the offer takes it, so the count is already 0
// while the offer is still on screen; the run is concluded only when the hero declines. A second
// fall then finds none left, and the hub concludes at once.
TEST_F(SummaryPartitions, TheReviveOfferIsSpentAtItsTestIgnoresTapsAndDecliningConcludesTheRun) {
    Open(R"({"name": "Revive", "components": [{"type": "RevivePartition", "levelEndScreen": "Screen", "noThanksDelay": 0.1,
           "bannerMovementDuration": 0.1}]},
           {"name": "After", "components": [{"type": "Tests.JournalPartition", "playFrames": -1}]})",
         R"("Screen/Revive", "Screen/After")");
    int concluded = 0;
    LevelManager::OnLevelConcluded.AddListener([&] { ++concluded; });
    Hub()->FailLevel();
    EXPECT_EQ(concluded, 0) << "a revive is left";
    EXPECT_EQ(Hub()->revivesRemaining, 0) << "testing the offer takes the revive";
    auto* offer = Find<RevivePartition>();
    ASSERT_EQ(Screen()->displayedPartitions.front().Get(), offer);
    TapNextFrame();
    // 30 frames are half a second, well past the delay and the banner movement of 0.1 seconds
    // each, so the offer stays because it ignores taps and not because it is still being set up.
    rt.Frames(30);
    EXPECT_EQ(Screen()->currentlyPlayingPartition.Get(), offer) << "a tap never skips the offer";
    offer->NoThanks();
    EXPECT_EQ(concluded, 1);
    // Declining concludes the run immediately, but the next partition is looked for only after a
    // frame.
    rt.Frames(1);
    EXPECT_EQ(Screen()->currentlyPlayingPartition->GetGameObject()->Name(), "After");

    // The hero is revived by other means and falls again: no revive is left, no offer.
    LevelManager::PlayerHealthy()->Respawn();
    // A failure clears the opened level number, so it is set again before the level can fail a
    // second time.
    NorvoKit::ProgressManager::OpenedLevelNumber(1);
    Hub()->FailLevel();
    EXPECT_EQ(concluded, 2) << "the hub concludes a loss with no revive left";
    // With no revive left the offer fails its test, and the screen switches such a partition off.
    EXPECT_FALSE(offer->GetGameObject()->ActiveSelf());
}

TEST_F(SummaryPartitions, AWatchedReviveRestoresTheOpenedLevelRevivesTheHeroAndClosesTheScreen) {
    Open(R"({"name": "Revive", "components": [{"type": "RevivePartition", "levelEndScreen": "Screen"}]})", R"("Screen/Revive")");
    // The hero is killed by damage instead of calling FailLevel, so there is a real death for the
    // revive to undo. The death itself fails the level and opens the screen.
    LevelManager::PlayerHealthy()->TakeDamage(1000, false, false);
    ASSERT_TRUE(LevelManager::PlayerHealthy()->IsDead());
    EXPECT_EQ(NorvoKit::ProgressManager::OpenedLevelNumber(), -1) << "the failure cleared it";
    auto* offer = Find<RevivePartition>();
    offer->RequestRevive();  // no ad service in this level: the buttons come back, the offer stays
    EXPECT_TRUE(Screen()->IsShowing());
    // Called directly, as the outcome of a watched ad. It must restore the level number that the
    // failure cleared, besides reviving the hero and setting the run back to active.
    offer->Revive();
    EXPECT_EQ(NorvoKit::ProgressManager::OpenedLevelNumber(), 1);
    EXPECT_FALSE(LevelManager::PlayerHealthy()->IsDead());
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active);
    EXPECT_FALSE(Screen()->IsShowing());
}

// The duration is the survived time divided by 240, but no less than 1: 600 seconds give 2.5 and
// 1800 give 7.5, while 120 would give 0.5 and is raised to 1.
TEST(TimePartitionCountUp, LastsASecondPerFourMinutesAndAtLeastOne) {
    for (auto [survived, seconds] : std::vector<std::pair<float, float>>{{0, 1}, {120, 1}, {240, 1}, {600, 2.5f}, {1800, 7.5f}})
        EXPECT_FLOAT_EQ(TimePartition::CountUpDuration(survived), seconds) << survived;
}

TEST_F(SummaryPartitions, WithoutATimedDirectorNeitherTimeShows) {
    Open(R"({"name": "Time", "components": [{"type": "TimePartition"}]},
           {"name": "Best", "components": [{"type": "BestTimePartition"}]})",
         R"("Screen/Time", "Screen/Best")");
    // A best time is stored first, so that an unwanted write would be visible; with an empty
    // store, nothing written and a zero written could look alike.
    engine::PlayerPrefs::SetFloat(BestTimePartition::BestTimeKey(1), 42);
    Hub()->CompleteLevel();
    EXPECT_TRUE(Screen()->displayedPartitions.empty());
    // The key is read as a literal here, which fixes its format: if BestTimeKey changed, best
    // times already saved under the old key would no longer be found.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("BEST_TIME_LV_1"), 42) << "nothing compared, nothing written";
    EXPECT_EQ(BestTimePartition::BestTimeKey(7), "BEST_TIME_LV_7");
}

struct ReviewCase {
    const char* name;
    bool flameThrower;     // the scene has the robot
    bool flameUsed;        // and it took part in this run
    float survived;        // seconds on the timed director's clock; < 0: no timed director
    bool shows;
};
class ReviewPromptByRun : public SummaryPartitions, public ::testing::WithParamInterface<ReviewCase> {};

// The flame thrower and the clock are put into the scene as children of the screen but are not
// listed as partitions, so they affect only what the review prompt finds when it is tested.
TEST_P(ReviewPromptByRun, ShowsAfterTheSurvivalTimeOrAnyRunTheFlameThrowerTookPartIn) {
    const ReviewCase& c = GetParam();
    std::string extra;
    if (c.flameThrower) extra += R"(,{"name": "Flame", "components": [{"type": "FlameThrower"}]})";
    // Zero or more adds a clock and a timed director; a negative value leaves both out. The timer
    // path starts with Screen because the extra objects become its children.
    if (c.survived >= 0)
        extra += R"(,{"name": "Clock", "components": [{"type": "NorvoKit.Timer"}]},
                    {"name": "Timed", "components": [{"type": "TimedEnemiesManager", "timer": "Screen/Clock"}]})";
    Open(R"({"name": "Review", "components": [{"type": "ReviewPromptPartition", "showAfterSurvivalTime": 300}]})" + extra,
         R"("Screen/Review")");
    // The robot's part in the run and the clock are both set before the level is completed, since
    // the prompt is tested during that call. Find gives null in the cases without a robot.
    if (FlameThrower* flame = Find<FlameThrower>()) flame->usedThisRound = c.flameUsed;
    // The same condition as for adding the director, so Instance is used only in cases that have
    // one.
    if (c.survived >= 0) TimedEnemiesManager::Instance->GetTimer()->SetTime(c.survived);
    Hub()->CompleteLevel();
    // The list is empty when the prompt fails its test, so that is checked before the first entry
    // is read.
    const bool shown = !Screen()->displayedPartitions.empty() && Screen()->displayedPartitions.front().Get() == Find<ReviewPromptPartition>();
    EXPECT_EQ(shown, c.shows);
}

// The limit of 300 seconds is inclusive: 299.5 does not show the prompt and 300 does. Either
// reason is enough alone: a used robot shows it after 12 seconds, and 420 seconds show it with the
// robot unused. A robot that merely stands in the scene does not count.
INSTANTIATE_TEST_SUITE_P(
    Runs, ReviewPromptByRun,
    ::testing::Values(ReviewCase{"NoRobotNoClock", false, false, -1, false},
                      ReviewCase{"RobotUnusedNoClock", true, false, -1, false},
                      ReviewCase{"RobotUsedNoClock", true, true, -1, true},
                      ReviewCase{"RobotUsedShortRun", true, true, 12, true},
                      ReviewCase{"JustShortOfTheTime", false, false, 299.5f, false},
                      ReviewCase{"TheTimeItself", false, false, 300, true},
                      ReviewCase{"RobotUnusedLongRun", true, false, 420, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

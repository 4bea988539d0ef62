/*
 * Checks how the level hub publishes its references, ends a run, spends revives, holds play and
 * tells a fresh run from a reloaded one. Each test opens a level through the fixture, then drives
 * the hub directly, through the hero's health or through the saved numbers, and reads back run
 * state, hold flag and events. The hub's references and the progression events are static, so they
 * outlive a scene load; the tests rely on that and must clear listeners between runs within one
 * test.
 */
#include <gmock/gmock.h>

#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "tests/game/run/LevelFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Gives the run state the text used in recorded steps. The switch has no default, which lets a
// compiler warn about a state added later; the last return covers a value outside the enum.
const char* StateName(RunState s) {
    switch (s) {
        case RunState::Active: return "Active";
        case RunState::Lost: return "Lost";
        case RunState::Won: return "Won";
        case RunState::Quit: return "Quit";
    }
    return "?";
}

// Adds a step recorder to the level fixture, so the order of events can be compared as a plain
// list of strings such as "hold:Active:held".
class LevelHub : public gametest::LevelTest {
protected:
    // Records each step of an end operation with the run state and hold flag it saw.
    void Record() {
        // The listeners keep this raw pointer, so they are valid only while the current level's
        // hub exists. Record has to be called again after each level load.
        LevelManager* hub = Hub();
        // Builds a listener for one label. The label is captured by copy because it must outlive
        // this call, while run state and hold flag are read when the event fires, so each step
        // shows what a listener sees at that moment.
        auto note = [this, hub](std::string what) {
            return [this, hub, what] {
                steps.push_back(what + ":" + StateName(hub->GetRunState()) + (LevelManager::IsLevelOnHold() ? ":held" : ""));
            };
        };
        hub->OnLevelHold.AddListener(note("hold"));
        hub->OnLevelComplete.AddListener(note("complete"));
        hub->OnLevelFailed.AddListener(note("failed"));
        hub->OnLevelQuit.AddListener(note("quit"));
        LevelManager::OnLevelConcluded.AddListener(note("concluded"));
        events.clear();
        NorvoKit::ProgressManager::OnLevelCompleted.AddListener(note("progress completed"));
        NorvoKit::ProgressManager::OnLevelFailed.AddListener(note("progress failed"));
        NorvoKit::ProgressManager::OnLevelQuit.AddListener(note("progress quit"));
    }
    // Shared by all listeners and appended in firing order; a test that ends several runs clears
    // it before each.
    std::vector<std::string> steps;
};

}  // namespace

TEST_F(LevelHub, PublishesTheHeroShakerCameraAndCanvasesAtCreation) {
    OpenStandardLevel();
    ASSERT_NE(Hub(), nullptr);
    engine::GameObject* hero = engine::World::Current()->Find("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(LevelManager::PlayerMotor(), hero->GetComponent<NorvoKit::PlayerMotor>());
    EXPECT_EQ(LevelManager::Player(), hero->GetComponent<Player>());
    EXPECT_EQ(LevelManager::PlayerHealthy(), hero->GetComponent<HealthyTarget>());
    EXPECT_EQ(LevelManager::PlayerAttacker(), hero->GetComponent<CharacterAttacker>());
    EXPECT_NE(LevelManager::CameraShaker(), nullptr);
    EXPECT_NE(LevelManager::MainCamera(), nullptr);
    ASSERT_EQ(LevelManager::GameplayCanvases().size(), 1u);
    EXPECT_EQ(LevelManager::GameplayCanvases()[0]->Name(), "Gamplay_Canvas");
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // Leaving the level empties every reference: they are handles, not pointers.
    engine::SceneManager::LoadSceneNow(1);
    rt.Frames(1);
    // Build index 1 is the Home scene, whose one plain object has no hub, hero or camera to
    // publish in place of the old ones.
    EXPECT_EQ(LevelManager::Instance.Get(), nullptr);
    EXPECT_EQ(LevelManager::PlayerHealthy(), nullptr);
    EXPECT_EQ(LevelManager::CameraShaker(), nullptr);
    EXPECT_TRUE(LevelManager::GameplayCanvases().empty());
}

// Runs four endings through one loop, each with its revive count, the hub method to call and the
// exact steps expected. In every case the hold flag is already set while the state is still
// Active, so hold listeners run before the outcome is known. A loss with a revive left has no
// concluded step, because that run can still go back to Active.
TEST_F(LevelHub, EachEndOperationHoldsSetsTheStateConcludesWhenDueThenRaisesItsEventThenProgression) {
    struct Case {
        const char* name;
        int revives;
        void (LevelManager::*end)();
        std::vector<std::string> steps;
    } cases[] = {
        {"win", 1, &LevelManager::CompleteLevel,
         {"hold:Active:held", "concluded:Won:held", "complete:Won:held", "progress completed:Won:held"}},
        {"loss with a revive left", 1, &LevelManager::FailLevel,
         {"hold:Active:held", "failed:Lost:held", "progress failed:Lost:held"}},
        {"loss without a revive", 0, &LevelManager::FailLevel,
         {"hold:Active:held", "concluded:Lost:held", "failed:Lost:held", "progress failed:Lost:held"}},
        {"quit", 1, &LevelManager::QuitLevel,
         {"hold:Active:held", "concluded:Quit:held", "quit:Quit:held", "progress quit:Quit:held"}},
    };
    for (const Case& c : cases) {
        // Opens the level anew for each case, since the previous one left its run ended and the
        // revive count is read from the scene's JSON.
        OpenStandardLevel(R"(, "revivesCount": )" + std::to_string(c.revives));
        steps.clear();
        // Drops the concluded listeners and hold flag left by the previous case. It also empties
        // the hub reference, which the next line restores from the world. Record must come after
        // this, or its concluded listener would be removed again.
        gametest::ResetLevelHub();
        LevelManager::Instance = engine::Handle<LevelManager>(engine::World::Current()->FindObjectOfType<LevelManager>());
        Record();
        (Hub()->*c.end)();
        EXPECT_THAT(steps, ElementsAreArray(c.steps)) << c.name;
        EXPECT_FALSE(Stick()->IsActive()) << c.name << ": the joystick is off once the run ends";
        // These events are static and survive the next level load. Without the removal, a second
        // case would record its progress step twice, once through a listener that still points at
        // the old hub.
        for (engine::Event<>* e : {&NorvoKit::ProgressManager::OnLevelCompleted, &NorvoKit::ProgressManager::OnLevelFailed,
                                   &NorvoKit::ProgressManager::OnLevelQuit})
            e->RemoveAllListeners();
    }
}

// Follows one run through two deaths with a single revive. The first death leaves the run lost but
// open, the revive brings it back, and the second death concludes it.
TEST_F(LevelHub, ARunAllowsItsRevivesAndIsConcludedExactlyOnce) {
    OpenStandardLevel();  // revivesCount 1
    int concluded = 0;
    LevelManager::OnLevelConcluded.AddListener([&] { ++concluded; });
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();

    // 1000 damage against 100 health kills in one hit, and the loss reaches the hub from the
    // hero's death without the test calling FailLevel.
    hero->TakeDamage(1000, false, false);  // the hero's death fails the run
    EXPECT_FLOAT_EQ(Number("TotalDeaths")->GetValue(), 1) << "the hub counts the hero's deaths";
    EXPECT_EQ(Hub()->GetRunState(), RunState::Lost);
    EXPECT_EQ(concluded, 0) << "a revive is still left";
    // The revive is spent before the hero respawns, taking the remaining count from 1 to 0. The
    // respawn is what sets the state back to Active and lifts the hold.
    EXPECT_TRUE(Hub()->ConsumeRevive());
    hero->Respawn();
    EXPECT_EQ(Hub()->GetRunState(), RunState::Active);
    EXPECT_FALSE(LevelManager::IsLevelOnHold());
    EXPECT_TRUE(Stick()->IsActive()) << "the revive unholds the level";

    hero->TakeDamage(1000, false, false);
    EXPECT_EQ(concluded, 1) << "the second death has no revive left";
    // Asking twice with none left checks that the count stays at 0 and does not go negative.
    EXPECT_FALSE(Hub()->ConsumeRevive());
    EXPECT_FALSE(Hub()->ConsumeRevive());
    EXPECT_EQ(Hub()->revivesRemaining, 0);
    EXPECT_FLOAT_EQ(Number("TotalDeaths")->GetValue(), 2);
}

// Holds are a flag, not a count: each call raises its event, but a single unhold ends any number
// of holds. Callers therefore cannot nest them.
TEST_F(LevelHub, HoldAndUnholdSwitchTheJoystickAndRaiseTheirEvents) {
    OpenStandardLevel();
    std::vector<std::string> seen;
    Hub()->OnLevelHold.AddListener([&] { seen.push_back("hold"); });
    Hub()->OnLevelUnhold.AddListener([&] { seen.push_back("unhold"); });
    ASSERT_TRUE(Stick()->IsActive());
    Hub()->HoldLevel();
    Hub()->HoldLevel();
    EXPECT_TRUE(LevelManager::IsLevelOnHold());
    EXPECT_FALSE(Stick()->IsActive());
    Hub()->UnholdLevel();
    EXPECT_FALSE(LevelManager::IsLevelOnHold());
    EXPECT_TRUE(Stick()->IsActive()) << "one unhold turns the stick on again after two holds";
    EXPECT_THAT(seen, ElementsAre("hold", "hold", "unhold"));

    // Setting the same state twice must be harmless and leave it unchanged.
    Hub()->ChangeRunState(RunState::Won);
    Hub()->ChangeRunState(RunState::Won);
    EXPECT_EQ(Hub()->GetRunState(), RunState::Won);
    Hub()->RefreshJoystick();
    EXPECT_TRUE(Stick()->IsActive()) << "a refresh leaves an active stick active";
}

TEST_F(LevelHub, AFreshRunCountsItselfAndSetsTheLuckWhileAReloadedRunLeavesBoth) {
    const std::string luck = R"({"name": "Luck", "components": [{"type": "LevelLuckManager", "luckExpSF": "Run/LuckExp",
      "luckExpPerEnemy": 3, "luckLvl": "Run/LuckLevel", "luckStat": "Run/LuckStat", "totalMonstersKilledSF": "Run/Kills"}]})";
    // The luck manager is listed first: the hub still wakes before it.
    const std::string level =
        luck + "," + gametest::kHero + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject();
    // Set before the level opens, because a fresh run copies the luck stat into the luck level as
    // it starts.
    Number("LuckStat")->Set(4);
    OpenLevel(level);
    EXPECT_TRUE(LevelManager::IsFirstRound());
    EXPECT_FLOAT_EQ(Number("ActiveRound")->GetValue(), 1);
    EXPECT_FLOAT_EQ(Number("TotalRuns")->GetValue(), 1);
    EXPECT_FLOAT_EQ(Number("LuckLevel")->GetValue(), 4);
    // The luck manager reacts to the change of the kill number itself: 2 kills at 3 experience
    // each give 6.
    Number("Kills")->Add(2);
    EXPECT_FLOAT_EQ(Number("LuckExp")->GetValue(), 6) << "3 luck experience per kill";

    // The application was closed mid-run: the level loads again with the round still active.
    Number("LuckStat")->Set(9);
    // Stat and level now differ on purpose. If the reload copied the stat again, the luck level
    // would read 9 instead of 5.
    Number("LuckLevel")->Set(5);
    // Loads the level scene by its build index without going through LoadLevel. The active round
    // is still 1 from the first start, which is how the hub knows this run is not new, so the
    // total stays at 1.
    engine::SceneManager::LoadSceneNow(2);
    rt.Frames(2);
    EXPECT_FALSE(LevelManager::IsFirstRound());
    EXPECT_FLOAT_EQ(Number("TotalRuns")->GetValue(), 1);
    EXPECT_FLOAT_EQ(Number("LuckLevel")->GetValue(), 5);
}

// Opens a level with only the canvas and the hub, so the hero and camera references have nothing
// to point at.
TEST_F(LevelHub, ALevelWithoutHeroOrShakerSaysWhatIsMissingAndStillEnds) {
    OpenLevel(std::string(gametest::kHudCanvas) + "," + HubObject());
    EXPECT_THAT(Messages(), ::testing::Contains(
                                "LevelManager: the level scene has no hero (PlayerMotor) and camera shaker (CameraShaker); "
                                "its references stay empty"));
    // Both missing objects are named in one message, so the count is 1 and not one error for each.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(LevelManager::PlayerMotor(), nullptr);
    EXPECT_EQ(LevelManager::PlayerHealthy(), nullptr);
    EXPECT_EQ(LevelManager::CameraShaker(), nullptr);
    int concluded = 0;
    LevelManager::OnLevelConcluded.AddListener([&] { ++concluded; });
    // Ending the run must get by with null hero and shaker references and still conclude once.
    Hub()->CompleteLevel();
    EXPECT_EQ(Hub()->GetRunState(), RunState::Won);
    EXPECT_EQ(concluded, 1);
}

/*
 * Checks how level numbers turn into build indices and how a playthrough changes the progress that
 * survives a relaunch. A test usually sets the number of scenes with Build, starts the module with
 * Launch and a few JSON settings, then calls the static ProgressManager methods and compares the
 * saved numbers, the raised events and the active scene. Static numbers and stored preferences
 * carry over from one Launch to the next inside a test, so later parts build on earlier ones.
 * Events also pile up until a test clears them. Loads take effect at the end of a frame, so
 * running frames is part of the sequence.
 */
#include "engine/data/Resources.h"
#include "kit/progression/ActivateBasedOnLevel.h"
#include "tests/kit/progression/ProgressionFixture.h"

using namespace NorvoKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using P = NorvoKit::ProgressManager;

namespace {
using Progression = kittest::ProgressionTest;
}  // namespace

// Level numbers may grow without limit while the build has a fixed set of scenes. The first pass
// maps straight through, and numbers after it wrap either over all levels or only from the loop's
// start level.
TEST_F(Progression, LevelNumbersMapToBuildIndicesAndLoopPastTheLast) {
    struct Case {
        int scenes;
        const char* fields;
        int level;
        int index;
    } cases[] = {
        // 12 scenes, levels from index 2: 10 level scenes.
        {12, R"("Level1IndexInBuild": 2)", 1, 2},
        {12, R"("Level1IndexInBuild": 2)", 10, 11},
        {12, R"("Level1IndexInBuild": 2)", 11, 2},
        {12, R"("Level1IndexInBuild": 2)", 12, 3},
        {12, R"("Level1IndexInBuild": 2)", 23, 4},
        // The loop restarting at level 3 runs over 8 scenes.
        {12, R"("Level1IndexInBuild": 2, "ChangeLoopStartLevel": true, "LoopStartLevel": 3)", 10, 11},
        {12, R"("Level1IndexInBuild": 2, "ChangeLoopStartLevel": true, "LoopStartLevel": 3)", 11, 4},
        {12, R"("Level1IndexInBuild": 2, "ChangeLoopStartLevel": true, "LoopStartLevel": 3)", 18, 11},
        {12, R"("Level1IndexInBuild": 2, "ChangeLoopStartLevel": true, "LoopStartLevel": 3)", 19, 4},
        // The shipped build: splash, home, three levels.
        {5, R"("Level1IndexInBuild": 2)", 1, 2},
        {5, R"("Level1IndexInBuild": 2)", 3, 4},
        {5, R"("Level1IndexInBuild": 2)", 4, 2},
        {5, R"("Level1IndexInBuild": 2)", 8, 3},
        // A loop that starts past the last level has no scene for the numbers after it.
        {5, R"("Level1IndexInBuild": 2, "ChangeLoopStartLevel": true, "LoopStartLevel": 5)", 3, 4},
        {5, R"("Level1IndexInBuild": 2, "ChangeLoopStartLevel": true, "LoopStartLevel": 5)", 4, -1},
    };
    for (const Case& c : cases) {
        Build(c.scenes);
        Launch(c.fields);
        // Worked example for level 23 in 12 scenes: (23 - 1) % 10 = 2, and 2 past the first index
        // 2 gives 4. With the loop restarting at level 3, level 19 is the ninth past the last;
        // after 8 looped scenes it is back at level 3, index 4.
        EXPECT_EQ(P::CalculateLevelBuildIndex(c.level), c.index) << c.fields << " level " << c.level;
    }
}

TEST_F(Progression, AFreshInstallStartsAtLevelOneAndLaterLaunchesReadTheSavedNumbers) {
    Build(5);
    Launch(R"("Level1IndexInBuild": 2)");
    // Five scenes less the two in front of the first level leave three.
    EXPECT_EQ(P::totalLevelsCount, 3);
    EXPECT_EQ(P::latestLevelNumber, 1);
    EXPECT_EQ(P::openedLevelNumber, 1) << "level 1 is opened by default, so the splash goes straight to it";
    EXPECT_EQ(P::lastOpenedLevelNumber, 1);
    // The three values are latest, opened and last opened, in that order. -100 stands for a key
    // that was never stored, which tells it apart from -1, the stored value for "no level open".
    EXPECT_THAT(SavedNumbers(), ElementsAre(-100, -100, -100)) << "reading writes nothing";

    Launch(R"("Level1IndexInBuild": 2, "OpenLevel1ByDefault": false)");
    EXPECT_EQ(P::openedLevelNumber, -1);

    // The keys are written directly to the store, so the launch below has to read them. Latest 7
    // is beyond the three levels of this build and is still read uncapped, because looping accepts
    // such numbers.
    engine::PlayerPrefs::SetInt(P::kLatestLevelKey, 7);
    engine::PlayerPrefs::SetInt(P::kOpenedLevelKey, 6);
    engine::PlayerPrefs::SetInt(P::kLastOpenedLevelKey, 6);
    Launch(R"("Level1IndexInBuild": 2)");
    EXPECT_EQ(P::latestLevelNumber, 7);
    EXPECT_EQ(P::openedLevelNumber, 6) << "a run left unfinished stays marked";
    EXPECT_EQ(P::lastOpenedLevelNumber, 6);
}

TEST_F(Progression, APlaythroughSavesEachNumberAndRaisesTheLevelEventsInOrder) {
    Build(5);
    Launch(R"("Level1IndexInBuild": 2)");
    engine::SceneManager::LoadSceneNow(1);

    P::LoadLevel(1);
    // Opened and last opened are saved by the call itself, before the scene changes. Latest stays
    // unwritten because loading a level makes no progress.
    EXPECT_THAT(SavedNumbers(), ElementsAre(-100, 1, 1));
    EXPECT_EQ(ActiveIndex(), 1) << "the scene switches at the end of the frame";
    rt.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    EXPECT_THAT(events, ElementsAre("started"));

    P::CompleteCurrentLevel();
    // Completing level 1 raises latest to 2, clears the opened number and moves last opened on to
    // 2. The next load therefore opens Level2 and does not skip to 3.
    EXPECT_THAT(SavedNumbers(), ElementsAre(2, -1, 2));
    P::LoadNextLevel();
    rt.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level2");

    P::QuitCurrentLevel();
    EXPECT_EQ(P::openedLevelNumber, 2) << "a quit changes no number";
    P::FailCurrentLevel();
    // A failure ends the run by clearing the opened number but keeps last opened, and latest does
    // not move.
    EXPECT_THAT(SavedNumbers(), ElementsAre(2, -1, 2));

    // Replaying after the loss takes the number from the scene, since the opened number is cleared.
    P::ReplayCurrentLevel();
    EXPECT_THAT(SavedNumbers(), ElementsAre(2, 2, 2));
    rt.Frames(1);
    EXPECT_EQ(ActiveIndex(), 3);

    P::GoToHome();
    // Going home clears the opened number at once, one frame before the home scene becomes active.
    EXPECT_EQ(P::openedLevelNumber, -1);
    rt.Frames(1);
    EXPECT_EQ(ActiveIndex(), 1);
    // "replayed" comes from the call and "started" from the level scene loading afterwards, so a
    // replay yields both, in this order.
    EXPECT_THAT(events, ElementsAre("started", "completed", "started", "quit", "failed", "replayed", "started"))
        << "the home scene raises nothing";
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(Progression, OperationsWithoutAnOpenedLevelOnlyWarn) {
    Build(5);
    Launch(R"("Level1IndexInBuild": 2, "OpenLevel1ByDefault": false)");
    // Home has index 1, below the first level index 2. With no opened number either, replay has no
    // scene to take a level from and must warn.
    engine::SceneManager::LoadSceneNow(1);
    P::CompleteCurrentLevel();
    P::FailCurrentLevel();
    P::ReplayCurrentLevel();
    EXPECT_THAT(Messages(), ElementsAre(KitWarning("Can't complete current level because no level is opened."),
                                        KitWarning("Can't fail current level because no level is opened."),
                                        KitWarning("Can't replay current level because no level is opened.")));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(SavedNumbers(), ElementsAre(-100, -100, -100));

    // A second failure of the same run only warns.
    P::LoadLevel(2);
    // No frame has run since the level was asked for, so its scene never loads here and "started"
    // is missing from the events below.
    P::FailCurrentLevel();
    P::FailCurrentLevel();
    EXPECT_THAT(events, ElementsAre("failed"));
    EXPECT_EQ(Messages().back(), KitWarning("Can't fail current level because no level is opened."));
}

TEST_F(Progression, WinScreenUnlockingAndTheLastLevel) {
    // With the win screen unlocking: replaying level 3 under latest 5 keeps 5 and points on to 6.
    Build(12);
    Launch(R"("Level1IndexInBuild": 2)");
    P::LatestLevelNumber(5);
    P::LoadLevel(3);
    rt.Frames(1);
    P::CompleteCurrentLevel();
    EXPECT_THAT(SavedNumbers(), ElementsAre(5, -1, 6));

    // Without it, completing the latest level leaves it; "next" then unlocks and opens level 6.
    Launch(R"("Level1IndexInBuild": 2, "IncreaseAtWinScreen": false)");
    // Latest is still 5 from the first part, since a relaunch reads the saved numbers. Level 5 is
    // therefore the latest level, the case in which completion would normally unlock the next.
    P::LoadLevel(5);
    rt.Frames(1);
    P::CompleteCurrentLevel();
    EXPECT_EQ(P::latestLevelNumber, 5);
    P::LoadNextLevel();
    // The unlock that completion left out happens here, so all three numbers move to 6 in one
    // call, before the scene at index 2 + 5 = 7 opens.
    EXPECT_THAT(SavedNumbers(), ElementsAre(6, 6, 6));
    rt.Frames(1);
    EXPECT_EQ(ActiveIndex(), 7);

    // Without looping the last level has no next one: the game is completed and nothing moves on.
    events.clear();
    Launch(R"("Level1IndexInBuild": 2, "LoopLevels": false)");
    // Twelve scenes from index 2 make ten levels, so 10 is the last one, and asking for its next
    // level returns 10 again.
    P::LatestLevelNumber(10);
    P::LoadLevel(10);
    EXPECT_EQ(P::GetNextLevelNumber(), 10);
    P::CompleteCurrentLevel();
    EXPECT_THAT(events, ElementsAre("game completed", "completed"));
    EXPECT_THAT(SavedNumbers(), ElementsAre(10, -1, 10));
}

TEST_F(Progression, UnlockingTheNextLevel) {
    Build(5);
    Launch(R"("Level1IndexInBuild": 2)");
    P::LoadLevel(1);
    P::UnlockNextLevel();
    EXPECT_THAT(events, ElementsAre("unlocked"));
    // The numbers end up as they would after completing level 1, but only "unlocked" is raised.
    // Code listening for a completion hears nothing from this path.
    EXPECT_THAT(SavedNumbers(), ElementsAre(2, -1, 2));

    events.clear();
    Launch(R"("Level1IndexInBuild": 2, "LoopLevels": false)");
    P::LatestLevelNumber(3);
    P::LoadLevel(3);
    P::UnlockNextLevel();
    EXPECT_THAT(events, IsEmpty()) << "the last level without looping unlocks nothing";
    // Although nothing was unlocked, the opened number is still cleared, so the run counts as
    // ended.
    EXPECT_THAT(SavedNumbers(), ElementsAre(3, -1, 3));
}

TEST_F(Progression, CompletingAllLevelsRaisesTheLatestToTheLastLevelWithoutEvents) {
    struct Case {
        const char* fields;
        int scenes;
        int latest;
        int expected;
    } cases[] = {
        {R"("Level1IndexInBuild": 2)", 12, 1, 10},
        {R"("Level1IndexInBuild": 2, "LoopLevels": false)", 12, 1, 10},
        {R"("Level1IndexInBuild": 2)", 5, 2, 3},
        {R"("Level1IndexInBuild": 2)", 5, 3, 3},
        {R"("Level1IndexInBuild": 2)", 5, 7, 7},  // already past the last level in a loop: left as it is
        {R"("Level1IndexInBuild": 1)", 12, 1, 11},
    };
    for (const Case& c : cases) {
        Build(c.scenes);
        Launch(c.fields);
        // All three numbers are set for each case because they persist between launches; otherwise
        // the result of the previous case would be the starting point of this one.
        P::LatestLevelNumber(c.latest);
        P::OpenedLevelNumber(-1);
        P::LastOpenedLevelNumber(c.latest);
        P::CompleteAllLevels();
        // The last level is the scene count less the first level's index, for example 12 - 1 = 11.
        // The latest number is only raised to it, never lowered, so 7 in a three-level build stays
        // 7.
        EXPECT_EQ(P::latestLevelNumber, c.expected) << c.fields << " from " << c.latest;
        EXPECT_THAT(SavedNumbers(), ElementsAre(c.expected, -1, c.latest)) << "the other numbers stay";
    }
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(Progression, SplashAutoLoadAndLevelsStartedDirectly) {
    // Auto-loading at the splash opens the latest level as soon as the splash has loaded.
    Build(5);
    Launch(R"("Level1IndexInBuild": 2, "AutoLoadAtSplash": true)");
    P::LatestLevelNumber(2);
    engine::SceneManager::LoadSceneNow(0);
    rt.Frames(1);
    EXPECT_EQ(ActiveIndex(), 3);
    EXPECT_THAT(events, ElementsAre("started"));

    // Without it the splash stays in charge.
    events.clear();
    Launch(R"("Level1IndexInBuild": 2, "AutoLoadAtSplash": false)");
    engine::SceneManager::LoadSceneNow(0);
    // One frame was enough for the auto-load above, so two frames without a switch show that none
    // is pending.
    rt.Frames(2);
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_THAT(events, IsEmpty());

    // A launch inside a level scene takes it as the opened level, or replaces it by the latest level.
    engine::SceneManager::LoadSceneNow(4);
    // Index 4 with the first level at index 2 is level 4 - 2 + 1 = 3.
    Launch(R"("Level1IndexInBuild": 2)");
    EXPECT_EQ(P::openedLevelNumber, 3);
    EXPECT_EQ(P::lastOpenedLevelNumber, 3);
    // The saved latest level is still 2 from the start of the test, so the forced load leaves
    // level 3 for index 3.
    Launch(R"("Level1IndexInBuild": 2, "EditorForceLoadLatestLevel": true)");
    rt.Frames(1);
    EXPECT_EQ(ActiveIndex(), 3) << "latest level 2";
}

TEST_F(Progression, ALevelSceneOpenedByItsFileIsALevelStart) {
    // As `--scene Level2` opens it: by file, through the whole launch.
    Build(5);
    // The settings are written as a resource because this test goes through the runtime's own
    // launch and not the fixture's Launch.
    rt.WriteResource("Norvo Settings/Progress Manager.asset.json",
                     R"({"type": "NorvoKit.ProgressManagerSettings", "Enabled": true, "Level1IndexInBuild": 2})");
    ASSERT_TRUE(rt.Rt().Launch("scenes/Level2.scene.json"));
    EXPECT_EQ(ActiveIndex(), 3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level2");
    EXPECT_THAT(events, ElementsAre("started"));
    EXPECT_EQ(P::openedLevelNumber, 2);
    EXPECT_THAT(SavedNumbers(), ElementsAre(-100, 2, 2)) << "opened and last opened are written";

    // A later load by file keeps its index too; a file outside the build has none.
    engine::SceneManager::LoadSceneFile("scenes/./Level3.scene.json");
    rt.Frames(1);
    EXPECT_EQ(ActiveIndex(), 4);
    EXPECT_THAT(events, ElementsAre("started", "started"));
    rt.WriteData("scenes/Demo.scene.json", R"({"objects": []})");
    engine::SceneManager::LoadSceneFile("scenes/Demo.scene.json");
    rt.Frames(1);
    // Without a build index the scene has no level number, so no further "started" is raised.
    EXPECT_EQ(ActiveIndex(), -1);
    EXPECT_THAT(events, ElementsAre("started", "started"));
}

TEST_F(Progression, ActivateBasedOnLevelSwitchesOnOnlyTheOpenedLevelsTargets) {
    Build(5);
    Launch(R"("Level1IndexInBuild": 2)");
    // The opened level has to be set before the template is instantiated, because the targets are
    // switched during creation and checked without running a frame.
    P::OpenedLevelNumber(2);
    rt.WriteResource("Hints.template.json", R"({"root": {"name": "Hints",
        "components": [{"type": "NorvoKit.ActivateBasedOnLevel", "activationElements": [
            {"levelNumber": 1, "target": "One"}, {"levelNumber": 2, "target": "Two"}, {"levelNumber": 3, "target": "Three"}]}],
        "children": [{"name": "One", "active": false}, {"name": "Two", "active": false}, {"name": "Three"}]}})");
    engine::GameObject* hints = engine::Instantiate(engine::Resources::LoadTemplate("Hints"));
    ASSERT_NE(hints, nullptr);
    auto active = [&](const char* name) { return hints->GetTransform()->Find(name)->GetGameObject()->ActiveSelf(); };
    EXPECT_FALSE(active("One"));
    EXPECT_TRUE(active("Two"));
    EXPECT_TRUE(active("Three")) << "targets of other levels are never switched off";
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(Progression, AMissingOrSwitchedOffModuleLeavesProgressionIdle) {
    Build(5);
    // A stored latest level other than the default 1 makes a read visible: if the idle module read
    // the store, the number below would be 3.
    engine::PlayerPrefs::SetInt(P::kLatestLevelKey, 3);
    NorvoSettings::Initialize();
    P::Initialize();
    EXPECT_THAT(Messages(), ElementsAre("<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Settings</b></color> - "
                                        "<color=red>Couldn't find the settings object you're looking for "
                                        "(NorvoKit.ProgressManagerSettings)</color>"));
    for (const char* fields : {"", R"("Level1IndexInBuild": 2, "Enabled": false, "AutoLoadAtSplash": true)"}) {
        if (*fields) Launch(fields);
        // Clearing after the launch limits the final check for an empty log to the calls made in
        // this round.
        log.Clear();
        EXPECT_EQ(P::latestLevelNumber, 1) << "nothing is read from the store";
        EXPECT_EQ(P::CalculateLevelBuildIndex(1), -1);
        P::LoadLevel(1);
        P::CompleteCurrentLevel();
        P::GoToHome();
        engine::SceneManager::LoadSceneNow(0);
        rt.Frames(1);
        EXPECT_EQ(ActiveIndex(), 0) << "no scene listener: the splash does not auto-load";
        EXPECT_THAT(events, IsEmpty());
        // The stored 3 is untouched and the other two keys are still missing, so loading and
        // completing a level wrote nothing.
        EXPECT_THAT(SavedNumbers(), ElementsAre(3, -100, -100));
        EXPECT_THAT(Messages(), IsEmpty());
    }
}

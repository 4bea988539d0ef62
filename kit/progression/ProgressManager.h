#pragma once
// ProgressManager: the game's level progression. It keeps three level numbers in the preferences
// store (the latest unlocked level, the level being played and the level opened last), maps a
// level number to its scene's build index (looping over the level scenes once the player is past
// the last one), opens levels, and announces level starts, wins, losses, replays, quits and
// unlocks through its static events. The level hub reports runs here; the end screens, the home
// screen and the arena selector load and unlock levels through it.
//
// Build layout: index 0 the splash, 1 the home scene, and every scene from Level1IndexInBuild to
// the end of the build is a level, level 1 first. Main thread only; the events are raised inside
// the calls (OnLevelStarted from the scene-loaded notification).

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "kit/progression/ProgressManagerSettings.h"

namespace engine {
struct Scene;
}

namespace NorvoKit {

class ProgressManager {
public:
    static constexpr const char* kLatestLevelKey = "NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER";
    static constexpr const char* kOpenedLevelKey = "NORVOKIT_PROGRESSION_OPENED_LEVEL_NUMBER";
    static constexpr const char* kLastOpenedLevelKey = "NORVOKIT_PROGRESSION_LAST_OPENED_LEVEL_NUMBER";

    static engine::Event<> OnLevelStarted;       // a level scene has loaded
    static engine::Event<> OnLevelCompleted;     // the opened level was completed
    static engine::Event<> OnNextLevelUnlocked;  // UnlockNextLevel raised the latest level
    static engine::Event<> OnLevelFailed;        // the opened level was failed
    static engine::Event<> OnLevelReplayed;      // the current level is being reloaded
    static engine::Event<> OnLevelQuit;          // the current level was quit
    static engine::Event<> OnGameCompleted;      // the last level was completed, no next level possible

    // Taken by the launch hook; null when the module is missing or not enabled.
    static engine::Handle<ProgressManagerSettings> settings;
    static int totalLevelsCount;       // level scenes in the build
    static int loopingLevels;          // level scenes the loop runs over
    static int latestLevelNumber;      // latest unlocked level
    static int openedLevelNumber;      // level being played; -1 when none
    static int lastOpenedLevelNumber;  // level opened last; -1 before the first

    // Launch hook (before the splash screen): counts the levels, reads the saved numbers and
    // listens to scene loads. Does nothing when the module is missing or not enabled.
    static void Initialize();

    // The three numbers; each setter stores the number and saves its key at once.
    static int LatestLevelNumber() { return latestLevelNumber; }
    static void LatestLevelNumber(int value);
    static int OpenedLevelNumber() { return openedLevelNumber; }
    static void OpenedLevelNumber(int value);
    static int LastOpenedLevelNumber() { return lastOpenedLevelNumber; }
    static void LastOpenedLevelNumber(int value);

    // The build index of a level number, looping past the last level; -1 when progression is
    // idle or the loop has no scene for it.
    static int CalculateLevelBuildIndex(int levelNumber);
    // The latest level + 1, or the latest itself at the last level when levels do not loop.
    static int GetNextLevelNumber();

    // Opens the level's scene and records it as opened and last opened.
    static void LoadLevel(int levelNumber);
    // Opens the latest unlocked level (unlocking the next one first when the win screen does not).
    static void LoadNextLevel();
    static void CompleteCurrentLevel();
    static void FailCurrentLevel();
    // Raises OnLevelQuit; no number changes.
    static void QuitCurrentLevel();
    // In a level scene, reloads it as the level its scene stands for; elsewhere only warns.
    static void ReplayCurrentLevel();
    static void UnlockNextLevel();
    static void ResetOpenedLevelNumber();
    // Opens the home scene (build index 1) and clears the opened level.
    static void GoToHome();
    // Developer option: raises the latest level step by step to the last level, without events.
    static void CompleteAllLevels();
    // The active scene is one of the level scenes.
    static bool IsCurrentSceneALevel();

    static int GetLatestLevelIndexInBuild();
    // -1 when no level is opened.
    static int GetOpenedLevelIndexInBuild();
    // -1 before the first level was opened.
    static int GetLastOpenedLevelIndexInBuild();
    static int GetFirstLevelIndexInBuild();

private:
    static bool Active();
    static void OnSceneLoaded(engine::Scene scene);
    // The three saved numbers from the store (their defaults when absent).
    static void ReadSavedNumbers();
    // After a full game reset the numbers read the emptied store again.
    static void OnGameReset();
};

}  // namespace NorvoKit

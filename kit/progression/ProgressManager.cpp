/*
 * Turns level results into saved progress and scene loads. Initialize runs from a launch hook and
 * must come first, as it fills the settings, counts and numbers the other methods read. LoadLevel
 * records the opened level, the scene-loaded listener announces its start, and completing or
 * failing it sets the opened number back to -1. The last opened number outlives that, which is how
 * LoadNextLevel can still tell whether the latest level was the one played.
 */
#include "kit/progression/ProgressManager.h"

#include "engine/core/Launch.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/GameReset.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"
#include "kit/scenes/NorvoSceneManager.h"

namespace NorvoKit {

engine::Event<> ProgressManager::OnLevelStarted;
engine::Event<> ProgressManager::OnLevelCompleted;
engine::Event<> ProgressManager::OnNextLevelUnlocked;
engine::Event<> ProgressManager::OnLevelFailed;
engine::Event<> ProgressManager::OnLevelReplayed;
engine::Event<> ProgressManager::OnLevelQuit;
engine::Event<> ProgressManager::OnGameCompleted;

engine::Handle<ProgressManagerSettings> ProgressManager::settings;
int ProgressManager::totalLevelsCount = 0;
int ProgressManager::loopingLevels = 0;
int ProgressManager::latestLevelNumber = 1;
int ProgressManager::openedLevelNumber = -1;
int ProgressManager::lastOpenedLevelNumber = -1;

namespace {
constexpr const char* kLogger = "Progress Manager";
// The scene-loaded listener of the current launch, so that a second launch in one process (tests,
// a restarted run) replaces it instead of adding another.
engine::ListenerId sceneListener = 0;
// Kept for the same reason as sceneListener, for the game-reset event.
engine::ListenerId resetListener = 0;

void Warn(const char* message) { NorvoDebugger::Log(kLogger, message, NorvoDebugger::LogType::Warning); }
}  // namespace

// Tests the handle before reading Enabled, so a call made before Initialize gets false. Enabled is
// read on each call, so a change to it takes effect at once.
bool ProgressManager::Active() {
    const ProgressManagerSettings* s = settings.Get();
    return s && s->Enabled;
}

void ProgressManager::Initialize() {
    settings = NorvoSettings::GetSettings<ProgressManagerSettings>();
    if (!Active()) return;
    const ProgressManagerSettings& s = *settings;

    // Levels fill the build from Level1IndexInBuild to its end: 12 scenes with level 1 at index 2
    // give 10 levels.
    totalLevelsCount = engine::SceneManager::SceneCountInBuildSettings() - s.Level1IndexInBuild;
    // The + 1 counts the start level itself: 10 levels looping from level 4 give 7, levels 4 to
    // 10.
    loopingLevels = s.ChangeLoopStartLevel ? totalLevelsCount - s.LoopStartLevel + 1 : totalLevelsCount;

    ReadSavedNumbers();

    // A level scene started directly (development runs): either replace it by the latest level or
    // take it as the opened level. The shipped game starts on the splash, so neither applies.
    const int active = engine::SceneManager::GetActiveScene().buildIndex;
    // Needs the counts and the saved latest number, so it must come after the steps above.
    const int latestIndex = CalculateLevelBuildIndex(latestLevelNumber);
    if (active != latestIndex && s.EditorForceLoadLatestLevel && active >= s.Level1IndexInBuild) {
        SceneManagement::NorvoSceneManager::LoadScene(latestIndex);
    } else if (active >= s.Level1IndexInBuild) {
        // The reverse of the index calculation for an unlooped level: index 4 with level 1 at
        // index 2 is level 3.
        const int number = active - s.Level1IndexInBuild + 1;
        OpenedLevelNumber(number);
        LastOpenedLevelNumber(number);
    }

    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener);
    sceneListener = engine::SceneManager::sceneLoaded.AddListener(&ProgressManager::OnSceneLoaded);
    GameReset::OnGameReset.RemoveListener(resetListener);
    resetListener = GameReset::OnGameReset.AddListener(&ProgressManager::OnGameReset);
}

// Sets the fields directly, not through the setters, so defaults are not written to the store. It
// reads settings unchecked, so both callers test Active first.
void ProgressManager::ReadSavedNumbers() {
    latestLevelNumber = engine::PlayerPrefs::GetInt(kLatestLevelKey, 1);
    openedLevelNumber = engine::PlayerPrefs::GetInt(kOpenedLevelKey, settings->OpenLevel1ByDefault ? 1 : -1);
    lastOpenedLevelNumber = engine::PlayerPrefs::GetInt(kLastOpenedLevelKey, 1);
}

void ProgressManager::OnGameReset() {
    if (Active()) ReadSavedNumbers();
}

void ProgressManager::OnSceneLoaded(engine::Scene scene) {
    if (!Active()) return;
    // The splash only starts a load here; OnLevelStarted follows when the level's own scene
    // reports in. A scene below Level1IndexInBuild, such as the home scene, raises nothing.
    if (scene.name == "Splash" && settings->AutoLoadAtSplash) {
        LoadLevel(latestLevelNumber);
    } else if (scene.buildIndex >= settings->Level1IndexInBuild) {
        OnLevelStarted.Invoke();
    }
}

void ProgressManager::LatestLevelNumber(int value) {
    latestLevelNumber = value;
    engine::PlayerPrefs::SetInt(kLatestLevelKey, value);
}

void ProgressManager::OpenedLevelNumber(int value) {
    openedLevelNumber = value;
    engine::PlayerPrefs::SetInt(kOpenedLevelKey, value);
}

void ProgressManager::LastOpenedLevelNumber(int value) {
    lastOpenedLevelNumber = value;
    engine::PlayerPrefs::SetInt(kLastOpenedLevelKey, value);
}

int ProgressManager::CalculateLevelBuildIndex(int levelNumber) {
    if (!Active()) return -1;
    const ProgressManagerSettings& s = *settings;
    // Level numbers start at 1, hence the - 1: level 3 with level 1 at index 2 is at index 4.
    if (levelNumber <= totalLevelsCount) return s.Level1IndexInBuild + levelNumber - 1;
    // Past the last level there is a scene only when the loop runs over at least one.
    if (loopingLevels <= 0) return -1;
    // With 10 levels, a loop from level 4 (7 scenes) and level 1 at index 2, level 11 gives r = 0
    // and index 5, the scene of level 4. Level 17 gives r = 6 and index 11, the last scene, and
    // level 18 wraps to r = 0 again.
    const int r = (levelNumber - totalLevelsCount - 1) % loopingLevels;
    return s.Level1IndexInBuild + r + (s.ChangeLoopStartLevel ? s.LoopStartLevel - 1 : 0);
}

// Getting the latest number back unchanged means that there is no next level, and callers test for
// that. With 10 levels and no looping, 9 gives 10 and 10 gives 10.
int ProgressManager::GetNextLevelNumber() {
    if (!Active()) return latestLevelNumber;
    if (settings->LoopLevels) return latestLevelNumber + 1;
    return latestLevelNumber < totalLevelsCount ? latestLevelNumber + 1 : latestLevelNumber;
}

void ProgressManager::LoadLevel(int levelNumber) {
    if (!Active()) return;
    SceneManagement::NorvoSceneManager::LoadScene(CalculateLevelBuildIndex(levelNumber));
    // Saves the number asked for, not the one its scene stands for: with 10 levels that all loop,
    // level 12 loads the scene of level 2 but is recorded as 12.
    OpenedLevelNumber(levelNumber);
    LastOpenedLevelNumber(levelNumber);
}

void ProgressManager::LoadNextLevel() {
    if (!Active()) return;
    // Only a run of the latest level unlocks another: after a replay of level 3 with level 7 as
    // the latest, level 7 is opened and nothing is raised. The last opened number is compared
    // because the opened one is -1 after a win.
    if (!settings->IncreaseAtWinScreen && lastOpenedLevelNumber == latestLevelNumber)
        LatestLevelNumber(GetNextLevelNumber());
    LoadLevel(latestLevelNumber);
}

void ProgressManager::CompleteCurrentLevel() {
    if (!Active()) return;
    // The number is set to -1 at the end, so a second report of the same run stops here and raises
    // no events.
    if (openedLevelNumber < 0) {
        Warn("Can't complete current level because no level is opened.");
        return;
    }
    const int next = GetNextLevelNumber();
    // The next number fails to exceed the latest only when no level follows.
    if (latestLevelNumber >= next) {
        OnGameCompleted.Invoke();
    } else if (settings->IncreaseAtWinScreen) {
        // The comparison must come before the last opened number is overwritten. With both numbers
        // at 5, both become 6.
        if (lastOpenedLevelNumber == latestLevelNumber) LatestLevelNumber(next);
        LastOpenedLevelNumber(next);
    }
    // Raised before the opened number is cleared, so listeners can still read which level was
    // completed.
    OnLevelCompleted.Invoke();
    OpenedLevelNumber(-1);
}

void ProgressManager::FailCurrentLevel() {
    if (!Active()) return;
    if (openedLevelNumber < 0) {
        Warn("Can't fail current level because no level is opened.");
        return;
    }
    // Listeners can still read the failed level's number here. The latest and last opened numbers
    // stay unchanged, so the level can be tried again.
    OnLevelFailed.Invoke();
    OpenedLevelNumber(-1);
}

void ProgressManager::QuitCurrentLevel() {
    if (!Active()) return;
    // The opened number stays set until another call, such as GoToHome or ResetOpenedLevelNumber,
    // clears it.
    OnLevelQuit.Invoke();
}

void ProgressManager::ReplayCurrentLevel() {
    if (!Active()) return;
    if (!IsCurrentSceneALevel()) {
        Warn("Can't replay current level because no level is opened.");
        return;
    }
    // The number comes from the scene: the opened number is -1 once the run was won or lost.
    const int number = engine::SceneManager::GetActiveScene().buildIndex - settings->Level1IndexInBuild + 1;
    // IsCurrentSceneALevel keeps this number between 1 and totalLevelsCount, so the index worked
    // out below is that of the active scene again.
    LastOpenedLevelNumber(number);
    OpenedLevelNumber(number);
    // Raised before the load is requested, with both numbers already set for the new run.
    OnLevelReplayed.Invoke();
    SceneManagement::NorvoSceneManager::LoadScene(CalculateLevelBuildIndex(number));
}

// Needs no opened level, unlike CompleteCurrentLevel, and raises no completion event. At the last
// level without looping it only clears the opened number.
void ProgressManager::UnlockNextLevel() {
    if (!Active()) return;
    const int next = GetNextLevelNumber();
    if (latestLevelNumber < next) {
        LatestLevelNumber(next);
        LastOpenedLevelNumber(next);
        OnNextLevelUnlocked.Invoke();
    }
    OpenedLevelNumber(-1);
}

void ProgressManager::ResetOpenedLevelNumber() { OpenedLevelNumber(-1); }

void ProgressManager::GoToHome() {
    if (!Active()) return;
    SceneManagement::NorvoSceneManager::LoadScene(1);
    OpenedLevelNumber(-1);
}

void ProgressManager::CompleteAllLevels() {
    if (!Active()) return;
    // One level at a time up to the last level scene; a latest level already past it (a looped
    // run) stays where it is.
    while (latestLevelNumber < totalLevelsCount) {
        const int next = GetNextLevelNumber();
        // Keeps the loop from running forever should the next number not rise.
        if (next <= latestLevelNumber) break;
        LatestLevelNumber(next);
    }
}

bool ProgressManager::IsCurrentSceneALevel() {
    if (!Active()) return false;
    const int b = engine::SceneManager::GetActiveScene().buildIndex;
    // The upper bound is exclusive: level 1 at index 2 and 10 levels cover indices 2 to 11.
    return b >= settings->Level1IndexInBuild && b < settings->Level1IndexInBuild + totalLevelsCount;
}

int ProgressManager::GetLatestLevelIndexInBuild() { return CalculateLevelBuildIndex(latestLevelNumber); }

int ProgressManager::GetOpenedLevelIndexInBuild() {
    // The -1 must be caught here, because the calculation would treat it as a level number: with
    // level 1 at index 2 it would give 2 - 1 - 1 = 0, the splash.
    return openedLevelNumber == -1 ? -1 : CalculateLevelBuildIndex(openedLevelNumber);
}

int ProgressManager::GetLastOpenedLevelIndexInBuild() {
    return lastOpenedLevelNumber == -1 ? -1 : CalculateLevelBuildIndex(lastOpenedLevelNumber);
}

// Asks only whether settings exist, not whether they are enabled.
int ProgressManager::GetFirstLevelIndexInBuild() { return settings ? settings->Level1IndexInBuild : -1; }

namespace {
// Initialising this constant registers the launch hook. Nothing reads its value, hence the
// maybe_unused mark.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSplashScreen, &ProgressManager::Initialize, "ProgressManager.Initialize");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ProgressManagerSettings) {
    using S = NorvoKit::ProgressManagerSettings;
    // LoopLevels only decides whether a number past the last level can be reached; the index
    // calculation loops without asking it. LoopStartLevel counts only while ChangeLoopStartLevel
    // is on.
    type.Name("NorvoKit.ProgressManagerSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &S::Enabled, "progression works only when true")
        .Field("Level1IndexInBuild", &S::Level1IndexInBuild, "build index of level 1")
        .Field("LoopLevels", &S::LoopLevels, "the level after the last one is allowed; the scenes loop")
        .Field("ChangeLoopStartLevel", &S::ChangeLoopStartLevel, "looping restarts at LoopStartLevel instead of level 1")
        .Field("LoopStartLevel", &S::LoopStartLevel, "first level of the loop")
        .Field("OpenLevel1ByDefault", &S::OpenLevel1ByDefault, "on a fresh install the opened level number is 1, not -1")
        .Field("AutoLoadAtSplash", &S::AutoLoadAtSplash, "when the scene named \"Splash\" loads, load the latest level at once")
        .Field("IncreaseAtWinScreen", &S::IncreaseAtWinScreen,
               "completing the latest level unlocks the next one at once (else LoadNextLevel does)")
        .Field("EditorForceLoadLatestLevel", &S::EditorForceLoadLatestLevel,
               "a level scene started directly is replaced by the latest level's scene at launch");
}

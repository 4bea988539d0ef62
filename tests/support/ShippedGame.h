#pragma once
// A headless run over the game's shipped data folder (data/), with a save folder of its own, the
// screen at its default size and a script of inputs fed to the game's input each frame, as a
// player's taps would be. The build list is loaded; Launch runs the launch stages.

#include <chrono>
#include <functional>
#include <string>

#include "engine/input/ScriptedInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "services/clock/UtcTimeText.h"
#include "support/TestRuntime.h"

namespace test {

// Runs frames until `done` holds, at most `limit` frames; whether it holds.
inline bool RunUntil(engine::Runtime& rt, const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) rt.RunFrames(1);
    return done();
}

inline std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

// Launches the game and waits for its first scene after the splash: the first arena on a fresh
// install, the home once an earlier runtime of the same test has opened levels in the store. With `latestLevel` set the arenas up to it are unlocked first. Then opens the
// home and lets it settle for five frames; whether the home is open.
inline bool LaunchToHome(engine::Runtime& rt, int latestLevel = 0) {
    rt.Launch();
    RunUntil(rt, [] { return ActiveScene() == "Level1" || ActiveScene() == "Home"; }, 20 * 60);
    if (latestLevel > 0) NorvoKit::ProgressManager::LatestLevelNumber(latestLevel);
    if (ActiveScene() != "Home") NorvoKit::ProgressManager::GoToHome();
    if (!RunUntil(rt, [] { return ActiveScene() == "Home"; }, 20 * 60)) return false;
    rt.RunFrames(5);
    return true;
}

class ShippedGame {
public:
    ShippedGame() : rt_(Options(save_)) {
        // A fresh install: tests keep saved values in the in-memory store, which lives as long as
        // the process; an earlier test's progress must not be this one's.
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::DeleteAll();
        engine::Screen::Reset();
        // Time-scale requests live as long as the process, as in the game, where one process plays
        // one session. A run that ended paused (a panel waiting for its confirm when the last
        // test stopped) must not hold this one's pauses and slow motions.
        NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
        rt_.AddFrameHook(engine::FramePhase::Input, [this] { script.ApplyFrame(rt_.FramesRun(), rt_.GetInput()); });
        engine::SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
        ClaimedTodaysDailyReward();
    }
    // A save whose first daily reward was shown and claimed a moment ago, so the daily screen,
    // which opens by itself on the first home visit and on each new day, stays out of the way of
    // tests about other things; the daily reward's own tests delete these keys first.
    static void ClaimedTodaysDailyReward() {
        engine::PlayerPrefs::SetString("DRew_StartDate", UtcTimeText::Write(std::chrono::system_clock::now()));
        engine::PlayerPrefs::SetString("DRew_LastLogin", UtcTimeText::Write(std::chrono::system_clock::now()));
        engine::PlayerPrefs::SetInt("DRew_LoginCount", 0);
        engine::PlayerPrefs::SetInt("DRew_IsRewardAvailable", 0);
    }
    static void ForgetDailyReward() {
        for (const char* key : {"DRew_StartDate", "DRew_LastLogin", "DRew_LoginCount", "DRew_LoginSupCount", "DRew_IsRewardAvailable", "DRew_FirstRun"})
            engine::PlayerPrefs::DeleteKey(key);
    }
    ~ShippedGame() { engine::Screen::Reset(); }

    engine::Runtime& Rt() { return rt_; }
    void Frames(int n) { rt_.RunFrames(n); }
    engine::ScriptedInput script;

private:
    static engine::RuntimeOptions Options(const TempDir& save) {
        engine::RuntimeOptions o;
        o.dataDir = ARENA_SOURCE_DATA_DIR;
        o.saveDir = save.Path().string();
        return o;
    }
    TempDir save_;
    engine::Runtime rt_;
};

}  // namespace test

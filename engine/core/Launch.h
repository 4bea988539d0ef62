#pragma once
// Launch hooks: functions without arguments bound to a launch stage, run by the app in stage
// order before (and right after) the first scene, and once more when the runtime ends. Register one from its own source file:
//
//     static const bool registered = engine::LaunchHooks::Register(
//         engine::LaunchStage::BeforeSceneLoad, &MusicPlayer::Initialize, "MusicPlayer.Initialize");
//
// Hooks of one stage run in registration order, which callers must not rely on.

#include <string>
#include <vector>

namespace engine {

enum class LaunchStage : int {
    SubsystemRegistration = 1,  // before anything else
    AfterCodeLoaded = 2,        // after the program's code has loaded
    BeforeSplashScreen = 3,
    BeforeSceneLoad = 4,        // before the first scene loads
    AfterSceneLoad = 5,         // after the first scene has loaded
    RuntimeEnded = 6,           // the runtime has gone (its world and loaded assets with it): process-wide
                                // state a launch set up returns to what it was before the launch
};

class LaunchHooks {
public:
    using Hook = void (*)();
    static bool Register(LaunchStage stage, Hook hook, std::string name);
    static void Run(LaunchStage stage);
    static std::vector<std::string> Names(LaunchStage stage);
};

}  // namespace engine

#pragma once
// ProgressManagerSettings: how level numbers map onto the build's scenes and when the latest
// level goes up. Level 1 is the scene at Level1IndexInBuild; every scene after it is the next
// level, and past the last one the numbers go on while the scenes loop.

#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class ProgressManagerSettings : public SettingsModule {
public:
    // Progression works only when true.
    bool Enabled = true;
    // Build index of level 1's scene.
    int Level1IndexInBuild = 1;
    // The level after the last one is allowed: the numbers go on and the scenes loop.
    bool LoopLevels = true;
    // Looping restarts at LoopStartLevel instead of level 1.
    bool ChangeLoopStartLevel = false;
    int LoopStartLevel = 1;
    // On a fresh install the opened level number is 1 instead of -1.
    bool OpenLevel1ByDefault = true;
    // When the scene named "Splash" loads, load the latest level at once.
    bool AutoLoadAtSplash = true;
    // Completing the latest level unlocks the next one at once (else LoadNextLevel unlocks it).
    bool IncreaseAtWinScreen = true;
    // A level scene started directly is replaced by the latest level's scene at launch.
    bool EditorForceLoadLatestLevel = false;

    int Order() const override { return 2; }
    std::string GetName() const override { return "Progress Manager"; }
    std::string GetDescription() const override {
        return "Level numbers, their scenes in the build, looping past the last level and the saved progress.";
    }
};

}  // namespace NorvoKit

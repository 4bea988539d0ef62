#pragma once
// The frame-rate setting: at launch PerformanceManager applies the module's target frame rate to
// the engine when the module is enabled (and, inside the editor, only with ApplyToEditor).

#include "kit/core/SettingsModule.h"

#include "engine/core/Object.h"

namespace NorvoKit::Performance {

class PerformanceSettings : public SettingsModule {
public:
    bool Enabled = true;
    int TargetFrameRate = 60;  // frames per second
    bool ApplyToEditor = false;

    int Order() const override { return 7; }
    std::string GetName() const override { return "Performance"; }
    std::string GetDescription() const override { return "Control the performance of the game."; }
};

class PerformanceManager {
public:
    static engine::Handle<PerformanceSettings> settings;

    // Launch hook (stage 4): sets the engine's target frame rate from the module.
    static void Initialize();
};

}  // namespace NorvoKit::Performance

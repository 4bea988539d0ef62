#pragma once
// UtilitiesSettings: small development utilities. Its launch hook only looks the module up, so a
// missing module shows as the registry's error early in the launch. ClearPrefsOnPlay is an
// editor-side switch that no run-time code reads.

#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class UtilitiesSettings : public SettingsModule {
public:
    bool ClearPrefsOnPlay = false;

    int Order() const override { return 9; }
    std::string GetName() const override { return "Utilities"; }
    std::string GetDescription() const override { return "Various utilities that help with small tasks."; }

    // Launch hook (stage 3): looks the module up and does nothing else.
    static void Initialize();
};

}  // namespace NorvoKit

#pragma once
// ProjectSetupSettings: the module that stands for the project's essential set-up in the kit's
// settings window. It has no fields; its presence in "Norvo Settings" is all the kit needs.

#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class ProjectSetupSettings : public SettingsModule {
public:
    int Order() const override { return 0; }
    std::string GetName() const override { return "Project Seup"; }
    std::string GetDescription() const override {
        return "Setting up the essential parameters of the project's settings.";
    }
};

}  // namespace NorvoKit

#pragma once
// The global managers group: a template "GlobalManagers" whose root carries this component and
// whose children are the managers the kit does not create itself. At launch the group is
// instantiated once and survives every scene load; a copy placed in a scene by hand removes
// itself once the spawned group exists.

#include "engine/core/Component.h"
#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class GlobalManagersSettings : public SettingsModule {
public:
    bool Enabled = false;

    int Order() const override { return 1; }
    std::string GetName() const override { return "Global Managers"; }
    std::string GetDescription() const override {
        return "The \"GlobalManagers\" group holds, as its children, the managers that Norvo Kit does not handle "
               "itself. It is created automatically whenever the game runs and it survives scene switches.";
    }
};

class GlobalManagers : public engine::Component {
public:
    // The component of the spawned group; null until the launch hook has spawned it.
    static engine::Handle<GlobalManagers> Instance;
    static engine::Handle<GlobalManagersSettings> settings;

    // Launch hook (stage 4): spawns the group from its template when the module is enabled.
    static void SpawnManagers();

    // A second group (one saved in a scene) destroys itself once the spawned one exists.
    void Awake() override;
};

}  // namespace NorvoKit

/*
 * Creates one group of managers before the first scene loads and keeps it through later scene
 * changes. The launch hook runs SpawnManagers, which reads the settings, instantiates the template
 * and stores the new component in Instance. Awake then uses Instance as the mark that a group
 * already exists, so any later copy destroys its whole object.
 */
#include "kit/core/GlobalManagers.h"

#include <filesystem>

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit {

engine::Handle<GlobalManagers> GlobalManagers::Instance;
engine::Handle<GlobalManagersSettings> GlobalManagers::settings;

void GlobalManagers::SpawnManagers() {
    settings = NorvoSettings::GetSettings<GlobalManagersSettings>();
    // With no settings or the module disabled, Instance stays null, so a group placed in a scene
    // by hand is kept.
    if (!settings || !settings->Enabled) return;

    // Look for the file first: a missing group is a warning of ours, not the store's error.
    engine::Template* original =
        engine::Resources::Exists("GlobalManagers") ? engine::Resources::LoadTemplate("GlobalManagers") : nullptr;
    if (!original) {
        NorvoDebugger::Log("Global Managers",
                           "No global managers group was found. A template named \"GlobalManagers\" is expected in "
                           "the resource store, carrying the GlobalManagers component and holding every manager "
                           "that must exist in all scenes as its children.",
                           NorvoDebugger::LogType::Warning);
        return;
    }
    engine::GameObject* copy = engine::Instantiate(original);
    if (!copy) return;
    GlobalManagers* component = copy->GetComponent<GlobalManagers>();
    if (!component)
        NorvoDebugger::Log("Global Managers",
                           "The \"GlobalManagers\" template lacks its GlobalManagers component; the component is "
                           "needed to avoid duplicates when the group is already present in the scene.",
                           NorvoDebugger::LogType::Warning, original);
    // Set only after Instantiate has returned: an Awake run during instantiation must still find
    // Instance null, or the new group would destroy itself. If the component is missing, Instance
    // becomes null while the copy still survives scene loads.
    Instance = component;
    engine::World::Current()->SurviveLoads(copy);
}

void GlobalManagers::Awake() {
    if (Instance) engine::World::Current()->Destroy(GetGameObject());
}

namespace {
// Registration happens while this static is initialized; its value is never read.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &GlobalManagers::SpawnManagers, "GlobalManagers.SpawnManagers");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::GlobalManagersSettings) {
    type.Name("NorvoKit.GlobalManagersSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &NorvoKit::GlobalManagersSettings::Enabled, "spawn the \"GlobalManagers\" group at launch");
}
ENGINE_REGISTER(NorvoKit::GlobalManagers) { type.Name("NorvoKit.GlobalManagers").Base<engine::Component>(); }

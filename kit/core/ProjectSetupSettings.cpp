/*
 * Registers the settings module type, which adds no fields.
 */
#include "kit/core/ProjectSetupSettings.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(NorvoKit::ProjectSetupSettings) {
    type.Name("NorvoKit.ProjectSetupSettings").Base<NorvoKit::SettingsModule>();
}

/*
 * Registers the settings base as an asset type, by name.
 */
#include "kit/core/SettingsModule.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(NorvoKit::SettingsModule) { type.Name("NorvoKit.SettingsModule").Base<engine::Asset>(); }

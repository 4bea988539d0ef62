/*
 * Hooks a lookup of the settings module into the launch, discarding its result, and describes the
 * module's type to the registry.
 */
#include "kit/core/UtilitiesSettings.h"

#include "engine/core/Launch.h"
#include "engine/data/Registry.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit {

void UtilitiesSettings::Initialize() { NorvoSettings::GetSettings<UtilitiesSettings>(); }

namespace {
// Initialised for the side effect of registering the hook during static initialisation; the bool
// itself is not read.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSplashScreen, &UtilitiesSettings::Initialize, "UtilitiesSettings.Initialize");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::UtilitiesSettings) {
    type.Name("NorvoKit.UtilitiesSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("ClearPrefsOnPlay", &NorvoKit::UtilitiesSettings::ClearPrefsOnPlay,
               "editor switch: clear the preferences when play starts (not read by the game)");
}

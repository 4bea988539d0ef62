/*
 * Fills the shared module list at the subsystem-registration launch stage, before services that
 * start at later stages look up their module by type, and logs an error when a lookup finds none.
 */
#include "kit/core/NorvoSettings.h"

#include "engine/core/Launch.h"
#include "engine/data/Resources.h"
#include "engine/text/Format.h"

namespace NorvoKit {

std::vector<engine::Handle<SettingsModule>> NorvoSettings::settings;

void NorvoSettings::Initialize() {
    // Assets that are not settings modules fail the cast and are left out.
    for (engine::Asset* asset : engine::Resources::LoadAll("Norvo Settings"))
        if (auto* module = dynamic_cast<SettingsModule*>(asset)) settings.emplace_back(module);
}

void NorvoSettings::ReportMissing(const engine::TypeInfo* type) {
    NorvoDebugger::Log("Settings",
                       engine::Format("Couldn't find the settings object you're looking for ({0})",
                                      type ? type->Name() : std::string("an unregistered type")),
                       NorvoDebugger::LogType::Error);
}

namespace {
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::SubsystemRegistration, &NorvoSettings::Initialize, "NorvoSettings.Initialize");
}

}  // namespace NorvoKit

/*
 * Reads the performance module at launch and hands its frame rate to the engine, or leaves the
 * engine's rate untouched when a condition is not met.
 */
#include "kit/core/PerformanceManager.h"

#include "engine/core/Application.h"
#include "engine/core/Launch.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit::Performance {

engine::Handle<PerformanceSettings> PerformanceManager::settings;

void PerformanceManager::Initialize() {
    // Needs the list that NorvoSettings fills at the earlier SubsystemRegistration stage; a null
    // result has already been logged as an error.
    settings = NorvoSettings::GetSettings<PerformanceSettings>();
    const PerformanceSettings* s = settings.Get();
    if (!s || !s->Enabled) return;
    // Has to follow the null check, since ApplyToEditor is read from the module.
    if (engine::Application::IsEditor() && !s->ApplyToEditor) return;
    engine::Time::SetTargetFrameRate(s->TargetFrameRate);
}

namespace {
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &PerformanceManager::Initialize, "PerformanceManager.Initialize");
}

}  // namespace NorvoKit::Performance

ENGINE_REGISTER(NorvoKit::Performance::PerformanceSettings) {
    using S = NorvoKit::Performance::PerformanceSettings;
    type.Name("NorvoKit.Performance.PerformanceSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &S::Enabled, "apply the target frame rate at launch")
        .Field("TargetFrameRate", &S::TargetFrameRate, "frames per second")
        .Field("ApplyToEditor", &S::ApplyToEditor, "also apply it inside the editor");
}

#include "services/analytics/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/PlatformSettings.h"

engine::Handle<AnalyticsManager> AnalyticsManager::Instance;

void AnalyticsManager::Awake() {
    if (!Instance) Instance = this;
    engine::AnalyticsBackEnd* backEnd = engine::AnalyticsBackEnd::Current();
    if (!backEnd) {
        // No back end at all (outside a run): the check cannot pass; waiting code still goes on.
        engine::Log::Error("Analytics back end: no back end is available; analytics records will be dropped.");
        OnDependencyCheck(engine::DependencyStatus::UnavailableMissing);
        return;
    }
    // The continuation is posted to the main thread; the handle drops it when this object is gone.
    engine::Handle<AnalyticsManager> self(this);
    backEnd->CheckAndFixDependencies([self](engine::DependencyStatus status) {
        if (AnalyticsManager* manager = self.Get()) manager->OnDependencyCheck(status);
    });
}

void AnalyticsManager::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

void AnalyticsManager::OnDependencyCheck(engine::DependencyStatus status) {
    if (status == engine::DependencyStatus::Available) {
        engine::Log::Info("Analytics back end started: its dependencies are available.");
        if (engine::AnalyticsBackEnd* backEnd = engine::AnalyticsBackEnd::Current())
            backEnd->SetAnalyticsCollectionEnabled(true);
        backEndInitialized = true;
    } else {
        engine::Log::Error(std::string("Analytics back end could not start: its dependency status is ") +
                           engine::DependencyStatusName(status) + ".");
    }
    depCheckComplete = true;
    OnBackEndDepCheckComplete.Invoke();
}

void AnalyticsManager::LogEventToBackEnd(const std::string& name,
                                         const std::vector<engine::AnalyticsParameter>& parameters) {
    if (!backEndInitialized) return;
    if (engine::AnalyticsBackEnd* backEnd = engine::AnalyticsBackEnd::Current()) backEnd->LogEvent(name, parameters);
}

ENGINE_REGISTER(AnalyticsManager) {
    type.Name("AnalyticsManager")
        .Base<engine::Component>()
        .Event("OnBackEndDepCheckComplete", &AnalyticsManager::OnBackEndDepCheckComplete);
}

/*
 * Gates analytics events behind a dependency check and writes those that pass to disk.
 * CheckAndFixDependencies must be called and its result delivered before LogEvent keeps anything;
 * events logged earlier are dropped, not queued. The check's outcome returns through the
 * main-thread queue, which is where available_ and checkThread_ are written, so no lock guards
 * them.
 */
#include "engine/platform/LocalAnalyticsBackEnd.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/JsonLines.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
AnalyticsBackEnd* g_analytics = nullptr;

// Carries the worker's thread id back with the status, so the worker itself writes no member.
struct CheckResult {
    DependencyStatus status;
    std::thread::id thread;
};
}  // namespace

AnalyticsBackEnd* AnalyticsBackEnd::Current() {
    if (!g_analytics) EnsurePlatformServices();
    return g_analytics;
}
void AnalyticsBackEnd::Install(AnalyticsBackEnd* backEnd) { g_analytics = backEnd; }
AnalyticsBackEnd* AnalyticsBackEnd::Installed() { return g_analytics; }

LocalAnalyticsBackEnd::LocalAnalyticsBackEnd(std::unique_ptr<AnalyticsSettings> settings, MainThreadQueue& queue)
    : settings_(std::move(settings)), queue_(queue) {}

LocalAnalyticsBackEnd::~LocalAnalyticsBackEnd() = default;

void LocalAnalyticsBackEnd::CheckAndFixDependencies(std::function<void(DependencyStatus)> onMainThread) {
    Log::Info("Analytics back end: checking dependencies");
    DependencyStatus status = settings_->dependencyStatus;
    std::weak_ptr<bool> alive = alive_;
    // The worker captures only the status, by value; the object is touched only in the completion,
    // after the alive_ test, so the back end may be destroyed while the check is still waiting.
    queue_.RunOnWorker<CheckResult>(
        settings_->checkDelay, [status] { return CheckResult{status, std::this_thread::get_id()}; },
        [this, alive, onMainThread = std::move(onMainThread)](CheckResult r) {
            if (alive.expired()) return;
            checkThread_ = r.thread;
            // Stored before the caller's callback runs, so after a passed check events logged
            // inside that callback are already let through.
            available_ = r.status == DependencyStatus::Available;
            if (available_) Log::Info("Analytics back end: dependencies available");
            else Log::Warning(std::string("Analytics back end: dependencies unavailable: ") + DependencyStatusName(r.status));
            if (onMainThread) onMainThread(r.status);
        });
}

void LocalAnalyticsBackEnd::SetAnalyticsCollectionEnabled(bool enabled) {
    collection_ = enabled;
    Log::Info(std::string("Analytics back end: collection ") + (enabled ? "on" : "off"));
}

std::string LocalAnalyticsBackEnd::EventsPath() const {
    const std::string& save = Application::PersistentDataPath();
    if (save.empty() || settings_->eventsFile.empty()) return {};
    return (std::filesystem::path(save) / settings_->eventsFile).string();
}

void LocalAnalyticsBackEnd::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (!available_ || !collection_) {
        Log::Verbose("Analytics back end: event " + name + " dropped (" +
                     (!available_ ? "dependencies not available" : "collection off") + ")");
        return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // Stores each value with its own type, so a number stays a number in the JSON; when two
    // parameters share a name, the later one replaces the earlier.
    for (auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    nlohmann::ordered_json record = {{"frame", Time::FrameCount()},
                             {"time", Time::RealtimeAsDouble()},
                             {"event", name},
                             {"parameters", params}};
    Log::Verbose("Analytics back end: event " + name);
    std::string path = EventsPath();
    // Without a save folder or file name the event is accepted but not written.
    if (!path.empty()) AppendJsonLine(path, record);
}

}  // namespace engine

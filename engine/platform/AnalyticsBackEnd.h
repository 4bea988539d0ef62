#pragma once
// The analytics back end as the game's analytics start-up and facade use it: the dependency
// check-and-fix that must pass before anything else of the back end (remote config included) is
// used, the collection switch, and events with typed parameters. The check finishes on a worker
// thread; its completion reaches the caller on the main thread only.
// The local stand-in is LocalAnalyticsBackEnd.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/PlatformSettings.h"

namespace engine {

// One event parameter: a name with a 64-bit integer, a floating or a text value.
struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, double, std::string> value;

    static AnalyticsParameter Int(std::string name, int64_t v) { return {std::move(name), v}; }
    static AnalyticsParameter Double(std::string name, double v) { return {std::move(name), v}; }
    static AnalyticsParameter Text(std::string name, std::string v) { return {std::move(name), std::move(v)}; }
};

class AnalyticsBackEnd {
public:
    virtual ~AnalyticsBackEnd() = default;

    // The installed back end; the local stand-in of the current run when none was installed.
    static AnalyticsBackEnd* Current();
    static void Install(AnalyticsBackEnd* backEnd);
    // The installed instance, without making the run's stand-ins; null when none.
    static AnalyticsBackEnd* Installed();

    // Starts the dependency check-and-fix; `onMainThread` runs later, on the main thread, with
    // its status (DependencyStatus::Available when the back end can be used).
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> onMainThread) = 0;
    // True once a check has finished with Available.
    virtual bool IsAvailable() const = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual bool IsCollectionEnabled() const = 0;
    // Sends one event; dropped unless the back end is available and collection is on.
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace engine

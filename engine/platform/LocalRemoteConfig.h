#pragma once
// The remote-config service's local stand-in. The "server" is a JSON object of values in the data
// folder (data/remoteconfig/defaults.json), or, when present, an override file of the same form in
// the save folder (to try other values without touching the build's data). A fetch reads it on a
// worker thread and ends after the delay its settings give; failure and time-out are settings
// too. A successful fetch is kept in the preferences store with its time, and a later fetch within
// the cache expiration is served from there without reading the file.
//
// Both files come from outside the code: the override file must lie inside the save folder (a
// settings path that climbs out, or a link that leads out, is refused with a warning), and a value
// that is a list, an object or null is left out with a warning. The handler that reads the values
// checks each against the type of its default.

#include <memory>
#include <vector>

#include "engine/platform/PlatformSettings.h"
#include "engine/platform/RemoteConfigService.h"

namespace engine {

class AnalyticsBackEnd;
class MainThreadQueue;

class LocalRemoteConfig : public RemoteConfigService {
public:
    static constexpr const char* CacheValuesKey = "PLATFORM_REMOTE_CONFIG_VALUES";
    static constexpr const char* CacheTimeKey = "PLATFORM_REMOTE_CONFIG_FETCH_TIME";

    // `backEnd` gates every fetch (its dependency check must have passed); null means no gate.
    LocalRemoteConfig(std::unique_ptr<RemoteConfigSettings> settings, MainThreadQueue& queue, std::string dataDir,
                      const AnalyticsBackEnd* backEnd);
    ~LocalRemoteConfig() override;

    void SetDefaults(const std::map<std::string, ConfigValue>& defaults, std::function<void()> done) override;
    void Fetch(double cacheExpirationSeconds, std::function<void(FetchResult)> done) override;
    LastFetchStatus FetchStatus() const override { return status_; }
    FetchFailureReason LastFailureReason() const override { return reason_; }
    void Activate(std::function<void(bool changed)> done) override;
    std::map<std::string, ConfigValue> AllValues() const override;
    ConfigValue GetValue(const std::string& key) const override;

    // Whole seconds of wall-clock time (UTC) the cache is measured in; tests may replace it.
    std::function<double()> clock;

    // What the "server" answers: the override file when there is one inside `saveDir`, else the
    // values file; read on a worker (public for the loaders' fuzz target).
    struct ServerAnswer {
        bool ok = false;
        std::string error;
        std::map<std::string, std::string> values;
        std::vector<std::string> warnings;  // logged on the main thread
    };
    static ServerAnswer ReadServer(const std::string& saveDir, const std::string& overridePath,
                                   const std::string& valuesPath);

private:
    void Finish(FetchResult result, std::map<std::string, std::string> values, std::function<void(FetchResult)> done);

    std::unique_ptr<RemoteConfigSettings> settings_;
    MainThreadQueue& queue_;
    std::string dataDir_;
    const AnalyticsBackEnd* backEnd_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    LastFetchStatus status_ = LastFetchStatus::Pending;  // before any fetch, and while one runs
    FetchFailureReason reason_ = FetchFailureReason::None;
    bool fetching_ = false;
    std::map<std::string, ConfigValue> defaults_;
    std::map<std::string, std::string> fetched_;  // the last successful fetch, not yet activated
    bool hasFetched_ = false;
    std::map<std::string, std::string> active_;
};

}  // namespace engine

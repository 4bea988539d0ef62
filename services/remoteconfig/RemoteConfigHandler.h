#pragma once
// RemoteConfigHandler: typed values the game reads by key and that the remote-config service can
// change without a new build (interstitial pacing, banners...). Designers list the keys with their
// defaults in four typed tables; at its first frame the handler builds its lookup tables from
// them, waits for the analytics back end's dependency check (AnalyticsManager), fetches with a
// 12-hour cache, activates, and copies the fetched values it knows over its defaults. Whatever the
// outcome it then sets `configsInitialized` and raises `OnRemoteConfigsFetched` once, so the ad
// service and the splash can go on; on every failure the defaults stay in force.
//
// Lookups answer from the tables at any time (the defaults before the fetch). One of the
// start-up objects that live as long as the process; each instance becomes `Instance` when
// created (the latest wins). Main thread only: the service hands its completions to the main
// thread, so the flags need no atomics.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/RemoteConfigService.h"

class RemoteConfigHandler : public engine::Component {
public:
    // One designer row of each typed table: the key and its value before (or without) a fetch.
    struct BoolConfig {
        std::string key;
        bool defaultValue = false;
    };
    struct StringConfig {
        std::string key;
        std::string defaultValue;
    };
    struct FloatConfig {
        std::string key;
        float defaultValue = 0;
    };
    struct IntConfig {
        std::string key;
        int32_t defaultValue = 0;
    };

    // The shared instance: the latest one created.
    static engine::Handle<RemoteConfigHandler> Instance;

    std::vector<BoolConfig> boolConfigs;
    std::vector<StringConfig> stringConfigs;
    std::vector<FloatConfig> floatConfigs;
    std::vector<IntConfig> intConfigs;

    // The fetch has ended, with any outcome; the tables hold their final values.
    bool configsInitialized = false;
    // The fetched event is due on the main thread (raised by the next Update).
    bool waitingForActivation = false;
    // The defaults handed to the service: left empty, so the service itself has none.
    std::map<std::string, engine::ConfigValue> defaults;

    std::map<std::string, bool> boolConfigsDictionary;
    std::map<std::string, std::string> stringConfigsDictionary;
    std::map<std::string, float> floatConfigsDictionary;
    std::map<std::string, int32_t> intConfigsDictionary;
    // Every key of every type with its current value as text.
    std::map<std::string, std::string> allConfigsDictionary;

    // Raised once per launch, on the main thread, when the fetch has ended. A listener that joins
    // later never hears it: test `configsInitialized` first.
    engine::Event<> OnRemoteConfigsFetched;

    // The 12 hours a fetched set of values is served from the cache, in seconds.
    static constexpr double kCacheExpirationSeconds = 0.5 * 24 * 60 * 60;

    // Becomes the shared instance.
    void Awake() override;
    // Builds the tables, then waits for the analytics dependency check (or goes on at once).
    void Start() override;
    // Raises the fetched event on the main thread once the fetch has ended.
    void Update() override;
    void OnDestroy() override;

    // The table value; a key not in the table logs an error and gives false.
    bool GetBool(const std::string& key) const;
    // The table value; a key not in the table logs an error and gives no string.
    std::optional<std::string> GetString(const std::string& key) const;
    // The table value; a key not in the table logs an error and gives 0.
    int32_t GetInt(const std::string& key) const;
    // The table value; a key not in the table logs an error and gives 0.
    float GetFloat(const std::string& key) const;
    bool ConfigsInitialized() const { return configsInitialized; }
    // The text table itself (not a copy): every key with its current value.
    const std::map<std::string, std::string>& GetAllConfigs() const { return allConfigsDictionary; }

private:
    void BuildTables();
    void OnBackEndDepCheckComplete();
    void OnFetchComplete(const engine::FetchResult& result);
    void CopyFetchedValues();
    // Ends the fetch without values: the defaults stay, the event is raised on the next frame.
    void EndFetch();
    // Ends at once (the dependency check failed, or no service): flag set and event raised now.
    void EndNow();

    engine::ListenerId depCheckListener = 0;
    bool listeningToDepCheck = false;
};

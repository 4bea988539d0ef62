#pragma once
// The remote-config service as the game's remote-config handler uses it: defaults, a fetch with a
// cache expiration, the last fetch status, activation of the fetched values, and all values typed.
// It stands behind the analytics back end's dependency check: a fetch before that check passed
// fails. Completions reach the caller on the main thread only.
// The local stand-in is LocalRemoteConfig.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Error, TimedOut };

// Where a value came from.
enum class ConfigValueSource { Static, Default, Remote };

// One remote-config value: kept as text, read as the type the caller asks for.
struct ConfigValue {
    std::string text;
    ConfigValueSource source = ConfigValueSource::Static;

    static ConfigValue FromBool(bool v) { return {v ? "true" : "false", ConfigValueSource::Default}; }
    static ConfigValue FromLong(int64_t v) { return {std::to_string(v), ConfigValueSource::Default}; }
    static ConfigValue FromDouble(double v);
    static ConfigValue FromString(std::string v) { return {std::move(v), ConfigValueSource::Default}; }

    // "true", "1", "yes", "on" (any case) read as true; everything else as false.
    bool BoolValue() const;
    // The text as a whole number; a fractional text is cut toward zero; 0 when not a number.
    int64_t LongValue() const;
    // The text as a number (invariant form, "." decimal point); 0 when not a number.
    double DoubleValue() const;
    const std::string& StringValue() const { return text; }

    // The text read strictly as one type, empty when it is not one: true/false ("true", "1",
    // "yes", "on" and "false", "0", "no", "off", any case), a whole number (a fraction of zero
    // and exponents allowed: "60.0", "1e3"), a finite number.
    std::optional<bool> AsBool() const;
    std::optional<int64_t> AsLong() const;
    std::optional<double> AsDouble() const;
};

// How a fetch task ended: `completed` is false when it timed out unfinished.
struct FetchResult {
    bool completed = true;
    LastFetchStatus status = LastFetchStatus::Failure;
    std::string error;
};

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // The installed service; the local stand-in of the current run when none was installed.
    static RemoteConfigService* Current();
    static void Install(RemoteConfigService* service);
    // The installed instance, without making the run's stand-ins; null when none.
    static RemoteConfigService* Installed();

    // Replaces the defaults; `done` runs on the main thread once they are in place.
    virtual void SetDefaults(const std::map<std::string, ConfigValue>& defaults, std::function<void()> done) = 0;
    // Fetches the values, served from the last successful fetch while it is younger than
    // `cacheExpirationSeconds`; `done` runs on the main thread when the task ends.
    virtual void Fetch(double cacheExpirationSeconds, std::function<void(FetchResult)> done) = 0;
    virtual LastFetchStatus FetchStatus() const = 0;
    virtual FetchFailureReason LastFailureReason() const = 0;
    // Makes the last fetched values the active ones; `done(changed)` runs on the main thread.
    virtual void Activate(std::function<void(bool changed)> done) = 0;
    // Every key: the defaults with the activated values over them.
    virtual std::map<std::string, ConfigValue> AllValues() const = 0;
    // One key's value; source Static and empty text when the key is unknown.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
};

}  // namespace engine

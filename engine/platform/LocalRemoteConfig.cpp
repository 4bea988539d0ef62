/*
 * Serves configuration values in two layers, defaults underneath and activated remote values on
 * top, and runs the fetches that supply the upper one. A fetch takes its values from the
 * preferences cache or from a JSON file read on a worker, and Finish parks them in fetched_. They
 * stay invisible to GetValue and AllValues until Activate moves them into active_, so a caller
 * must set defaults, fetch, then activate. After a restart active_ is empty, so even cached values
 * need a fetch and an activation. Completion callbacks go through the queue and are dropped once
 * the object is gone.
 */
#include "engine/platform/LocalRemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/platform/AnalyticsBackEnd.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// A non-owning pointer: the installer controls the service's lifetime and must replace or clear
// this before the service is destroyed.
RemoteConfigService* g_remoteConfig = nullptr;

// The service's text of a JSON value: numbers and bools as JSON writes them, text as it is.
std::string TextOf(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// A relative path that stays inside its folder: not empty, not absolute, no "..".
bool IsInsidePath(const std::string& path) {
    // An embedded NUL is refused because system calls stop at it, so the file opened would differ
    // from the path checked here.
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const fs::path p(path);
    // On Windows "C:x" has a root name and "\x" a root directory, yet neither counts as absolute.
    // Joining either to a folder would discard part or all of that folder, so all three forms are
    // tested.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end up inside.
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which plain char can give for non-ASCII bytes.
std::string Lower(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t;
}
}  // namespace

RemoteConfigService* RemoteConfigService::Current() {
    if (!g_remoteConfig) EnsurePlatformServices();
    return g_remoteConfig;
}
void RemoteConfigService::Install(RemoteConfigService* service) { g_remoteConfig = service; }
RemoteConfigService* RemoteConfigService::Installed() { return g_remoteConfig; }

ConfigValue ConfigValue::FromDouble(double v) {
    // The JSON writer gives text that reads back as the same double and keeps a fraction on whole
    // numbers: 60 becomes "60.0". AsLong accepts that form.
    nlohmann::json j = v;
    return {j.dump(), ConfigValueSource::Default};
}

// Any text outside the four true words counts as false, including misspellings. AsBool separates
// those from a real false by returning nullopt.
bool ConfigValue::BoolValue() const {
    std::string t = Lower(text);
    return t == "true" || t == "1" || t == "yes" || t == "on";
}

std::optional<bool> ConfigValue::AsBool() const {
    const std::string t = Lower(text);
    if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
    if (t == "false" || t == "0" || t == "no" || t == "off") return false;
    return std::nullopt;
}

std::optional<int64_t> ConfigValue::AsLong() const {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The number must use up the whole text: "12abc" stops at "a" and is not taken as 12. "60.0"
    // stops at the point and goes on to the double reading below.
    if (ec == std::errc() && ptr == end) return v;
    // A whole number written with a fraction of zero or an exponent ("60.0", "1e3").
    const std::optional<double> d = AsDouble();
    // "1e3" gives 1000 and "2.5" gives nullopt. The bounds lie just inside the int64 range, about
    // 9.223e18, so the cast cannot overflow; plain integers beyond them were already read exactly
    // above.
    if (d && *d == std::trunc(*d) && *d >= -9.2e18 && *d <= 9.2e18) return static_cast<int64_t>(*d);
    return std::nullopt;
}

std::optional<double> ConfigValue::AsDouble() const {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // std::from_chars also accepts "inf" and "nan", hence the finite test. It ignores the locale,
    // so the decimal separator is a point on every machine.
    if (ec == std::errc() && ptr == end && std::isfinite(v)) return v;
    return std::nullopt;
}

// The lenient form of AsDouble: unreadable text gives 0, which a caller cannot tell from a real
// zero.
double ConfigValue::DoubleValue() const {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    return ec == std::errc() && ptr == end && std::isfinite(v) ? v : 0.0;
}

int64_t ConfigValue::LongValue() const {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec == std::errc() && ptr == end) return v;
    double d = DoubleValue();
    // Unlike AsLong, this drops a fraction: "2.7" gives 2 and "-2.7" gives -2. Text that is no
    // number, or one out of range, gives 0.
    if (d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
    return 0;
}

LocalRemoteConfig::LocalRemoteConfig(std::unique_ptr<RemoteConfigSettings> settings, MainThreadQueue& queue,
                                     std::string dataDir, const AnalyticsBackEnd* backEnd)
    : settings_(std::move(settings)), queue_(queue), dataDir_(std::move(dataDir)), backEnd_(backEnd) {
    // Wall-clock time is needed because the cache time is saved and compared in a later run; a
    // steady clock's origin means nothing across restarts.
    clock = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
}

LocalRemoteConfig::~LocalRemoteConfig() = default;

void LocalRemoteConfig::SetDefaults(const std::map<std::string, ConfigValue>& defaults, std::function<void()> done) {
    // The new set replaces the old one as a whole, so keys missing from it lose their default.
    // Sources are forced to Default whatever the caller filled in.
    defaults_ = defaults;
    for (auto& [key, value] : defaults_) value.source = ConfigValueSource::Default;
    std::weak_ptr<bool> alive = alive_;
    // The weak pointer expires with alive_, a member of this object, so a callback still queued at
    // destruction does nothing.
    queue_.Post([alive, done = std::move(done)] {
        if (!alive.expired() && done) done();
    });
}

// Runs off the main thread, so it is static, works from its arguments alone and returns its
// warnings for the caller to log.
LocalRemoteConfig::ServerAnswer LocalRemoteConfig::ReadServer(const std::string& saveDir, const std::string& overridePath,
                                                              const std::string& valuesPath) {
    ServerAnswer answer;
    std::error_code ec;
    std::string path = valuesPath;
    if (!overridePath.empty() && fs::is_regular_file(overridePath, ec)) {
        // A link inside the save folder must not lead the override out of it either.
        const fs::path folder = fs::weakly_canonical(saveDir, ec);
        const fs::path target = fs::weakly_canonical(overridePath, ec);
        // Paths are compared component by component: with folder /save, /save/a.json matches to
        // the folder's end with a part left over, while /save2/a.json differs at the first name.
        // The leftover part is required, so the folder itself does not count.
        const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
        if (!ec && end == folder.end() && rest != target.end()) path = overridePath;
        else answer.warnings.push_back("the override file " + overridePath + " leads out of the save folder; it is not read");
    }
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(path, j, error)) {
        answer.error = path + " " + error;
        return answer;
    }
    if (!j.is_object()) {
        answer.error = path + " is not a JSON object of values";
        return answer;
    }
    for (auto& [key, value] : j.items()) {
        // One unusable value costs only its own key; the answer still succeeds with the others.
        if (value.is_object() || value.is_array() || value.is_null()) {
            answer.warnings.push_back("the value of \"" + key + "\" in " + path + " is " +
                                      (value.is_null() ? "null" : value.is_array() ? "a list" : "an object") +
                                      "; a remote value is a number, text or true/false, so it is left out");
            continue;
        }
        // Everything is kept as text: 2.5 becomes "2.5", true becomes "true", and a string loses
        // its JSON quotes.
        answer.values[key] = TextOf(value);
    }
    answer.ok = true;
    return answer;
}

void LocalRemoteConfig::Fetch(double cacheExpirationSeconds, std::function<void(FetchResult)> done) {
    std::weak_ptr<bool> alive = alive_;
    auto finishLater = [this, alive, done](double delay, FetchResult r, std::map<std::string, std::string> values) {
        queue_.Post(
            [this, alive, done, r, values = std::move(values)]() mutable {
                if (!alive.expired()) Finish(r, std::move(values), done);
            },
            Time::RealtimeAsDouble() + delay);
    };
    // The refused request bypasses Finish, which would clear fetching_ and change the status while
    // the first fetch is still running.
    if (fetching_) {
        Log::Warning("Remote config: a fetch is already running; this one fails");
        queue_.Post([alive, done] {
            if (!alive.expired() && done) done(FetchResult{true, LastFetchStatus::Failure, "a fetch is already running"});
        });
        return;
    }
    // Only Finish clears this flag, so any new path below must end there, or later fetches would
    // all be refused.
    fetching_ = true;
    status_ = LastFetchStatus::Pending;
    if (backEnd_ && !backEnd_->IsAvailable()) {
        Log::Warning("Remote config: fetch refused, the back end's dependencies are not available");
        finishLater(settings_->fetchDelay, FetchResult{true, LastFetchStatus::Failure, "dependencies not available"}, {});
        return;
    }
    double now = clock();
    std::string cachedAt = PlayerPrefs::GetString(CacheTimeKey);
    if (!cachedAt.empty() && PlayerPrefs::HasKey(CacheValuesKey)) {
        double at = ConfigValue{cachedAt}.DoubleValue();
        // An age below zero means the clock was set back, and the cache is then ignored. With a
        // time of 1000 and an expiration of 3600, a fetch at 4599 is served and one at 4600 is
        // not; an expiration of 0 bypasses the cache.
        if (now - at >= 0 && now - at < cacheExpirationSeconds) {
            std::map<std::string, std::string> values;
            nlohmann::json j;
            std::string error;
            if (!ParseJsonText(PlayerPrefs::GetString(CacheValuesKey), j, error))
                Log::Warning("Remote config: the cached values " + error + "; fetching again");
            if (j.is_object()) {
                for (auto& [key, value] : j.items())
                    if (value.is_string()) values[key] = value.get<std::string>();
                Log::Info("Remote config: fetch served from the cache");
                // A cache hit comes before the fetch mode is looked at, so fresh cached values
                // succeed even when the settings ask for failure or time-out.
                finishLater(0, FetchResult{true, LastFetchStatus::Success, {}}, std::move(values));
                return;
            }
        }
    }
    switch (settings_->fetchMode) {
        case FetchMode::Failure:
            Log::Info("Remote config: fetching (this stand-in is set to fail)");
            finishLater(settings_->fetchDelay, FetchResult{true, LastFetchStatus::Failure, "the server could not be reached"}, {});
            return;
        case FetchMode::TimeOut:
            Log::Info("Remote config: fetching (this stand-in is set to time out)");
            // A false completed flag is what makes Finish report TimedOut; the other failures pass
            // true and are reported as Error.
            finishLater(settings_->timeout, FetchResult{false, LastFetchStatus::Failure, "the fetch timed out"}, {});
            return;
        case FetchMode::Success: break;
    }
    Log::Info("Remote config: fetching");
    std::string save = Application::PersistentDataPath();
    std::string overridePath;
    if (!save.empty() && !settings_->overrideFile.empty()) {
        // The override file's name comes from a settings asset: it must name a file inside the
        // save folder, never an absolute path or one that climbs out.
        if (IsInsidePath(settings_->overrideFile))
            overridePath = (fs::path(save) / settings_->overrideFile).string();
        else
            Log::Warning("Remote config: the override file \"" + settings_->overrideFile +
                         "\" is refused: it must stay inside the save folder");
    }
    std::string valuesPath = (fs::path(dataDir_) / settings_->valuesFile).string();
    if (!IsInsidePath(settings_->valuesFile)) {
        Log::Warning("Remote config: the values file \"" + settings_->valuesFile +
                     "\" is refused: it must stay inside the data folder");
        // Only the values path is cleared, so a usable override file can still answer this fetch.
        valuesPath.clear();
    }
    // The worker receives copies of the three strings and never touches this object, which may be
    // destroyed during the read. The completion checks for that before using any member.
    queue_.RunOnWorker<ServerAnswer>(
        settings_->fetchDelay,
        [save, overridePath, valuesPath] { return ReadServer(save, overridePath, valuesPath); },
        [this, alive, done, now](ServerAnswer a) {
            if (alive.expired()) return;
            for (const std::string& warning : a.warnings) Log::Warning("Remote config: " + warning);
            if (!a.ok) {
                Finish(FetchResult{true, LastFetchStatus::Failure, a.error}, {}, done);
                return;
            }
            // The cache is built before the values are moved into Finish, and only on success, so
            // a failed fetch leaves the previous cache in place. The saved time is when the fetch
            // began, so the file delay counts towards the cache's age.
            nlohmann::json cache = a.values;
            PlayerPrefs::SetString(CacheValuesKey, cache.dump());
            PlayerPrefs::SetString(CacheTimeKey, ConfigValue::FromDouble(now).text);
            Finish(FetchResult{true, LastFetchStatus::Success, {}}, std::move(a.values), done);
        });
}

void LocalRemoteConfig::Finish(FetchResult result, std::map<std::string, std::string> values,
                               std::function<void(FetchResult)> done) {
    fetching_ = false;
    status_ = result.status;
    if (result.status == LastFetchStatus::Success) {
        reason_ = FetchFailureReason::None;
        fetched_ = std::move(values);
        hasFetched_ = true;
        Log::Info("Remote config: fetched " + std::to_string(fetched_.size()) + " values");
    } else {
        // A failure leaves fetched_ and hasFetched_ alone, so values from an earlier success can
        // still be activated.
        reason_ = result.completed ? FetchFailureReason::Error : FetchFailureReason::TimedOut;
        Log::Warning("Remote config: fetch failed: " + result.error);
    }
    // Called last, with the state settled and fetching_ cleared, so the callback may activate or
    // start another fetch straight away.
    if (done) done(result);
}

void LocalRemoteConfig::Activate(std::function<void(bool changed)> done) {
    // Compared before the assignment below, which would make both maps equal. With a=1 active and
    // a=2 fetched this is true; a second Activate without a new fetch gives false.
    bool changed = hasFetched_ && fetched_ != active_;
    // The whole map is replaced, so a key the latest fetch no longer has falls back to its
    // default. hasFetched_ lets a successful but empty fetch clear the active values too.
    if (hasFetched_) active_ = fetched_;
    hasFetched_ = false;
    Log::Info(std::string("Remote config: activated") + (changed ? " new values" : ", nothing changed"));
    std::weak_ptr<bool> alive = alive_;
    queue_.Post([alive, done = std::move(done), changed] {
        if (!alive.expired() && done) done(changed);
    });
}

std::map<std::string, ConfigValue> LocalRemoteConfig::AllValues() const {
    std::map<std::string, ConfigValue> all = defaults_;
    // Remote entries overwrite defaults of the same key and also add keys that have no default.
    for (auto& [key, text] : active_) all[key] = ConfigValue{text, ConfigValueSource::Remote};
    return all;
}

ConfigValue LocalRemoteConfig::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return ConfigValue{it->second, ConfigValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    // A key in neither layer gives a default-constructed value, not an error.
    return ConfigValue{};
}

}  // namespace engine

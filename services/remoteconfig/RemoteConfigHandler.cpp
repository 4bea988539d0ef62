/*
 * Serves typed settings by key, starting from designer defaults and replacing them with remote
 * values when a fetch succeeds. Start fills the tables and waits for the analytics dependency
 * check; then each step starts the next from its completion: set defaults, fetch, activate, copy.
 * Two flags carry the outcome to Update, which raises the fetched event, while paths that end
 * before the service is used raise it directly through EndNow. The completions hold a handle
 * rather than a bare pointer and look the service up again, since either may be gone by the time
 * they run.
 */
#include "services/remoteconfig/RemoteConfigHandler.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "services/analytics/AnalyticsManager.h"

engine::Handle<RemoteConfigHandler> RemoteConfigHandler::Instance;

namespace {

const char* StatusName(engine::LastFetchStatus status) {
    switch (status) {
        case engine::LastFetchStatus::Success: return "Success";
        case engine::LastFetchStatus::Failure: return "Failure";
        case engine::LastFetchStatus::Pending: return "Pending";
    }
    return "Unknown";
}

std::string BoolText(bool v) { return v ? "True" : "False"; }

// Puts one designer row in its typed table and the text table; a repeated key is a designer
// error that is logged and skipped, so the first row of that key wins and the build goes on.
template <class Table, class V>
void AddRow(Table& typed, std::map<std::string, std::string>& all, const std::string& tableName,
            const std::string& key, const V& value, const std::string& text) {
    // The text table is shared by all four types, so a key listed under two types is also a
    // repeat. BuildTables goes bool, float, int, string: a key in both the float and int lists
    // stays a float.
    if (typed.count(key) || all.count(key)) {
        engine::Log::Error("Remote config: the key (" + key + ") is listed more than once; the repeat in " +
                           tableName + " is skipped.");
        return;
    }
    typed.emplace(key, value);
    all.emplace(key, text);
}

}  // namespace

void RemoteConfigHandler::Awake() { Instance = this; }

void RemoteConfigHandler::OnDestroy() {
    if (listeningToDepCheck) {
        // The analytics object may already be gone at this point, in which case there is nothing
        // to unhook from.
        if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
            analytics->OnBackEndDepCheckComplete.RemoveListener(depCheckListener);
        listeningToDepCheck = false;
    }
    // A later instance may have taken over; destroying the older one must not clear it.
    if (Instance.Get() == this) Instance = nullptr;
}

void RemoteConfigHandler::Start() {
    // The tables must be filled first: EndNow can raise the fetched event within this very call,
    // and its listeners may look values up straight away.
    BuildTables();
    AnalyticsManager* analytics = AnalyticsManager::Instance.Get();
    if (!analytics) {
        // Both are start-up objects; without the analytics start-up nothing can gate the fetch.
        engine::Log::Error("Remote config: no AnalyticsManager to wait for; the defaults stay in force.");
        EndNow();
        return;
    }
    // A check that already ended (passed or failed) will not raise its event again.
    if (analytics->IsBackEndInitialized() || analytics->IsDepCheckComplete()) {
        OnBackEndDepCheckComplete();
        return;
    }
    // The listener can be called after this component is destroyed, so it captures a handle and
    // tests it instead of capturing `this`.
    engine::Handle<RemoteConfigHandler> self(this);
    listeningToDepCheck = true;
    depCheckListener = analytics->OnBackEndDepCheckComplete.AddListener([self] {
        if (RemoteConfigHandler* handler = self.Get()) handler->OnBackEndDepCheckComplete();
    });
}

void RemoteConfigHandler::BuildTables() {
    // Float and int defaults are turned into text in the device's culture. That text is for
    // showing; the typed getters read the typed tables and never parse it.
    const engine::Culture device = engine::Culture::Device;
    for (const BoolConfig& row : boolConfigs)
        AddRow(boolConfigsDictionary, allConfigsDictionary, "boolConfigs", row.key, row.defaultValue,
               BoolText(row.defaultValue));
    for (const FloatConfig& row : floatConfigs)
        AddRow(floatConfigsDictionary, allConfigsDictionary, "floatConfigs", row.key, row.defaultValue,
               engine::Format(device, "{0}", row.defaultValue));
    for (const IntConfig& row : intConfigs)
        AddRow(intConfigsDictionary, allConfigsDictionary, "intConfigs", row.key, row.defaultValue,
               engine::Format(device, "{0}", row.defaultValue));
    for (const StringConfig& row : stringConfigs)
        AddRow(stringConfigsDictionary, allConfigsDictionary, "stringConfigs", row.key, row.defaultValue,
               row.defaultValue);
}

// Runs either straight from Start or from the analytics event. It unhooks itself first, so a
// second raise of that event would not start another fetch.
void RemoteConfigHandler::OnBackEndDepCheckComplete() {
    if (listeningToDepCheck) {
        if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
            analytics->OnBackEndDepCheckComplete.RemoveListener(depCheckListener);
        listeningToDepCheck = false;
    }
    AnalyticsManager* analytics = AnalyticsManager::Instance.Get();
    // The check can also complete by failing, so its end alone is not enough: the back end must be
    // initialized before the service is used.
    if (!analytics || !analytics->IsBackEndInitialized()) {
        EndNow();
        return;
    }
    engine::RemoteConfigService* service = engine::RemoteConfigService::Current();
    if (!service) {
        engine::Log::Error("Remote config: no remote-config service; the defaults stay in force.");
        EndNow();
        return;
    }
    engine::Handle<RemoteConfigHandler> self(this);
    // The fetch is started inside this completion so that it cannot begin before the defaults have
    // been set.
    service->SetDefaults(defaults, [self] {
        RemoteConfigHandler* handler = self.Get();
        if (!handler) return;
        engine::RemoteConfigService* svc = engine::RemoteConfigService::Current();
        if (!svc) {
            engine::Log::Error("Remote config: the service went away after its defaults were set; the defaults stay in force.");
            handler->EndFetch();
            return;
        }
        // The cache time works out at 0.5 * 24 * 60 * 60 = 43200 seconds.
        svc->Fetch(kCacheExpirationSeconds, [self](engine::FetchResult result) {
            if (RemoteConfigHandler* h = self.Get()) h->OnFetchComplete(result);
        });
    });
}

void RemoteConfigHandler::OnFetchComplete(const engine::FetchResult& result) {
    engine::RemoteConfigService* service = engine::RemoteConfigService::Current();
    if (!result.completed) {
        engine::Log::Error("Retrieval hasn't finished.");
        EndFetch();
        return;
    }
    // A missing service counts as a failure, so past the status test below `service` is known not
    // to be null.
    const engine::LastFetchStatus status = service ? service->FetchStatus() : engine::LastFetchStatus::Failure;
    if (status != engine::LastFetchStatus::Success) {
        engine::Log::Error(engine::Format("{0} was unsuccessful\n{1}: {2}", "FetchComplete", "LastFetchStatus",
                                          StatusName(status)));
        EndFetch();
        return;
    }
    // Update needs both flags, so setting this one early raises nothing yet; the event waits until
    // the activation callback sets the other.
    waitingForActivation = true;
    engine::Handle<RemoteConfigHandler> self(this);
    // The activation's own result is ignored: the values are copied whether it reports true or
    // false.
    service->Activate([self](bool) {
        RemoteConfigHandler* handler = self.Get();
        if (!handler) return;
        // The copy comes before the flag, because once the flag is set the tables count as final
        // and the event may go out.
        handler->CopyFetchedValues();
        handler->configsInitialized = true;
    });
}

void RemoteConfigHandler::CopyFetchedValues() {
    engine::RemoteConfigService* service = engine::RemoteConfigService::Current();
    if (!service) {
        engine::Log::Error("Remote config: the service went away before its values were read; the defaults stay in force.");
        return;
    }
    // This local map must outlive the loops below, as `remote` hands out pointers into it.
    const std::map<std::string, engine::ConfigValue> values = service->AllValues();
    // Gives null for a key the service does not have, which leaves that row's default untouched.
    auto remote = [&](const std::string& key) -> const engine::ConfigValue* {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    };
    // Only the rows that made it into the tables (a skipped repeat does not overwrite the first).
    // A remote value must read as its default's type; one that does not is refused and the
    // default stays, so a mistyped server value can never turn into a silent 0 or false.
    auto refuse = [](const std::string& key, const engine::ConfigValue& v, const char* expected,
                     const std::string& kept) {
        engine::Log::Warning("Remote config: the value of (" + key + ") \"" + v.text + "\" is not " + expected +
                             "; the default " + kept + " stays.");
    };
    // The loops go over the tables, not the fetched values, so remote keys that no designer row
    // lists are ignored. Each typed value and its text are changed together to keep the two tables
    // in step.
    for (auto& [key, value] : boolConfigsDictionary)
        if (const engine::ConfigValue* v = remote(key)) {
            if (std::optional<bool> b = v->AsBool()) {
                value = *b;
                allConfigsDictionary[key] = BoolText(value);
            } else {
                refuse(key, *v, "true or false", BoolText(value));
            }
        }
    // Text has no format to fail, so there is no refusal here: whatever the service holds for the
    // key replaces the default.
    for (auto& [key, value] : stringConfigsDictionary)
        if (const engine::ConfigValue* v = remote(key)) {
            value = v->StringValue();
            allConfigsDictionary[key] = value;
        }
    for (auto& [key, value] : intConfigsDictionary)
        if (const engine::ConfigValue* v = remote(key)) {
            const std::optional<int64_t> whole = v->AsLong();
            // The range is tested on the 64-bit value before narrowing. A remote 3000000000 is a
            // whole number but exceeds 2147483647, so it is refused and the default stays instead
            // of a wrapped number.
            if (whole && *whole >= std::numeric_limits<int32_t>::min() && *whole <= std::numeric_limits<int32_t>::max()) {
                value = static_cast<int32_t>(*whole);
                allConfigsDictionary[key] = std::to_string(*whole);
            } else {
                refuse(key, *v, "a whole number", std::to_string(value));
            }
        }
    for (auto& [key, value] : floatConfigsDictionary)
        if (const engine::ConfigValue* v = remote(key)) {
            const std::optional<double> precise = v->AsDouble();
            // The comparison also fails for NaN and for infinity, so neither gets into the table;
            // 1e39 is refused too, being beyond the largest float (about 3.4e38).
            if (precise && std::fabs(*precise) <= std::numeric_limits<float>::max()) {
                value = static_cast<float>(*precise);
                // The text is made from the double as read, not from the float just stored, so it
                // can show more precision than GetFloat returns.
                allConfigsDictionary[key] = engine::Format(engine::Culture::Device, "{0}", *precise);
            } else {
                refuse(key, *v, "a number", engine::Format(engine::Culture::Device, "{0}", value));
            }
        }
}

// Sets both flags and leaves the raising to Update, so listeners are not called from inside a
// service completion.
void RemoteConfigHandler::EndFetch() {
    configsInitialized = true;
    waitingForActivation = true;
}

void RemoteConfigHandler::EndNow() {
    configsInitialized = true;
    // Kept false so that the next Update does not raise the event a second time. Both flags are
    // settled before the listeners run.
    waitingForActivation = false;
    OnRemoteConfigsFetched.Invoke();
}

void RemoteConfigHandler::Update() {
    if (waitingForActivation && configsInitialized) {
        // Cleared before the listeners are called, so the following frames find nothing due and
        // the event is raised only once.
        waitingForActivation = false;
        OnRemoteConfigsFetched.Invoke();
    }
}

// Only the bool table is searched: a key listed under another type counts as missing. The lookup
// uses find, so asking for an unknown key does not add it.
bool RemoteConfigHandler::GetBool(const std::string& key) const {
    if (auto it = boolConfigsDictionary.find(key); it != boolConfigsDictionary.end()) return it->second;
    engine::Log::Error("(" + key + ") not found in boolConfigsDictionary.");
    return false;
}

// An empty optional means the key is unknown, while a known key with empty text gives an empty
// string, so callers can tell the two apart.
std::optional<std::string> RemoteConfigHandler::GetString(const std::string& key) const {
    if (auto it = stringConfigsDictionary.find(key); it != stringConfigsDictionary.end()) return it->second;
    engine::Log::Error("(" + key + ") not found in stringConfigsDictionary.");
    return std::nullopt;
}

// A missing key and a stored 0 return the same number; only the error in the log tells them apart.
int32_t RemoteConfigHandler::GetInt(const std::string& key) const {
    if (auto it = intConfigsDictionary.find(key); it != intConfigsDictionary.end()) return it->second;
    engine::Log::Error("(" + key + ") not found in intConfigsDictionary.");
    return 0;
}

// Whole-number keys are not converted: a key from the int list gives 0 here, with an error logged.
float RemoteConfigHandler::GetFloat(const std::string& key) const {
    if (auto it = floatConfigsDictionary.find(key); it != floatConfigsDictionary.end()) return it->second;
    engine::Log::Error("(" + key + ") not found in floatConfigsDictionary.");
    return 0;
}

ENGINE_REGISTER(RemoteConfigHandler::BoolConfig) {
    type.Name("RemoteConfigHandler.BoolConfig")
        .Field("key", &RemoteConfigHandler::BoolConfig::key, "remote-config key")
        .Field("defaultValue", &RemoteConfigHandler::BoolConfig::defaultValue, "value before or without a fetch");
}
ENGINE_REGISTER(RemoteConfigHandler::StringConfig) {
    type.Name("RemoteConfigHandler.StringConfig")
        .Field("key", &RemoteConfigHandler::StringConfig::key, "remote-config key")
        .Field("defaultValue", &RemoteConfigHandler::StringConfig::defaultValue, "value before or without a fetch");
}
ENGINE_REGISTER(RemoteConfigHandler::FloatConfig) {
    type.Name("RemoteConfigHandler.FloatConfig")
        .Field("key", &RemoteConfigHandler::FloatConfig::key, "remote-config key")
        .Field("defaultValue", &RemoteConfigHandler::FloatConfig::defaultValue, "value before or without a fetch");
}
ENGINE_REGISTER(RemoteConfigHandler::IntConfig) {
    type.Name("RemoteConfigHandler.IntConfig")
        .Field("key", &RemoteConfigHandler::IntConfig::key, "remote-config key")
        .Field("defaultValue", &RemoteConfigHandler::IntConfig::defaultValue, "value before or without a fetch");
}
// Only the four designer lists and the event are registered. The lookup tables and flags are left
// out, as Start and the fetch fill them on each run.
ENGINE_REGISTER(RemoteConfigHandler) {
    type.Name("RemoteConfigHandler")
        .Base<engine::Component>()
        .Field("boolConfigs", &RemoteConfigHandler::boolConfigs, "true/false keys and their defaults")
        .Field("stringConfigs", &RemoteConfigHandler::stringConfigs, "text keys and their defaults")
        .Field("floatConfigs", &RemoteConfigHandler::floatConfigs, "number keys and their defaults")
        .Field("intConfigs", &RemoteConfigHandler::intConfigs, "whole-number keys and their defaults")
        .Event("OnRemoteConfigsFetched", &RemoteConfigHandler::OnRemoteConfigsFetched);
}

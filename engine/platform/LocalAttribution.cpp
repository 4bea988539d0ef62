/*
 * Runs attribution only while the player's consent allows it, and records events and ad revenue
 * during that time. Start subscribes to consent updates, and DecideOnConsent turns each known
 * answer into enabled_, the one flag both Track methods test. Records that arrive while the flag
 * is off, including during the wait for an answer, are dropped and not kept for later.
 */
#include "engine/platform/LocalAttribution.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/JsonLines.h"
#include "engine/platform/PlatformIds.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
AttributionSdk* g_attribution = nullptr;
}

AttributionSdk* AttributionSdk::Current() {
    if (!g_attribution) EnsurePlatformServices();
    return g_attribution;
}
void AttributionSdk::Install(AttributionSdk* sdk) { g_attribution = sdk; }
AttributionSdk* AttributionSdk::Installed() { return g_attribution; }

LocalAttribution::LocalAttribution(std::unique_ptr<AttributionSettings> settings, ConsentModule* consent)
    : settings_(std::move(settings)), consent_(consent) {}

LocalAttribution::~LocalAttribution() {
    // The listener captures this, so it must be gone before the object is; the consent module
    // therefore has to outlive this object.
    if (consent_ && consentListener_) consent_->AdConsentUpdated.RemoveListener(consentListener_);
}

void LocalAttribution::Start(const AttributionConfig& config) {
    // Also keeps a second consent listener from being registered, since the destructor removes
    // just one.
    if (started_) {
        Log::Warning("Attribution: already started; the second start is ignored");
        return;
    }
    started_ = true;
    config_ = config;
    Log::Info("Attribution: start asked with app token " + RedactId(config.appToken) + " (" +
              (config.environment == AttributionEnvironment::Production ? "production" : "sandbox") + ")");
    // Every later answer counts too: a player who declines from the settings stops attribution.
    if (consent_) consentListener_ = consent_->AdConsentUpdated.AddListener([this] { DecideOnConsent(); });
    // The listener added above makes the decision once an answer arrives.
    if (consent_ && !consent_->IsConsentKnown()) {
        waiting_ = true;
        Log::Info("Attribution: waiting for the player's consent");
        return;
    }
    DecideOnConsent();
}

void LocalAttribution::DecideOnConsent() {
    if (consent_ && !consent_->IsConsentKnown()) return;
    waiting_ = false;
    // Without a consent module there is nobody to ask, and attribution counts as allowed.
    bool allowed = !consent_ || consent_->IsAdConsentGranted();
    // Acts only on a change. A repeated grant returns silently and a decline while off only logs;
    // a grant followed by a decline goes from true to false and logs the stop.
    if (allowed == enabled_) {
        if (!allowed) Log::Info("Attribution: the player declined; attribution stays off");
        return;
    }
    enabled_ = allowed;
    Log::Info(allowed ? "Attribution: started" : "Attribution: the player declined; attribution stops");
}

std::string LocalAttribution::RecordsPath() const {
    const std::string& save = Application::PersistentDataPath();
    // An empty path tells the Track methods to skip writing; without this test an empty save
    // folder would give a path relative to the working directory.
    if (save.empty() || settings_->recordsFile.empty()) return {};
    return (std::filesystem::path(save) / settings_->recordsFile).string();
}

void LocalAttribution::TrackEvent(const std::string& eventToken, const std::string& callbackId) {
    if (!enabled_) {
        Log::Verbose("Attribution: event " + RedactId(eventToken) + " dropped (not running)");
        return;
    }
    Log::Verbose("Attribution: event " + RedactId(eventToken));
    nlohmann::ordered_json record = {
        {"frame", Time::FrameCount()}, {"kind", "event"}, {"token", eventToken}, {"callbackId", callbackId}};
    if (auto path = RecordsPath(); !path.empty()) AppendJsonLine(path, record);
}

void LocalAttribution::TrackAdRevenue(const AdRevenueRecord& r) {
    if (!enabled_) {
        Log::Verbose("Attribution: ad revenue dropped (not running)");
        return;
    }
    Log::Verbose("Attribution: ad revenue from " + r.network);
    nlohmann::ordered_json record = {{"frame", Time::FrameCount()}, {"kind", "adRevenue"}, {"source", r.source},
                                     {"revenue", r.revenue},        {"currency", r.currency}, {"network", r.network},
                                     {"adUnit", r.adUnit},          {"placement", r.placement}};
    if (auto path = RecordsPath(); !path.empty()) AppendJsonLine(path, record);
}

}  // namespace engine

#pragma once
// The attribution SDK's local stand-in. It holds personal data back until the player's consent is
// known: Start waits for the consent module's answer (or its "does not apply"), the SDK never
// runs while the player has declined, and a later decline (from the settings) stops it. Once running, events and ad-revenue records are appended as JSON
// lines to a file in the save folder:
//   {"frame": 40, "kind": "event", "token": "abc123", "callbackId": "level_complete"}
//   {"frame": 52, "kind": "adRevenue", "source": "...", "revenue": 0.01, "currency": "USD", ...}
// Records made while it does not run are logged at Verbose level and dropped.

#include <memory>

#include "engine/core/Event.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/PlatformSettings.h"

namespace engine {

class ConsentModule;

class LocalAttribution : public AttributionSdk {
public:
    LocalAttribution(std::unique_ptr<AttributionSettings> settings, ConsentModule* consent);
    ~LocalAttribution() override;

    void Start(const AttributionConfig& config) override;
    bool IsEnabled() const override { return enabled_; }
    void TrackEvent(const std::string& eventToken, const std::string& callbackId = {}) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;
    int TrackingAuthorizationStatus() const override { return -1; }
    std::string MediationRevenueSource() const override { return settings_->mediationRevenueSource; }

    // True while Start waits for the player's consent.
    bool IsWaitingForConsent() const { return waiting_; }
    std::string RecordsPath() const;
    // The configuration Start was given.
    const AttributionConfig& Config() const { return config_; }
    const AttributionSettings& Settings() const { return *settings_; }

private:
    void DecideOnConsent();

    std::unique_ptr<AttributionSettings> settings_;
    ConsentModule* consent_ = nullptr;
    ListenerId consentListener_ = 0;
    AttributionConfig config_;
    bool started_ = false;
    bool waiting_ = false;
    bool enabled_ = false;
};

}  // namespace engine

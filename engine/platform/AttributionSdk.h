#pragma once
// The attribution SDK as the game's start-up and analytics use it: start with a configuration
// (app token, environment, log level, sending in background), events by token, ad-revenue
// records, and the device's tracking-authorization status. Main thread only.
// The local stand-in is LocalAttribution.

#include <string>

namespace engine {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
};

// One ad impression's revenue.
struct AdRevenueRecord {
    std::string source;       // the mediation platform that paid it
    double revenue = 0;
    std::string currency = "USD";
    std::string network;
    std::string adUnit;
    std::string placement;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    // The installed SDK; the local stand-in of the current run when none was installed.
    static AttributionSdk* Current();
    static void Install(AttributionSdk* sdk);
    // The installed instance, without making the run's stand-ins; null when none.
    static AttributionSdk* Installed();

    virtual void Start(const AttributionConfig& config) = 0;
    // True once the SDK runs and sends records.
    virtual bool IsEnabled() const = 0;
    virtual void TrackEvent(const std::string& eventToken, const std::string& callbackId = {}) = 0;
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
    // The SDK's own source id for revenue paid through the ad mediation SDK.
    virtual std::string MediationRevenueSource() const = 0;
    // The device's tracking-authorization status; -1 where the device has none.
    virtual int TrackingAuthorizationStatus() const = 0;
};

}  // namespace engine

#pragma once
// The stand-ins' settings: data assets under data/resources/Platform, one per outside service.
// They hold what a real build keeps in its SDK configuration (the SDK key, ad unit ids, app
// tokens) and what makes the stand-ins behave like one situation or another in tests and
// headless runs (ad fill, failures, delays). Nothing of this is a constant in code; a missing
// asset leaves the defaults below (empty identifiers) and logs a warning.
// Delays are seconds of real time.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace engine {

// The consent dialog state the ad mediation SDK reports in its configuration.
enum class ConsentDialogState : int { Undetermined = 0, Applies = 1, DoesNotApply = 2 };

// What the stand-in consent dialog does when it opens headless.
enum class ConsentAnswer : int { Accept = 0, Decline = 1, LeaveOpen = 2 };

// The status the analytics back end's dependency check ends with.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

// How the stand-in remote-config service answers a fetch that goes to the server.
enum class FetchMode : int { Success = 0, Failure = 1, TimeOut = 2 };

// A remote variable of the ad mediation SDK's own variable service.
struct AdRemoteVariable {
    std::string name;
    std::string value;
};

class AdSdkSettings : public Asset {
public:
    std::string sdkKey;
    std::string rewardedAdUnitId;
    std::string interstitialAdUnitId;
    std::string bannerAdUnitId;
    ConsentDialogState consentDialogState = ConsentDialogState::Applies;
    double initializeDelay = 0.5;
    bool neverInitializes = false;  // the SDK never reports itself initialised (a stuck start-up)
    bool isTablet = false;
    bool fill = true;               // false: every load fails with "no fill"
    bool displayFails = false;      // true: every show fails to display
    double loadDelay = 0.5;
    double testAdDuration = 5;      // seconds of real time a full-screen test ad counts down
    bool closeItselfInWindow = true; // in the window too the ad closes itself; false waits for the panel's close button
    double revenuePerAd = 0.01;     // USD per impression
    std::string networkName = "Test Network";
    std::string platformName = "Local Mediation";  // the mediation platform's own name ("ad_platform")
    std::vector<AdRemoteVariable> remoteVariables;
};

class ConsentSettings : public Asset {
public:
    ConsentAnswer headlessAnswer = ConsentAnswer::Accept;
    double answerDelay = 0.2;
};

class AnalyticsSettings : public Asset {
public:
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double checkDelay = 0.3;
    std::string eventsFile = "analytics.jsonl";  // in the save folder
};

class RemoteConfigSettings : public Asset {
public:
    std::string valuesFile = "remoteconfig/defaults.json";  // in the data folder: the server's values
    std::string overrideFile = "remote-config.json";        // in the save folder, read in its place when present
    FetchMode fetchMode = FetchMode::Success;
    double fetchDelay = 0.5;
    double timeout = 5;  // a fetch in TimeOut mode ends unfinished after this long
};

class AttributionSettings : public Asset {
public:
    std::string appToken;
    std::string environment = "Sandbox";  // "Sandbox" or "Production"
    std::string recordsFile = "attribution.jsonl";  // in the save folder
    std::string mediationRevenueSource = "local_mediation";  // the SDK's source id for the mediation SDK's revenue
};

// The header-bidding SDK: the game's bidder ids (app id and slot UUIDs), the debug switch for its
// testing mode and logging, and how the stand-in answers.
class HeaderBiddingSettings : public Asset {
public:
    std::string appId;
    std::string bannerSlotId;
    std::string interstitialSlotId;
    std::string rewardedSlotId;
    bool debugMode = false;      // testing mode and the SDK's logging; shipped data leaves it off
    bool fill = true;            // false: every bid request fails
    double bidDelay = 0.3;
    bool neverInitializes = false;
    std::string responseParameterName = "local_bid_response";
    std::string errorParameterName = "local_bid_error";
};

// The cross-promotion view.
class CrossPromoSettings : public Asset {
public:
    std::string title = "Another game";  // what the stand-in's box names
};

// The publisher SDK's reports.
class PublisherSettings : public Asset {
public:
    std::string recordsFile = "publisher.jsonl";  // in the save folder
};

class SocialSdkSettings : public Asset {
public:
    std::string appId;
    bool initializeFails = false;
    double initializeDelay = 0.2;
};

class StoreReviewSettings : public Asset {
public:
    bool requestFails = false;
    bool launchFails = false;
    double delay = 0.3;
    double panelDuration = 3;  // seconds the window's small review panel stays up
};

// How the HTTP stand-in fails every request ("None": it answers).
enum class HttpFailure : int { None = 0, Connection = 1, Protocol = 2, DataProcessing = 3 };

// One answer the HTTP stand-in serves for a path (and, when not empty, that exact query).
struct HttpCannedReply {
    std::string path;
    std::string query;
    int status = 200;
    std::string body;
};

class HttpSettings : public Asset {
public:
    double delay = 0.3;
    HttpFailure failure = HttpFailure::None;
    int zoneOffsetMinutes = 0;  // the world clock's place, minutes east of UTC (-840 to 840)
    std::vector<HttpCannedReply> cannedReplies;
};

// The headless-run switches of the command line, as text ("" leaves the setting alone):
// consent "accept" | "decline" | "open"; ad fill "on" | "off"; remote config "ok" | "fail" |
// "timeout"; analytics "available" or one of the dependency statuses ("missing", "disabled"...).
struct PlatformSwitches {
    std::string consent;
    std::string adFill;
    std::string remoteConfig;
    std::string analytics;
};

// The switches in force for the stand-ins made from now on (process-wide).
struct PlatformOverrides {
    std::optional<ConsentAnswer> consent;
    std::optional<bool> adFill;
    std::optional<FetchMode> remoteConfig;
    std::optional<DependencyStatus> analytics;

    static PlatformOverrides& Current();
};

// Checks the switches and puts them in force for the stand-ins made afterwards; false with a
// message naming the bad switch (nothing changes then).
bool ApplyPlatformSwitches(const PlatformSwitches& switches, std::string& error);

}  // namespace engine

#include "engine/platform/PlatformSettings.h"

#include "engine/data/Registry.h"

namespace engine {

// The switch has no default case, which lets a compiler warn when an enumerator is added without a
// name here.
const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a number outside the enum, for example 9 cast to DependencyStatus; the
    // caller still gets a usable string and not null.
    return "UnavailableOther";
}

PlatformOverrides& PlatformOverrides::Current() {
    // Built on the first call, so it is ready even when asked for during static initialisation,
    // and it lives until the process ends. Callers get a reference to the one shared object, so a
    // write through it is seen by later readers.
    static PlatformOverrides overrides;
    return overrides;
}

bool ApplyPlatformSwitches(const PlatformSwitches& s, std::string& error) {
    // Works on a copy that starts from the switches already in force. A second call that gives
    // just ad fill therefore keeps a consent answer set by the first call; an empty text does not
    // reset anything.
    PlatformOverrides o = PlatformOverrides::Current();
    if (!s.consent.empty()) {
        // Matching is exact and case-sensitive, so "Accept" is refused. In the refusal below, the
        // assignment binds tighter than the comma: error is filled first and false is what gets
        // returned.
        if (s.consent == "accept") o.consent = ConsentAnswer::Accept;
        else if (s.consent == "decline") o.consent = ConsentAnswer::Decline;
        else if (s.consent == "open") o.consent = ConsentAnswer::LeaveOpen;
        else return error = "--consent takes accept, decline or open", false;
    }
    if (!s.adFill.empty()) {
        // Both words leave the optional filled: "off" stores false, which differs from no switch
        // at all, where the asset's own fill value stands.
        if (s.adFill == "on") o.adFill = true;
        else if (s.adFill == "off") o.adFill = false;
        else return error = "--ad-fill takes on or off", false;
    }
    if (!s.remoteConfig.empty()) {
        // The words differ from the enumerator names that assets use: "ok" here is Success there,
        // and "fail" is Failure.
        if (s.remoteConfig == "ok") o.remoteConfig = FetchMode::Success;
        else if (s.remoteConfig == "fail") o.remoteConfig = FetchMode::Failure;
        else if (s.remoteConfig == "timeout") o.remoteConfig = FetchMode::TimeOut;
        else return error = "--remote-config takes ok, fail or timeout", false;
    }
    if (!s.analytics.empty()) {
        // The table is static, so it is built once. A new DependencyStatus needs a row here, a
        // case in DependencyStatusName and an entry in the registered enum.
        static const std::pair<const char*, DependencyStatus> names[] = {
            {"available", DependencyStatus::Available},
            {"disabled", DependencyStatus::UnavailableDisabled},
            {"invalid", DependencyStatus::UnavailableInvalid},
            {"missing", DependencyStatus::UnavailableMissing},
            {"permission", DependencyStatus::UnavailablePermission},
            {"update-required", DependencyStatus::UnavailableUpdateRequired},
            {"updating", DependencyStatus::UnavailableUpdating},
            {"other", DependencyStatus::UnavailableOther},
        };
        // A separate flag is needed because o.analytics may already hold a status from an earlier
        // call, so its being filled would not prove that this text matched.
        bool found = false;
        // Compares contents, since s.analytics is a std::string. The loop runs on after a hit,
        // which is harmless as the names are distinct.
        for (auto& [name, status] : names)
            if (s.analytics == name) o.analytics = status, found = true;
        if (!found)
            return error = "--analytics takes available, disabled, invalid, missing, permission, update-required, updating or other",
                   false;
    }
    // The single write to the shared object, reached once every given switch has passed. With
    // consent "decline" and analytics "bogus", the copy takes Decline, the analytics check returns
    // false and the overrides in force stay as they were.
    PlatformOverrides::Current() = o;
    return true;
}

// A plain value type with no Asset base: it exists as an element of AdSdkSettings::remoteVariables
// and is not loaded by itself.
ENGINE_REGISTER(AdRemoteVariable) {
    type.Name("Platform.AdRemoteVariable").Field("name", &AdRemoteVariable::name).Field("value", &AdRemoteVariable::value);
}

ENGINE_REGISTER(AdSdkSettings) {
    // The numbers repeat the enumerators' values in the header; if the two drift apart, a name in
    // data would select another state.
    Registry::DefineEnum<ConsentDialogState>("Platform.ConsentDialogState",
                                             {{"Undetermined", 0}, {"Applies", 1}, {"DoesNotApply", 2}});
    type.Name("Platform.AdSdkSettings")
        .Base<Asset>()
        .Field("sdkKey", &AdSdkSettings::sdkKey, "the ad mediation SDK key")
        .Field("rewardedAdUnitId", &AdSdkSettings::rewardedAdUnitId)
        .Field("interstitialAdUnitId", &AdSdkSettings::interstitialAdUnitId)
        .Field("bannerAdUnitId", &AdSdkSettings::bannerAdUnitId)
        .Field("consentDialogState", &AdSdkSettings::consentDialogState, "what the SDK's configuration reports")
        .Field("initializeDelay", &AdSdkSettings::initializeDelay, "seconds of real time")
        .Field("neverInitializes", &AdSdkSettings::neverInitializes)
        .Field("isTablet", &AdSdkSettings::isTablet)
        .Field("fill", &AdSdkSettings::fill, "false: every load fails with no fill")
        .Field("displayFails", &AdSdkSettings::displayFails)
        .Field("loadDelay", &AdSdkSettings::loadDelay, "seconds of real time")
        .Field("testAdDuration", &AdSdkSettings::testAdDuration, "seconds of real time")
        .Field("closeItselfInWindow", &AdSdkSettings::closeItselfInWindow)
        .Field("revenuePerAd", &AdSdkSettings::revenuePerAd, "USD")
        .Field("networkName", &AdSdkSettings::networkName)
        .Field("platformName", &AdSdkSettings::platformName, "the mediation platform's name in revenue records")
        .Field("remoteVariables", &AdSdkSettings::remoteVariables);
}

ENGINE_REGISTER(ConsentSettings) {
    // Decline is 1 in both places, here and in the header. The command line spells the third
    // answer "open", while data uses LeaveOpen.
    Registry::DefineEnum<ConsentAnswer>("Platform.ConsentAnswer", {{"Accept", 0}, {"Decline", 1}, {"LeaveOpen", 2}});
    type.Name("Platform.ConsentSettings")
        .Base<Asset>()
        .Field("headlessAnswer", &ConsentSettings::headlessAnswer)
        .Field("answerDelay", &ConsentSettings::answerDelay, "seconds of real time");
}

ENGINE_REGISTER(AnalyticsSettings) {
    // Lists all eight statuses, 0 to 7, in the header's order. The dependencyStatus loaded from
    // data gives way to the analytics switch when one was given.
    Registry::DefineEnum<DependencyStatus>("Platform.DependencyStatus",
                                           {{"Available", 0}, {"UnavailableDisabled", 1}, {"UnavailableInvalid", 2},
                                            {"UnavailableMissing", 3}, {"UnavailablePermission", 4},
                                            {"UnavailableUpdateRequired", 5}, {"UnavailableUpdating", 6},
                                            {"UnavailableOther", 7}});
    type.Name("Platform.AnalyticsSettings")
        .Base<Asset>()
        .Field("dependencyStatus", &AnalyticsSettings::dependencyStatus)
        .Field("checkDelay", &AnalyticsSettings::checkDelay, "seconds of real time")
        .Field("eventsFile", &AnalyticsSettings::eventsFile, "in the save folder");
}

ENGINE_REGISTER(RemoteConfigSettings) {
    // TimeOut is a mode of its own beside Failure: a fetch in that mode ends after the timeout
    // field's seconds, 5 by default, and not after fetchDelay.
    Registry::DefineEnum<FetchMode>("Platform.FetchMode", {{"Success", 0}, {"Failure", 1}, {"TimeOut", 2}});
    type.Name("Platform.RemoteConfigSettings")
        .Base<Asset>()
        .Field("valuesFile", &RemoteConfigSettings::valuesFile, "in the data folder")
        .Field("overrideFile", &RemoteConfigSettings::overrideFile, "in the save folder")
        .Field("fetchMode", &RemoteConfigSettings::fetchMode)
        .Field("fetchDelay", &RemoteConfigSettings::fetchDelay, "seconds of real time")
        .Field("timeout", &RemoteConfigSettings::timeout, "seconds of real time");
}

ENGINE_REGISTER(AttributionSettings) {
    // The environment is registered as text and not as an enum, so its two accepted spellings are
    // held by the description alone.
    type.Name("Platform.AttributionSettings")
        .Base<Asset>()
        .Field("appToken", &AttributionSettings::appToken)
        .Field("environment", &AttributionSettings::environment, "Sandbox or Production")
        .Field("recordsFile", &AttributionSettings::recordsFile, "in the save folder")
        .Field("mediationRevenueSource", &AttributionSettings::mediationRevenueSource,
               "the source id of ad revenue paid through the mediation SDK");
}

ENGINE_REGISTER(HeaderBiddingSettings) {
    using S = HeaderBiddingSettings;
    // This fill is separate from the one in AdSdkSettings, so data can let ads load while bids
    // fail; the ad-fill switch sets both alike.
    type.Name("Platform.HeaderBiddingSettings")
        .Base<Asset>()
        .Field("appId", &S::appId, "the bidder's app id")
        .Field("bannerSlotId", &S::bannerSlotId, "UUID")
        .Field("interstitialSlotId", &S::interstitialSlotId, "UUID")
        .Field("rewardedSlotId", &S::rewardedSlotId, "UUID")
        .Field("debugMode", &S::debugMode, "testing mode and the SDK's logging; off in shipped data")
        .Field("fill", &S::fill, "false: every bid request fails")
        .Field("bidDelay", &S::bidDelay, "seconds of real time")
        .Field("neverInitializes", &S::neverInitializes)
        .Field("responseParameterName", &S::responseParameterName, "the mediation SDK's extra parameter for a bid")
        .Field("errorParameterName", &S::errorParameterName, "the mediation SDK's extra parameter for a bid error");
}

ENGINE_REGISTER(CrossPromoSettings) {
    type.Name("Platform.CrossPromoSettings").Base<Asset>().Field("title", &CrossPromoSettings::title, "the promoted game");
}

ENGINE_REGISTER(PublisherSettings) {
    type.Name("Platform.PublisherSettings")
        .Base<Asset>()
        .Field("recordsFile", &PublisherSettings::recordsFile, "in the save folder");
}

ENGINE_REGISTER(SocialSdkSettings) {
    // The delay defaults to 0.2 seconds and initializeFails to false, so an asset that sets
    // neither describes a start-up that succeeds.
    type.Name("Platform.SocialSdkSettings")
        .Base<Asset>()
        .Field("appId", &SocialSdkSettings::appId)
        .Field("initializeFails", &SocialSdkSettings::initializeFails)
        .Field("initializeDelay", &SocialSdkSettings::initializeDelay, "seconds of real time");
}

ENGINE_REGISTER(StoreReviewSettings) {
    type.Name("Platform.StoreReviewSettings")
        .Base<Asset>()
        .Field("requestFails", &StoreReviewSettings::requestFails)
        .Field("launchFails", &StoreReviewSettings::launchFails)
        .Field("delay", &StoreReviewSettings::delay, "seconds of real time")
        .Field("panelDuration", &StoreReviewSettings::panelDuration, "seconds of real time");
}

ENGINE_REGISTER(HttpCannedReply) {
    // Like AdRemoteVariable this has no Asset base; it is the element type of
    // HttpSettings::cannedReplies. A reply that leaves out status keeps 200, the member's default.
    type.Name("Platform.HttpCannedReply")
        .Field("path", &HttpCannedReply::path, "the request's path, e.g. /lookup")
        .Field("query", &HttpCannedReply::query, "empty: any query; else the exact query text")
        .Field("status", &HttpCannedReply::status, "HTTP status of the answer")
        .Field("body", &HttpCannedReply::body);
}

ENGINE_REGISTER(HttpSettings) {
    // None is 0 and the member's default, so requests are answered unless the data picks one of
    // the three failures.
    Registry::DefineEnum<HttpFailure>("Platform.HttpFailure",
                                      {{"None", 0}, {"Connection", 1}, {"Protocol", 2}, {"DataProcessing", 3}});
    // The zone offset is in minutes so that part-hour zones fit: 330 means 5 hours 30 minutes east
    // of UTC, and the range of -840 to 840 is 14 hours either way.
    type.Name("Platform.HttpSettings")
        .Base<Asset>()
        .Field("delay", &HttpSettings::delay, "seconds of real time before an answer")
        .Field("failure", &HttpSettings::failure, "every request fails this way; None answers")
        .Field("zoneOffsetMinutes", &HttpSettings::zoneOffsetMinutes,
               "the world clock's zone, minutes east of UTC, for /api/ip")
        .Field("cannedReplies", &HttpSettings::cannedReplies, "answers by path, ahead of the clock answer");
}

}  // namespace engine

/*
 * Holds back the attribution SDK until its conditions are met. InitAttribution is reached when the
 * mediation SDK is up or when a tracking answer comes in; it stores the token and calls TryStart,
 * which consent updates call again. Until the start succeeds, waitingForConsent and pendingToken
 * keep the request open. Once it has succeeded, the static IsInitialized turns further requests
 * away.
 */
#include "services/ads/AttributionManager.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformIds.h"
#include "engine/prefs/PlayerPrefs.h"

bool AttributionManager::IsInitialized = false;

void AttributionManager::Awake() {
    IsInitialized = false;  // per launch (tests launch more than once per process)
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    if (!sdk) {
        engine::Log::Error("Attribution: no ad mediation SDK to wait for; attribution stays off.");
        return;
    }
    // The mediation SDK may have finished before this component woke, and its event would then not
    // be waited for in vain: that case goes straight on, the other subscribes.
    if (sdk->IsInitialized()) InitAttribution(appTokenAndroid);
    else sdk->Initialized.AddListener(this, &AttributionManager::OnAdSdkInitialized);
}

void AttributionManager::OnAdSdkInitialized(engine::AdSdkConfiguration) {
    // A one-time listener: it removes itself so a repeated report does not ask again.
    if (engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current())
        sdk->Initialized.RemoveListener(this, &AttributionManager::OnAdSdkInitialized);
    InitAttribution(appTokenAndroid);
}

void AttributionManager::InitAttribution(const std::string& token) {
    // After a start, a later token is ignored. Before it, the later token replaces the earlier: if
    // the Android token is waiting and a tracking answer arrives, the start uses the iOS one.
    if (IsInitialized) return;
    pendingToken = token;
    waitingForConsent = true;
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    // InitAttribution can run more than once while waiting; the flag keeps the consent listener
    // from being added a second time.
    if (consent && !listeningToConsent) {
        consent->AdConsentUpdated.AddListener(this, &AttributionManager::OnAdConsentUpdated);
        listeningToConsent = true;
    }
    TryStart();
}

void AttributionManager::OnAdConsentUpdated() { TryStart(); }

void AttributionManager::TryStart() {
    // Consent updates keep coming after the start, and this makes them do nothing.
    if (IsInitialized || !waitingForConsent) return;
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    // Asked before the granted check, so an unanswered question is logged as waiting and not as a
    // refusal. Both returns leave waitingForConsent set, so the next consent update tries again.
    if (consent && !consent->IsConsentKnown()) {
        engine::Log::Info("Attribution: waiting for the player's consent before starting.");
        return;
    }
    if (consent && !consent->IsAdConsentGranted()) {
        engine::Log::Info("Attribution: not started, the player declined consent.");
        return;
    }
    engine::AttributionSdk* sdk = engine::AttributionSdk::Current();
    // The request stays open here as well: a later consent update looks for the SDK again.
    if (!sdk) {
        engine::Log::Error("Attribution: no attribution SDK; attribution stays off.");
        return;
    }
    engine::AttributionConfig config;
    config.appToken = pendingToken;
    config.environment = attributionEnv;
    config.logLevel = attributionLogLvl;
    config.sendInBackground = true;
    sdk->Start(config);
    // The request is closed only after Start has been called, as each earlier return must leave it
    // open for another try.
    waitingForConsent = false;
    IsInitialized = true;
    engine::Log::Info("Attribution: started with app token " + engine::RedactId(pendingToken) + ".");
}

void AttributionManager::ATTRequest() {
    const engine::AttributionSdk* sdk = engine::AttributionSdk::Current();
    engine::Log::Info("Attribution: tracking authorization status " +
                      std::to_string(sdk ? sdk->TrackingAuthorizationStatus() : -1) + ".");
}

void AttributionManager::OnTrackingAuthorization(int status) {
    // The status only selects the log line. Whatever it is, the prompt is saved as handled and the
    // request goes on to the consent checks in TryStart.
    switch (status) {
        case 0: engine::Log::Info("Attribution: the player has not answered the tracking request yet."); break;
        case 1: engine::Log::Info("Attribution: tracking is restricted on this device."); break;
        case 2: engine::Log::Info("Attribution: the player denied tracking."); break;
        case 3: engine::Log::Info("Attribution: the player approved tracking."); break;
        default: engine::Log::Info("Attribution: unknown tracking authorization status " + std::to_string(status) + "."); break;
    }
    engine::PlayerPrefs::SetInt(kTrackingPromptKey, 1);
    InitAttribution(appTokenIOS);
}

ENGINE_REGISTER(AttributionManager) {
    engine::Registry::DefineEnum<engine::AttributionEnvironment>("AttributionEnvironment",
                                                                 {{"Sandbox", 0}, {"Production", 1}});
    engine::Registry::DefineEnum<engine::AttributionLogLevel>(
        "AttributionLogLevel",
        {{"Verbose", 0}, {"Debug", 1}, {"Info", 2}, {"Warn", 3}, {"Error", 4}, {"Assert", 5}, {"Suppress", 6}});
    type.Name("AttributionManager")
        .Base<engine::Component>()
        .Field("appTokenAndroid", &AttributionManager::appTokenAndroid, "attribution app token, Android")
        .Field("appTokenIOS", &AttributionManager::appTokenIOS, "attribution app token, iOS")
        .Field("attributionEnv", &AttributionManager::attributionEnv, "Sandbox or Production")
        .Field("attributionLogLvl", &AttributionManager::attributionLogLvl, "the attribution SDK's log level")
        .Method("ATTRequest", &AttributionManager::ATTRequest);
}

#pragma once
// AttributionManager: starts the attribution SDK once the ad mediation SDK is up and the player's
// consent is known, and never while the player has declined: attribution carries personal data,
// so it waits for the answer (or for consent not applying) and starts the first time consent is
// granted, even if that comes later from the settings. It starts once per process. One of the
// start-up objects; the app tokens are data (the start-up template), never constants in code.

#include <string>

#include "engine/core/Component.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/AttributionSdk.h"

class AttributionManager : public engine::Component {
public:
    static constexpr const char* kTrackingPromptKey = "ATT_Prompt";

    std::string appTokenAndroid;
    std::string appTokenIOS;
    engine::AttributionEnvironment attributionEnv = engine::AttributionEnvironment::Production;
    engine::AttributionLogLevel attributionLogLvl = engine::AttributionLogLevel::Verbose;

    // Attribution has been started.
    static bool IsInitialized;

    void Awake() override;

    // Starts attribution with `token` once consent allows it (at once when it already does).
    void InitAttribution(const std::string& token);
    // Logs the device's tracking-authorization status (-1: this platform has none).
    void ATTRequest();
    // Handles a tracking-authorization answer (0 not answered, 1 restricted, 2 denied,
    // 3 approved): logs it, saves that it was handled and starts attribution with the iOS token.
    void OnTrackingAuthorization(int status);

private:
    void OnAdSdkInitialized(engine::AdSdkConfiguration configuration);
    void OnAdConsentUpdated();
    void TryStart();

    std::string pendingToken;
    bool waitingForConsent = false;
    bool listeningToConsent = false;
};

#pragma once
// AdSdkInitializer: starts the ad mediation SDK at launch with the game's key and ad unit ids and
// the player's installation id, and once the SDK is up hands its consent dialog state to the
// publisher's consent module, then keeps the SDK's user-consent flag in step with every consent
// answer for the rest of the process. One of the start-up objects that live as long as the
// process. The key and the ids are data (the start-up template), never constants in code, and the
// log shows at most their last four characters.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/AdMediationSdk.h"

class AdSdkInitializer : public engine::Component {
public:
    // Ad unit ids (16 lowercase hex digits each), per store.
    std::string rewardedAdUnitAndroid;
    std::string rewardedAdUnitiOS;
    std::string interstitialAdUnitAndroid;
    std::string interstitialAdUnitiOS;
    std::string bannerAdUnitAndroid;
    std::string bannerAdUnitiOS;
    // The mediation SDK key (86 letters, digits, "-" and "_").
    std::string sdkKey;

    // Starts the SDK.
    void Start() override;

    // The six ids in the order the SDK is started with.
    std::vector<std::string> AdUnitIds() const;
    // The SDK reported its start: hands over consent when it really is initialised.
    void OnAdSdkInitialized(engine::AdSdkConfiguration configuration);

private:
    engine::Routine InitializingGDPR(engine::ConsentDialogState state);
    void OnAdConsentUpdated();

    bool consentHandlerAttached = false;
};

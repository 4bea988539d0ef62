#pragma once
// OrlumAdsManager: the game's single door to advertising. It starts the ad formats once the ad
// mediation SDK and remote config are both ready, shows and hides the banner, and owns the ads
// setting (ads on or off, saved under "ads_state"). Rewarded ads are always offered; the banner
// obeys the ads setting and remote config's "bannersEnabled".
//
// One of the start-up objects that live as long as the process: the first instance created
// becomes `Instance` and a later one never replaces it. Ad unit ids come from the start-up
// AdSdkInitializer, the one place they are set. Main thread only: the SDK calls back on it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class AdSdkInitializer;

class OrlumAdsManager : public engine::Component {
public:
    // The shared instance: the first one created; null until then and once it is destroyed.
    static engine::Handle<OrlumAdsManager> Instance;

    // The ads setting: interstitials, the banner and the cross-promotion view obey it.
    bool allowInterstitials = true;
    // Preference key of the ads setting (int, 1 = ads on, absent = on).
    std::string activationKey = "ads_state";
    // The start-up object holding the ad unit ids; found among the start-up objects when unset.
    engine::Handle<AdSdkInitializer> adSdkInitializer;

    // Start conditions: remote config has answered, the ad SDK is initialised.
    bool remoteConfigsInitialized = false;
    bool adSdkInitialized = false;
    // The banner may be shown (remote "bannersEnabled").
    bool bannersEnabled = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows the banner at the bottom centre while ads are on and banners are enabled.
    void ShowBanner();
    // Hides the banner when banners are enabled.
    void HideBanner();

    // The ads setting; `save` stores it under activationKey.
    void SetAllowInterstitials(bool state, bool save);
    void SetAllowInterstitials(bool state) { SetAllowInterstitials(state, true); }
    bool GetAllowInterstitials() const { return allowInterstitials; }

    // The configured ad unit ids (of the platform built).
    std::string RewardedAdUnit() const;
    std::string InterstitialAdUnit() const;
    std::string BannerAdUnit() const;

private:
    engine::Routine Starting();
    void OnRemoteConfigsFetched();
    void OnAdSdkInitialized();
    AdSdkInitializer* Initializer();

    bool isInstance = false;
};

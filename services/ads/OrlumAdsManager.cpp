#include "services/ads/OrlumAdsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/ads/AdSdkInitializer.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

engine::Handle<OrlumAdsManager> OrlumAdsManager::Instance;

void OrlumAdsManager::Awake() {
    if (!Instance) {
        Instance = this;
        isInstance = true;
        if (engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current()) {
            if (sdk->IsInitialized()) adSdkInitialized = true;
            else sdk->Initialized.AddListener([self = engine::Handle<OrlumAdsManager>(this)](engine::AdSdkConfiguration) {
                if (OrlumAdsManager* ads = self.Get()) ads->OnAdSdkInitialized();
            });
        }
    }
    // Every instance applies the saved setting, without saving it again.
    SetAllowInterstitials(engine::PlayerPrefs::GetInt(activationKey, 1) == 1, false);
}

void OrlumAdsManager::Start() { StartRoutine(Starting()); }

void OrlumAdsManager::OnDestroy() {
    if (isInstance && Instance.Get() == this) Instance = nullptr;
}

void OrlumAdsManager::OnAdSdkInitialized() { adSdkInitialized = true; }

engine::Routine OrlumAdsManager::Starting() {
    // The remote-config handler is a sibling start-up object; should it come later, wait for it.
    engine::WaitUntil handlerPlaced([] { return static_cast<bool>(RemoteConfigHandler::Instance); });
    co_await handlerPlaced;
    RemoteConfigHandler* handler = RemoteConfigHandler::Instance.Get();
    if (handler->configsInitialized) OnRemoteConfigsFetched();
    else handler->OnRemoteConfigsFetched.AddListener(this, &OrlumAdsManager::OnRemoteConfigsFetched);
}

void OrlumAdsManager::OnRemoteConfigsFetched() {
    RemoteConfigHandler* handler = RemoteConfigHandler::Instance.Get();
    if (!handler) return;
    bannersEnabled = handler->GetBool("bannersEnabled");
    remoteConfigsInitialized = true;
}

AdSdkInitializer* OrlumAdsManager::Initializer() {
    if (AdSdkInitializer* initializer = adSdkInitializer.Get()) return initializer;
    if (engine::World* world = engine::World::Current())
        adSdkInitializer = world->FindObjectOfType<AdSdkInitializer>(true);
    return adSdkInitializer.Get();
}

// The desktop build stands in for the Android one, so it serves the Android ad units.
std::string OrlumAdsManager::RewardedAdUnit() const {
    AdSdkInitializer* initializer = const_cast<OrlumAdsManager*>(this)->Initializer();
    return initializer ? initializer->rewardedAdUnitAndroid : std::string();
}
std::string OrlumAdsManager::InterstitialAdUnit() const {
    AdSdkInitializer* initializer = const_cast<OrlumAdsManager*>(this)->Initializer();
    return initializer ? initializer->interstitialAdUnitAndroid : std::string();
}
std::string OrlumAdsManager::BannerAdUnit() const {
    AdSdkInitializer* initializer = const_cast<OrlumAdsManager*>(this)->Initializer();
    return initializer ? initializer->bannerAdUnitAndroid : std::string();
}

void OrlumAdsManager::ShowBanner() {
    if (!allowInterstitials || !bannersEnabled) return;
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    if (!sdk) return;
    const std::string unit = BannerAdUnit();
    sdk->CreateBanner(unit, engine::BannerPosition::BottomCenter);
    sdk->ShowBanner(unit);
}

void OrlumAdsManager::HideBanner() {
    if (!bannersEnabled) return;
    if (engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current()) sdk->HideBanner(BannerAdUnit());
}

void OrlumAdsManager::SetAllowInterstitials(bool state, bool save) {
    allowInterstitials = state;
    if (save) engine::PlayerPrefs::SetInt(activationKey, state ? 1 : 0);
    if (!state) HideBanner();
}

ENGINE_REGISTER(OrlumAdsManager) {
    type.Name("OrlumAdsManager")
        .Base<engine::Component>()
        .Field("activationKey", &OrlumAdsManager::activationKey, "preference key of the ads setting")
        .Field("adSdkInitializer", &OrlumAdsManager::adSdkInitializer, "the start-up object holding the ad unit ids")
        .Method("ShowBanner", &OrlumAdsManager::ShowBanner)
        .Method("HideBanner", &OrlumAdsManager::HideBanner);
}

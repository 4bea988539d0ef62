#pragma once
// OrlumAdsManager: the game's single door to advertising. It starts the ad formats once the ad
// mediation SDK and remote config are both ready, shows rewarded ads for named placements, shows
// interstitials only through the paced "alerted" flow, shows and hides the banner, the
// cross-promotion view and the ad-break panel, keeps the total play time that paces interstitials,
// reports ad revenue, and owns the ads setting (ads on or off, saved under "ads_state"). Rewarded
// ads are always offered, whatever that setting says; interstitials, the banner and the
// cross-promotion view obey it.
//
// Pacing of the alerted interstitial, per level scene: inactive (not a level, ads off, an ad on
// screen) -> counting (a hold of the level pauses it) -> alert fired (OnInterstitialAlert, the
// supply crate falls) -> displayed (DisplayAlertedInterstitial, then the countdown restarts) or
// aborted (OnInterstitialAlertAborted). While an ad is on screen the game's time scale is 0 under
// the arbiter's "ads" request.
//
// One of the start-up objects that live as long as the process: the first instance created
// becomes `Instance` and a later one never replaces it. Ad unit ids come from the start-up
// AdSdkInitializer, the one place they are set; the bidder's ids from its settings asset. Main
// thread only: the SDKs call back on it.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/HeaderBiddingSdk.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/panels/UIElement.h"

class AdSdkInitializer;
class LevelManager;

class OrlumAdsManager : public engine::Component {
public:
    // Raised with (placement, ad unit id).
    using AdTrackingEvent = engine::Event<std::string, std::string>;
    using Callback = std::function<void()>;

    // The shared instance: the first one created; null until then and once it is destroyed.
    static engine::Handle<OrlumAdsManager> Instance;

    // Shown when a rewarded ad is requested and none is ready, or one fails to display.
    engine::Handle<engine::UIElementGroup> adNotReadyUIEG;
    // The ad-break panel (may be absent).
    engine::Handle<engine::UIElementGroup> adBreakUIEG;
    // Writes the diagnostic lines that begin "AD TEST: ".
    bool logDebugs = false;
    // Starts the cross-promotion view at creation.
    bool enableCrossPromoAds = true;
    // A debug canvas hidden at creation.
    engine::Handle<engine::GameObject> crossPromoDebugCanvas;
    // Seconds before the interstitial at which the alert fires.
    int32_t intesrtitialAlertDuration = 5;
    // Set: a displayer (the supply crate) shows the due interstitial through DisplayAlertedInterstitial.
    bool alertedInterstitialRequireDisplayer = false;
    engine::Event<float> OnInterstitialAlert;  // the seconds left on the countdown
    engine::Event<> OnAlertedInterstitialShown;
    engine::Event<> OnInterstitialAlertAborted;

    // The ads setting.
    bool allowInterstitials = true;
    // Preference key of the ads setting (int, 1 = ads on, absent = on).
    std::string activationKey = "ads_state";
    // Game-clock seconds at which the last ad, interstitial and rewarded ad were hidden.
    float lastAdWatchedTime = 0;
    float lastInterWatchedTime = -1000;
    float lastRVWatchedTime = -1000;
    // Total play time in seconds over all launches (saved under "TotalTimeSinceFirstLaunch").
    float totalTimeSinceFirstLaunch = 0;
    // Game-clock second of the last play-time update.
    float lastTotalTimeSavedTime = 0;
    // The first interstitial load goes through header bidding.
    bool isInterstitialFirstLoad = true;
    engine::BidRequestId bidBannerRequest = 0;
    engine::BidRequestId bidInterstitialRequest = 0;
    bool remoteConfigsInitialized = false;
    bool adSdkInitialized = false;
    // The level hub of the current level scene.
    engine::Handle<LevelManager> levelManager;
    float interstitialTimer = 0;
    float interstitialStartTime = 170;
    bool bannersEnabled = false;

    engine::Event<> OnAttemptingToDisplayRV;
    engine::Event<> OnFinishedAttemptingToDisplayRV;
    engine::Event<> OnRVHidden;
    bool attemptingToDisplayRV = false;
    int32_t retryAttemptRewarded = 0;
    Callback onRewardReceived, onRewardedFailed, onRewardedHidden, onRewardedNotAvailable;
    engine::RoutineHandle reloadingRewardedEnum;

    engine::Event<> OnInterHidden;
    engine::Event<> OnInterFailedToDisplay;
    int32_t retryAttemptInterstitial = 0;
    Callback onInterstitialDisplayed, onInterstitialFailed, onInterstitialHidden;
    engine::RoutineHandle reloadingInterstitialEnum;

    float alertedInterstitialCountdown = 0;
    bool alertedInterstitialActive = false;
    bool alertedInterstitialPaused = false;
    bool interstitialAlertFired = false;
    std::string currentAdPlacement;

    AdTrackingEvent RewardedAd;
    AdTrackingEvent InterstitialAd;

    // Where the ad unit ids come from; found among the loaded objects when unset.
    engine::Handle<AdSdkInitializer> adSdkInitializer;
    // The bidder's app id and slot ids.
    engine::Handle<engine::HeaderBiddingSettings> bidderSettings;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Rewarded request: shown under "rewarded-" + source when one is ready, else the not-ready
    // panel and OnAdNotAvailable at once.
    void ShowRewardedAd(const std::string& source, Callback onCollectReward = {}, Callback onFailed = {},
                        Callback OnHidden = {}, Callback OnAdNotAvailable = {});
    // Interstitial request: only "alerted" is ever shown; true when one went to the SDK.
    bool ShowInterstitialAd(const std::string& source, bool ignoreConditions, Callback OnDisplayed = {},
                            Callback OnFailed = {}, Callback OnHidden = {}, Callback OnAdNotAvailable = {});
    // Shows the due alerted interstitial (an Active run and a fired alert); true when one went to the SDK.
    bool DisplayAlertedInterstitial();
    void ResetAlertedInterstitialTimer();
    // Adds time to the countdown and cancels a fired alert.
    void IncreaseAlertedInterstitialTimer(float time);
    // Cancels a fired alert.
    void AportInterstitialAlertIfFired();
    void UpdateTotalTimeSinceFirstLaunch();

    void ShowBanner();
    void HideBanner();
    // The cross-promotion view, at screen percentages (only while ads are on).
    void ShowCrossPromoAd(float xPercent, float yPercent, float wPercent, float hPercent, float rDegrees);
    void HideCrossPromoAd();
    void SetAdBreakVisibility(bool state);

    void SetAllowInterstitials(bool state, bool save);
    void SetAllowInterstitials(bool state) { SetAllowInterstitials(state, true); }
    bool GetAllowInterstitials() const { return allowInterstitials; }

    bool AttemptingToDisplayRV() const { return attemptingToDisplayRV; }
    void AttemptingToDisplayRV(bool value);
    bool IsAttemptingToDisplayRV() const { return attemptingToDisplayRV; }
    void SetLastAdWatchedTime(float time, bool rv);

    std::string RewardedAdUnit() const;
    std::string InterstitialAdUnit() const;
    std::string BannerAdUnit() const;

    // The delay before the next load after `retries` failures in a row: 2^min(6, retries) seconds.
    static float RetryDelay(int retries);

private:
    engine::Routine Starting();
    void OnRemoteConfigsFetched();
    void InitializeAdFormats();
    void OnSceneLoaded(engine::Scene scene);
    void AttachLevelManager(LevelManager* hub);
    void DetachLevelManager();
    void OnLevelHold();
    void OnLevelUnhold();
    void OnApplicationFocus(bool hasFocus);
    void StartHeaderBidding();
    void OnConsentClosed();
    bool IsRunActive() const;
    bool InLevelScene() const;
    void DebugLog(const std::string& line) const;
    AdSdkInitializer* Initializer() const;
    engine::AdMediationSdk* Sdk() const { return engine::AdMediationSdk::Current(); }

    void LoadRewardedAd();
    void LoadInterstitial();
    engine::Routine Reload(bool rewarded, float delay);
    void ScheduleReload(bool rewarded);
    void OnRevenuePaid(const std::string& adUnitId, const engine::AdInfo& info);

    void OnRewardedLoaded(std::string adUnitId, engine::AdInfo info);
    void OnRewardedLoadFailed(std::string adUnitId, engine::AdError error);
    void OnRewardedDisplayed(std::string adUnitId, engine::AdInfo info);
    void OnRewardedClicked(std::string adUnitId, engine::AdInfo info);
    void OnRewardedRevenuePaid(std::string adUnitId, engine::AdInfo info);
    void OnRewardedHidden(std::string adUnitId, engine::AdInfo info);
    void OnRewardedDisplayFailed(std::string adUnitId, engine::AdError error, engine::AdInfo info);
    void OnRewardReceivedEvent(std::string adUnitId, engine::AdReward reward, engine::AdInfo info);

    void OnInterstitialLoaded(std::string adUnitId, engine::AdInfo info);
    void OnInterstitialLoadFailed(std::string adUnitId, engine::AdError error);
    void OnInterstitialDisplayed(std::string adUnitId, engine::AdInfo info);
    void OnInterstitialClicked(std::string adUnitId, engine::AdInfo info);
    void OnInterstitialHidden(std::string adUnitId, engine::AdInfo info);
    void OnInterstitialDisplayFailed(std::string adUnitId, engine::AdError error, engine::AdInfo info);
    void OnInterstitialRevenuePaid(std::string adUnitId, engine::AdInfo info);
    void OnBannerRevenuePaid(std::string adUnitId, engine::AdInfo info);

    bool isInstance = false;
    bool formatsInitialized = false;
    bool biddingStarted = false;
    engine::ListenerId sceneLoadedListener = 0;
    engine::ListenerId focusListener = 0;
    engine::ListenerId consentListener = 0;
    engine::ListenerId holdListener = 0;
    engine::ListenerId unholdListener = 0;
};

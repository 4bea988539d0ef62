/*
 * Runs the game's ads: it loads and shows rewarded ads, interstitials and banners through the
 * mediation SDK, and reports shows and revenue to the publisher, analytics and attribution
 * services. Awake takes the single instance and restores saved state, then a start-up routine
 * waits for both the SDK and the remote config before it hooks up the ad events. From there the
 * SDK's events drive the work: a failed load schedules a retry, and a closed ad loads its
 * successor and restarts the pacing. Update counts down to the next interstitial, announces it
 * with an alert, and shows it only while a run is active. The countdown, the fired-alert flag and
 * the stored callbacks are shared by these paths, so the order in which they are changed matters.
 */
#include "services/ads/OrlumAdsManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/platform/AnalyticsBackEnd.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"
#include "services/ads/AdSdkInitializer.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

// Set by the first instance to wake and cleared by that same instance in OnDestroy. Handle-based,
// so code that reads it has to test it before use.
engine::Handle<OrlumAdsManager> OrlumAdsManager::Instance;

namespace {

// Preference holding the accumulated play time in seconds, as a float.
// UpdateTotalTimeSinceFirstLaunch writes it and Awake reads it back.
constexpr const char* kTotalTimeKey = "TotalTimeSinceFirstLaunch";
// The time scale set to 0 under this id when an ad is displayed is lifted by removing the control
// of the same id, so both calls have to use this constant.
constexpr const char* kTimeScaleId = "ads";
// The publisher's show reports name no network: none is known before the ad is on screen.
constexpr const char* kUnknownNetwork = "unknown";

// Builds the parameter list shared by the publisher reports that carry revenue. It returns a fresh
// vector, which lets the reward report append its own entry.
std::vector<engine::AnalyticsParameter> RevenueData(const engine::AdInfo& info) {
    return {engine::AnalyticsParameter::Double("Revenue", info.revenue)};
}

}  // namespace

// ---- creation and start-up ------------------------------------------------------------------

void OrlumAdsManager::Awake() {
    // Only the first instance claims the shared services. A later one skips this whole block, so
    // it gets no consent or SDK listeners and does not read the saved play time.
    if (!Instance) {
        Instance = this;
        isInstance = true;
        if (!bidderSettings) bidderSettings = engine::Resources::Load<engine::HeaderBiddingSettings>("Platform/HeaderBiddingSettings");
        // The bidder gets personal data only once the player's consent is known.
        if (engine::ConsentModule* consent = engine::ConsentModule::Current()) {
            // Closing the consent form triggers a load of both full-screen formats, separately
            // from the header bidding start below, which waits for consent to be known.
            consent->Closed.AddListener(this, &OrlumAdsManager::OnConsentClosed);
            if (consent->IsConsentKnown()) StartHeaderBidding();
            else
                consentListener = consent->AdConsentUpdated.AddListener([self = engine::Handle<OrlumAdsManager>(this)] {
                    // The listener holds a handle instead of a raw pointer, so an answer that
                    // arrives after this object is gone does nothing.
                    if (OrlumAdsManager* ads = self.Get()) ads->StartHeaderBidding();
                });
        } else {
            StartHeaderBidding();
        }
        // The SDK may have finished before this object woke. In that case no event is awaited and
        // the flag is set at once; otherwise Starting would wait for an event that had already
        // passed.
        if (engine::AdMediationSdk* sdk = Sdk()) {
            if (sdk->IsInitialized()) adSdkInitialized = true;
            else
                sdk->Initialized.AddListener([self = engine::Handle<OrlumAdsManager>(this)](engine::AdSdkConfiguration) {
                    if (OrlumAdsManager* ads = self.Get()) ads->adSdkInitialized = true;
                });
        }
        // Both values are needed before the first call of UpdateTotalTimeSinceFirstLaunch, which
        // adds the time since the last save. With 300 s stored and a clock at 2 s now, a call at
        // 14 s gives 312 s.
        totalTimeSinceFirstLaunch = engine::PlayerPrefs::GetFloat(kTotalTimeKey, 0);
        lastTotalTimeSavedTime = static_cast<float>(engine::Time::TimeAsDouble());
        if (enableCrossPromoAds)
            if (engine::CrossPromoView* view = engine::CrossPromoView::Current()) view->Start();
        if (engine::GameObject* canvas = crossPromoDebugCanvas.Get()) canvas->SetActive(false);
    }
    // Every instance applies the saved setting, without saving it again.
    SetAllowInterstitials(engine::PlayerPrefs::GetInt(activationKey, 1) == 1, false);
}

// Starts the bidder at most once. The started flag is set after the checks, so a call made while
// consent is still unknown leaves the way open for the later call from the consent listener.
void OrlumAdsManager::StartHeaderBidding() {
    if (biddingStarted) return;
    engine::HeaderBiddingSdk* bidder = engine::HeaderBiddingSdk::Current();
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    if (!bidder) return;
    if (consent && !consent->IsConsentKnown()) return;
    biddingStarted = true;
    // The listener has done its work once bidding starts. Zeroing the id marks it as gone, so
    // OnDestroy does not remove it a second time.
    if (consent && consentListener) {
        consent->AdConsentUpdated.RemoveListener(consentListener);
        consentListener = 0;
    }
    const engine::HeaderBiddingSettings* settings = bidderSettings.Get();
    // Without a consent module the player counts as having consented. With one, a known refusal
    // still starts the bidder, but with location and user consent both set to false.
    const bool consentGranted = !consent || consent->IsAdConsentGranted();
    engine::HeaderBiddingConfig config;
    config.appId = settings ? settings->appId : std::string();
    config.testing = settings && settings->debugMode;
    config.logging = settings && settings->debugMode;
    config.geoLocation = consentGranted;
    config.hasUserConsent = consentGranted;
    config.customRichMediaPolicy = true;
    if (engine::AdMediationSdk* sdk = Sdk()) config.mediationNetwork = sdk->PlatformName();
    config.richMediaVersions = {"1.0", "2.0", "3.0"};
    bidder->Initialize(config);
    DebugLog(std::string("AD TEST: header bidding initialised: ") + (bidder->IsInitialized() ? "True" : "False"));
}

// This can run before InitializeAdFormats, because the listener is added in Awake. Both load
// methods therefore check for the SDK themselves.
void OrlumAdsManager::OnConsentClosed() {
    LoadInterstitial();
    LoadRewardedAd();
}

// Listeners are added here and removed in OnDisable, so a disabled manager hears neither scene
// loads nor focus changes. If a level hub is still known from before, its hold events are attached
// again.
void OrlumAdsManager::OnEnable() {
    sceneLoadedListener = engine::SceneManager::sceneLoaded.AddListener(this, &OrlumAdsManager::OnSceneLoaded);
    focusListener = engine::Application::focusChanged.AddListener(this, &OrlumAdsManager::OnApplicationFocus);
    if (LevelManager* hub = levelManager.Get()) AttachLevelManager(hub);
}

void OrlumAdsManager::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(sceneLoadedListener);
    engine::Application::focusChanged.RemoveListener(focusListener);
    sceneLoadedListener = focusListener = 0;
    // This drops the listeners but keeps the levelManager handle, which is what lets OnEnable
    // attach to the same hub again.
    DetachLevelManager();
}

void OrlumAdsManager::OnDestroy() {
    if (engine::ConsentModule* consent = engine::ConsentModule::Installed(); consent && consentListener)
        consent->AdConsentUpdated.RemoveListener(consentListener);
    // An extra instance that is destroyed must not clear the handle of the one in charge, hence
    // both checks.
    if (isInstance && Instance.Get() == this) Instance = nullptr;
}

// Start-up runs as a routine because it has to wait across frames for the config handler, the
// config values and the ad SDK, which can become ready in different orders.
void OrlumAdsManager::Start() { StartRoutine(Starting()); }

engine::Routine OrlumAdsManager::Starting() {
    // The remote-config handler is a sibling start-up object; should it come later, wait for it.
    engine::WaitUntil handlerPlaced([] { return static_cast<bool>(RemoteConfigHandler::Instance); });
    co_await handlerPlaced;
    RemoteConfigHandler* handler = RemoteConfigHandler::Instance.Get();
    // The values may already have been fetched by now. The handler's flag decides between applying
    // them directly and waiting for the event, so neither order leaves the routine stuck.
    if (handler->configsInitialized) OnRemoteConfigsFetched();
    else handler->OnRemoteConfigsFetched.AddListener(this, &OrlumAdsManager::OnRemoteConfigsFetched);
    engine::Handle<OrlumAdsManager> self(this);
    // Waits for the two flags set by the SDK listener and by OnRemoteConfigsFetched. The condition
    // goes through a handle and ends the wait if the object has gone.
    engine::WaitUntil bothReady([self] {
        OrlumAdsManager* ads = self.Get();
        return !ads || (ads->adSdkInitialized && ads->remoteConfigsInitialized);
    });
    co_await bothReady;
    InitializeAdFormats();
}

// Applies the fetched values once; the flag set at its end turns repeated calls into no-ops. The
// start time and the timer have to be read before the countdown is reset, because the reset
// computes from them.
void OrlumAdsManager::OnRemoteConfigsFetched() {
    RemoteConfigHandler* handler = RemoteConfigHandler::Instance.Get();
    if (!handler || remoteConfigsInitialized) return;
    const bool interstitialsEnabled = handler->GetBool("interstitialsEnabled");
    interstitialStartTime = handler->GetFloat("interstitialStartTime");
    interstitialTimer = handler->GetFloat("interstitialTimer");
    bannersEnabled = handler->GetBool("bannersEnabled");
    // Remote config may switch ads off for this launch; the player's saved setting stays.
    if (!interstitialsEnabled && allowInterstitials) SetAllowInterstitials(false, false);
    // If the values arrive while a level is already open, pacing starts here, since OnSceneLoaded
    // ran with the earlier timings or not at all. In other scenes pacing stays off until a level
    // loads.
    if (allowInterstitials) {
        if (InLevelScene()) {
            alertedInterstitialActive = true;
            ResetAlertedInterstitialTimer();
        } else {
            alertedInterstitialActive = false;
        }
    }
    // Set last, because this flag releases the wait in Starting and by then all values must be in
    // place.
    remoteConfigsInitialized = true;
}

// Hooks up the SDK events and makes the first loads. The flag prevents a second set of listeners,
// which would run every handler twice; it is set only after an SDK has been found.
void OrlumAdsManager::InitializeAdFormats() {
    if (formatsInitialized) return;
    engine::AdMediationSdk* sdk = Sdk();
    if (!sdk) return;
    formatsInitialized = true;
    auto& r = sdk->rewarded;
    r.Loaded.AddListener(this, &OrlumAdsManager::OnRewardedLoaded);
    r.LoadFailed.AddListener(this, &OrlumAdsManager::OnRewardedLoadFailed);
    r.Displayed.AddListener(this, &OrlumAdsManager::OnRewardedDisplayed);
    r.Clicked.AddListener(this, &OrlumAdsManager::OnRewardedClicked);
    r.RevenuePaid.AddListener(this, &OrlumAdsManager::OnRewardedRevenuePaid);
    r.Hidden.AddListener(this, &OrlumAdsManager::OnRewardedHidden);
    r.DisplayFailed.AddListener(this, &OrlumAdsManager::OnRewardedDisplayFailed);
    r.ReceivedReward.AddListener(this, &OrlumAdsManager::OnRewardReceivedEvent);
    // Loading comes after the listeners are added, so the result of this first load, including a
    // failure that needs a retry, reaches the handlers. The interstitials below follow the same
    // order.
    LoadRewardedAd();
    auto& i = sdk->interstitial;
    i.Loaded.AddListener(this, &OrlumAdsManager::OnInterstitialLoaded);
    i.LoadFailed.AddListener(this, &OrlumAdsManager::OnInterstitialLoadFailed);
    i.Displayed.AddListener(this, &OrlumAdsManager::OnInterstitialDisplayed);
    i.Clicked.AddListener(this, &OrlumAdsManager::OnInterstitialClicked);
    i.Hidden.AddListener(this, &OrlumAdsManager::OnInterstitialHidden);
    i.DisplayFailed.AddListener(this, &OrlumAdsManager::OnInterstitialDisplayFailed);
    i.RevenuePaid.AddListener(this, &OrlumAdsManager::OnInterstitialRevenuePaid);
    LoadInterstitial();
    sdk->BannerRevenuePaid.AddListener(this, &OrlumAdsManager::OnBannerRevenuePaid);
}

// ---- scenes, the level hub, focus -----------------------------------------------------------

bool OrlumAdsManager::InLevelScene() const { return NorvoKit::ProgressManager::IsCurrentSceneALevel(); }

// Each level scene starts with a full countdown and with any hold from the previous level
// forgotten. Leaving for another scene only switches pacing off: an alert that has already fired
// runs out in Update, and is aborted there if no run is active.
void OrlumAdsManager::OnSceneLoaded(engine::Scene) {
    if (!allowInterstitials) return;
    if (InLevelScene()) {
        // The hub is looked up when the handle is empty, for example after the previous hub was
        // destroyed. Its static instance is tried first and the search through the world is the
        // fallback.
        if (!levelManager) {
            LevelManager* hub = LevelManager::Instance.Get();
            if (!hub)
                if (engine::World* world = engine::World::Current()) hub = world->FindObjectOfType<LevelManager>();
            if (hub) AttachLevelManager(hub);
        }
        alertedInterstitialActive = true;
        alertedInterstitialPaused = false;
        ResetAlertedInterstitialTimer();
    } else {
        alertedInterstitialActive = false;
    }
}

// Detaching first leaves one pair of listeners even when the same hub is attached twice; otherwise
// a hold would be handled more than once.
void OrlumAdsManager::AttachLevelManager(LevelManager* hub) {
    DetachLevelManager();
    levelManager = hub;
    holdListener = hub->OnLevelHold.AddListener([self = engine::Handle<OrlumAdsManager>(this)] {
        if (OrlumAdsManager* ads = self.Get()) ads->OnLevelHold();
    });
    unholdListener = hub->OnLevelUnhold.AddListener([self = engine::Handle<OrlumAdsManager>(this)] {
        if (OrlumAdsManager* ads = self.Get()) ads->OnLevelUnhold();
    });
}

// Removes the listeners only while the hub still exists, but clears the ids either way.
// levelManager itself is left as it is.
void OrlumAdsManager::DetachLevelManager() {
    if (LevelManager* hub = levelManager.Get()) {
        hub->OnLevelHold.RemoveListener(holdListener);
        hub->OnLevelUnhold.RemoveListener(unholdListener);
    }
    holdListener = unholdListener = 0;
}

// A hold freezes the countdown towards the next alert. It does not freeze an alert that has
// already fired, which Update keeps running down.
void OrlumAdsManager::OnLevelHold() { alertedInterstitialPaused = true; }
void OrlumAdsManager::OnLevelUnhold() { alertedInterstitialPaused = false; }

void OrlumAdsManager::OnApplicationFocus(bool hasFocus) {
    // The game may be closed while in the background, so the play time gained so far is saved as
    // soon as focus is lost.
    if (!hasFocus) UpdateTotalTimeSinceFirstLaunch();
}

// Without a hub the answer is false, so no alerted interstitial can be displayed outside a level
// run.
bool OrlumAdsManager::IsRunActive() const {
    LevelManager* hub = levelManager.Get();
    return hub && hub->GetRunState() == RunState::Active;
}

// ---- rewarded ads ---------------------------------------------------------------------------

void OrlumAdsManager::AttemptingToDisplayRV(bool value) {
    // The flag changes before the event, so listeners that look at it see the new state. The
    // finished event can come more than once for one request, for example when the ad is displayed
    // and again when it is hidden, so listeners must cope with repeats.
    attemptingToDisplayRV = value;
    if (value) OnAttemptingToDisplayRV.Invoke();
    else OnFinishedAttemptingToDisplayRV.Invoke();
}

void OrlumAdsManager::ShowRewardedAd(const std::string& source, Callback onCollectReward, Callback onFailed,
                                     Callback OnHidden, Callback OnAdNotAvailable) {
    // Raised before the readiness check, so an ad that is not ready produces the attempting and
    // finished events in one call.
    AttemptingToDisplayRV(true);
    currentAdPlacement = source;
    // The callbacks are members because the SDK's events arrive after this method returns. There
    // is a single set of them: a second request replaces the callbacks of the first, empty ones
    // included.
    onRewardReceived = std::move(onCollectReward);
    onRewardedFailed = std::move(onFailed);
    onRewardedHidden = std::move(OnHidden);
    onRewardedNotAvailable = std::move(OnAdNotAvailable);
    engine::AdMediationSdk* sdk = Sdk();
    const std::string unit = RewardedAdUnit();
    // A ready ad ends the attempt later, in the displayed or failed handler. If none is ready, the
    // attempt ends here, the panel is shown and the not-available callback runs.
    if (sdk && sdk->IsRewardedAdReady(unit)) {
        sdk->ShowRewardedAd(unit, "rewarded-" + source);
    } else {
        if (engine::UIElementGroup* panel = adNotReadyUIEG.Get()) panel->Show();
        AttemptingToDisplayRV(false);
        if (onRewardedNotAvailable) onRewardedNotAvailable();
        DebugLog("AD TEST: Rewarded video is not ready");
    }
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportRewardedVideo(engine::PublisherAdEvent::Show, source, kUnknownNetwork, {});
}

// A successful load resets the count, so the next failure starts again from the shortest delay.
void OrlumAdsManager::OnRewardedLoaded(std::string, engine::AdInfo) { retryAttemptRewarded = 0; }

void OrlumAdsManager::OnRewardedLoadFailed(std::string, engine::AdError) {
    // Counted before ScheduleReload, which derives the delay from this number: the first failure
    // waits 2 s, the second 4 s.
    ++retryAttemptRewarded;
    ScheduleReload(true);
    if (attemptingToDisplayRV) AttemptingToDisplayRV(false);
}

void OrlumAdsManager::OnRewardedDisplayed(std::string, engine::AdInfo info) {
    AttemptingToDisplayRV(false);
    // Game time stands still while the ad is on screen. OnRewardedHidden lifts this again under
    // the same id.
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    alertedInterstitialActive = false;
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportRewardedVideo(engine::PublisherAdEvent::Start, currentAdPlacement, info.networkName,
                                       RevenueData(info));
}

void OrlumAdsManager::OnRewardReceivedEvent(std::string adUnitId, engine::AdReward reward, engine::AdInfo info) {
    DebugLog("AD TEST: received reward!");
    // The reward is granted on this event and not when the ad closes, so the player's reward does
    // not depend on the hidden handler.
    if (onRewardReceived) onRewardReceived();
    RewardedAd.Invoke(currentAdPlacement, adUnitId);
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current()) {
        auto data = RevenueData(info);
        data.push_back(engine::AnalyticsParameter::Text("Reward", std::to_string(reward.amount) + " " + reward.label));
        publisher->ReportRewardedVideo(engine::PublisherAdEvent::Collect, currentAdPlacement, info.networkName, data);
    }
}

void OrlumAdsManager::OnRewardedClicked(std::string, engine::AdInfo info) {
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportRewardedVideo(engine::PublisherAdEvent::Click, currentAdPlacement, info.networkName,
                                       RevenueData(info));
}

void OrlumAdsManager::OnRewardedHidden(std::string, engine::AdInfo) {
    DebugLog("AD TEST: rewarded video hidden!");
    SetLastAdWatchedTime(static_cast<float>(engine::Time::TimeAsDouble()), true);
    // The next ad is requested as soon as this one closes, so that it has time to load before the
    // next request.
    LoadRewardedAd();
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    // A rewarded ad also restarts the interstitial countdown, so an interstitial does not follow
    // directly on it. An alert that had fired is aborted by the reset.
    ResetAlertedInterstitialTimer();
    // Pacing runs again only where it belongs: a rewarded ad closed on the home screen must not
    // start an interstitial alert there.
    alertedInterstitialActive = InLevelScene();
    AttemptingToDisplayRV(false);
    // The requester's own callback runs after pacing and time scale have been restored, and before
    // the general event.
    if (onRewardedHidden) onRewardedHidden();
    OnRVHidden.Invoke();
}

void OrlumAdsManager::OnRewardedDisplayFailed(std::string, engine::AdError, engine::AdInfo) {
    // The ad that failed is replaced at once by a new load. The player gets the same panel as when
    // no ad was ready, and the requester hears of it through onFailed.
    LoadRewardedAd();
    DebugLog("AD TEST: Failed to display rewarded video!");
    if (engine::UIElementGroup* panel = adNotReadyUIEG.Get()) panel->Show();
    AttemptingToDisplayRV(false);
    if (onRewardedFailed) onRewardedFailed();
}

void OrlumAdsManager::OnRewardedRevenuePaid(std::string adUnitId, engine::AdInfo info) {
    DebugLog(engine::Format(engine::Culture::Invariant, "AD TEST: rewarded video ad revenue paid! {0}", info.revenue));
    OnRevenuePaid(adUnitId, info);
}

// ---- interstitials --------------------------------------------------------------------------

bool OrlumAdsManager::ShowInterstitialAd(const std::string& source, bool ignoreConditions, Callback OnDisplayed,
                                         Callback OnFailed, Callback OnHidden, Callback OnAdNotAvailable) {
    // These two early returns run no callback and leave the stored placement and callbacks
    // untouched. Any source other than "alerted" is refused here.
    if (!allowInterstitials) return false;
    if (source != "alerted") return false;
    currentAdPlacement = source;
    onInterstitialDisplayed = std::move(OnDisplayed);
    onInterstitialFailed = std::move(OnFailed);
    onInterstitialHidden = std::move(OnHidden);
    // Brings the play time up to date, since the start-time check below compares against it.
    UpdateTotalTimeSinceFirstLaunch();
    engine::AdMediationSdk* sdk = Sdk();
    const std::string unit = InterstitialAdUnit();
    // ignoreConditions skips only the start-time check; an ad still has to be loaded. With a start
    // time of 120 s and 100 s played, a ready ad is refused unless that argument is true.
    if (sdk && sdk->IsInterstitialReady(unit) &&
        (ignoreConditions || totalTimeSinceFirstLaunch >= interstitialStartTime)) {
        sdk->ShowInterstitial(unit, "interstitial-" + source);
        if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
            publisher->ReportInterstitial(engine::PublisherAdEvent::Show, source, kUnknownNetwork, {});
        // True means the ad was handed to the SDK. Whether it really appeared is known later, from
        // the displayed or the display-failed handler.
        return true;
    }
    if (OnAdNotAvailable) OnAdNotAvailable();
    DebugLog("AD TEST: Interstitial is not ready");
    return false;
}

void OrlumAdsManager::OnInterstitialLoaded(std::string, engine::AdInfo) { retryAttemptInterstitial = 0; }

void OrlumAdsManager::OnInterstitialLoadFailed(std::string, engine::AdError) {
    ++retryAttemptInterstitial;
    ScheduleReload(false);
}

void OrlumAdsManager::OnInterstitialDisplayed(std::string adUnitId, engine::AdInfo info) {
    if (LevelManager* hub = levelManager.Get()) hub->RefreshJoystick();
    // Pacing stops while the ad is up. The hidden and display-failed handlers switch it on again,
    // and only in a level scene.
    alertedInterstitialActive = false;
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    if (onInterstitialDisplayed) onInterstitialDisplayed();
    InterstitialAd.Invoke(currentAdPlacement, adUnitId);
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportInterstitial(engine::PublisherAdEvent::Start, currentAdPlacement, info.networkName,
                                      RevenueData(info));
}

void OrlumAdsManager::OnInterstitialHidden(std::string, engine::AdInfo info) {
    const float now = static_cast<float>(engine::Time::TimeAsDouble());
    SetLastAdWatchedTime(now, false);
    LoadInterstitial();
    // The countdown is refilled before pacing is switched on, so the next Update starts from a
    // full interval instead of the old, expired value.
    ResetAlertedInterstitialTimer();
    alertedInterstitialActive = InLevelScene();
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    if (onInterstitialHidden) onInterstitialHidden();
    OnInterHidden.Invoke();
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportInterstitial(engine::PublisherAdEvent::End, currentAdPlacement, info.networkName,
                                      RevenueData(info));
}

void OrlumAdsManager::OnInterstitialDisplayFailed(std::string, engine::AdError, engine::AdInfo) {
    // Failure restores the same state as a closed ad: new load, fresh countdown, pacing by scene
    // and no time scale control. Only the callback and the event differ.
    LoadInterstitial();
    ResetAlertedInterstitialTimer();
    alertedInterstitialActive = InLevelScene();
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    if (onInterstitialFailed) onInterstitialFailed();
    OnInterFailedToDisplay.Invoke();
}

void OrlumAdsManager::OnInterstitialClicked(std::string, engine::AdInfo info) {
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportInterstitial(engine::PublisherAdEvent::Click, currentAdPlacement, info.networkName,
                                      RevenueData(info));
}

void OrlumAdsManager::OnInterstitialRevenuePaid(std::string adUnitId, engine::AdInfo info) { OnRevenuePaid(adUnitId, info); }
void OrlumAdsManager::OnBannerRevenuePaid(std::string adUnitId, engine::AdInfo info) { OnRevenuePaid(adUnitId, info); }

// ---- pacing of the alerted interstitial ------------------------------------------------------

void OrlumAdsManager::Update() {
    // With ads switched off nothing is counted, whatever the other pacing flags say.
    if (!allowInterstitials) return;
    const float dt = engine::Time::DeltaTime();
    if (alertedInterstitialActive && !alertedInterstitialPaused) {
        alertedInterstitialCountdown -= dt;
        // When a displayer is required, the countdown runs on below zero here and the display is
        // left to it. Otherwise the due ad is tried in this frame, and the return keeps the alert
        // check below from acting on the freshly reset countdown.
        if (alertedInterstitialCountdown < 0 && !alertedInterstitialRequireDisplayer) {
            DisplayAlertedInterstitial();
            return;
        }
        // The alert fires once per countdown, when the time left first falls below the alert
        // duration. The play time is refreshed first because the start-time test below needs it.
        if (!interstitialAlertFired && alertedInterstitialCountdown < static_cast<float>(intesrtitialAlertDuration)) {
            UpdateTotalTimeSinceFirstLaunch();
            engine::AdMediationSdk* sdk = Sdk();
            if (!sdk || !sdk->IsInterstitialReady(InterstitialAdUnit())) {
                // With no ad loaded the alert is put off instead of dropped. With an alert
                // duration of 5, a countdown at 4.9 goes to 9.9, so the next check comes about
                // five seconds later and not in every frame.
                alertedInterstitialCountdown += 5;
                // The next condition asks whether the start time passes before the countdown ends.
                // With a start time of 120 s, 117 s played and 4.9 s left, 3 is below 4.9 and the
                // alert fires; at 110 s played, 10 is not, and the countdown is reset unless a run
                // is active.
                DebugLog("AD TEST: can't fire alerted interstitial alert because no interstitial loaded.");
            } else if (interstitialStartTime - totalTimeSinceFirstLaunch < alertedInterstitialCountdown || IsRunActive()) {
                // Set before the event, so a listener that resets or extends the countdown finds a
                // fired alert and can abort it. The event carries the seconds left.
                interstitialAlertFired = true;
                OnInterstitialAlert.Invoke(alertedInterstitialCountdown);
            } else {
                ResetAlertedInterstitialTimer();
            }
        }
        return;
    }
    // Held or inactive: a fired alert still runs out, and the display is tried then.
    if (!interstitialAlertFired) return;
    // Reached only by a fired alert, so a hold or a scene change cannot leave it pending for ever.
    // The time left is no longer checked against the displayer flag here.
    if (alertedInterstitialCountdown > 0) alertedInterstitialCountdown -= dt;
    if (alertedInterstitialCountdown <= 0) DisplayAlertedInterstitial();
}

bool OrlumAdsManager::DisplayAlertedInterstitial() {
    // Needs both a fired alert and an active run. If either is missing the countdown starts over,
    // and the reset aborts an alert that had fired, so the log line also appears when only the run
    // is missing.
    if (!interstitialAlertFired || !IsRunActive()) {
        ResetAlertedInterstitialTimer();
        engine::Log::Info("AD TEST: Interstitial alert isn't fired, aborting.");
        return false;
    }
    const bool shown = ShowInterstitialAd("alerted", false);
    // Raised whether or not an ad was shown, because in both cases the alert is over; the return
    // value tells the two apart.
    OnAlertedInterstitialShown.Invoke();
    // Cleared before the reset, which would otherwise treat the alert as still pending and raise
    // the aborted event after the shown event.
    interstitialAlertFired = false;
    ResetAlertedInterstitialTimer();
    return shown;
}

// Starts a new interval and aborts a fired alert, whose announced time no longer holds. It also
// saves the play time as a side effect.
void OrlumAdsManager::ResetAlertedInterstitialTimer() {
    AportInterstitialAlertIfFired();
    UpdateTotalTimeSinceFirstLaunch();
    const float d = interstitialStartTime - totalTimeSinceFirstLaunch;
    // Takes the normal interval unless the start time lies further off. With an interval of 60 and
    // a start time of 120, 100 s played leaves 20 and gives 60; 30 s played leaves 90 and gives
    // 91. The extra second puts the end of the countdown just past the start time.
    alertedInterstitialCountdown = d < interstitialTimer ? interstitialTimer : d + 1;
}

// Postpones the next interstitial. A fired alert is aborted because its count is now wrong: with 3
// s left and 10 added, 13 s remain, and a new alert fires once the time drops below the alert
// duration again.
void OrlumAdsManager::IncreaseAlertedInterstitialTimer(float time) {
    alertedInterstitialCountdown += time;
    AportInterstitialAlertIfFired();
}

void OrlumAdsManager::AportInterstitialAlertIfFired() {
    if (!interstitialAlertFired) return;
    // The flag falls before the event, so a listener that leads back here finds no alert and the
    // event is not raised twice.
    interstitialAlertFired = false;
    OnInterstitialAlertAborted.Invoke();
}

// Adds the time since the previous call and moves the mark, so it can be called from many places,
// and as often as needed, without counting any second twice. Each call also writes the preference.
void OrlumAdsManager::UpdateTotalTimeSinceFirstLaunch() {
    const float now = static_cast<float>(engine::Time::TimeAsDouble());
    totalTimeSinceFirstLaunch += now - lastTotalTimeSavedTime;
    lastTotalTimeSavedTime = now;
    engine::PlayerPrefs::SetFloat(kTotalTimeKey, totalTimeSinceFirstLaunch);
}

// Keeps one time per format and one for whichever ad was closed last. The callers pass the engine
// clock, so these times are comparable only within one launch.
void OrlumAdsManager::SetLastAdWatchedTime(float time, bool rv) {
    if (rv) lastRVWatchedTime = time;
    else lastInterWatchedTime = time;
    lastAdWatchedTime = time;
}

// ---- loading and retries --------------------------------------------------------------------

float OrlumAdsManager::RetryDelay(int retries) { return std::pow(2.0f, static_cast<float>(std::min(6, retries))); }

void OrlumAdsManager::LoadRewardedAd() {
    engine::AdMediationSdk* sdk = Sdk();
    if (!sdk) return;
    DebugLog("AD TEST: Loading rewarded video!");
    sdk->LoadRewardedAd(RewardedAdUnit());
}

void OrlumAdsManager::LoadInterstitial() {
    engine::AdMediationSdk* sdk = Sdk();
    if (!sdk) return;
    engine::Log::Info("AD TEST: Loading interstitial video!");
    const std::string unit = InterstitialAdUnit();
    engine::HeaderBiddingSdk* bidder = engine::HeaderBiddingSdk::Current();
    // Only the first load asks the bidder, and the flag is used up by the request whatever its
    // answer. While the bidder is not yet initialised the plain load below runs and the flag
    // stays, so a later load can still make the bid.
    if (bidder && bidder->IsInitialized() && isInterstitialFirstLoad) {
        isInterstitialFirstLoad = false;
        const std::string slot = bidderSettings ? bidderSettings->interstitialSlotId : std::string();
        engine::Handle<OrlumAdsManager> self(this);
        bidInterstitialRequest = bidder->RequestInterstitialBid(slot, 320, 480, [self, unit](const engine::BidAnswer& answer) {
            OrlumAdsManager* ads = self.Get();
            engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
            engine::HeaderBiddingSdk* bidder = engine::HeaderBiddingSdk::Current();
            // The answer can arrive much later, so the manager and both SDKs are looked up again
            // instead of being captured.
            if (!ads || !sdk || !bidder) return;
            // Either the bid or the error is attached to the ad unit, and this has to happen
            // before the load that is meant to use it. A failed bid still leads to a load.
            if (answer.success) sdk->SetLocalExtraParameter(unit, bidder->ResponseParameterName(), answer.response);
            else sdk->SetLocalExtraParameter(unit, bidder->ErrorParameterName(), answer.error);
            sdk->LoadInterstitial(unit);
        });
        return;
    }
    sdk->LoadInterstitial(unit);
}

// Keeps one pending reload per format: an older wait is stopped before the new one takes its
// handle. The caller must have raised the retry count already, since the delay is computed from
// it.
void OrlumAdsManager::ScheduleReload(bool rewarded) {
    engine::RoutineHandle& pending = rewarded ? reloadingRewardedEnum : reloadingInterstitialEnum;
    if (pending.IsValid()) StopRoutine(pending);
    pending = StartRoutine(Reload(rewarded, RetryDelay(rewarded ? retryAttemptRewarded : retryAttemptInterstitial)));
}

engine::Routine OrlumAdsManager::Reload(bool rewarded, float delay) {
    // Waits in real time, so the time scale of 0 set during an ad does not hold the retry back.
    // The handle is emptied before loading, so a load that fails at once and schedules another
    // retry does not stop this routine while it is still running.
    co_await engine::WaitForSecondsRealtime(delay);
    (rewarded ? reloadingRewardedEnum : reloadingInterstitialEnum) = {};
    if (rewarded) LoadRewardedAd();
    else LoadInterstitial();
}

// ---- revenue --------------------------------------------------------------------------------

void OrlumAdsManager::OnRevenuePaid(const std::string& adUnitId, const engine::AdInfo& info) {
    // Through the facade's gate: nothing reaches the back end before its dependency check passed.
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) {
        // Used only for the platform name; the event is still logged, with an empty name, when no
        // SDK is present.
        engine::AdMediationSdk* sdk = Sdk();
        analytics->LogEventToBackEnd("ad_impression",
                                     {engine::AnalyticsParameter::Text("ad_platform", sdk ? sdk->PlatformName() : std::string()),
                                      engine::AnalyticsParameter::Text("ad_source", info.networkName),
                                      engine::AnalyticsParameter::Text("ad_unit_name", adUnitId),
                                      engine::AnalyticsParameter::Text("ad_format", info.format),
                                      engine::AnalyticsParameter::Double("value", info.revenue),
                                      engine::AnalyticsParameter::Text("currency", "USD")});
    }
    // Independent of the analytics branch above, so revenue is passed on here even without an
    // analytics manager. All three ad formats come through this method, which keeps the two
    // records alike.
    if (engine::AttributionSdk* attribution = engine::AttributionSdk::Current()) {
        engine::AdRevenueRecord record;
        record.source = attribution->MediationRevenueSource();
        record.revenue = info.revenue;
        record.currency = "USD";
        record.network = info.networkName;
        record.adUnit = adUnitId;
        record.placement = info.placement;
        attribution->TrackAdRevenue(record);
    }
}

// ---- banner, cross-promotion, ad break, the ads setting -------------------------------------

void OrlumAdsManager::ShowBanner() {
    // Banners need both the general ads setting and their own remote switch.
    if (!allowInterstitials || !bannersEnabled) return;
    engine::AdMediationSdk* sdk = Sdk();
    if (!sdk) return;
    const std::string unit = BannerAdUnit();
    engine::HeaderBiddingSdk* bidder = engine::HeaderBiddingSdk::Current();
    // Without a working bidder the banner is created and shown directly; with one, both steps wait
    // for the bid's answer.
    if (!bidder || !bidder->IsInitialized()) {
        sdk->CreateBanner(unit, engine::BannerPosition::BottomCenter);
        sdk->ShowBanner(unit);
        return;
    }
    // A repeated call replaces the request still under way, so that one answer creates the banner
    // and not two.
    if (bidBannerRequest) bidder->DestroyRequest(bidBannerRequest);
    // The banner size follows the device: 728 by 90 on a tablet, 320 by 50 otherwise.
    const bool tablet = sdk->IsTablet();
    const std::string slot = bidderSettings ? bidderSettings->bannerSlotId : std::string();
    engine::Handle<OrlumAdsManager> self(this);
    bidBannerRequest = bidder->RequestBannerBid(slot, tablet ? 728 : 320, tablet ? 90 : 50,
                                                [self, unit](const engine::BidAnswer& answer) {
        OrlumAdsManager* ads = self.Get();
        engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
        engine::HeaderBiddingSdk* bidder = engine::HeaderBiddingSdk::Current();
        if (!ads || !sdk || !bidder) return;
        // Marks the request as answered, so HideBanner or the next ShowBanner does not try to
        // destroy it.
        ads->bidBannerRequest = 0;
        if (answer.success) sdk->SetLocalExtraParameter(unit, bidder->ResponseParameterName(), answer.response);
        else sdk->SetLocalExtraParameter(unit, bidder->ErrorParameterName(), answer.error);
        sdk->CreateBanner(unit, engine::BannerPosition::BottomCenter);
        // The stand-in mediation SDK keeps a new banner hidden: shown as on the direct path.
        sdk->ShowBanner(unit);
    });
}

void OrlumAdsManager::HideBanner() {
    if (!bannersEnabled) return;
    // A bid still on its way would otherwise show the banner after it was hidden.
    if (bidBannerRequest)
        if (engine::HeaderBiddingSdk* bidder = engine::HeaderBiddingSdk::Current()) bidder->DestroyRequest(bidBannerRequest);
    bidBannerRequest = 0;
    if (engine::AdMediationSdk* sdk = Sdk()) sdk->HideBanner(BannerAdUnit());
}

void OrlumAdsManager::ShowCrossPromoAd(float xPercent, float yPercent, float wPercent, float hPercent, float rDegrees) {
    if (!allowInterstitials) return;
    if (engine::CrossPromoView* view = engine::CrossPromoView::Current())
        view->Show(xPercent, yPercent, wPercent, hPercent, rDegrees);
}

void OrlumAdsManager::HideCrossPromoAd() {
    if (!allowInterstitials) return;
    if (engine::CrossPromoView* view = engine::CrossPromoView::Current()) view->Hide();
}

void OrlumAdsManager::SetAdBreakVisibility(bool state) {
    engine::UIElementGroup* panel = adBreakUIEG.Get();
    if (!panel) return;
    if (state) panel->Show();
    else panel->Hide();
}

// Switches interstitials, and with them banners and cross-promotion, which test the same flag;
// rewarded ads do not test it. The save argument separates the player's choice, which is kept,
// from a switch for this launch only. Passing true changes just the flag and, if asked, the
// preference.
void OrlumAdsManager::SetAllowInterstitials(bool state, bool save) {
    allowInterstitials = state;
    if (save) engine::PlayerPrefs::SetInt(activationKey, state ? 1 : 0);
    DebugLog(std::string("AD TEST: Interstitials Activation: ") + (state ? "True" : "False"));
    if (!state) {
        HideBanner();
        // Update returns at once when ads are off, so a fired alert would no longer run out there.
        // It has to be aborted here for its listeners to hear of the end.
        if (interstitialAlertFired) {
            interstitialAlertFired = false;
            alertedInterstitialActive = false;
            OnInterstitialAlertAborted.Invoke();
        }
    }
}

// ---- ad unit ids, log -----------------------------------------------------------------------

AdSdkInitializer* OrlumAdsManager::Initializer() const {
    // The object found is cached in the handle, and the world is searched again only when that
    // handle is empty. The const_cast allows this caching from a const method. The result can be
    // null, which the ad unit getters turn into an empty id.
    if (AdSdkInitializer* initializer = adSdkInitializer.Get()) return initializer;
    if (engine::World* world = engine::World::Current())
        const_cast<OrlumAdsManager*>(this)->adSdkInitializer = world->FindObjectOfType<AdSdkInitializer>(true);
    return adSdkInitializer.Get();
}

// The desktop build stands in for the Android one, so it serves the Android ad units.
std::string OrlumAdsManager::RewardedAdUnit() const {
    AdSdkInitializer* initializer = Initializer();
    return initializer ? initializer->rewardedAdUnitAndroid : std::string();
}
std::string OrlumAdsManager::InterstitialAdUnit() const {
    AdSdkInitializer* initializer = Initializer();
    return initializer ? initializer->interstitialAdUnitAndroid : std::string();
}
std::string OrlumAdsManager::BannerAdUnit() const {
    AdSdkInitializer* initializer = Initializer();
    return initializer ? initializer->bannerAdUnitAndroid : std::string();
}

// Silences the diagnostics unless logDebugs is set. A few messages go straight to the engine log
// and appear regardless of it.
void OrlumAdsManager::DebugLog(const std::string& line) const {
    if (logDebugs) engine::Log::Info(line);
}

ENGINE_REGISTER(OrlumAdsManager) {
    using A = OrlumAdsManager;
    // Makes the fields, events and methods reachable by name through the engine's type registry.
    // SetAllowInterstitials has a second overload with a save argument, so the cast is needed to
    // pick the one-argument form; without it the method pointer would be ambiguous.
    type.Name("OrlumAdsManager")
        .Base<engine::Component>()
        .Field("adNotReadyUIEG", &A::adNotReadyUIEG, "shown when no rewarded ad is ready or one fails to display")
        .Field("adBreakUIEG", &A::adBreakUIEG, "the ad-break panel")
        .Field("logDebugs", &A::logDebugs, "writes the AD TEST diagnostic lines")
        .Field("enableCrossPromoAds", &A::enableCrossPromoAds, "starts the cross-promotion view at creation")
        .Field("crossPromoDebugCanvas", &A::crossPromoDebugCanvas, "hidden at creation")
        .Field("intesrtitialAlertDuration", &A::intesrtitialAlertDuration, "seconds before the interstitial at which the alert fires")
        .Field("alertedInterstitialRequireDisplayer", &A::alertedInterstitialRequireDisplayer,
               "a displayer (the supply crate) shows the due interstitial")
        .Event("OnInterstitialAlert", &A::OnInterstitialAlert)
        .Event("OnAlertedInterstitialShown", &A::OnAlertedInterstitialShown)
        .Event("OnInterstitialAlertAborted", &A::OnInterstitialAlertAborted)
        .Field("activationKey", &A::activationKey, "preference key of the ads setting")
        .Field("adSdkInitializer", &A::adSdkInitializer, "the start-up object holding the ad unit ids")
        .Field("bidderSettings", &A::bidderSettings, "the header bidder's app id and slot ids")
        .Event("OnAttemptingToDisplayRV", &A::OnAttemptingToDisplayRV)
        .Event("OnFinishedAttemptingToDisplayRV", &A::OnFinishedAttemptingToDisplayRV)
        .Event("OnRVHidden", &A::OnRVHidden)
        .Event("OnInterHidden", &A::OnInterHidden)
        .Event("OnInterFailedToDisplay", &A::OnInterFailedToDisplay)
        .Method("ShowBanner", &A::ShowBanner)
        .Method("HideBanner", &A::HideBanner)
        .Method("HideCrossPromoAd", &A::HideCrossPromoAd)
        .Method("SetAdBreakVisibility", &A::SetAdBreakVisibility)
        .Method("SetAllowInterstitials", static_cast<void (A::*)(bool)>(&A::SetAllowInterstitials))
        .Method("ResetAlertedInterstitialTimer", &A::ResetAlertedInterstitialTimer)
        .Method("AportInterstitialAlertIfFired", &A::AportInterstitialAlertIfFired);
}

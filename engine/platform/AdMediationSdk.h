#pragma once
// The ad mediation SDK as the game's ad service and start-up code use it: start-up with a key,
// a user id and the ad unit ids; an initialised state and event carrying the SDK configuration
// (the consent dialog state); the user-consent flag; rewarded and interstitial ads (ready check,
// load, show with a placement, and their callbacks); the banner at the bottom centre; remote
// variables; the mediation debugger. Everything is called and called back on the main thread.
// The local stand-in is LocalAdMediation; a real SDK would implement this interface and be
// installed in its place.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/PlatformSettings.h"

namespace engine {

// The configuration the SDK hands over once it is initialised.
struct AdSdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Undetermined;
};

// Facts about one ad, passed to every callback.
struct AdInfo {
    std::string adUnitId;
    std::string format;       // "REWARDED", "INTER", "BANNER"
    std::string networkName;
    std::string placement;    // as passed to the show call; empty for loads
    double revenue = 0;       // USD, for revenue-paid callbacks
};

struct AdError {
    int code = 0;             // 204 no fill, -5601 display failed, -24 ad not ready
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// The callbacks of one full-screen ad format. Arguments are the ad unit id and the ad's facts.
struct FullScreenAdEvents {
    Event<std::string, AdInfo> Loaded;
    Event<std::string, AdError> LoadFailed;
    Event<std::string, AdInfo> Displayed;
    Event<std::string, AdInfo> Clicked;
    Event<std::string, AdInfo> RevenuePaid;
    Event<std::string, AdInfo> Hidden;
    Event<std::string, AdError, AdInfo> DisplayFailed;
    Event<std::string, AdReward, AdInfo> ReceivedReward;  // rewarded ads only
};

enum class BannerPosition { BottomCenter, TopCenter };

// What the window draws for a full-screen test ad: the panel, its countdown and, once the
// countdown has run out, the close button.
struct FullScreenAdView {
    bool showing = false;
    std::string format;       // "REWARDED" or "INTER"
    std::string placement;
    double secondsLeft = 0;   // real time left on the countdown
    bool closeButtonVisible = false;
};

// What the window draws for the banner.
struct BannerView {
    bool created = false;
    bool visible = false;
    BannerPosition position = BannerPosition::BottomCenter;
};

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    // The installed SDK; the local stand-in of the current run when none was installed. Null
    // outside a run.
    static AdMediationSdk* Current();
    // Puts an SDK in place (null removes it); the caller keeps ownership.
    static void Install(AdMediationSdk* sdk);
    // The installed instance, without making the run's stand-ins; null when none.
    static AdMediationSdk* Installed();

    virtual void SetSdkKey(const std::string& key) = 0;
    // The game's own random installation id, never a hardware identifier.
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetVerboseLogging(bool verbose) = 0;
    // Starts the SDK with the ad unit ids it will serve; Initialized is raised later.
    virtual void InitializeSdk(const std::vector<std::string>& adUnitIds) = 0;
    virtual bool IsInitialized() const = 0;
    virtual AdSdkConfiguration Configuration() const = 0;

    virtual void SetHasUserConsent(bool consent) = 0;
    virtual bool HasUserConsent() const = 0;
    virtual bool IsTablet() const = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) = 0;
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;

    // The full-screen ad on screen, for the window to draw.
    virtual FullScreenAdView FullScreenAd() const = 0;
    // The close button of the full-screen ad (the window's panel calls it).
    virtual void CloseFullScreenAd() = 0;
    // A tap on the full-screen ad.
    virtual void ClickFullScreenAd() = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual BannerView Banner() const = 0;

    // A local extra parameter of one ad unit, sent with its next loads (a header bidder's answer).
    virtual void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) = 0;
    // The mediation platform's own name, as revenue records give it.
    virtual std::string PlatformName() const = 0;

    // A value of the SDK's remote variable service; empty when it has none.
    virtual std::string GetRemoteVariable(const std::string& name) const = 0;
    virtual void ShowMediationDebugger() = 0;

    Event<AdSdkConfiguration> Initialized;
    FullScreenAdEvents rewarded;
    FullScreenAdEvents interstitial;
    Event<std::string, AdInfo> BannerRevenuePaid;
};

}  // namespace engine

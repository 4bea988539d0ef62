#pragma once
// The ad mediation SDK's local stand-in, behaving like the real SDK in its test mode: it starts
// after a short delay, loads test ads that fill or not as its settings say, and shows a
// full-screen test ad with a countdown of real time (so it runs while the game is paused at
// time scale 0). Once the countdown has run out a rewarded ad grants its reward and the close
// button appears; headless the ad then closes itself, and in the window it does so only when
// closeItselfInWindow is on (else the window's test-ad panel, PlatformOverlay, waits for its
// close button). The banner is a state at the bottom centre that the window draws. Every call is
// logged, identifiers shortened to their last characters.

#include <map>
#include <memory>

#include "engine/platform/AdMediationSdk.h"

namespace engine {

class MainThreadQueue;

class LocalAdMediation : public AdMediationSdk {
public:
    // `queue` delivers the SDK's callbacks on the main thread; both outlive the stand-in's use.
    LocalAdMediation(std::unique_ptr<AdSdkSettings> settings, MainThreadQueue& queue, bool headless);
    ~LocalAdMediation() override;

    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void SetVerboseLogging(bool verbose) override;
    void InitializeSdk(const std::vector<std::string>& adUnitIds) override;
    bool IsInitialized() const override { return initialized_; }
    AdSdkConfiguration Configuration() const override;
    void SetHasUserConsent(bool consent) override;
    bool HasUserConsent() const override { return hasUserConsent_; }
    bool IsTablet() const override { return settings_->isTablet; }

    void LoadRewardedAd(const std::string& adUnitId) override { Load(Format::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override { return IsReady(Format::Rewarded, adUnitId); }
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override {
        Show(Format::Rewarded, adUnitId, placement);
    }
    void LoadInterstitial(const std::string& adUnitId) override { Load(Format::Interstitial, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const override { return IsReady(Format::Interstitial, adUnitId); }
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override {
        Show(Format::Interstitial, adUnitId, placement);
    }

    FullScreenAdView FullScreenAd() const override;
    void CloseFullScreenAd() override;
    void ClickFullScreenAd() override;

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    BannerView Banner() const override { return banner_; }

    void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
    std::string PlatformName() const override { return settings_->platformName; }
    // A local extra parameter set for an ad unit; empty when none.
    std::string LocalExtraParameter(const std::string& adUnitId, const std::string& key) const;

    std::string GetRemoteVariable(const std::string& name) const override;
    void ShowMediationDebugger() override;

    // Counts the test ad down; the platform calls it once a frame with the real time.
    void Tick(double realNow);
    const AdSdkSettings& Settings() const { return *settings_; }

private:
    enum class Format { Rewarded, Interstitial };
    struct ShowingAd {
        bool active = false;
        Format format = Format::Rewarded;
        AdInfo info;
        double shownAt = 0;
        double secondsLeft = 0;
        bool countdownDone = false;
    };
    void Load(Format format, const std::string& adUnitId);
    bool IsReady(Format format, const std::string& adUnitId) const;
    void Show(Format format, const std::string& adUnitId, const std::string& placement);
    FullScreenAdEvents& EventsOf(Format format) { return format == Format::Rewarded ? rewarded : interstitial; }
    static const char* FormatName(Format format) { return format == Format::Rewarded ? "REWARDED" : "INTER"; }
    static const char* FormatText(Format format) { return format == Format::Rewarded ? "rewarded ad" : "interstitial"; }
    AdInfo InfoFor(Format format, const std::string& adUnitId, const std::string& placement) const;

    std::unique_ptr<AdSdkSettings> settings_;
    MainThreadQueue& queue_;
    bool headless_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // callbacks posted after destruction do nothing
    std::string sdkKey_;
    std::string userId_;
    bool verbose_ = false;
    bool started_ = false;
    bool initialized_ = false;
    bool hasUserConsent_ = false;
    std::map<std::string, bool> ready_[2];
    ShowingAd showing_;
    BannerView banner_;
    std::string bannerAdUnitId_;
    std::map<std::string, std::map<std::string, std::string>> extraParameters_;
};

}  // namespace engine

/*
 * Simulates an ad network with test ads, from start-up through loading to showing and closing.
 * Start-up, load and display outcomes are posted to the main-thread queue, while reward, click and
 * hidden events are raised directly by the call that causes them. A full-screen ad needs a
 * finished start-up and a filled load first; showing_ then holds the single ad on screen, and Tick
 * must keep running with real time to bring its countdown, reward and automatic close.
 */
#include "engine/platform/LocalAdMediation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PlatformIds.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
AdMediationSdk* g_adSdk = nullptr;

const char* ConsentStateName(ConsentDialogState s) {
    switch (s) {
        case ConsentDialogState::Applies: return "Applies";
        case ConsentDialogState::DoesNotApply: return "DoesNotApply";
        default: return "Undetermined";
    }
}
}  // namespace

AdMediationSdk* AdMediationSdk::Current() {
    if (!g_adSdk) EnsurePlatformServices();
    return g_adSdk;
}
void AdMediationSdk::Install(AdMediationSdk* sdk) { g_adSdk = sdk; }
AdMediationSdk* AdMediationSdk::Installed() { return g_adSdk; }

LocalAdMediation::LocalAdMediation(std::unique_ptr<AdSdkSettings> settings, MainThreadQueue& queue, bool headless)
    : settings_(std::move(settings)), queue_(queue), headless_(headless) {}

// Queued callbacks test expired() and not the bool's value, so what stops them is alive_ being
// released with the members right after this body.
LocalAdMediation::~LocalAdMediation() { *alive_ = false; }

void LocalAdMediation::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    Log::Info("Ad SDK: key set (" + RedactId(key) + ")");
}

void LocalAdMediation::SetUserId(const std::string& userId) {
    userId_ = userId;
    Log::Info("Ad SDK: user id set (" + RedactId(userId) + ")");
}

void LocalAdMediation::SetVerboseLogging(bool verbose) {
    verbose_ = verbose;
    Log::Info(std::string("Ad SDK: verbose logging ") + (verbose ? "on" : "off"));
}

AdSdkConfiguration LocalAdMediation::Configuration() const {
    AdSdkConfiguration c;
    if (initialized_) c.consentDialogState = settings_->consentDialogState;
    return c;
}

void LocalAdMediation::InitializeSdk(const std::vector<std::string>& adUnitIds) {
    if (started_) {
        Log::Warning("Ad SDK: already started; the second start is ignored");
        return;
    }
    // Set at the call and not at completion, so a second call during the delay is refused too.
    // With neverInitializes it stays true while initialized_ stays false, and loads then fail.
    started_ = true;
    std::string units;
    for (auto& id : adUnitIds) units += (units.empty() ? "" : ", ") + RedactId(id);
    Log::Info("Ad SDK: starting with key " + RedactId(sdkKey_) + " and ad units [" + units + "] (test mode)");
    if (settings_->neverInitializes) {
        Log::Warning("Ad SDK: this stand-in is set never to finish starting");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [this, alive] {
            if (alive.expired()) return;
            // Must come before Configuration(), which fills in the consent dialog state only once
            // this flag is true; listeners of Initialized can also load ads straight away.
            initialized_ = true;
            AdSdkConfiguration c = Configuration();
            Log::Info(std::string("Ad SDK: initialised; consent dialog state ") + ConsentStateName(c.consentDialogState));
            Initialized.Invoke(c);
        },
        Time::RealtimeAsDouble() + settings_->initializeDelay);
}

void LocalAdMediation::SetHasUserConsent(bool consent) {
    hasUserConsent_ = consent;
    Log::Info(std::string("Ad SDK: user consent ") + (consent ? "granted" : "not granted"));
}

AdInfo LocalAdMediation::InfoFor(Format format, const std::string& adUnitId, const std::string& placement) const {
    AdInfo info;
    info.adUnitId = adUnitId;
    info.format = FormatName(format);
    info.networkName = settings_->networkName;
    info.placement = placement;
    info.revenue = settings_->revenuePerAd;
    return info;
}

void LocalAdMediation::Load(Format format, const std::string& adUnitId) {
    std::string what = std::string(FormatText(format)) + " " + RedactId(adUnitId);
    if (verbose_) Log::Verbose("Ad SDK: loading " + what);
    // Decided now and not at delivery: a load asked for before start-up has finished still fails
    // after loadDelay, even if the SDK becomes ready in between. A failed load leaves an earlier
    // ready flag as it was.
    bool ok = initialized_ && settings_->fill;
    std::string reason = !initialized_ ? "the SDK is not initialised" : "no fill";
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [this, alive, format, adUnitId, what, ok, reason] {
            if (alive.expired()) return;
            if (ok) {
                ready_[static_cast<int>(format)][adUnitId] = true;
                Log::Info("Ad SDK: " + what + " loaded");
                EventsOf(format).Loaded.Invoke(adUnitId, InfoFor(format, adUnitId, {}));
            } else {
                Log::Info("Ad SDK: " + what + " failed to load: " + reason);
                EventsOf(format).LoadFailed.Invoke(adUnitId, AdError{initialized_ ? 204 : -1, reason});
            }
        },
        Time::RealtimeAsDouble() + settings_->loadDelay);
}

// A unit that was never loaded has no entry and counts as not ready. The enum value is the index
// into ready_, so a further Format needs a larger array.
bool LocalAdMediation::IsReady(Format format, const std::string& adUnitId) const {
    auto& m = ready_[static_cast<int>(format)];
    auto it = m.find(adUnitId);
    return it != m.end() && it->second;
}

void LocalAdMediation::Show(Format format, const std::string& adUnitId, const std::string& placement) {
    AdInfo info = InfoFor(format, adUnitId, placement);
    std::string what = std::string(FormatText(format)) + " " + RedactId(adUnitId) + " at \"" + placement + "\"";
    AdError error;
    // The order sets which error wins: with another ad on screen the answer is -23 even for a unit
    // that is not loaded, and keepReady relies on that code. A loaded unit refused with -23 stays
    // ready; under displayFails it gets -5601 and must be loaded again.
    if (showing_.active) error = {-23, "another ad is on screen"};
    else if (!IsReady(format, adUnitId)) error = {-24, "ad not ready"};
    else if (settings_->displayFails) error = {-5601, "display failed"};
    // A shown or failed ad is used up; one refused because another is on screen stays ready.
    bool keepReady = error.code == -23 && IsReady(format, adUnitId);
    ready_[static_cast<int>(format)][adUnitId] = keepReady;
    std::weak_ptr<bool> alive = alive_;
    if (error.code != 0) {
        Log::Info("Ad SDK: " + what + " failed to display: " + error.message);
        queue_.Post([this, alive, format, adUnitId, error, info] {
            if (alive.expired()) return;
            EventsOf(format).DisplayFailed.Invoke(adUnitId, error, info);
        });
        return;
    }
    Log::Info("Ad SDK: showing " + what + " for " + std::to_string(static_cast<int>(settings_->testAdDuration)) + " s");
    // Occupies the screen at once, before Displayed is delivered, so a second Show in the same
    // frame already gets -23. secondsLeft starts at the full duration and is counted down only in
    // Tick.
    showing_ = ShowingAd{true, format, info, Time::RealtimeAsDouble(), settings_->testAdDuration, false};
    queue_.Post([this, alive, format, adUnitId, info] {
        if (alive.expired()) return;
        EventsOf(format).Displayed.Invoke(adUnitId, info);
        EventsOf(format).RevenuePaid.Invoke(adUnitId, info);
    });
}

FullScreenAdView LocalAdMediation::FullScreenAd() const {
    FullScreenAdView v;
    if (!showing_.active) return v;
    v.showing = true;
    v.format = showing_.info.format;
    v.placement = showing_.info.placement;
    v.secondsLeft = showing_.secondsLeft;
    v.closeButtonVisible = showing_.countdownDone;
    return v;
}

void LocalAdMediation::Tick(double realNow) {
    if (!showing_.active || showing_.countdownDone) return;
    // Worked out from the show time rather than summed per frame, so uneven frames add no drift.
    // With a duration of 5 and shownAt 10, realNow 12.5 leaves 2.5, while 15.2 gives -0.2, which
    // is clamped to 0 and ends the countdown.
    showing_.secondsLeft = std::max(0.0, settings_->testAdDuration - (realNow - showing_.shownAt));
    if (showing_.secondsLeft > 0) return;
    // Set before the events: the early return above then keeps later ticks from granting the
    // reward again while the ad waits for its close button.
    showing_.countdownDone = true;
    Format format = showing_.format;
    // A copy, because a reward listener may close the ad, which resets showing_ while this data is
    // still in use.
    AdInfo info = showing_.info;
    if (format == Format::Rewarded) {
        Log::Info("Ad SDK: reward granted for " + RedactId(info.adUnitId));
        EventsOf(format).ReceivedReward.Invoke(info.adUnitId, AdReward{"reward", 1}, info);
    }
    if (headless_ || settings_->closeItselfInWindow) CloseFullScreenAd();
}

void LocalAdMediation::CloseFullScreenAd() {
    if (!showing_.active) return;
    ShowingAd closed = showing_;
    // Cleared before Hidden is raised, so a listener can show the next ad from inside the event
    // without getting -23. An ad closed before its countdown ends gets no reward, as only Tick
    // grants one.
    showing_ = ShowingAd{};
    Log::Info(std::string("Ad SDK: ") + FormatText(closed.format) + " " + RedactId(closed.info.adUnitId) +
              (closed.countdownDone ? " closed" : " closed before its end"));
    EventsOf(closed.format).Hidden.Invoke(closed.info.adUnitId, closed.info);
}

void LocalAdMediation::ClickFullScreenAd() {
    if (!showing_.active) return;
    Log::Info(std::string("Ad SDK: ") + FormatText(showing_.format) + " clicked");
    AdInfo info = showing_.info;
    EventsOf(showing_.format).Clicked.Invoke(info.adUnitId, info);
}

void LocalAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    banner_.created = true;
    banner_.position = position;
    bannerAdUnitId_ = adUnitId;
    Log::Info("Ad SDK: banner " + RedactId(adUnitId) + " created at the " +
              (position == BannerPosition::BottomCenter ? "bottom" : "top") + " centre");
}

void LocalAdMediation::ShowBanner(const std::string& adUnitId) {
    // One banner is tracked at a time: creating another replaces the remembered unit id, and a
    // show for the former id is then turned away here.
    if (!banner_.created || adUnitId != bannerAdUnitId_) {
        Log::Warning("Ad SDK: banner " + RedactId(adUnitId) + " shown before it was created");
        return;
    }
    // A repeated show ends here, so revenue is reported once per change from hidden to shown:
    // show, show, hide, show gives two reports.
    if (banner_.visible) return;
    banner_.visible = true;
    Log::Info("Ad SDK: banner " + RedactId(adUnitId) + " shown");
    AdInfo info;
    info.adUnitId = adUnitId;
    info.format = "BANNER";
    info.networkName = settings_->networkName;
    info.revenue = settings_->revenuePerAd;
    std::weak_ptr<bool> alive = alive_;
    queue_.Post([this, alive, info] {
        if (alive.expired()) return;
        BannerRevenuePaid.Invoke(info.adUnitId, info);
    });
}

void LocalAdMediation::HideBanner(const std::string& adUnitId) {
    if (!banner_.visible || adUnitId != bannerAdUnitId_) return;
    banner_.visible = false;
    Log::Info("Ad SDK: banner " + RedactId(adUnitId) + " hidden");
}

void LocalAdMediation::SetLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                              const std::string& value) {
    extraParameters_[adUnitId][key] = value;
    Log::Info("Ad SDK: extra parameter " + key + " set for " + RedactId(adUnitId));
}

std::string LocalAdMediation::LocalExtraParameter(const std::string& adUnitId, const std::string& key) const {
    auto unit = extraParameters_.find(adUnitId);
    if (unit == extraParameters_.end()) return {};
    auto it = unit->second.find(key);
    return it == unit->second.end() ? std::string() : it->second;
}

std::string LocalAdMediation::GetRemoteVariable(const std::string& name) const {
    // The first entry with the name wins if the settings hold duplicates; an unknown name gives
    // the same empty string as a variable without a value.
    for (auto& v : settings_->remoteVariables)
        if (v.name == name) return v.value;
    return {};
}

void LocalAdMediation::ShowMediationDebugger() {
    Log::Info(std::string("Ad mediation debugger: initialised ") + (initialized_ ? "yes" : "no") + ", key " +
              RedactId(sdkKey_) + ", user " + RedactId(userId_) + ", consent " + (hasUserConsent_ ? "granted" : "not granted") +
              ", fill " + (settings_->fill ? "on" : "off") + ", tablet " + (settings_->isTablet ? "yes" : "no"));
}

}  // namespace engine

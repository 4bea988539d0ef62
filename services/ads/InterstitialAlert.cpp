/*
 * Shows the player what the ad service is doing: a countdown panel ahead of an interstitial, and a
 * loading sign on a rewarded-ad button. Both components subscribe to the ad service while enabled
 * and keep the listener ids for removal. The alert event opens the panel and starts a per-frame
 * countdown; the ad appearing, an abort or the countdown running out closes it. The button also
 * reads the service's current state when it attaches, as events sent while it was off were missed.
 */
#include "services/ads/InterstitialAlert.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "services/ads/OrlumAdsManager.h"

namespace {
// The handle is typed as a plain Component; the cast holds because the Attach methods store only
// an OrlumAdsManager in it.
OrlumAdsManager* Ads(const engine::Handle<engine::Component>& h) { return static_cast<OrlumAdsManager*>(h.Get()); }
}  // namespace

void InterstitialAlert::OnEnable() { Attach(); }

void InterstitialAlert::Start() {
    // The start-up services may only just have been made (a scene opened on its own).
    Attach();
}

void InterstitialAlert::OnDisable() {
    Detach();
    // The countdown is not resumed on enabling; the next alert starts a new one.
    StopRoutine(countingDownEnum);
}

void InterstitialAlert::Attach() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    // OnEnable and Start both call this, so the second call must leave when the service is already
    // listened to, or each alert would be handled twice.
    if (!ads || Ads(listened_) == ads) return;
    listened_ = engine::Handle<engine::Component>(ads);
    alert_ = ads->OnInterstitialAlert.AddListener(this, &InterstitialAlert::OnAlertShow);
    shown_ = ads->OnAlertedInterstitialShown.AddListener(this, &InterstitialAlert::OnInterstitialShow);
    aborted_ = ads->OnInterstitialAlertAborted.AddListener(this, &InterstitialAlert::OnAlertAport);
}

void InterstitialAlert::Detach() {
    if (OrlumAdsManager* ads = Ads(listened_)) {
        ads->OnInterstitialAlert.RemoveListener(alert_);
        ads->OnAlertedInterstitialShown.RemoveListener(shown_);
        ads->OnInterstitialAlertAborted.RemoveListener(aborted_);
    }
    listened_.Reset();
}

void InterstitialAlert::OnAlertShow(float countdown) {
    if (engine::UIElementGroup* g = alertUIEG.Get()) g->Show(false);
    // An alert during a running countdown replaces it; two routines would otherwise write
    // different seconds to the same text.
    StopRoutine(countingDownEnum);
    countingDownEnum = StartRoutine(CountingDown(countdown));
}

void InterstitialAlert::OnInterstitialShow() {
    if (engine::UIElementGroup* g = alertUIEG.Get()) g->Hide(false);
    StopRoutine(countingDownEnum);
}

void InterstitialAlert::OnAlertAport() { OnInterstitialShow(); }

engine::Routine InterstitialAlert::CountingDown(float countdown) {
    // A start value that a short countdown does not reach, so its first frame writes the text.
    int lastShown = 100;
    const std::string prefix = countdownPrefix.GetLocalizedString();
    for (;;) {
        if (countdown <= 0) {
            // Closes the panel even if neither the shown nor the aborted event has come by the end
            // of the countdown.
            if (engine::UIElementGroup* g = alertUIEG.Get()) g->Hide(false);
            co_return;
        }
        countdown -= engine::Time::DeltaTime();
        // Rounds up to the second in progress: from 3 s, a 0.02 s frame leaves 2.98, which gives
        // 3, and 1.99 gives 2. The text is rebuilt only when this number changes.
        const int n = static_cast<int>(countdown) + 1;
        if (n != lastShown) {
            // Keeps the text from showing 0 after a long frame: 0.2 s left minus a 1.5 s frame is
            // -1.3, which truncates to -1 and gives 0, shown as 1. The next pass then hides the
            // panel.
            lastShown = n < 1 ? 1 : n;
            countdownString.assign(prefix);
            countdownString += std::to_string(lastShown);
            if (engine::Text* t = countdownTXT.Get()) t->SetText(countdownString);
        }
        co_await engine::NextFrame{};
    }
}

void RVButton::Start() {
    started_ = true;
    Attach();
}

void RVButton::OnEnable() {
    // Enabling before Start does nothing, so the first subscription is made in Start; later
    // enables attach directly.
    if (started_) Attach();
}

void RVButton::OnDisable() { Detach(); }

void RVButton::Attach() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) return;
    // On a change of service the old listeners are removed before the new ones are added.
    if (Ads(listened_) != ads) {
        Detach();
        listened_ = engine::Handle<engine::Component>(ads);
        attempting_ = ads->OnAttemptingToDisplayRV.AddListener([this] { ShowLoading(); });
        finished_ = ads->OnFinishedAttemptingToDisplayRV.AddListener([this] { HideLoading(); });
    }
    if (engine::UIElement* e = loadingUIE.Get()) {
        // Runs even when already subscribed, so a button enabled during a loading attempt shows
        // the sign, and one enabled after it has ended does not keep an old sign.
        if (ads->AttemptingToDisplayRV())
            e->Show(true);
        else
            e->Hide(true);
    }
}

void RVButton::Detach() {
    if (OrlumAdsManager* ads = Ads(listened_)) {
        ads->OnAttemptingToDisplayRV.RemoveListener(attempting_);
        ads->OnFinishedAttemptingToDisplayRV.RemoveListener(finished_);
    }
    listened_.Reset();
}

ENGINE_REGISTER(InterstitialAlert) {
    using T = InterstitialAlert;
    type.Name("InterstitialAlert")
        .Base<engine::Component>()
        .Field("alertUIEG", &T::alertUIEG, "the alert's panel")
        .Field("countdownTXT", &T::countdownTXT, "the countdown text")
        .Field("countdownPrefix", &T::countdownPrefix, "the text the seconds follow");
}

ENGINE_REGISTER(RVButton) {
    type.Name("RVButton").Base<engine::Component>().Field("loadingUIE", &RVButton::loadingUIE, "the loading indicator");
}

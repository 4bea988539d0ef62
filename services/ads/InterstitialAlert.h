#pragma once
// Two small pieces of the interface that follow the ad service.
//
// InterstitialAlert shows the "Ad coming in..." countdown while an alerted interstitial is due:
// it counts down on game time from the seconds the alert carries and shows the whole seconds left
// rounded up (5, 4, 3, 2, 1 over a standard alert), restarts on a new alert, and hides when the ad
// shows, when the alert is aborted, and when the count runs out.
//
// RVButton sits on a rewarded-ad button and shows a loading indicator while a rewarded ad is
// being requested.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"

class OrlumAdsManager;

class InterstitialAlert : public engine::Component {
public:
    engine::Handle<engine::UIElementGroup> alertUIEG;
    engine::Handle<engine::Text> countdownTXT;
    // The text the number follows ("Ad coming in..." in English).
    NorvoKit::LocalizedString countdownPrefix{"Ads", "AdComingIn"};
    engine::RoutineHandle countingDownEnum;
    std::string countdownString;  // the text as last built; reused between updates

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void OnAlertShow(float countdown);
    void OnInterstitialShow();
    void OnAlertAport();

private:
    engine::Routine CountingDown(float countdown);
    void Attach();
    void Detach();
    engine::Handle<engine::Component> listened_;
    engine::ListenerId alert_ = 0, shown_ = 0, aborted_ = 0;
};

class RVButton : public engine::Component {
public:
    engine::Handle<engine::UIElement> loadingUIE;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Attach();
    void Detach();
    void ShowLoading() { if (engine::UIElement* e = loadingUIE.Get()) e->Show(false); }
    void HideLoading() { if (engine::UIElement* e = loadingUIE.Get()) e->Hide(false); }
    engine::Handle<engine::Component> listened_;
    engine::ListenerId attempting_ = 0, finished_ = 0;
    bool started_ = false;
};

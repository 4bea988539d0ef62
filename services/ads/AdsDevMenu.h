#pragma once
// AdsDevMenu: the developer menu's ad buttons: a rewarded ad under the "test" placement, the
// ad-break panel and the cross-promotion view shown and hidden, so each can be looked at. The
// menu can be opened straight from the command line, before any splash placed the start-up
// objects: then it places them itself, so the ad service is there to call.

#include "engine/core/Component.h"

class AdsDevMenu : public engine::Component {
public:
    void ShowTestRewardedAd();
    void ShowAdBreak();
    void HideAdBreak();
    void ShowCrossPromo();
    void HideCrossPromo();
};

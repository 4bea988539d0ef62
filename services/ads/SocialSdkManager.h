#pragma once
// SocialSdkManager: starts the social network SDK at launch, reports the app's activation to it,
// and stops game time while that SDK hides the game (a login or share screen over it), under a
// time-scale request of its own. One of the start-up objects.

#include "engine/core/Component.h"

class SocialSdkManager : public engine::Component {
public:
    // The time-scale request held while the social SDK hides the game.
    static constexpr const char* kTimeScaleId = "socialSdk";

    void Start() override;
    void OnDestroy() override;

private:
    void OnInitComplete();
    void OnHideGame(bool isGameShown);
};

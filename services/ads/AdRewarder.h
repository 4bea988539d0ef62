#pragma once
// AdRewarder: what the player gets for an ad closed during a level. After an interstitial: a
// batch of loot thrown from the hero, 5 s of immunity and a floating reward text over the hero
// for `adRewardTextDuration` game seconds (a second ad restarts it). After a rewarded ad: the
// immunity only, and only while enemies are alive. Two debug keys ask for a test interstitial (T,
// which the ad service refuses: only the alerted source shows) and a test rewarded ad (Y).

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/tween/ScaleMotion.h"
#include "rewards/loot/LootDropper.h"

namespace NorvoKit {
class Healthy;
}

class AdRewarder : public engine::Component {
public:
    static constexpr const char* kControllerId = "AdRewarder";
    static constexpr float kImmunityDuration = 5;

    engine::Handle<LootDropper> interstitialLootDropper;
    engine::Handle<engine::GameObject> adRewardText;
    engine::Handle<NorvoKit::ScaleToScaleMotion> adRewardTextSTS;
    engine::Handle<NorvoKit::ScaleMotionControl> adRewardTextSMC;
    float adRewardTextDuration = 2;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    bool listenOnEnable = false;
    engine::RoutineHandle displayingAdRewardTextEnum;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnInterHidden();
    void OnRVHidden();

private:
    engine::Routine DisplayingAdRewardText();
    void Attach();
    void Detach();
    engine::Handle<engine::Component> listened_;
    engine::ListenerId inter_ = 0, rv_ = 0;
};

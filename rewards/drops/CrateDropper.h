#pragma once
// CrateDropper: the supply crate and the in-level ad break. When the ad service announces that an
// alerted interstitial is due during an active run, a crate falls in front of the hero; once it
// has landed the game pauses (time-scale request "CrateDropper"), the crate's camera takes over,
// the ad-break panel shows and the interstitial is displayed; after the ad (or a fallback wait)
// the crate opens, throws its loot, and sinks while the hero is immune for a few seconds. With
// interstitials off (the ad service's ads setting) a crate still comes every `crateDropTimer`
// seconds of game time, with no pause and no ad.
//
// Two presentations: the crate in view (default) and a screen fade (`screenFadeBehaviour`), where
// the screen covers, the ad plays, and the crate falls once the screen uncovers.
//
// Every path gives one reward and hides the crate once; each ends with the pause lifted and the
// camera driver back on game time. A failed display rewards at once. The screen-fade form
// uncovers at once when no interstitial follows (none could be displayed, or interstitials are
// off), so the game never stays stopped behind the fade.
//
// The pause and the waits around the interstitial run on real time; the fall, the reward delay,
// the hide delay and the sink on game time.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "kit/scenes/SceneTransition.h"
#include "kit/tween/MotionEquations.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/tween/ScaleMotion.h"
#include "rewards/loot/LootDropper.h"
#include "services/ads/OrlumAdsManager.h"

namespace NorvoKit {
class Healthy;
}

class CrateDropper : public engine::Component {
public:
    static constexpr const char* kControllerId = "CrateDropper";
    static constexpr const char* kRewardedControllerId = "RVCrate";
    static constexpr float kImmunityDuration = 5;
    static const int OpenAnimKey;

    bool screenFadeBehaviour = false;
    engine::Handle<NorvoKit::SceneManagement::SceneTransitionUIEG> screenFader;
    float crateDropTimer = 45;
    engine::Handle<engine::GameObject> crateGO;
    float dropRadius = 2;
    float dropHeight = 10;
    engine::Handle<engine::Animator> crateAnimator;
    float dropDuration = 0;
    float preRewardDelay = 0;
    NorvoKit::EasingType dropAnimationEasingType;
    engine::Handle<engine::GameObject> crateCam;
    engine::Handle<LootDropper> lootDropper;
    float CrateHideDelay = 3;
    // Declared for pushing enemies away from the landing; nothing uses them yet.
    int enemiesLayerMask = 0;
    float enemyPushBackAreaRadius = 2;
    engine::Handle<NorvoKit::ScaleMotionControl> adReward;
    engine::Handle<NorvoKit::ObjectMotion> adRewardSTS;

    // Run-time state.
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::Handle<engine::CameraBrain> cinemachineBrain;
    engine::Handle<engine::Transform> playerTransform;
    bool waitingForInterstitial = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Schedules a timed crate after `crateDropTimer` seconds of game time.
    void StartWaitingForCrate();
    // Cancels a pending timed crate.
    void StopWaitingForCrate();
    // Starts the fall in the chosen presentation.
    void DropCrate();
    // An interstitial closed or failed to display while the crate waited for it.
    void OnInterHidden();
    void OnInterFailedToDisplay() { OnInterHidden(); }
    void DropLoot() { OnInterHidden(); }
    // The crate's reward: loot after `preRewardDelay`, the hero's immunity, then the hiding.
    void GiveCrateReward();
    void HideCrate(float delay);

    // The ad service's events.
    void OnAlertShow(float countdown);
    void OnInterstitialShow();
    void OnAlertAbort();
    void OnRVHidden();
    void OnPlayerDeath();
    void OnPlayerRevived();

    // True while a crate is out (falling, waiting, open or sinking).
    bool IsCrateOut() const;
    // How many rewards this crate dropper has given (for the developer screens and tests).
    int RewardsGiven() const { return rewardsGiven_; }
    // How many times a crate has started sinking.
    int HidesStarted() const { return hidesStarted_; }

private:
    engine::Routine DroppingCrate();
    engine::Routine DroppingCrateFadeIntro();
    engine::Routine FadeOutAndFall();
    engine::Routine HidingCrate(float delay);
    engine::Routine Fall();
    static bool InterstitialsAllowed();
    void SetJoystick(bool on);
    void LiftPause();
    void AttachAds();
    void DetachAds();

    engine::RoutineHandle dropping_, hiding_, fadeOut_;
    engine::Handle<OrlumAdsManager> adsListened_;
    std::vector<engine::ListenerId> adsListeners_;
    engine::ListenerId deathListener_ = 0, reviveListener_ = 0;
    bool insideDropRoutine_ = false;  // the reward is given from inside the fall routine
    bool rewarded_ = false;       // the current crate has given its reward
    bool fadeOutStarted_ = false;
    int rewardsGiven_ = 0;
    int hidesStarted_ = 0;
};

// WeaponCrate: a demo crate opened by hand. While a collider stays in its trigger and E is held
// (debug builds), the lid opens ("Open"); it closes when that collider leaves; the lid animation's
// "OnLidLifted" event plays the visual effect.
class WeaponCrate : public engine::Component {
public:
    engine::Handle<engine::ParticleSystem> _visualEffect;
    engine::Handle<engine::Animator> _animator;

    void Start() override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    // The lid animation's event.
    void OnLidLifted();
};

// CrateLid: the crate's lid as its animator's clips move it. The "Open" state's clip calls
// `OpenLid` (the lid tips back on its hinge), the closed state's `CloseLid`.
class CrateLid : public engine::Component {
public:
    engine::Handle<engine::Transform> lid;
    float openAngle = -110;  // degrees about the hinge (x axis)

    void OpenLid();
    void CloseLid();
};

/*
 * Drops a supply crate in front of the hero and rewards it, driven by one of two sources: a
 * repeating timer while interstitials are off, or the ad service's alert while they are on.
 * DropCrate starts either the visible-crate routine or the screen-fade routine, and both end in
 * GiveCrateReward, which schedules the loot, grants immunity and starts HidingCrate. The flags
 * waitingForInterstitial, insideDropRoutine_, rewarded_ and fadeOutStarted_ settle which of the
 * routine and the ad callbacks acts, since callbacks may arrive inside the display call or during
 * a wait. WeaponCrate and CrateLid handle the lid and its effect.
 */
#include "rewards/drops/CrateDropper.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "kit/core/CompactRoutines.h"
#include "kit/core/TimeMachine.h"
#include "level/run/LevelManager.h"

// Hashed once and shared with WeaponCrate, so both drive the same animator bool.
const int CrateDropper::OpenAnimKey = engine::Animator::StringToHash("Open");

bool CrateDropper::InterstitialsAllowed() {
    // Read at each decision: the player may switch ads off during a run.
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    return ads && ads->GetAllowInterstitials();
}

void CrateDropper::Awake() {
    if (engine::World* world = engine::World::Current())
        cinemachineBrain = engine::Handle<engine::CameraBrain>(world->FindObjectOfType<engine::CameraBrain>(true));
    if (engine::GameObject* crate = crateGO.Get()) crate->SetActive(false);
    // Taken before OnEnable needs it; if there is no player health yet, the death and revive
    // listeners are not bound there.
    playerHealthy = LevelManager::playerHealthy;
    if (LootDropper* dropper = lootDropper.Get())
        if (engine::GameObject* crate = crateGO.Get())
            if (!dropper->customSpawner) dropper->SetCustomSpawner(crate->GetTransform());
}

void CrateDropper::OnEnable() {
    // The ad service may not exist yet at this point; Start tries again.
    AttachAds();
    if (NorvoKit::Healthy* h = playerHealthy.Get()) {
        deathListener_ = h->OnDeath.AddListener(this, &CrateDropper::OnPlayerDeath);
        reviveListener_ = h->OnRevive.AddListener(this, &CrateDropper::OnPlayerRevived);
    }
}

void CrateDropper::OnDisable() {
    DetachAds();
    if (NorvoKit::Healthy* h = playerHealthy.Get()) {
        h->OnDeath.RemoveListener(deathListener_);
        h->OnRevive.RemoveListener(reviveListener_);
    }
    deathListener_ = reviveListener_ = 0;
    // Nothing this crate holds outlives it: the pause and the camera driver go back.
    LiftPause();
}

void CrateDropper::AttachAds() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    // Called from both OnEnable and Start, so a service already listened to is left alone and no
    // callback is bound twice.
    if (!ads || adsListened_.Get() == ads) return;
    adsListened_ = engine::Handle<OrlumAdsManager>(ads);
    // The assignment starts the list afresh. DetachAds removes the ids by position, 0 to 5, so a
    // listener added or moved here must be changed there as well.
    adsListeners_ = {ads->OnInterstitialAlert.AddListener(this, &CrateDropper::OnAlertShow)};
    adsListeners_.push_back(ads->OnAlertedInterstitialShown.AddListener(this, &CrateDropper::OnInterstitialShow));
    adsListeners_.push_back(ads->OnInterstitialAlertAborted.AddListener(this, &CrateDropper::OnAlertAbort));
    adsListeners_.push_back(ads->OnInterHidden.AddListener(this, &CrateDropper::OnInterHidden));
    adsListeners_.push_back(ads->OnInterFailedToDisplay.AddListener(this, &CrateDropper::OnInterFailedToDisplay));
    adsListeners_.push_back(ads->OnRVHidden.AddListener(this, &CrateDropper::OnRVHidden));
}

void CrateDropper::DetachAds() {
    if (OrlumAdsManager* ads = adsListened_.Get()) {
        ads->OnInterstitialAlert.RemoveListener(adsListeners_[0]);
        ads->OnAlertedInterstitialShown.RemoveListener(adsListeners_[1]);
        ads->OnInterstitialAlertAborted.RemoveListener(adsListeners_[2]);
        ads->OnInterHidden.RemoveListener(adsListeners_[3]);
        ads->OnInterFailedToDisplay.RemoveListener(adsListeners_[4]);
        ads->OnRVHidden.RemoveListener(adsListeners_[5]);
    }
    // With the handle reset, the next AttachAds binds again, even to the same service.
    adsListened_.Reset();
    adsListeners_.clear();
}

void CrateDropper::Start() {
    // The marker only shows once a reward was given for an ad (hidden once its own motion is set up).
    if (NorvoKit::ScaleMotionControl* marker = adReward.Get())
        if (marker->GetGameObject()->ActiveInHierarchy()) marker->Hide(true);
    // The start-up services may come after the level's objects in a scene opened on its own.
    AttachAds();
    // The hero's transform comes from the health component when there is one, otherwise from the
    // player object. With neither, Fall uses this object's own position.
    if (engine::Transform* hero = LevelManager::playerHealthy ? LevelManager::PlayerHealthy()->GetTransform() : nullptr)
        playerTransform = engine::Handle<engine::Transform>(hero);
    else if (::Player* p = LevelManager::Player())
        playerTransform = engine::Handle<engine::Transform>(p->GetTransform());
    // With interstitials on no timer is started, and the crate comes from OnAlertShow instead.
    if (!InterstitialsAllowed()) StartWaitingForCrate();
}

// The pending call is identified by its name, so this string and the one in StopWaitingForCrate
// must stay equal for a cancel to find it.
void CrateDropper::StartWaitingForCrate() { Invoke("DropCrate", crateDropTimer); }

void CrateDropper::StopWaitingForCrate() { CancelInvoke("DropCrate"); }

bool CrateDropper::IsCrateOut() const {
    const engine::GameObject* crate = crateGO.Get();
    // Stays true while the crate sinks, because it is switched off only at the end of HidingCrate.
    return crate && crate->ActiveSelf();
}

// Starts a drop over any earlier one: the running routines are stopped first, so two of them never
// move the same crate, and the per-drop flags are cleared before the new routine can read them.
void CrateDropper::DropCrate() {
    StopRoutine(dropping_);
    // A crate still sinking makes way for the new one.
    StopRoutine(hiding_);
    if (engine::Animator* a = crateAnimator.Get()) a->SetBool(OpenAnimKey, false);
    rewarded_ = false;
    fadeOutStarted_ = false;
    dropping_ = StartRoutine(screenFadeBehaviour ? DroppingCrateFadeIntro() : DroppingCrate());
}

void CrateDropper::SetJoystick(bool on) {
    LevelManager* hub = LevelManager::Instance.Get();
    NorvoKit::Joystick* stick = hub ? hub->Joystick() : nullptr;
    if (!stick) return;
    if (on)
        stick->Activate();
    else
        stick->Deactivate();
}

void CrateDropper::LiftPause() {
    // Undoes the whole ad-break view, whether or not it was set up, so disabling, an aborted alert
    // and the hiding routine can all call it without checking.
    if (engine::CameraBrain* brain = cinemachineBrain.Get()) brain->ignoreTimeScale = false;
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kControllerId);
    if (engine::GameObject* cam = crateCam.Get()) cam->SetActive(false);
}

// Moves the crate from the air to the ground on game time, so both callers await it while the
// pause is off; at time scale 0 it would hang in the air. The landing spot is fixed at the start
// and does not follow the hero.
engine::Routine CrateDropper::Fall() {
    engine::GameObject* crate = crateGO.Get();
    if (!crate) co_return;
    engine::Vector3 p = GetTransform()->Position();
    engine::Vector3 f{0, 0, 1};
    if (engine::Transform* hero = playerTransform.Get()) {
        p = hero->Position();
        f = hero->Forward();
    }
    // With the hero at (2, 0, 5) facing (0, 0, 1), a radius of 4 and a height of 10, the crate
    // starts at (2, 10, 9) and lands at (2, 0, 9).
    const engine::Vector3 top{p.x + f.x * dropRadius, dropHeight, p.z + f.z * dropRadius};
    crate->GetTransform()->SetPosition(top);
    if (NorvoKit::ScaleMotionControl* marker = adReward.Get())
        marker->GetTransform()->SetPosition({top.x, p.y + f.y * dropRadius + 3, top.z});
    crate->SetActive(true);
    const engine::Vector3 to{top.x, 0, top.z};
    const float start = engine::Time::TimeSinceStart();
    // A duration of zero skips the loop, and with it the division, and the crate goes straight to
    // the ground.
    while (engine::Time::TimeSinceStart() - start < dropDuration) {
        const float t = (engine::Time::TimeSinceStart() - start) / dropDuration;
        const float e = NorvoKit::MotionEquations::GetEaseFloat(t, dropAnimationEasingType);
        // The crate is looked up again each frame because it may be gone after a wait. An eased
        // value of 0.5 puts a crate dropped from 10 at height 5.
        if (engine::GameObject* c = crateGO.Get()) c->GetTransform()->SetPosition(top + (to - top) * e);
        co_await engine::NextFrame{};
    }
    // The loop ends before t is seen at 1, so the exact landing position is set here.
    if (engine::GameObject* c = crateGO.Get()) c->GetTransform()->SetPosition(to);
}

// The visible form: the crate lands first, then the game pauses and the camera shows it, the
// ad-break notice runs, and the interstitial is requested 2.25 real seconds after the pause.
engine::Routine CrateDropper::DroppingCrate() {
    // Rewards given from inside this routine (or from the display's own call) leave it to end by
    // itself instead of stopping it from within.
    auto rewardFromHere = [this] {
        insideDropRoutine_ = true;
        GiveCrateReward();
        insideDropRoutine_ = false;
    };
    co_await Fall();
    // Without interstitials there is no pause or camera change, just a real second between the
    // landing and the reward.
    if (!InterstitialsAllowed()) {
        co_await engine::WaitForSecondsRealtime(1);
        rewardFromHere();
        co_return;
    }
    // Lets the camera keep moving to the crate view while the time scale is 0.
    if (engine::CameraBrain* brain = cinemachineBrain.Get()) brain->ignoreTimeScale = true;
    NorvoKit::TimeMachine::SetTimeScale(kControllerId, 0);
    SetJoystick(false);
    if (engine::GameObject* cam = crateCam.Get()) cam->SetActive(true);
    // This and the waits below use real time; game-time waits would never end under the pause.
    co_await engine::WaitForSecondsRealtime(0.5f);
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->SetAdBreakVisibility(true);
    co_await engine::WaitForSecondsRealtime(0.5f);
    SetJoystick(true);
    co_await engine::WaitForSecondsRealtime(1.25f);
    // Fetched again rather than kept across the waits, since the service could change or go away
    // during them.
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (ads) ads->SetAdBreakVisibility(false);
    // Raised before the display call, because OnInterHidden ignores an ad that closes while this
    // flag is down.
    waitingForInterstitial = true;
    // Marks that a reward raised by the display call comes from within this running routine, so
    // GiveCrateReward does not stop it.
    insideDropRoutine_ = true;
    const bool shown = ads && ads->DisplayAlertedInterstitial();
    insideDropRoutine_ = false;
    if (rewarded_) co_return;  // the display failed at once and the failure rewarded
    if (!shown) {
        // Nothing to wait for: reward now, and let the reward's hiding be the only one.
        waitingForInterstitial = false;
        rewardFromHere();
        co_return;
    }
    // A fallback for an ad whose end is never reported. If OnInterHidden comes within these 3 real
    // seconds, its reward stops this routine here and the lines below do not run.
    co_await engine::WaitForSecondsRealtime(3);
    // Lowered before the reward, so an ad that closes later finds nothing to claim.
    waitingForInterstitial = false;
    rewardFromHere();
}

// The screen-fade form: the game pauses and the screen is covered before the ad, and the crate
// falls only after the screen is uncovered, so there is no crate camera or ad-break notice here.
engine::Routine CrateDropper::DroppingCrateFadeIntro() {
    NorvoKit::TimeMachine::SetTimeScale(kControllerId, 0);
    SetJoystick(false);
    if (auto* fader = screenFader.Get()) fader->In({});
    co_await engine::WaitForSecondsRealtime(1);
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    // A display that was tried raises OnAlertedInterstitialShown, which uncovers; with none tried
    // (no alert due, interstitials off, no ad service) nothing would, so uncover here.
    if (ads && InterstitialsAllowed()) ads->DisplayAlertedInterstitial();
    waitingForInterstitial = false;
    // The display call may already have started the uncovering through OnInterstitialShow; the
    // flag keeps a second FadeOutAndFall from dropping and rewarding the crate twice.
    if (!fadeOutStarted_) {
        fadeOutStarted_ = true;
        fadeOut_ = StartRoutine(FadeOutAndFall());
    }
}

// Common end of the screen-fade form, started by whichever comes first of the ad's shown event,
// its hidden event and the routine's own fallback. Each of them sets fadeOutStarted_ before
// starting it.
engine::Routine CrateDropper::FadeOutAndFall() {
    if (auto* fader = screenFader.Get()) fader->Out({});
    SetJoystick(true);
    // Must come before Fall, which runs on game time.
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kControllerId);
    co_await engine::WaitForSecondsRealtime(1);
    co_await Fall();
    GiveCrateReward();
}

void CrateDropper::OnInterstitialShow() {
    // In the visible form this event is ignored, since the crate has already landed and its reward
    // waits for the ad to close or for the fallback.
    if (!screenFadeBehaviour || fadeOutStarted_) return;
    fadeOutStarted_ = true;
    fadeOut_ = StartRoutine(FadeOutAndFall());
}

void CrateDropper::OnInterHidden() {
    // Interstitials that close outside a crate's wait give nothing, and clearing the flag makes
    // one wait good for one reward.
    if (!waitingForInterstitial) return;
    waitingForInterstitial = false;
    if (screenFadeBehaviour) {
        if (!fadeOutStarted_) {
            fadeOutStarted_ = true;
            fadeOut_ = StartRoutine(FadeOutAndFall());
        }
    } else {
        GiveCrateReward();
    }
}

void CrateDropper::GiveCrateReward() {
    // The fallback wait must not give it again; a reward from inside the display's own call ends
    // the routine itself as it resumes.
    if (!insideDropRoutine_) StopRoutine(dropping_);
    // Read by DroppingCrate right after the display call, to tell that a failure inside that call
    // has already paid out.
    rewarded_ = true;
    ++rewardsGiven_;
    // Decided at the moment of the reward, so a change of the ads setting during the delay does
    // not change whether the marker shows.
    const bool withAd = InterstitialsAllowed();
    // The delayed step captures handles and a plain bool rather than this object, so a part
    // destroyed during the delay is skipped.
    engine::Handle<LootDropper> dropper = lootDropper;
    engine::Handle<NorvoKit::ScaleMotionControl> marker = adReward;
    engine::Handle<NorvoKit::ObjectMotion> markerMotion = adRewardSTS;
    NorvoKit::CompactRoutines::StartCompactRoutine(this, 0, preRewardDelay, {}, {}, [dropper, marker, markerMotion, withAd] {
        if (LootDropper* d = dropper.Get()) d->DropLoot();
        if (!withAd) return;
        if (NorvoKit::ScaleMotionControl* m = marker.Get()) m->Show(false);
        if (NorvoKit::ObjectMotion* s = markerMotion.Get()) s->Play();
    });
    // Immunity starts with the reward, ahead of the delayed loot.
    if (NorvoKit::Healthy* h = playerHealthy.Get()) h->SetImmuneForDuration(kControllerId, kImmunityDuration, true);
    // Hiding starts at once and its first step lifts the pause. The loot delay and the hide delay
    // both count game seconds, so they would not advance without it.
    HideCrate(CrateHideDelay);
}

void CrateDropper::HideCrate(float delay) {
    // One hiding routine at a time: a second would take its starting height from a crate already
    // sinking and the two would fight over its position.
    StopRoutine(hiding_);
    ++hidesStarted_;
    hiding_ = StartRoutine(HidingCrate(delay));
}

// Closes a drop: gives control back, opens the lid, waits, sinks the crate one unit and switches
// it off, then starts the timer for the next crate if interstitials are off.
engine::Routine CrateDropper::HidingCrate(float delay) {
    LiftPause();
    if (engine::Animator* a = crateAnimator.Get()) a->SetBool(OpenAnimKey, true);
    // A delay of practically zero is skipped, so the sinking begins without an extra wait.
    if (delay > 0.001f) co_await engine::WaitForSeconds(delay);
    // A marker never shown (no reward for an ad yet) is still switched off and has not set up its
    // motions: there is nothing to hide, and hiding it would stop this routine on an error.
    if (NorvoKit::ScaleMotionControl* m = adReward.Get())
        if (m->GetGameObject()->ActiveInHierarchy()) m->Hide(false);
    if (NorvoKit::ObjectMotion* s = adRewardSTS.Get()) s->Stop();
    if (engine::GameObject* crate = crateGO.Get()) {
        const engine::Vector3 from = crate->GetTransform()->Position();
        const float start = engine::Time::TimeSinceStart();
        // Sinks one unit over one second of game time: at 0.25 s the crate is 0.25 below where it
        // stood. Positions are taken from the fixed start, so frame rate does not change the
        // depth.
        for (float t = 0; t < 1; t = engine::Time::TimeSinceStart() - start) {
            if (engine::GameObject* c = crateGO.Get()) c->GetTransform()->SetPosition(from - engine::Vector3{0, std::clamp(t, 0.0f, 1.0f), 0});
            co_await engine::NextFrame{};
        }
        // The last frame seen in the loop is short of one second, so the full unit is set here.
        if (engine::GameObject* c = crateGO.Get()) c->GetTransform()->SetPosition(from - engine::Vector3{0, 1, 0});
    }
    // The lid is set shut while the crate is still active, ready for the next drop.
    if (engine::Animator* a = crateAnimator.Get()) a->SetBool(OpenAnimKey, false);
    if (engine::GameObject* crate = crateGO.Get()) crate->SetActive(false);
    // This keeps the timed crates going: the next wait of crateDropTimer starts after the crate is
    // gone, so the time between two drops also includes the fall, the reward and the sinking.
    if (!InterstitialsAllowed()) StartWaitingForCrate();
}

void CrateDropper::OnAlertShow(float) {
    LevelManager* hub = LevelManager::Instance.Get();
    // An alert outside an active run drops nothing. The alert's number is not used.
    if (hub && hub->GetRunState() == RunState::Active) DropCrate();
}

void CrateDropper::OnAlertAbort() { LiftPause(); }

void CrateDropper::OnRVHidden() {
    // Rewarded ads grant immunity under their own id, so this grant and the crate's are kept
    // apart.
    if (NorvoKit::Healthy* h = playerHealthy.Get()) h->SetImmuneForDuration(kRewardedControllerId, kImmunityDuration, true);
}

// Cancels just the pending timer; a crate that is already falling or out finishes its course.
void CrateDropper::OnPlayerDeath() { StopWaitingForCrate(); }

void CrateDropper::OnPlayerRevived() {
    // The wait starts over at the full crateDropTimer; the part that had passed before the death
    // does not count.
    if (!InterstitialsAllowed()) StartWaitingForCrate();
}

void WeaponCrate::Start() {
    // An animator assigned beforehand is kept; otherwise the one on this object is used.
    if (!_animator) _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
}

// A debug aid: in debug builds, holding E while something is inside the trigger opens the lid.
// Other builds leave before reading any input.
void WeaponCrate::OnTriggerStay(engine::Collider*) {
    if (!engine::Application::IsDebugBuild()) return;
    // Input comes from the event system when it has one, otherwise from the running engine
    // instance.
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (in && in->GetKey(engine::Key::E))
        if (engine::Animator* a = _animator.Get()) a->SetBool(CrateDropper::OpenAnimKey, true);
}

void WeaponCrate::OnTriggerExit(engine::Collider*) {
    // Not limited to debug builds: leaving the trigger shuts the lid in any build.
    if (engine::Animator* a = _animator.Get()) a->SetBool(CrateDropper::OpenAnimKey, false);
}

void WeaponCrate::OnLidLifted() {
    if (engine::ParticleSystem* fx = _visualEffect.Get()) fx->Play();
}

ENGINE_REGISTER(CrateDropper) {
    using T = CrateDropper;
    type.Name("CrateDropper")
        .Base<engine::Component>()
        .Field("screenFadeBehaviour", &T::screenFadeBehaviour, "cover the screen for the ad instead of showing the crate")
        .Field("screenFader", &T::screenFader, "the fader of the screen-fade form")
        .Field("crateDropTimer", &T::crateDropTimer, "seconds between timed crates when interstitials are off")
        .Field("crateGO", &T::crateGO, "the crate; inactive until it drops")
        .Field("dropRadius", &T::dropRadius, "distance in front of the hero where the crate lands")
        .Field("dropHeight", &T::dropHeight, "height the crate falls from")
        .Field("crateAnimator", &T::crateAnimator, "the crate's animator (bool \"Open\")")
        .Field("dropDuration", &T::dropDuration, "fall time, game seconds")
        .Field("preRewardDelay", &T::preRewardDelay, "game seconds between the reward and the loot throw")
        .Field("dropAnimationEasingType", &T::dropAnimationEasingType, "easing of the fall")
        .Field("crateCam", &T::crateCam, "the camera that shows the crate during the ad break")
        .Field("lootDropper", &T::lootDropper, "throws the crate's loot")
        .Field("CrateHideDelay", &T::CrateHideDelay, "game seconds between the reward and the sinking")
        .Field("enemiesLayerMask", &T::enemiesLayerMask, "declared for pushing enemies away; unused")
        .Field("enemyPushBackAreaRadius", &T::enemyPushBackAreaRadius, "declared for pushing enemies away; unused")
        .Field("adReward", &T::adReward, "the marker over the crate for a reward given for an ad")
        .Field("adRewardSTS", &T::adRewardSTS, "the marker's idle motion")
        .Method("DropCrate", &T::DropCrate)
        .Method("DropLoot", &T::DropLoot)
        .Method("GiveCrateReward", &T::GiveCrateReward)
        .Method("StartWaitingForCrate", &T::StartWaitingForCrate)
        .Method("StopWaitingForCrate", &T::StopWaitingForCrate);
}

ENGINE_REGISTER(WeaponCrate) {
    using T = WeaponCrate;
    type.Name("WeaponCrate")
        .Base<engine::Component>()
        .Field("_visualEffect", &T::_visualEffect, "played when the lid lifts")
        .Field("_animator", &T::_animator, "the crate's animator (bool \"Open\")")
        .Method("OnLidLifted", &T::OnLidLifted);
}

void CrateLid::OpenLid() {
    // The angle is set, not added, so opening twice leaves the lid at openAngle about its local X
    // axis.
    if (engine::Transform* t = lid.Get()) t->SetLocalRotation(engine::Quaternion::Euler(openAngle, 0, 0));
}

void CrateLid::CloseLid() {
    // Shut means no local rotation at all, so the lid's hinge must be modelled closed at identity.
    if (engine::Transform* t = lid.Get()) t->SetLocalRotation(engine::Quaternion::Identity());
}

ENGINE_REGISTER(CrateLid) {
    type.Name("CrateLid")
        .Base<engine::Component>()
        .Field("lid", &CrateLid::lid, "the lid's hinge")
        .Field("openAngle", &CrateLid::openAngle, "degrees the lid tips back about its hinge")
        .Method("OpenLid", &CrateLid::OpenLid)
        .Method("CloseLid", &CrateLid::CloseLid);
}

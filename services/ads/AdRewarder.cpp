/*
 * Turns the ad service's two "hidden" events into rewards for the hero. Start caches the hero and
 * subscribes, and disabling and enabling the component drops and renews the subscription. A closed
 * interstitial gives immunity, then loot, then runs the text routine; a closed rewarded ad gives
 * immunity alone, and only during a fight. The hero, the dropper and the text parts are each
 * checked before use, so a missing one skips just its own part.
 */
#include "services/ads/AdRewarder.h"

#include "combat/health/Healthy.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "services/ads/OrlumAdsManager.h"

void AdRewarder::Start() {
    playerHealthy = LevelManager::playerHealthy;
    if (LootDropper* d = interstitialLootDropper.Get())
        if (NorvoKit::Healthy* h = playerHealthy.Get()) d->SetCustomSpawner(h->GetTransform());
    Attach();
}

// The flag stays false until the first disable, so on a fresh object the subscribing is left to
// Start. If the object is switched off and on before Start, this attaches first and Start's call
// finds the same service and returns.
void AdRewarder::OnEnable() {
    if (listenOnEnable) Attach();
}

void AdRewarder::OnDisable() {
    Detach();
    listenOnEnable = true;
}

// May be called repeatedly: with no ad service it does nothing, and with the service already
// listened to it returns, so one closed ad is not rewarded twice.
void AdRewarder::Attach() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads || listened_.Get() == ads) return;
    listened_ = engine::Handle<engine::Component>(ads);
    inter_ = ads->OnInterHidden.AddListener(this, &AdRewarder::OnInterHidden);
    rv_ = ads->OnRVHidden.AddListener(this, &AdRewarder::OnRVHidden);
}

void AdRewarder::Detach() {
    // The handle is stored as a plain Component; the cast holds because Attach stores nothing but
    // an OrlumAdsManager in it.
    if (auto* ads = static_cast<OrlumAdsManager*>(listened_.Get())) {
        ads->OnInterHidden.RemoveListener(inter_);
        ads->OnRVHidden.RemoveListener(rv_);
    }
    listened_.Reset();
}

void AdRewarder::OnInterHidden() {
    if (NorvoKit::Healthy* h = playerHealthy.Get()) h->SetImmuneForDuration(kControllerId, kImmunityDuration, true);
    if (LootDropper* d = interstitialLootDropper.Get()) d->DropLoot();
    // Without this stop, the earlier run would hide the text too soon: with a 2 s duration and a
    // second ad after 1.5 s, the text would go at 2 s instead of 3.5 s.
    StopRoutine(displayingAdRewardTextEnum);
    displayingAdRewardTextEnum = StartRoutine(DisplayingAdRewardText());
}

engine::Routine AdRewarder::DisplayingAdRewardText() {
    engine::GameObject* text = adRewardText.Get();
    NorvoKit::Healthy* hero = playerHealthy.Get();
    if (text && hero) {
        engine::Transform* t = text->GetTransform();
        const engine::Vector3 at = hero->GetTransform()->Position();
        // Takes the hero's x and z but keeps the text's own height: a hero at (3, 0, 7) and a text
        // at height 2 give (3, 2, 7). This is done before parenting, so the text then follows the
        // hero from that spot.
        t->SetPosition({at.x, t->Position().y, at.z});
        t->SetParent(hero->GetTransform(), true);
        text->SetActive(true);
    }
    if (NorvoKit::ScaleMotionControl* smc = adRewardTextSMC.Get()) {
        smc->Hide(true);
        smc->Show(false);
    }
    if (NorvoKit::ScaleToScaleMotion* sts = adRewardTextSTS.Get()) sts->Play();
    co_await engine::WaitForSeconds(adRewardTextDuration);
    // Both handles are read again after the wait, since the objects may have gone in the meantime.
    if (NorvoKit::ScaleToScaleMotion* sts = adRewardTextSTS.Get()) sts->Stop();
    if (NorvoKit::ScaleMotionControl* smc = adRewardTextSMC.Get()) smc->Hide(false);
}

void AdRewarder::OnRVHidden() {
    engine::Log::Info("RV Hidden", this);
    // The instance is tested before the count, so a scene without a tracker counts as having no
    // enemies.
    if (EnemiesTracker::Instance && EnemiesTracker::Count() > 0) {
        engine::Log::Info("RV Immune", this);
        if (NorvoKit::Healthy* h = playerHealthy.Get()) h->SetImmuneForDuration(kControllerId, kImmunityDuration, true);
    }
}

void AdRewarder::Update() {
    if (!engine::Application::IsDebugBuild()) return;
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (!in) return;
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) return;
    if (in->GetKeyDown(engine::Key::T)) ads->ShowInterstitialAd("test", true);
    if (in->GetKeyDown(engine::Key::Y)) ads->ShowRewardedAd("test");
}

ENGINE_REGISTER(AdRewarder) {
    using T = AdRewarder;
    // The hero's handle and the listening flag are not registered because they are filled at run
    // time.
    type.Name("AdRewarder")
        .Base<engine::Component>()
        .Field("interstitialLootDropper", &T::interstitialLootDropper, "the loot given after an interstitial")
        .Field("adRewardText", &T::adRewardText, "the floating reward text")
        .Field("adRewardTextSTS", &T::adRewardTextSTS, "the text's motion")
        .Field("adRewardTextSMC", &T::adRewardTextSMC, "the text's show and hide")
        .Field("adRewardTextDuration", &T::adRewardTextDuration, "game seconds the text stays");
}

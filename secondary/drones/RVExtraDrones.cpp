/*
 * Runs a timed button that trades a rewarded ad for drones. Update drives two clocks: displayTimer
 * counts up to the next showing, progressTimer counts down while the button is up. A click goes
 * through ShowAd to the ads manager, whose callback reaches OnRVSuccess; that has the spawner make
 * the drones and ends the offer. canDisplay mirrors the saved flag and gates Update, so once it is
 * false the clocks stand still.
 */
#include "secondary/drones/RVExtraDrones.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/core/GameReset.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/drops/RVLootCollection.h"
#include "secondary/drones/DroneSpawner.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/analytics/AnalyticsManager.h"

void RVExtraDrones::Start() {
    // The button's own panel element shows and hides it.
    engine::UIElement* element = nullptr;
    if (NorvoKit::UI::QButton* b = btn.Get()) element = b->GetComponent<engine::UIElement>();
    // Without a button, or when the button has no UIElement, the element on this object is shown
    // and hidden instead.
    btnUIE = engine::Handle<engine::UIElement>(element ? element : GetComponent<engine::UIElement>());
    enemiesManager = TimedEnemiesManager::Instance;
    if (NorvoKit::UI::QButton* b = btn.Get()) clickListener_ = b->onClick().AddListener(this, &RVExtraDrones::ShowAd);
    canDisplay = engine::PlayerPrefs::GetInt(playerPrefsDisplayKey, 1) == 1;
    if (RVSkullsCollection* skulls = skullsCollectionBtn.Get())
        if (engine::UIElement* shown = skulls->GetBtnUIE()) {
            // The element is remembered so that OnDisable takes the listener off the same one it
            // was added to.
            listenedSkulls_ = engine::Handle<engine::UIElement>(shown);
            skullsShownListener_ = shown->OnShowStarted.AddListener(this, &RVExtraDrones::DoHide);
        }
}

void RVExtraDrones::OnEnable() { resetListener_ = NorvoKit::GameReset::OnGameReset.AddListener(this, &RVExtraDrones::OnGameReset); }

// Once OnDataReset has deleted the key, the default of 1 makes this true again. The timers and
// firstDisplay stay as they are, so the wait goes on from where it stood.
void RVExtraDrones::OnGameReset() { canDisplay = engine::PlayerPrefs::GetInt(playerPrefsDisplayKey, 1) == 1; }

void RVExtraDrones::OnDisable() {
    NorvoKit::GameReset::OnGameReset.RemoveListener(resetListener_);
    resetListener_ = 0;
    if (NorvoKit::UI::QButton* b = btn.Get()) b->onClick().RemoveListener(clickListener_);
    if (engine::UIElement* shown = listenedSkulls_.Get()) shown->OnShowStarted.RemoveListener(skullsShownListener_);
    listenedSkulls_.Reset();
    clickListener_ = skullsShownListener_ = 0;
}

void RVExtraDrones::OnDataReset() { engine::PlayerPrefs::DeleteKey(playerPrefsDisplayKey); }

bool RVExtraDrones::IsShown() const {
    const engine::UIElement* e = btnUIE.Get();
    return e && e->IsVisible();
}

// With the default times the button shows at 90 s, hides at 100 s and shows again at 220 s,
// because HideBtn zeroes displayTimer and the next 120 s count from there.
void RVExtraDrones::Update() {
    if (!canDisplay) return;
    const float dt = engine::Time::DeltaTime();
    displayTimer += dt;
    progressTimer -= dt;
    // The share left, so 4 s of 10 gives 0.4; a displayDuration of 0 gives 0 instead of a division
    // by zero.
    if (engine::Slider* bar = progressBar.Get()) bar->SetValueWithoutNotify(displayDuration > 0 ? progressTimer / displayDuration : 0.0f);
    if (firstDisplay && displayTimer >= firstActivationTime) {
        ShowBtn();
        displayTimer = 0;
        firstDisplay = false;
    } else if (!firstDisplay && displayTimer >= repeatedActivationTime) {
        ShowBtn();
        displayTimer = 0;
    }
    // Has to come after the showing above: ShowBtn refills progressTimer first, so the old,
    // run-down value does not hide the button in the frame it appears.
    if (IsShown() && progressTimer <= 0) HideBtn();
}

void RVExtraDrones::ShowBtn() {
    if (engine::UIElement* e = btnUIE.Get()) e->Show(false);
    progressTimer = displayDuration;
}

void RVExtraDrones::HideBtn() {
    if (engine::UIElement* e = btnUIE.Get()) e->Hide(false);
    // Runs even when the button was not up, so a call from the skull offer's listener also
    // restarts a wait in progress.
    displayTimer = 0;
}

// The method is named by a string, so renaming HideBtn means changing this too.
void RVExtraDrones::DelayedHide(float duration) { Invoke("HideBtn", duration); }

void RVExtraDrones::ShowAd() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) return;
    // The callback holds a handle, not `this`, since the component may be gone by the time the ad
    // ends.
    const engine::Handle<RVExtraDrones> self(this);
    ads->ShowRewardedAd(kPlacement, [self] {
        if (RVExtraDrones* offer = self.Get()) offer->OnRVSuccess();
    });
}

void RVExtraDrones::OnRVSuccess() {
    if (!droneSpawner.Get())
        droneSpawner = engine::Handle<DroneSpawner>(engine::World::Current()->FindObjectOfType<DroneSpawner>());
    if (DroneSpawner* spawner = droneSpawner.Get())
        for (int i = 0; i < spawnCount; ++i) spawner->SpawnExtra();
    canDisplay = false;
    engine::PlayerPrefs::SetInt(playerPrefsDisplayKey, 0);
    if (AnalyticsManager* a = AnalyticsManager::Instance.Get()) a->ExtraDronesAd();
    // Update returns early now that canDisplay is false and would no longer take the button down
    // when its time runs out, so it is hidden here.
    HideBtn();
}

ENGINE_REGISTER(RVExtraDrones) {
    using T = RVExtraDrones;
    type.Name("RVExtraDrones")
        .Base<ResettableComponent>()
        .Field("displayDuration", &T::displayDuration, "seconds the button stays up")
        .Field("firstActivationTime", &T::firstActivationTime, "seconds into the level before it first shows")
        .Field("repeatedActivationTime", &T::repeatedActivationTime, "seconds after each hiding before it shows again")
        .Field("btn", &T::btn, "the Watch button")
        .Field("progressBar", &T::progressBar, "the time left, 0 to 1")
        .Field("spawnCount", &T::spawnCount, "drones per watched ad")
        .Field("skullsCollectionBtn", &T::skullsCollectionBtn, "the skull offer it gives way to")
        .Field("droneSpawner", &T::droneSpawner, "found in the scene when empty")
        .Method("ShowAd", &T::ShowAd)
        .Method("OnRVFailed", &T::OnRVFailed)
        .Method("DelayedHide", &T::DelayedHide)
        .Method("HideBtn", &T::HideBtn)
        .Method("ShowBtn", &T::ShowBtn);
}

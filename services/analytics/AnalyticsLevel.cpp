/*
 * Subscribes to the level's events and turns each into a call on the analytics facade. Awake hooks
 * the hero, the awards, the chest spawner and the drone spawner, Start hooks the settings popup,
 * and OnDisable undoes both. The card and chest counters are read from the preferences in Awake
 * and written back at each step, so numbering carries on across loads until OnDataReset. When the
 * facade is absent nothing is reported, but the counters still advance.
 */
#include "services/analytics/AnalyticsLevel.h"

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "level/run/LevelManager.h"
#include "rewards/drops/TreasureChestSpawner.h"
#include "secondary/drones/DroneSpawner.h"
#include "services/analytics/AnalyticsManager.h"

namespace {

// Looked up on every event instead of being cached, so a handler copes with the facade being
// absent at that moment.
AnalyticsManager* Analytics() { return AnalyticsManager::Instance.Get(); }

}  // namespace

void AnalyticsLevel::Awake() {
    engine::World* world = engine::World::Current();
    if (!timedEnemiesManager) timedEnemiesManager = world->FindObjectOfType<TimedEnemiesManager>();
    if (!awardsManager) awardsManager = world->FindObjectOfType<AwardsManager>();
    // References set in the scene win; these lookups only fill the gaps.
    if (!playerHealthy) playerHealthy = LevelManager::PlayerHealthy();

    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        deathListener_ = hero->OnDeath.AddListener(this, &AnalyticsLevel::OnPlayerDeath);
        reviveListener_ = hero->OnRevive.AddListener(this, &AnalyticsLevel::OnPlayerRevive);
    }
    // Must be read before the first award fires: with 4 saved, the next card is reported as number
    // 5.
    upgradesCounter = engine::PlayerPrefs::GetInt(prefs_upgradesCounter, 0);
    currAwards.clear();
    awardListeners_.clear();
    if (AwardsManager* manager = awardsManager.Get()) {
        for (Award* award : manager->GetAllAwards()) {
            // Empty slots are skipped before either list grows, so currAwards[i] and
            // awardListeners_[i] always belong together; OnDisable relies on that pairing.
            if (!award) continue;
            currAwards.emplace_back(award);
            awardListeners_.push_back(award->OnRewardedId.AddListener(this, &AnalyticsLevel::OnAwardRewarded));
        }
    }
    chestsCounter = engine::PlayerPrefs::GetInt(prefs_chestsCounter, 0);
    if (TreasureChestSpawner* spawner = TreasureChestSpawner::Instance.Get()) {
        // Kept so that OnDisable unsubscribes from this same spawner, whatever Instance refers to
        // by then.
        chestSpawner_ = spawner;
        chestListener_ = spawner->OnChestCollected.AddListener(this, &AnalyticsLevel::OnChestCollected);
    }
    // The level's drone hatch reports each drone it hatches (the scene wires no analytics to it).
    if (DroneSpawner* drones = world->FindObjectOfType<DroneSpawner>(true)) {
        droneSpawner_ = drones;
        droneListener_ = drones->OnDroneSpawned.AddListener(this, &AnalyticsLevel::OnDroneSpawned);
    }
}

void AnalyticsLevel::Start() {
    // The kept popup is preferred, and the world search runs only when there is none. If both find
    // nothing, setting switches go unreported.
    if (!gameSettings) gameSettings = SettingsPopupController::Get();
    if (!gameSettings) gameSettings = engine::World::Current()->FindObjectOfType<SettingsPopup>(true);
    if (SettingsPopup* popup = gameSettings.Get()) {
        settingOnListener_ = popup->SettingOn.AddListener(this, &AnalyticsLevel::OnSettingOn);
        settingOffListener_ = popup->SettingOff.AddListener(this, &AnalyticsLevel::OnSettingOff);
    }
}

// Each source may already be destroyed when the level is torn down, so its handle is checked
// before the listener is removed. The ids go back to 0 and the award lists are emptied, so a
// second call cannot pass on stale ids.
void AnalyticsLevel::OnDisable() {
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        hero->OnDeath.RemoveListener(deathListener_);
        hero->OnRevive.RemoveListener(reviveListener_);
    }
    deathListener_ = reviveListener_ = 0;
    // Both sizes bound the loop because currAwards is public and could be changed from outside.
    for (size_t i = 0; i < currAwards.size() && i < awardListeners_.size(); ++i)
        if (Award* award = currAwards[i].Get()) award->OnRewardedId.RemoveListener(awardListeners_[i]);
    currAwards.clear();
    awardListeners_.clear();
    if (TreasureChestSpawner* spawner = chestSpawner_.Get()) spawner->OnChestCollected.RemoveListener(chestListener_);
    chestListener_ = 0;
    if (DroneSpawner* drones = droneSpawner_.Get()) drones->OnDroneSpawned.RemoveListener(droneListener_);
    droneListener_ = 0;
    // The popup outlives the level: a listener left on it would outlive this component's scene.
    if (SettingsPopup* popup = gameSettings.Get()) {
        popup->SettingOn.RemoveListener(settingOnListener_);
        popup->SettingOff.RemoveListener(settingOffListener_);
    }
    settingOnListener_ = settingOffListener_ = 0;
}

// The counter goes up before the report, so the first card of a run is number 1. It is stored on
// every card, not at the end of the level, so leaving midway loses no count.
void AnalyticsLevel::OnAwardRewarded(std::string awardId) {
    ++upgradesCounter;
    if (AnalyticsManager* analytics = Analytics()) analytics->OnUpgrade(awardId, upgradesCounter);
    engine::PlayerPrefs::SetInt(prefs_upgradesCounter, upgradesCounter);
}

void AnalyticsLevel::OnDroneSpawned() {
    if (AnalyticsManager* analytics = Analytics()) analytics->OnDroneSpawned();
}

// Same order as for cards: count, report, store.
void AnalyticsLevel::OnChestCollected() {
    ++chestsCounter;
    if (AnalyticsManager* analytics = Analytics()) analytics->OnChestCollection(chestsCounter);
    engine::PlayerPrefs::SetInt(prefs_chestsCounter, chestsCounter);
}

// The minute is read when the event arrives, so a death and the revive after it can carry
// different values.
void AnalyticsLevel::OnPlayerDeath() {
    if (AnalyticsManager* analytics = Analytics()) analytics->OnPlayerKilled(AnalyticsManager::Minute());
}

void AnalyticsLevel::OnPlayerRevive() {
    if (AnalyticsManager* analytics = Analytics()) analytics->OnPlayerRevived(AnalyticsManager::Minute());
}

void AnalyticsLevel::OnSettingOn(std::string name) {
    if (AnalyticsManager* analytics = Analytics()) analytics->OnSettingSwitch(name, true);
}

void AnalyticsLevel::OnSettingOff(std::string name) {
    if (AnalyticsManager* analytics = Analytics()) analytics->OnSettingSwitch(name, false);
}

// Both the live counters and their stored copies must return to 0; clearing only the fields would
// bring the old numbers back at the next Awake.
void AnalyticsLevel::OnDataReset() {
    ClearUpgradeCounter();
    ClearChestsCounter();
}

void AnalyticsLevel::ClearUpgradeCounter() {
    upgradesCounter = 0;
    engine::PlayerPrefs::SetInt(prefs_upgradesCounter, 0);
}

void AnalyticsLevel::ClearChestsCounter() {
    chestsCounter = 0;
    engine::PlayerPrefs::SetInt(prefs_chestsCounter, 0);
}

// Empty on purpose, yet registered by name below, so scenes can bind to them; removing them would
// break such bindings.
void AnalyticsLevel::OnWaveStarted(int) {}
void AnalyticsLevel::OnWaveCompleted(int) {}

ENGINE_REGISTER(AnalyticsLevel) {
    using T = AnalyticsLevel;
    // The execution order makes Awake run late, which the lookups there depend on. The two key
    // names are registered as fields, so a scene can override them; changing one makes the counter
    // start from whatever the new key holds.
    type.Name("AnalyticsLevel")
        .Base<ResettableComponent>()
        .ExecutionOrder(AnalyticsLevel::kExecutionOrder)
        .Field("awardsManager", &T::awardsManager, "the level's card manager; found when unset")
        .Field("gameSettings", &T::gameSettings, "the settings popup; the kept one when unset")
        .Field("playerHealthy", &T::playerHealthy, "the hero's health; the hub's when unset")
        .Field("timedEnemiesManager", &T::timedEnemiesManager, "the timed director, found when unset")
        .Field("upgradesCounter", &T::upgradesCounter, "cards taken this run")
        .Field("chestsCounter", &T::chestsCounter, "chests collected this run")
        .Field("prefs_upgradesCounter", &T::prefs_upgradesCounter, "the cards counter's key")
        .Field("prefs_chestsCounter", &T::prefs_chestsCounter, "the chests counter's key")
        .Method("ClearUpgradeCounter", &T::ClearUpgradeCounter)
        .Method("ClearChestsCounter", &T::ClearChestsCounter)
        .Method("OnWaveStarted", &T::OnWaveStarted)
        .Method("OnWaveCompleted", &T::OnWaveCompleted);
}

/*
 * Resets two lists of assets at creation and at the end of a level run, and keeps a death flag in
 * step with the hero in memory and in the preferences. OnEnable subscribes to level start and
 * conclusion; the start attaches death and revive listeners to the current hero, and the
 * conclusion detaches them.
 */
#include "kit/core/game/GlobalDataResetter.h"

#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/progression/ProgressManager.h"
#include "level/run/LevelManager.h"

void GlobalDataResetter::Awake() {
    // Must be read before any ResetData call, because each one clears the saved flag. A stored 1
    // resets the level-concluded list first and then the game-loaded list; a missing value or 0
    // resets the latter alone.
    PlayerDeath = engine::PlayerPrefs::GetInt(PlayerDeathPrefKey, 0) == 1;
    if (PlayerDeath) ResetData(resetOnLevelConcluded);
    ResetData(resetOnGameLoadedData);
}

void GlobalDataResetter::OnEnable() {
    // The callbacks hold a handle and not a raw pointer, so one that runs after this component is
    // destroyed finds null and does nothing.
    engine::Handle<GlobalDataResetter> self(this);
    startedListener_ = NorvoKit::ProgressManager::OnLevelStarted.AddListener([self] {
        if (GlobalDataResetter* r = self.Get()) r->OnLevelStarted();
    });
    concludedListener_ = LevelManager::OnLevelConcluded.AddListener([self] {
        if (GlobalDataResetter* r = self.Get()) r->OnLevelConcluded();
    });
}

void GlobalDataResetter::OnDisable() {
    NorvoKit::ProgressManager::OnLevelStarted.RemoveListener(startedListener_);
    LevelManager::OnLevelConcluded.RemoveListener(concludedListener_);
    startedListener_ = concludedListener_ = 0;
}

void GlobalDataResetter::ResetData(const std::vector<engine::Handle<NorvoKit::ResettableAsset>>& dataContainer) {
    for (const auto& a : dataContainer)
        if (NorvoKit::ResettableAsset* asset = a.Get()) asset->ResetData();
    // Runs even for an empty list or one whose handles are all null.
    ClearDeathFlag();
}

void GlobalDataResetter::SetDeathFlag() {
    PlayerDeath = true;
    engine::PlayerPrefs::SetInt(PlayerDeathPrefKey, 1);
}

void GlobalDataResetter::ClearDeathFlag() {
    PlayerDeath = false;
    engine::PlayerPrefs::SetInt(PlayerDeathPrefKey, 0);
}

void GlobalDataResetter::StopFollowingHero() {
    if (NorvoKit::Healthy* h = playerHealthy.Get()) {
        h->OnDeath.RemoveListener(this, &GlobalDataResetter::OnPlayerDeath);
        h->OnRevive.RemoveListener(this, &GlobalDataResetter::OnPlayerRevived);
    }
    playerHealthy.Reset();
}

void GlobalDataResetter::OnLevelStarted() {
    // Detaches from the hero of a run that was never concluded, so no hero is listened to twice.
    StopFollowingHero();
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    if (NorvoKit::Healthy* h = playerHealthy.Get()) {
        h->OnDeath.AddListener(this, &GlobalDataResetter::OnPlayerDeath);
        h->OnRevive.AddListener(this, &GlobalDataResetter::OnPlayerRevived);
    }
}

void GlobalDataResetter::OnLevelConcluded() {
    // The listeners come off before the reset, so a late death of the old hero cannot raise the
    // flag again once ResetData has cleared it.
    StopFollowingHero();
    ResetData(resetOnLevelConcluded);
}

ENGINE_REGISTER(GlobalDataResetter) {
    using T = GlobalDataResetter;
    type.Name("GlobalDataResetter")
        .Base<engine::Component>()
        .Field("resetOnGameLoadedData", &T::resetOnGameLoadedData, "reset every time the resetter is created")
        .Field("resetOnLevelConcluded", &T::resetOnLevelConcluded, "reset at the end of every level run");
}

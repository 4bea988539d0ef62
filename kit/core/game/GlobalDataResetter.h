#pragma once
// GlobalDataResetter: decides when per-run and per-launch saved data is reset. It lives in the
// process-wide "GlobalManagers" group. Every creation resets the game-loaded list; every concluded
// level run resets the level-concluded list. While a run is on it follows the hero's death and
// revive through the saved "PLAYER_DEATH" flag, so a run abandoned on the lose screen (the
// process ended before the run was concluded) is concluded at the next launch.

#include <vector>

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "kit/core/ResettableAsset.h"

class GlobalDataResetter : public engine::Component {
public:
    static constexpr const char* PlayerDeathPrefKey = "PLAYER_DEATH";

    std::vector<engine::Handle<NorvoKit::ResettableAsset>> resetOnGameLoadedData;
    std::vector<engine::Handle<NorvoKit::ResettableAsset>> resetOnLevelConcluded;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    bool PlayerDeath = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Resets each asset in order, then clears the death flag.
    void ResetData(const std::vector<engine::Handle<NorvoKit::ResettableAsset>>& dataContainer);
    void SetDeathFlag();
    void ClearDeathFlag();
    void OnLevelStarted();
    void OnLevelConcluded();
    void OnPlayerDeath() { SetDeathFlag(); }
    void OnPlayerRevived() { ClearDeathFlag(); }

private:
    void StopFollowingHero();
    engine::ListenerId startedListener_ = 0;
    engine::ListenerId concludedListener_ = 0;
};

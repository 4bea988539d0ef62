#pragma once
// AnalyticsLevel: the level's analytics hooks. It sits in the level rig, after every other level
// component has woken (the hub, the card manager, the chest spawner exist by then), and forwards
// the run's moments to the analytics facade: each card taken (numbered within the run), each
// treasure chest collected (numbered likewise), the hero's death and revive with the minute of
// the run, and each switch of the kept settings popup. Its two counters are saved so a run left
// and resumed keeps numbering, and go back to 0 through the level's data reset when the run is
// concluded.
//
// The minute is the facade's survived time (the director of the level registers it; 0 without
// one), so wave and endless levels report it as well as timed ones.

#include <string>
#include <vector>

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "kit/core/ResettableAsset.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/awards/Award.h"
#include "rewards/awards/AwardsManager.h"
#include "services/settings/SettingsPopup.h"

class TreasureChestSpawner;
class DroneSpawner;

class AnalyticsLevel : public ResettableComponent {
public:
    static constexpr int kExecutionOrder = 1000;

    engine::Handle<AwardsManager> awardsManager;
    engine::Handle<SettingsPopup> gameSettings;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::Handle<TimedEnemiesManager> timedEnemiesManager;
    int upgradesCounter = 0;
    int chestsCounter = 0;
    std::string prefs_upgradesCounter = "Analytics_upgrade";
    std::string prefs_chestsCounter = "Analytics_chests";
    std::vector<engine::Handle<Award>> currAwards;

    // Finds what the designer left unset, reads the counters and starts listening.
    void Awake() override;
    // Listens to the settings popup's switches (the kept one when none is set).
    void Start() override;
    // Stops every listener.
    void OnDisable() override;
    // Both counters back to 0, saved.
    void OnDataReset() override;

    void ClearUpgradeCounter();
    void ClearChestsCounter();
    // For wiring in scenes; they report nothing.
    void OnWaveStarted(int waveNum);
    void OnWaveCompleted(int waveNum);

    // The handlers.
    void OnAwardRewarded(std::string awardId);
    void OnChestCollected();
    void OnDroneSpawned();
    void OnPlayerDeath();
    void OnPlayerRevive();
    void OnSettingOn(std::string name);
    void OnSettingOff(std::string name);

private:
    std::vector<engine::ListenerId> awardListeners_;
    engine::ListenerId deathListener_ = 0;
    engine::ListenerId reviveListener_ = 0;
    engine::ListenerId chestListener_ = 0;
    engine::Handle<DroneSpawner> droneSpawner_;
    engine::ListenerId droneListener_ = 0;
    engine::ListenerId settingOnListener_ = 0;
    engine::ListenerId settingOffListener_ = 0;
    engine::Handle<TreasureChestSpawner> chestSpawner_;
};

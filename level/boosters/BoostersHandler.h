#pragma once
// BoostersHandler: the level's booster pick-ups. A collected booster applies its change to its
// saved number, shows the booster bar, its name label and its effect on the hero, and undoes the
// change when its time is up or the hero dies. A stackable kind applies again on each pick-up; any
// kind picked up again restarts its time.
//
// The changed numbers are saved numbers, so the active kinds are written under "activeBoosters",
// one name per stack ("Damage|Damage|Speed"): a level that opens after an interrupted run undoes
// each listed name once, which takes every stack back off, then deletes the key. A run that ends
// for good (won, quit, lost with no revive) is not interrupted: the level's conclusion puts the
// run's numbers back to their defaults, so the active kinds are dropped there, undone by nobody,
// and the next level finds nothing to undo.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"

namespace NorvoKit {
class Healthy;
}
class BoosterBar;
class BoosterLootData;
class LootData;

class BoostersHandler : public engine::Component {
public:
    static constexpr const char* kSaveKey = "activeBoosters";

    struct BoosterData {
        engine::RoutineHandle TimerEnum;
        engine::Handle<engine::ParticleSystem> ActivationVFX;
        int Stacks = 0;
    };

    std::vector<engine::Handle<BoosterLootData>> boostersData;
    engine::Handle<engine::UIElement> textUIE;
    engine::Handle<engine::Text> boosterName;
    float textShowDuration = 1;

    void Awake() override;
    void OnDestroy() override;

    void OnBoosterCollected(LootData* loot);
    void DeactivateTimedBooster(BoosterLootData* booster);
    void ActivateVisuals(BoosterLootData* booster);
    void DeactivateVisuals(BoosterLootData* booster);
    void Save() const;
    void LoadAndRevert();
    void OnPlayerDeath();
    void OnLevelConcluded();

    // The active kind's record, or null.
    const BoosterData* Active(const BoosterLootData* booster) const;
    size_t ActiveCount() const { return activeBoosters_.size(); }

private:
    engine::Routine ActivateTimedBooster(BoosterLootData* booster, bool firstActivation);
    engine::Routine HideText();
    BoosterData* Find(const BoosterLootData* booster);
    void Erase(const BoosterLootData* booster);

    // Kinds in the order they became active.
    std::vector<std::pair<BoosterLootData*, BoosterData>> activeBoosters_;
    // The text of the last save, kept for its room.
    mutable std::string savedNames_;
    engine::RoutineHandle boosterEnum_;
    engine::RoutineHandle textHideEnum_;
    engine::Handle<NorvoKit::Healthy> playerHealthy_;
    engine::Handle<BoosterBar> barUI_;
    engine::ListenerId deathListener_ = 0;
    engine::ListenerId concludedListener_ = 0;
    std::vector<std::pair<BoosterLootData*, engine::ListenerId>> collectListeners_;
};

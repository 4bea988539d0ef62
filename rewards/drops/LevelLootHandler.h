#pragma once
// LevelLootHandler: the level's weapon milestones and the run's loot tally.
//
// Milestones: an ordered list of points of a run (a wave and a share of it killed, or a number of
// kills in a timed run), each naming an entry of the selected hero's weapon pickups. When a kill
// by the player carries the run past the next milestone, that pickup is thrown out of the enemy
// as a single loot unit; picking it up advances the milestone index, saved under
// "level_progress_loot_index", so weapon progress carries over from run to run. Milestones the
// run skipped in one kill give nothing: only the last one reached throws.
//
// Tally: for each listed currency, every amount added to it while the handler is enabled is
// mirrored into a per-run saved number the end screen reads. The level's start reloads the cached
// amounts, so a resumed run keeps its tally.
//
// The handler listens to its current weapon pickup's collection with one listener, removed when
// that unit is replaced by the next milestone's or when the handler is disabled: the pickup kinds
// live for the whole process, so a left-over listener would advance the index twice.

#include <string>
#include <vector>

#include "combat/hero/PlayableCharacter.h"
#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/GlobalPools.h"
#include "rewards/loot/DropLootAnimationData.h"
#include "rewards/loot/LootData.h"

class Enemy;
class EnemiesHandler;
class EnemiesManager;
class ItemData;

class LevelLootHandler : public ResettableComponent {
public:
    static constexpr const char* kLootIndexKey = "level_progress_loot_index";

    // A wave milestone: reached once wave `waveNumber` (1-based) is `wavePercentage` % killed, or
    // any later wave is under way.
    struct WaveLoot {
        int waveNumber = 1;
        int wavePercentage = 0;
        int lootIndex = 0;  // into the hero's weapon pickups
    };
    // A kill milestone of the timed mode: reached at `kills` kills in the run.
    struct KillsLoot {
        int kills = 0;
        int lootIndex = 0;
    };
    // One tallied currency: what the run added to `mainLootSF` goes into `roundSavedLootSF`.
    struct RoundCollectedLoot {
        engine::Handle<NorvoKit::ScriptableFloat> mainLootSF;
        engine::Handle<NorvoKit::ScriptableFloat> roundSavedLootSF;
        engine::Handle<::ItemData> lootItemData;  // icon and name on the end screen
        int cachedRoundLootAmount = 0;

        // Adds the amount to the run's number (shown, not hidden) and to the cache.
        void SaveAddedLoot(int amount);
        // The cache from the run's number, to the nearest integer (halves to even).
        void UpdateCache();
    };

    engine::Handle<PlayableCharactersContainer> charactersContainer;
    engine::Handle<NorvoKit::ScriptableFloat> heldMainWeaponIndex;
    engine::Handle<DropLootAnimationData> dropLootAnimationData;
    std::vector<WaveLoot> waveModeLoots;
    std::vector<WaveLoot> endlessModeLoots;
    bool useSmartMode = false;  // kill milestones with the timed director
    std::vector<KillsLoot> smartModeLoots;
    NorvoKit::SFXClip lootDropSFX;
    std::vector<RoundCollectedLoot> roundSaveableLoot;

    // Run-time state.
    std::vector<WaveLoot> waveLoots;  // the wave milestones in use
    bool isListeningToEnemyDeath = false;
    engine::Handle<GlobalPools> globalPools;
    int currIndex = 0;
    engine::Handle<EnemiesHandler> enemiesHandle;
    engine::Handle<EnemiesManager> enemiesManager;
    engine::Handle<PlayableCharacter> currCharacter;
    engine::Handle<engine::Collider> droppedLoot;
    int droppedLootIndex = -1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDataReset() override;

    // The milestone check for one death.
    void OnEnemyDeath(Enemy* enemy);
    // Throws the current milestone's weapon pickup from `origin`, replacing one still lying out.
    void DropLoot(engine::Transform* origin);
    // The thrown pickup started flying to the hero.
    void OnLootCollected(LootData* kind);
    std::vector<RoundCollectedLoot>& GetCollectedLoot() { return roundSaveableLoot; }
    // The number of milestones in use.
    int MilestonesCount() const;

private:
    void AttachDeathListener();
    void DetachDeathListener();
    void StopListeningToPickup();
    bool Reached(int i, Enemy* enemy) const;
    int LootIndexAt(int i) const;

    std::vector<engine::ListenerId> tallyListeners_;
    engine::Handle<LootData> listenedKind_;
    engine::ListenerId pickupListener_ = 0;
    bool started_ = false;
};

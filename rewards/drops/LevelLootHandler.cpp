/*
 * Throws the selected hero's weapon pickups at milestones of a run and tallies the currency gained
 * meanwhile. Start finds the enemy director and the milestone list, and hooks the death event.
 * Each death then goes through OnEnemyDeath, which picks a milestone and has DropLoot throw its
 * pickup, and OnLootCollected moves on to the next. Two indices carry the state: currIndex is the
 * milestone to continue from and is stored in the preferences, while droppedLootIndex marks the
 * last one thrown and is negative when none is pending. One pickup and one pickup listener are
 * tracked at a time.
 */
#include "rewards/drops/LevelLootHandler.h"

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/audio/SFXPlayer.h"
#include "level/enemies/Enemy.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/EnemiesHandler.h"
#include "level/modes/EnemiesManager.h"
#include "level/modes/WavesHandler.h"
#include "rewards/loot/DroppedLootHandler.h"

// The cached amount grows even when the entry has no round asset to add to.
void LevelLootHandler::RoundCollectedLoot::SaveAddedLoot(int amount) {
    if (NorvoKit::ScriptableFloat* round = roundSavedLootSF.Get()) round->Add(static_cast<float>(amount), false);
    cachedRoundLootAmount += amount;
}

void LevelLootHandler::RoundCollectedLoot::UpdateCache() {
    NorvoKit::ScriptableFloat* round = roundSavedLootSF.Get();
    cachedRoundLootAmount = round ? engine::Mathf::RoundHalfEven(round->GetValue()) : 0;
}

void LevelLootHandler::Awake() {
    globalPools = GlobalPools::Instance;
    currIndex = engine::PlayerPrefs::GetInt(kLootIndexKey, 0);
    if (PlayableCharactersContainer* roster = charactersContainer.Get())
        currCharacter = engine::Handle<PlayableCharacter>(roster->GetSelectedCharacter());
}

void LevelLootHandler::OnEnable() {
    tallyListeners_.clear();
    for (size_t i = 0; i < roundSaveableLoot.size(); ++i) {
        NorvoKit::ScriptableFloat* main = roundSaveableLoot[i].mainLootSF.Get();
        // Captures the index, not a reference, so a change to the list cannot leave the callback
        // with a dangling entry; the bounds check covers a shortened list. An entry without a
        // currency still pushes 0, which keeps the ids parallel to the entries for OnDisable.
        tallyListeners_.push_back(main ? main->OnAdd.AddListener([this, i](int amount) {
            if (i < roundSaveableLoot.size()) roundSaveableLoot[i].SaveAddedLoot(amount);
        })
                                       : 0);
    }
    // Switched off and on again during a run, the handler goes on watching the kills.
    if (started_) AttachDeathListener();
}

void LevelLootHandler::OnDisable() {
    DetachDeathListener();
    StopListeningToPickup();
    for (size_t i = 0; i < tallyListeners_.size() && i < roundSaveableLoot.size(); ++i)
        if (NorvoKit::ScriptableFloat* main = roundSaveableLoot[i].mainLootSF.Get())
            if (tallyListeners_[i]) main->OnAdd.RemoveListener(tallyListeners_[i]);
    tallyListeners_.clear();
}

void LevelLootHandler::Start() {
    engine::World* world = engine::World::Current();
    if (useSmartMode) {
        if (world) enemiesManager = engine::Handle<EnemiesManager>(world->FindObjectOfType<EnemiesManager>());
    } else if (world) {
        // The director's concrete type picks the milestone list. With any other type waveLoots is
        // left as it was.
        EnemiesHandler* director = world->FindObjectOfType<EnemiesHandler>();
        enemiesHandle = engine::Handle<EnemiesHandler>(director);
        if (dynamic_cast<EndlessHandler*>(director))
            waveLoots = endlessModeLoots;
        else if (dynamic_cast<WavesHandler*>(director))
            waveLoots = waveModeLoots;
    }
    for (RoundCollectedLoot& entry : roundSaveableLoot) entry.UpdateCache();
    // Set only after the director lookup, because OnEnable uses it to tell whether there is
    // something to attach to.
    started_ = true;
    AttachDeathListener();
}

void LevelLootHandler::AttachDeathListener() {
    // Guards against a second registration, which would handle one death twice. The flag stays
    // false when no director is found, so a later call can try again.
    if (isListeningToEnemyDeath) return;
    if (useSmartMode) {
        if (EnemiesManager* m = enemiesManager.Get()) {
            m->OnEnemyDeath.AddListener(this, &LevelLootHandler::OnEnemyDeath);
            isListeningToEnemyDeath = true;
        }
    } else if (EnemiesHandler* h = enemiesHandle.Get()) {
        h->OnEnemyDeath.AddListener(this, &LevelLootHandler::OnEnemyDeath);
        isListeningToEnemyDeath = true;
    }
}

void LevelLootHandler::DetachDeathListener() {
    if (!isListeningToEnemyDeath) return;
    // Tries both directors instead of asking useSmartMode, so the removal does not depend on that
    // switch still being as it was at attach time.
    if (EnemiesManager* m = enemiesManager.Get()) m->OnEnemyDeath.RemoveListener(this, &LevelLootHandler::OnEnemyDeath);
    if (EnemiesHandler* h = enemiesHandle.Get()) h->OnEnemyDeath.RemoveListener(this, &LevelLootHandler::OnEnemyDeath);
    isListeningToEnemyDeath = false;
}

// The listener sits on the loot kind, not on the thrown unit, so the kind is remembered here even
// if the selected hero changes. Clearing the handle makes a repeated call harmless.
void LevelLootHandler::StopListeningToPickup() {
    if (LootData* kind = listenedKind_.Get()) kind->OnCollected.RemoveListener(pickupListener_);
    listenedKind_.Reset();
    pickupListener_ = 0;
}

int LevelLootHandler::MilestonesCount() const {
    return static_cast<int>(useSmartMode ? smartModeLoots.size() : waveLoots.size());
}

int LevelLootHandler::LootIndexAt(int i) const {
    return useSmartMode ? smartModeLoots[static_cast<size_t>(i)].lootIndex : waveLoots[static_cast<size_t>(i)].lootIndex;
}

// Deaths not caused by the player never reach a milestone, and neither does a null enemy, which is
// why OnEnemyDeath can use the enemy once a candidate is found.
bool LevelLootHandler::Reached(int i, Enemy* enemy) const {
    HealthyTarget* health = enemy ? enemy->GetHealthyTarget() : nullptr;
    if (!health || !health->IsDeadByPlayer()) return false;
    if (useSmartMode) {
        const EnemiesManager* m = enemiesManager.Get();
        return m && m->GetKillsCount() >= smartModeLoots[static_cast<size_t>(i)].kills;
    }
    const EnemiesHandler* h = enemiesHandle.Get();
    if (!h) return false;
    const WaveLoot& w = waveLoots[static_cast<size_t>(i)];
    const int wave = h->CurrentWaveNumber();
    // A later wave passes whatever the percentage. Within the wave the progress is cut to a whole
    // percent: 0.499 gives 49 and misses a milestone of 50, 0.5 gives 50 and reaches it.
    if (wave > w.waveNumber) return true;
    return wave == w.waveNumber && static_cast<int>(h->GetCurrentWaveProgress() * 100.0f) >= w.wavePercentage;
}

void LevelLootHandler::OnEnemyDeath(Enemy* enemy) {
    const int n = MilestonesCount();
    // With an empty list n - 1 is -1, so this also returns while droppedLootIndex is -1.
    if (droppedLootIndex >= n - 1) return;  // the last milestone's weapon is out in this run
    int i = droppedLootIndex < 0 ? currIndex : droppedLootIndex + 1;
    // The hero already holds a weapon beyond this milestone: step past it without a throw.
    NorvoKit::ScriptableFloat* held = heldMainWeaponIndex.Get();
    // For milestone 0 a held index of 1 or more steps past it. Each death steps once at most and
    // throws nothing.
    if (held && held->GetValue() >= static_cast<float>(i + 1)) {
        if (currIndex < n - 1) {
            ++currIndex;
            engine::PlayerPrefs::SetInt(kLootIndexKey, currIndex);
        }
        return;
    }
    int candidate = -1;
    // Takes the furthest milestone in an unbroken run of reached ones, so the list must be in
    // ascending order. Starting at 0 with 0 and 1 reached but not 2, only milestone 1 is thrown.
    for (; i >= 0 && i < n; ++i) {
        if (!Reached(i, enemy)) break;
        candidate = i;
    }
    if (candidate < 0) return;
    // Nothing is saved at the throw; OnLootCollected stores the advance once the hero takes the
    // pickup.
    currIndex = droppedLootIndex = candidate;
    DropLoot(enemy->GetTransform());
}

void LevelLootHandler::DropLoot(engine::Transform* origin) {
    // Fetches the pools again in case the instance was not there yet in Awake.
    if (!globalPools) globalPools = GlobalPools::Instance;
    GlobalPools* pools = globalPools.Get();
    if (engine::Collider* old = droppedLoot.Get()) {
        // The pickup left lying gives way to the new one, and so does its listener. One already
        // taken by the hero (while this handler was off) is not ours to release any more.
        const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(old);
        if (old->GetGameObject()->ActiveSelf() && !(record && record->flyingToCollector)) {
            // Its routine is stopped before the release, since the pool may hand the same unit out
            // again below.
            DroppedLootHandler::StopLootRoutine(old);
            if (pools) pools->ReleaseLootUnit(droppedLoot);
        }
    }
    droppedLoot.Reset();
    // From here on an early return leaves neither a tracked pickup nor a listener.
    StopListeningToPickup();
    if (currIndex < 0 || currIndex >= MilestonesCount()) return;
    PlayableCharacter* hero = currCharacter.Get();
    LootData* kind = hero ? hero->GetWeaponLoot(LootIndexAt(currIndex)) : nullptr;
    if (!kind || !pools) return;
    engine::Collider* unit = pools->RequestLootUnit(kind->PoolID()).Get();
    if (!unit) return;  // the pool service has said why
    // Must live as long as anim, which points to it when no animation data is assigned.
    const DropLootAnimationData defaults;
    const DropLootAnimationData* anim = dropLootAnimationData.Get() ? dropLootAnimationData.Get() : &defaults;
    engine::Transform* t = unit->GetTransform();
    const engine::Vector3 from = origin ? origin->Position() : GetTransform()->Position();
    t->SetPosition(from + engine::Vector3{0, anim->SpawnOffsetY(), 0});
    t->SetRotation(engine::Quaternion::Identity());
    droppedLoot = engine::Handle<engine::Collider>(unit);
    DroppedLootHandler::InitializeLoot(unit, kind);
    listenedKind_ = engine::Handle<LootData>(kind);
    // Listens before the throw starts, so a collection cannot come first.
    pickupListener_ = kind->OnCollected.AddListener(this, &LevelLootHandler::OnLootCollected);
    DroppedLootHandler::DropLoot(unit, anim->ThrowRadius(), anim->ThrowForce(), anim->BouncePower(), anim->BounceCurve());
    if (lootDropSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(lootDropSFX);
}

void LevelLootHandler::OnLootCollected(LootData*) {
    StopListeningToPickup();
    // The unit flies to the hero and goes back to its pool there: never this handler's to release.
    droppedLoot.Reset();
    // With three milestones, taking number 1 sets currIndex to 2 and droppedLootIndex to -1, so
    // the next death tests number 2. Taking number 2 changes neither index, and OnEnemyDeath then
    // returns early for the rest of the run.
    if (currIndex < MilestonesCount() - 1) {
        ++currIndex;
        droppedLootIndex = -1;
        engine::PlayerPrefs::SetInt(kLootIndexKey, currIndex);
    }
}

// Resets the live index along with the stored one, as the preference is read only in Awake.
void LevelLootHandler::OnDataReset() {
    currIndex = 0;
    engine::PlayerPrefs::SetInt(kLootIndexKey, 0);
}

// An entry of wave 3, percentage 50 and loot index 1 throws the hero's pickup 1 from the middle of
// wave 3 on.
ENGINE_REGISTER(LevelLootHandler::WaveLoot) {
    using W = LevelLootHandler::WaveLoot;
    type.Name("LevelLootHandler.WaveLoot")
        .Field("waveNumber", &W::waveNumber, "the wave, numbered from 1")
        .Field("wavePercentage", &W::wavePercentage, "share of that wave killed, 0 to 100")
        .Field("lootIndex", &W::lootIndex, "entry of the hero's weapon pickups");
}

ENGINE_REGISTER(LevelLootHandler::KillsLoot) {
    using K = LevelLootHandler::KillsLoot;
    type.Name("LevelLootHandler.KillsLoot")
        .Field("kills", &K::kills, "the run's kill count to reach")
        .Field("lootIndex", &K::lootIndex, "entry of the hero's weapon pickups");
}

// OnEnable listens to mainLootSF, and the amounts heard are added to roundSavedLootSF.
ENGINE_REGISTER(LevelLootHandler::RoundCollectedLoot) {
    using R = LevelLootHandler::RoundCollectedLoot;
    type.Name("LevelLootHandler.RoundCollectedLoot")
        .Field("mainLootSF", &R::mainLootSF, "the currency")
        .Field("roundSavedLootSF", &R::roundSavedLootSF, "what this run added to it")
        .Field("lootItemData", &R::lootItemData, "icon and name on the end screen")
        .Field("cachedRoundLootAmount", &R::cachedRoundLootAmount, "the run's amount as last known");
}

// waveLoots is not registered because Start fills it from one of the two wave lists.
ENGINE_REGISTER(LevelLootHandler) {
    using T = LevelLootHandler;
    type.Name("LevelLootHandler")
        .Base<ResettableComponent>()
        .Field("charactersContainer", &T::charactersContainer, "the hero roster; the selected hero's pickups are thrown")
        .Field("heldMainWeaponIndex", &T::heldMainWeaponIndex, "the saved index of the hero's held weapon")
        .Field("dropLootAnimationData", &T::dropLootAnimationData, "throw tunables of the weapon pickup")
        .Field("waveModeLoots", &T::waveModeLoots, "milestones with the authored waves")
        .Field("endlessModeLoots", &T::endlessModeLoots, "milestones with the endless waves")
        .Field("useSmartMode", &T::useSmartMode, "kill milestones with the timed director")
        .Field("smartModeLoots", &T::smartModeLoots, "kill milestones")
        .Field("lootDropSFX", &T::lootDropSFX, "played when a pickup is thrown")
        .Field("roundSaveableLoot", &T::roundSaveableLoot, "the currencies the run tallies")
        .Method("OnDataReset", &T::OnDataReset);
}

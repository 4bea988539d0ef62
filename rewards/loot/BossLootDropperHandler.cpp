/*
 * Throws extra loot when the timed director reports a boss's death. The component subscribes to
 * the director while enabled, and each death runs DropLoot, which picks a layer table by arena
 * state and boss index, rolls it with the player's luck, gathers the units from the pools and
 * throws them as one group. The picked items and the group are members reused from one death to
 * the next. A missing table, an empty roll or missing pools ends the drop quietly.
 */
#include "rewards/loot/BossLootDropperHandler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "level/arenas/ArenaManager.h"
#include "level/enemies/Enemy.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "rewards/loot/LootDropper.h"

void BossLootDropperHandler::Awake() { globalPools = GlobalPools::Instance; }

void BossLootDropperHandler::Start() {
    started_ = true;
    Listen();
}

// The first subscription waits for Start; later enables subscribe from here.
void BossLootDropperHandler::OnEnable() {
    if (started_) Listen();
}

void BossLootDropperHandler::Listen() {
    // Start and OnEnable both lead here, and a second subscription would make one boss drop its
    // loot twice.
    if (listened_) return;
    TimedEnemiesManager* director = TimedEnemiesManager::Instance.Get();
    if (!director) {
        engine::Log::Warning("BossLootDropperHandler on \"" + GetGameObject()->Name() +
                             "\": no timed director in the scene; bosses drop only their own loot.");
        return;
    }
    listened_ = engine::Handle<TimedEnemiesManager>(director);
    director->OnBossDeath.AddListener(this, &BossLootDropperHandler::OnBossDeath);
}

void BossLootDropperHandler::OnDisable() {
    // Unsubscribes from the director that was actually joined, not from whichever is the current
    // instance.
    if (TimedEnemiesManager* director = listened_.Get())
        director->OnBossDeath.RemoveListener(this, &BossLootDropperHandler::OnBossDeath);
    // Clearing the handle lets the next enable subscribe again.
    listened_.Reset();
}

void BossLootDropperHandler::OnBossDeath(Enemy* boss, int bossIndex) {
    engine::Log::Info("On Boss Death");
    DropLoot(boss, bossIndex);
}

void BossLootDropperHandler::DropLoot(Enemy* boss, int bossIndex) {
    if (!boss) return;
    const ArenaManager* arenas = ArenaManager::Instance.Get();
    // Without an arena manager nothing counts as locked, so the second list is used.
    const bool anyLocked = arenas && arenas->IsThereAnyLockedArenas();
    const auto& list = anyLocked ? lootLayersOnAvailableArenas : lootLayersOnUnavailableArenas;
    if (list.empty()) return;
    // The index is held inside the list: with three entries, -1 gives 0, 1 gives 1 and 7 gives 2.
    // The empty check above must come first, since size() - 1 would wrap around on an empty list.
    const size_t index = std::min(static_cast<size_t>(std::max(bossIndex, 0)), list.size() - 1);
    layersData = list[index];
    const LootLayersData* layers = layersData.Get();
    if (!layers) return;
    NorvoKit::ScriptableFloat* luck = luckLvl.Get();
    layers->Roll(luck ? luck->GetValue() : 0, pickedItems);
    if (pickedItems.empty()) return;
    // Awake may have run before the pools existed, so the lookup is tried again at the drop.
    if (!globalPools) globalPools = GlobalPools::Instance;
    GlobalPools* pools = globalPools.Get();
    if (!pools) return;
    const DropLootAnimationData defaults;
    // The pointer may refer to the local defaults, so it must not be kept beyond this call.
    const DropLootAnimationData* anim = dropLootAnimationData.Get() ? dropLootAnimationData.Get() : &defaults;
    // Emptied first so that units from an earlier boss are not thrown again.
    group_.clear();
    LootDropper::GatherUnits(pickedItems, lootAdderSF.Get(), *pools, *anim, boss->GetTransform()->Position(), nullptr,
                             group_);
    if (group_.empty()) return;
    DroppedLootHandler::DropLootGroup(group_, anim->ThrowRadius(), anim->ThrowForce(), anim->BouncePower(),
                                      anim->BounceCurve(), anim->BetweenSpawnsDelay(), nullptr, anim->SpawnOffsetY());
}

// The pools, the chosen layer table and the picked items are run-time state and are not
// registered.
ENGINE_REGISTER(BossLootDropperHandler) {
    using B = BossLootDropperHandler;
    type.Name("BossLootDropperHandler")
        .Base<engine::Component>()
        .Field("lootAdderSF", &B::lootAdderSF, "bonus units added to a picked item half of the time")
        .Field("luckLvl", &B::luckLvl, "the luck saved number of the layer roll")
        .Field("dropLootAnimationData", &B::dropLootAnimationData, "the throw tunables")
        .Field("lootLayersOnAvailableArenas", &B::lootLayersOnAvailableArenas,
               "layers by boss index while some arena is still locked (the last for later bosses)")
        .Field("lootLayersOnUnavailableArenas", &B::lootLayersOnUnavailableArenas,
               "layers by boss index once every arena is open (the last for later bosses)");
}

/*
 * Finds lying units, sends them flying to the collector and turns their arrival into a change of a
 * saved number. The scan in FixedUpdate, TriggerLoot and the two bulk gatherings meet in TakeUnit,
 * which starts the flight in the base class; Arrive runs at its end and goes on to CollectLoot and
 * HideLoot. MoveToCollector skips TakeUnit, and its callback stands in for CollectLoot. The drop
 * record kept by DroppedLootHandler links these steps: it names a unit's kind and tells whether
 * the unit is already flying.
 */
#include "rewards/loot/LootCollector.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/DroppedLootHandler.h"

void LootCollector::Awake() {
    // A negative rate becomes 0, since cast to size_t it would ask for a huge buffer; an empty
    // buffer turns the scan off. Changing detectionRate later does not resize it.
    detectableLoot.assign(static_cast<size_t>(std::max(detectionRate, 0)), nullptr);
    includedLootHash.clear();
    // Empty handles are left out, so a limited collector also refuses a unit whose record has no
    // kind.
    for (const auto& kind : includedLoot)
        if (kind.Get()) includedLootHash.insert(kind.Get());
    LootFlyer::Awake();
}

void LootCollector::Start() {
    LootFlyer::Start();
    collectorHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    // Until this point FixedUpdate returns at once, so nothing is taken before the hero's health
    // and the radius are set.
    canDetect = true;
    ResetDetectionRadius();
}

void LootCollector::OnEnable() {
    // A non-zero id means already subscribed, which keeps a second enable from adding another
    // listener. The callback holds a handle instead of `this`, so it does nothing once the
    // collector is gone.
    if (NorvoKit::ScriptableFloat* factor = detectionRadiusMultiplierSF.Get(); factor && !radiusListener_)
        radiusListener_ = factor->OnChange.AddListener([self = engine::Handle<LootCollector>(this)](bool) {
            if (LootCollector* c = self.Get()) c->ResetDetectionRadius();
        });
}

void LootCollector::OnDisable() {
    LootFlyer::OnDisable();
    if (NorvoKit::ScriptableFloat* factor = detectionRadiusMultiplierSF.Get(); factor && radiusListener_)
        factor->OnChange.RemoveListener(radiusListener_);
    // Cleared even when the factor no longer exists; otherwise the next OnEnable would take the
    // old id for a live subscription.
    radiusListener_ = 0;
}

void LootCollector::ResetDetectionRadius() {
    NorvoKit::ScriptableFloat* factor = detectionRadiusMultiplierSF.Get();
    // With a base of 3 and a factor of 1.5 the radius is 4.5. This overwrites whatever
    // SetDetectionRadius or DoubleDetectionRadius set, and it runs again whenever the factor
    // changes.
    currentDetectionRadius = factor ? detectionRadius * factor->GetValue() : detectionRadius;
}

void LootCollector::FixedUpdate() {
    if (!canDetect || detectableLoot.empty()) return;
    const engine::Vector3 centre = GetTransform()->Position() + engine::Vector3{0, offsetY, 0};
    // The layer argument is a bit mask, 1 << 7 = 128, despite the constant's name. The result
    // indexes the buffer, whose size is passed as the limit.
    const int found = engine::Physics::OverlapSphere(centre, currentDetectionRadius, detectableLoot.data(),
                                                     static_cast<int>(detectableLoot.size()), LootLayerIndex,
                                                     engine::TriggerQuery::Include);
    for (int i = 0; i < found; ++i) {
        engine::Collider* unit = detectableLoot[static_cast<size_t>(i)];
        const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit);
        if (!record || record->flyingToCollector) continue;  // not dropped loot, or already taken
        if (limitLoot && !includedLootHash.contains(record->lootData)) continue;
        TakeUnit(unit, record->lootData, normalCollectionEasing, 0, true, true);
    }
}

void LootCollector::TakeUnit(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                             float additionalDuration, bool enableSFX, bool enableVFX) {
    // Layer 0 is outside the scan's mask, so a flying unit no longer fills a buffer slot: with 14
    // units in range and a rate of 10, the next scan has room for the remaining 4.
    unit->GetGameObject()->SetLayer(0);
    // The throw has to end before the flight begins, or both would move the same unit.
    DroppedLootHandler::StopLootRoutine(unit);
    StartFlight(unit, kind, easing, additionalDuration, enableSFX, enableVFX, true, {}, true);
    // A flight can end inside StartFlight, in which case OnMovedToCollector is raised before this
    // event.
    if (kind) kind->OnCollected.Invoke(kind);
}

void LootCollector::MoveToCollector(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                                    float additionalDuration, bool enableSFX, bool enableVFX,
                                    std::function<void()> onReached) {
    if (!unit) return;
    // The `false` keeps Arrive from collecting the unit, so `onReached` has to apply the change
    // and put the unit away; without it the unit stays at scale zero at the collect point. Layer
    // and throw are left as they are.
    StartFlight(unit, kind, easing, additionalDuration, enableSFX, enableVFX, false, std::move(onReached), true);
    if (kind) kind->OnCollected.Invoke(kind);
}

void LootCollector::Arrive(Flight& f) {
    engine::Collider* unit = f.unit.Get();
    // A unit destroyed in flight ends here: no effect, no change, and `onReached` is not called.
    if (!unit) return;
    const engine::Vector3 target = FlightTarget();
    unit->GetTransform()->SetLocalScale(engine::Vector3::Zero());
    unit->GetTransform()->SetPosition(target);
    if (f.enableVFX && f.kind) {
        NorvoKit::Healthy* hero = collectorHealthy.Get();
        ShowCollectEffect(f.kind->CollectVFXID(), target, hero ? hero->GetTransform() : nullptr);
    }
    if (f.kind) f.kind->OnMovedToCollector.Invoke(f.kind);
    // Flights from TakeUnit collect here and carry no callback; those from MoveToCollector do the
    // reverse, so a unit is not applied by both.
    if (f.collectOnReached) CollectLoot(unit, f.kind);
    if (f.onReached) f.onReached();
}

void LootCollector::HideLoot(engine::Collider* unit, LootData* kind) {
    if (!unit) return;
    // A unit without a kind has no known pool and is only deactivated. The unit is still used
    // after its release, which relies on the pool keeping the object alive.
    if (kind && kind->SpawnFromGlobalPool()) {
        if (GlobalPools* pools = Pools()) pools->ReleaseLootUnit(engine::Handle<engine::Collider>(unit));
    } else {
        unit->GetGameObject()->SetActive(false);
    }
    // Back to full size: a unit switched on again at scale zero would give its collider no size.
    unit->GetTransform()->SetLocalScale(engine::Vector3::One());
    DroppedLootHandler::ResetLoot(unit);
}

void LootCollector::CollectLoot(engine::Collider* unit, LootData* kind) {
    // The unit is put away before the number changes, so listeners to the number or to OnCollected
    // find it already out of play. OnCollected is raised even when the kind is null or applies no
    // change.
    HideLoot(unit, kind);
    if (kind && kind->UseScriptableFloat()) kind->ApplyChange(false);
    OnCollected.Invoke();
}

void LootCollector::TriggerLoot(engine::Collider* unit) {
    const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit);
    if (!record) {
        engine::Log::Warning("A loot unit must be dropped before a collector can take it.", unit);
        return;
    }
    // Triggering a unit that is already on its way is silently ignored, unlike one without a
    // record, which logs a warning.
    if (record->flyingToCollector) return;
    TakeUnit(unit, record->lootData, normalCollectionEasing, 0, true, true);
}

bool LootCollector::CollectAutoCollectLoot() {
    GlobalPools* pools = Pools();
    if (!pools) return false;
    bool any = false;
    // Works from the pools' taken units, so distance, layer and limitLoot play no part. A unit
    // without a drop record is taken too, because the kind comes from this list.
    for (LootData* kind : DroppedLootHandler::GetAllAutoCollectLootData()) {
        NorvoKit::DynamicPool<engine::Collider>* pool = pools->GetLootPool(kind->PoolID());
        if (!pool) continue;
        // A copy: a flight that ends at once gives its unit back while the pool's list is walked.
        bulk_.assign(pool->GetAllTakenUnits().begin(), pool->GetAllTakenUnits().end());
        // Starts afresh for each kind and is cleared only after a unit is really taken, so a
        // skipped unit does not use up the sound: 5 units of one kind and 3 of another give 8
        // flights and 2 sounds.
        bool first = true;
        for (const auto& handle : bulk_) {
            engine::Collider* unit = handle.Get();
            const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit);
            if (!unit || (record && record->flyingToCollector)) continue;
            TakeUnit(unit, kind, bulkCollectionEasing, kBulkAdditionalDuration, first, first);
            first = false;
            any = true;
        }
    }
    bulk_.clear();
    return any;
}

void LootCollector::CollectLoot(const std::vector<engine::Handle<engine::Collider>>& units) {
    bool first = true;
    for (const auto& handle : units) {
        engine::Collider* unit = handle.Get();
        const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit);
        // Here the record is required, as it is the only source of the unit's kind. `first` spans
        // the whole list, so mixed kinds still share one sound and one effect.
        if (!unit || !record || record->flyingToCollector) continue;
        TakeUnit(unit, record->lootData, bulkCollectionEasing, kBulkAdditionalDuration, first, first);
        first = false;
    }
}

ENGINE_REGISTER(LootCollector) {
    using L = LootCollector;
    // currentDetectionRadius and canDetect are not registered as fields; Start sets both.
    type.Name("LootCollector")
        .Base<LootFlyer>()
        .Field("limitLoot", &L::limitLoot, "only the kinds in includedLoot are taken by the magnet")
        .Field("includedLoot", &L::includedLoot, "the kinds a limited collector takes")
        .Field("detectionRadius", &L::detectionRadius, "base magnet radius")
        .Field("detectionRadiusMultiplierSF", &L::detectionRadiusMultiplierSF, "optional in-run factor on the base radius")
        .Field("detectionRate", &L::detectionRate, "at most this many units are found per physics step")
        .Field("bulkCollectionEasing", &L::bulkCollectionEasing, "easing of a bulk flight")
        .Field("offsetY", &L::offsetY, "height of the scan centre above the collector")
        .Method("ResetDetectionRadius", &L::ResetDetectionRadius)
        .Method("SetDetectionRadius", &L::SetDetectionRadius)
        .Method("DoubleDetectionRadius", &L::DoubleDetectionRadius)
        .Method("SetOffset", &L::SetOffset)
        .Method("SetDetectionState", &L::SetDetectionState)
        .Method("TriggerLoot", &L::TriggerLoot)
        .Method("CollectAutoCollectLoot", &L::GatherAutoCollectLoot);
}

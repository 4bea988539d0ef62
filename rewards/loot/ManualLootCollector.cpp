/*
 * Takes a dropped unit on request and flies it in through the base class. CollectLoot checks the
 * unit's record, stops its throw and starts the flight; the base steps it and calls Arrive at the
 * end. Arrive then shows the effect, gives the unit back, resets its record and applies the kind's
 * change before raising OnCollected.
 */
#include "rewards/loot/ManualLootCollector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "rewards/loot/DroppedLootHandler.h"

void ManualLootCollector::CollectLoot(engine::Collider* unit) {
    const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit);
    if (!record) {
        engine::Log::Warning("A loot unit must be dropped before a collector can take it.", unit);
        return;
    }
    if (record->flyingToCollector) return;
    // Read before StartFlight, because a flight of no duration arrives inside that call and Arrive
    // resets the record.
    LootData* kind = record->lootData;
    unit->GetGameObject()->SetLayer(0);
    // A throw still running would go on writing the position and fight with the flight.
    DroppedLootHandler::StopLootRoutine(unit);
    StartFlight(unit, kind, normalCollectionEasing, 0, true, true, false, {}, false);
    if (kind) kind->OnCollected.Invoke(kind);
}

void ManualLootCollector::Arrive(Flight& f) {
    engine::Collider* unit = f.unit.Get();
    if (!unit) return;
    const engine::Vector3 target = FlightTarget();
    // The last step of a flight draws nothing, so the end scale and position are set here.
    unit->GetTransform()->SetLocalScale(engine::Vector3::Zero());
    unit->GetTransform()->SetPosition(target);
    engine::Transform* point = collectPoint.Get() ? collectPoint.Get() : GetTransform();
    if (f.kind) ShowCollectEffect(f.kind->CollectVFXID(), target, point);
    if (GlobalPools* pools = Pools()) pools->ReleaseLootUnit(engine::Handle<engine::Collider>(unit));
    unit->GetTransform()->SetLocalScale(engine::Vector3::One());  // a collider needs a size when reused
    DroppedLootHandler::ResetLoot(unit);
    if (f.kind) f.kind->ApplyChange(false);
    OnCollected.Invoke();
}

ENGINE_REGISTER(ManualLootCollector) {
    type.Name("ManualLootCollector").Base<LootFlyer>().Method("CollectLoot", &ManualLootCollector::CollectLoot);
}

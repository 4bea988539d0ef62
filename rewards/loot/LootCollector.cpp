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
    detectableLoot.assign(static_cast<size_t>(std::max(detectionRate, 0)), nullptr);
    includedLootHash.clear();
    for (const auto& kind : includedLoot)
        if (kind.Get()) includedLootHash.insert(kind.Get());
    flights_.reserve(128);
}

void LootCollector::Start() {
    globalPools = GlobalPools::Instance;
    collectorHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    canDetect = true;
    ResetDetectionRadius();
}

void LootCollector::OnEnable() {
    if (NorvoKit::ScriptableFloat* factor = detectionRadiusMultiplierSF.Get(); factor && !radiusListener_)
        radiusListener_ = factor->OnChange.AddListener([self = engine::Handle<LootCollector>(this)](bool) {
            if (LootCollector* c = self.Get()) c->ResetDetectionRadius();
        });
}

void LootCollector::OnDisable() {
    flights_.clear();
    if (NorvoKit::ScriptableFloat* factor = detectionRadiusMultiplierSF.Get(); factor && radiusListener_)
        factor->OnChange.RemoveListener(radiusListener_);
    radiusListener_ = 0;
}

void LootCollector::ResetDetectionRadius() {
    NorvoKit::ScriptableFloat* factor = detectionRadiusMultiplierSF.Get();
    currentDetectionRadius = factor ? detectionRadius * factor->GetValue() : detectionRadius;
}

void LootCollector::FixedUpdate() {
    if (!canDetect || detectableLoot.empty()) return;
    const engine::Vector3 centre = GetTransform()->Position() + engine::Vector3{0, offsetY, 0};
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
    unit->GetGameObject()->SetLayer(0);
    DroppedLootHandler::StopLootRoutine(unit);
    StartFlight(unit, kind, easing, additionalDuration, enableSFX, enableVFX, true, {});
    if (kind) kind->OnCollected.Invoke(kind);
}

void LootCollector::MoveToCollector(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                                    float additionalDuration, bool enableSFX, bool enableVFX,
                                    std::function<void()> onReached) {
    if (!unit) return;
    StartFlight(unit, kind, easing, additionalDuration, enableSFX, enableVFX, false, std::move(onReached));
    if (kind) kind->OnCollected.Invoke(kind);
}

void LootCollector::StartFlight(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                                float additionalDuration, bool enableSFX, bool enableVFX, bool collectOnReached,
                                std::function<void()> onReached) {
    if (DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit))
        record->flyingToCollector = true;
    unit->SetEnabled(false);
    Flight& f = flights_.emplace_back();
    f.unit = engine::Handle<engine::Collider>(unit);
    f.kind = kind;
    if (&easing == &normalCollectionEasing || &easing == &bulkCollectionEasing) {
        f.easing = &easing;
    } else {
        f.ownEasing = std::make_unique<NorvoKit::EasingType>(easing);
        f.easing = f.ownEasing.get();
    }
    f.duration = collectingDuration + additionalDuration;
    f.start = engine::Time::TimeAsDouble();
    f.startFrame = engine::Time::FrameCount();
    f.startScale = unit->GetTransform()->LocalScale();
    f.startPosition = unit->GetTransform()->Position();
    f.enableSFX = enableSFX;
    f.enableVFX = enableVFX;
    f.collectOnReached = collectOnReached;
    f.onReached = std::move(onReached);
    // The flight's first frame is the one it starts in (a flight of no duration ends in it).
    if (Step(f)) {
        Flight arrived = std::move(f);
        flights_.pop_back();
        Arrive(arrived);
    }
}

engine::Vector3 LootCollector::FlightTarget() const {
    const engine::Transform* point = collectPoint.Get() ? collectPoint.Get() : GetTransform();
    return point->Position() + collectorOffset;
}

bool LootCollector::Step(Flight& f) {
    engine::Collider* unit = f.unit.Get();
    if (!unit) return false;
    const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - f.start);
    if (elapsed >= f.duration) return true;
    engine::Transform* t = unit->GetTransform();
    const engine::Vector3 target = FlightTarget();
    const float p = elapsed / f.duration;
    if (p > 0.9f) t->SetLocalScale(f.startScale + (engine::Vector3::Zero() - f.startScale) * ((p - 0.9f) * 10));
    const float e = NorvoKit::MotionEquations::GetEaseFloat(p, *f.easing);
    const engine::Vector3 from = f.startPosition;
    float y = from.y + e * (target.y - from.y);
    // Back and elastic easings never dip under the start or rise over the target.
    if (y < from.y) y = from.y;
    else if (y > target.y) y = target.y;
    t->SetPosition({from.x + e * (target.x - from.x), y, from.z + e * (target.z - from.z)});
    if (f.enableSFX && e > 0.75f && !f.sfxPlayed) {
        if (f.kind && f.kind->CollectionSFX().GetClip().IsSet()) NorvoKit::SFXPlayer::Play(f.kind->CollectionSFX());
        f.sfxPlayed = true;
    }
    return false;
}

void LootCollector::Arrive(Flight& f) {
    engine::Collider* unit = f.unit.Get();
    if (!unit) return;
    const engine::Vector3 target = FlightTarget();
    unit->GetTransform()->SetLocalScale(engine::Vector3::Zero());
    unit->GetTransform()->SetPosition(target);
    if (f.enableVFX && f.kind && !f.kind->CollectVFXID().empty()) {
        if (!globalPools) globalPools = GlobalPools::Instance;
        if (GlobalPools* pools = globalPools.Get()) {
            engine::Handle<engine::GameObject> effect = pools->RequestSceneObjectUnit(f.kind->CollectVFXID());
            if (engine::GameObject* o = effect.Get()) {
                o->GetTransform()->SetPosition(target);
                if (NorvoKit::Healthy* hero = collectorHealthy.Get()) o->GetTransform()->SetParent(hero->GetTransform(), true);
            }
        }
    }
    if (f.kind) f.kind->OnMovedToCollector.Invoke(f.kind);
    if (f.collectOnReached) CollectLoot(unit, f.kind);
    if (f.onReached) f.onReached();
}

void LootCollector::Update() {
    const int64_t frame = engine::Time::FrameCount();
    for (size_t i = 0; i < flights_.size();) {
        Flight& f = flights_[i];
        if (!f.unit.Get()) {  // the unit is gone: nothing to fly
            flights_.erase(flights_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (f.startFrame == frame || !Step(f)) {
            ++i;
            continue;
        }
        Flight arrived = std::move(f);
        flights_.erase(flights_.begin() + static_cast<std::ptrdiff_t>(i));
        Arrive(arrived);
    }
}

void LootCollector::HideLoot(engine::Collider* unit, LootData* kind) {
    if (!unit) return;
    if (kind && kind->SpawnFromGlobalPool()) {
        if (!globalPools) globalPools = GlobalPools::Instance;
        if (GlobalPools* pools = globalPools.Get()) pools->ReleaseLootUnit(engine::Handle<engine::Collider>(unit));
    } else {
        unit->GetGameObject()->SetActive(false);
    }
    // Back to full size: a unit switched on again at scale zero would give its collider no size.
    unit->GetTransform()->SetLocalScale(engine::Vector3::One());
    DroppedLootHandler::ResetLoot(unit);
}

void LootCollector::CollectLoot(engine::Collider* unit, LootData* kind) {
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
    if (record->flyingToCollector) return;
    TakeUnit(unit, record->lootData, normalCollectionEasing, 0, true, true);
}

bool LootCollector::CollectAutoCollectLoot() {
    if (!globalPools) globalPools = GlobalPools::Instance;
    GlobalPools* pools = globalPools.Get();
    if (!pools) return false;
    bool any = false;
    for (LootData* kind : DroppedLootHandler::GetAllAutoCollectLootData()) {
        NorvoKit::DynamicPool<engine::Collider>* pool = pools->GetLootPool(kind->PoolID());
        if (!pool) continue;
        // A copy: a flight that ends at once gives its unit back while the pool's list is walked.
        bulk_.assign(pool->GetAllTakenUnits().begin(), pool->GetAllTakenUnits().end());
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
        if (!unit || !record || record->flyingToCollector) continue;
        TakeUnit(unit, record->lootData, bulkCollectionEasing, kBulkAdditionalDuration, first, first);
        first = false;
    }
}

ENGINE_REGISTER(LootCollector) {
    using L = LootCollector;
    type.Name("LootCollector")
        .Base<engine::Component>()
        .Field("limitLoot", &L::limitLoot, "only the kinds in includedLoot are taken by the magnet")
        .Field("includedLoot", &L::includedLoot, "the kinds a limited collector takes")
        .Field("detectionRadius", &L::detectionRadius, "base magnet radius")
        .Field("detectionRadiusMultiplierSF", &L::detectionRadiusMultiplierSF, "optional in-run factor on the base radius")
        .Field("detectionRate", &L::detectionRate, "at most this many units are found per physics step")
        .Field("collectingDuration", &L::collectingDuration, "seconds of one flight")
        .Field("collectorOffset", &L::collectorOffset, "added to the collect point to give the flight target")
        .Field("collectPoint", &L::collectPoint, "the point units fly to (the collector itself when unset)")
        .Field("normalCollectionEasing", &L::normalCollectionEasing, "easing of a magnet flight")
        .Field("bulkCollectionEasing", &L::bulkCollectionEasing, "easing of a bulk flight")
        .Field("offsetY", &L::offsetY, "height of the scan centre above the collector")
        .Event("OnCollected", &L::OnCollected, "after each unit has been applied")
        .Method("ResetDetectionRadius", &L::ResetDetectionRadius)
        .Method("SetDetectionRadius", &L::SetDetectionRadius)
        .Method("DoubleDetectionRadius", &L::DoubleDetectionRadius)
        .Method("SetOffset", &L::SetOffset)
        .Method("SetDetectionState", &L::SetDetectionState)
        .Method("CollectAutoCollectLoot", &L::GatherAutoCollectLoot);
}

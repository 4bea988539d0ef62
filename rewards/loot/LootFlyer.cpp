/*
 * Carries units along eased paths and hands each one to Arrive when its time is up. StartFlight
 * adds a record to flights_ and steps it once; Update steps it in later frames and drops records
 * whose unit is gone. Step moves the unit and reports the end, but leaves the final pose to
 * Arrive. A finished record is moved out of the list before Arrive runs, so the list may change
 * during that call.
 */
#include "rewards/loot/LootFlyer.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "rewards/loot/DroppedLootHandler.h"

// Up to 128 flights at once need no reallocation of the list.
void LootFlyer::Awake() { flights_.reserve(128); }

void LootFlyer::Start() { globalPools = GlobalPools::Instance; }

// Cleared flights do not go through Arrive, so their onReached callbacks are dropped with them.
void LootFlyer::OnDisable() { flights_.clear(); }

GlobalPools* LootFlyer::Pools() {
    // Looks again when Start found no pools or the handle has since died. The result can still be
    // null, so callers test it.
    if (!globalPools) globalPools = GlobalPools::Instance;
    return globalPools.Get();
}

void LootFlyer::StartFlight(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                            float additionalDuration, bool enableSFX, bool enableVFX, bool collectOnReached,
                            std::function<void()> onReached, bool disableCollider) {
    if (DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit))
        record->flyingToCollector = true;
    if (disableCollider) unit->SetEnabled(false);
    Flight& f = flights_.emplace_back();
    f.unit = engine::Handle<engine::Collider>(unit);
    f.kind = kind;
    // The collector's own easing lives as long as its flights, so a pointer is enough. Another
    // easing may be a temporary of the caller; its copy sits on the heap, so the address stays
    // good when the record moves within the vector.
    if (IsOwnEasing(&easing)) {
        f.easing = &easing;
    } else {
        f.ownEasing = std::make_unique<NorvoKit::EasingType>(easing);
        f.easing = f.ownEasing.get();
    }
    f.duration = collectingDuration + additionalDuration;
    f.start = engine::Time::TimeAsDouble();
    // Lets Update skip this flight in the current frame, as it is stepped below.
    f.startFrame = engine::Time::FrameCount();
    f.startScale = unit->GetTransform()->LocalScale();
    f.startPosition = unit->GetTransform()->Position();
    f.enableSFX = enableSFX;
    f.enableVFX = enableVFX;
    f.collectOnReached = collectOnReached;
    f.onReached = std::move(onReached);
    // The flight's first frame is the one it starts in (a flight of no duration ends in it).
    if (Step(f)) {
        // The new record is the last one, so pop_back removes it. It is moved out first because a
        // flight started from Arrive could reallocate the list and leave f dangling.
        Flight arrived = std::move(f);
        flights_.pop_back();
        Arrive(arrived);
    }
}

engine::Vector3 LootFlyer::FlightTarget() const {
    const engine::Transform* point = collectPoint.Get() ? collectPoint.Get() : GetTransform();
    return point->Position() + collectorOffset;
}

bool LootFlyer::Step(Flight& f) {
    engine::Collider* unit = f.unit.Get();
    if (!unit) return false;
    const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - f.start);
    // Also catches a duration of zero, so the division below never sees it.
    if (elapsed >= f.duration) return true;
    engine::Transform* t = unit->GetTransform();
    const engine::Vector3 target = FlightTarget();
    const float p = elapsed / f.duration;
    // At p = 0.95 the factor is 0.5, which leaves half the starting scale.
    if (p > 0.9f) t->SetLocalScale(f.startScale + (engine::Vector3::Zero() - f.startScale) * ((p - 0.9f) * 10));
    const float e = NorvoKit::MotionEquations::GetEaseFloat(p, *f.easing);
    const engine::Vector3 from = f.startPosition;
    // With a start height of 0 and a target of 2, an overshooting eased value of 1.1 gives 2.2,
    // which is brought back to 2; x and z keep their overshoot.
    float y = from.y + e * (target.y - from.y);
    if (y < from.y) y = from.y;
    else if (y > target.y) y = target.y;
    t->SetPosition({from.x + e * (target.x - from.x), y, from.z + e * (target.z - from.z)});
    if (f.enableSFX && e > 0.75f && !f.sfxPlayed) {
        if (f.kind && f.kind->CollectionSFX().GetClip().IsSet()) NorvoKit::SFXPlayer::Play(f.kind->CollectionSFX());
        // Set even when the kind has no clip, so the test is made once per flight.
        f.sfxPlayed = true;
    }
    return false;
}

void LootFlyer::Update() {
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
        // The next record slides into slot i, so i is not advanced; erasing in place keeps the
        // order of the rest.
        flights_.erase(flights_.begin() + static_cast<std::ptrdiff_t>(i));
        Arrive(arrived);
    }
}

void LootFlyer::ShowCollectEffect(const std::string& poolId, engine::Vector3 at, engine::Transform* parent) {
    if (poolId.empty()) return;
    GlobalPools* pools = Pools();
    if (!pools) return;
    // When the pools hand out nothing, the effect is skipped and the collection goes on.
    engine::Handle<engine::GameObject> effect = pools->RequestSceneObjectUnitIfFree(poolId);
    if (engine::GameObject* o = effect.Get()) {
        o->GetTransform()->SetPosition(at);
        if (parent) o->GetTransform()->SetParent(parent, true);
    }
}

ENGINE_REGISTER(LootFlyer) {
    using L = LootFlyer;
    type.Name("LootFlyer")
        .Base<engine::Component>()
        .Field("collectingDuration", &L::collectingDuration, "seconds of one flight")
        .Field("collectorOffset", &L::collectorOffset, "added to the collect point to give the flight target")
        .Field("collectPoint", &L::collectPoint, "the point units fly to (the collector itself when unset)")
        .Field("normalCollectionEasing", &L::normalCollectionEasing, "easing of a flight")
        .Event("OnCollected", &L::OnCollected, "after each unit has been applied");
}

#pragma once
// LootCollector: the hero's loot magnet. Every physics step it looks for lying loot units (layer 7)
// within its radius and flies each one found to its collect point; on arrival the unit shrinks
// away, goes back to its pool and its kind's change reaches the kind's saved number (Add or Set).
// It also gathers whole sets at once: every unit of the kinds the level's end collects, or a list
// handed over by a collect-all offer.
//
// A unit flying to a collector is marked in its drop record and skipped by every later gathering,
// so no change is ever applied twice. The scan itself allocates nothing: a buffer of
// detectionRate colliders made at creation, a layer mask and a set lookup per unit; units beyond
// the buffer are found by the following steps. The flights themselves are LootFlyer's.

#include <functional>
#include <unordered_set>
#include <vector>

#include "kit/core/ScriptableFloat.h"
#include "rewards/loot/LootFlyer.h"

namespace NorvoKit {
class Healthy;
}

class LootCollector : public LootFlyer {
public:
    // The scan's layer mask: layer 7 (lying units) only.
    static constexpr uint32_t LootLayerIndex = 128;
    // Extra flight time of a bulk collection.
    static constexpr float kBulkAdditionalDuration = 0.75f;

    bool limitLoot = false;  // only the kinds in includedLoot are taken by the scan
    std::vector<engine::Handle<LootData>> includedLoot;
    float detectionRadius = 3;    // base magnet radius
    // Optional in-run factor on the base radius (the hero's magnet cards), followed as it changes.
    engine::Handle<NorvoKit::ScriptableFloat> detectionRadiusMultiplierSF;
    int detectionRate = 10;       // at most this many units are found per physics step
    NorvoKit::EasingType bulkCollectionEasing;
    float offsetY = 0;  // height of the scan centre above the collector

    // Run-time state.
    float currentDetectionRadius = 3;
    bool canDetect = false;
    std::vector<engine::Collider*> detectableLoot;  // the detection buffer
    std::unordered_set<const LootData*> includedLootHash;
    engine::Handle<NorvoKit::Healthy> collectorHealthy;  // collect effects are attached to it

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Flies a unit to the collect point and raises kind.OnCollected at once. The easing is copied
    // unless it is one of this collector's own. `onReached` runs on arrival.
    void MoveToCollector(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                         float additionalDuration, bool enableSFX, bool enableVFX, std::function<void()> onReached);
    // Applies an arrived unit: back to its pool (or off, for a kind not pooled), its kind's change
    // when the kind uses one, then OnCollected.
    void CollectLoot(engine::Collider* unit, LootData* kind);
    // Gives a unit back to its pool, or switches it off when its kind is not pooled.
    void HideLoot(engine::Collider* unit, LootData* kind);
    // Takes one given unit as the magnet would, without testing its layer or kind list.
    void TriggerLoot(engine::Collider* unit);
    // Flies in every unit out of the pools of the kinds the level's end gathers (one sound and one
    // effect per kind); true when any unit was taken.
    bool CollectAutoCollectLoot();
    // CollectAutoCollectLoot for designer-wired events, whose listeners return nothing; wired
    // under the name "CollectAutoCollectLoot".
    void GatherAutoCollectLoot() { CollectAutoCollectLoot(); }
    // Flies in the given units (one sound and effect, for the first).
    void CollectLoot(const std::vector<engine::Handle<engine::Collider>>& units);

    // The base radius (times the magnet factor when there is one).
    void ResetDetectionRadius();
    void SetDetectionRadius(float r) { currentDetectionRadius = r; }
    // The base radius times `factor` (not the current one).
    void DoubleDetectionRadius(float factor) { currentDetectionRadius = detectionRadius * factor; }
    void SetOffset(float y) { offsetY = y; }
    void SetDetectionState(bool on) { canDetect = on; }

private:
    // Layer 0, throw stopped, then the flight; kind.OnCollected as it starts.
    void TakeUnit(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                  float additionalDuration, bool enableSFX, bool enableVFX);
    void Arrive(Flight& f) override;
    bool IsOwnEasing(const NorvoKit::EasingType* easing) const override {
        return easing == &normalCollectionEasing || easing == &bulkCollectionEasing;
    }

    std::vector<engine::Handle<engine::Collider>> bulk_;
    engine::ListenerId radiusListener_ = 0;
};

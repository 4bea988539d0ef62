#pragma once
// ManualLootCollector: a collector that only takes the units handed to it (bound in scenes, e.g.
// a pickup zone). Its flights are the magnet's with small differences: the unit's collider stays
// on during the flight, the collection sound always plays and the collect effect always shows,
// attached to the collect point; the kind's arrival event is not raised; the unit always goes
// back to its pool and the kind's change is always applied.

#include "rewards/loot/LootFlyer.h"

class ManualLootCollector : public LootFlyer {
public:
    // Flies a registered unit in (layer 0, throw stopped); kind.OnCollected as it starts. A unit
    // never dropped, or already flying to a collector, is left alone.
    void CollectLoot(engine::Collider* unit);

private:
    void Arrive(Flight& f) override;
};

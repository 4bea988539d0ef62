#pragma once
// DynamicPoolDemo: the kit's test scene for pools. It takes rigid bodies from a pool to a spawn
// point and gives the oldest back, so a designer can watch units cycle. Nothing in the game uses it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"
#include "kit/pools/DynamicPool.h"

namespace NorvoKit::Demos {

class DynamicPoolDemo : public engine::Component {
public:
    DynamicPool<engine::Rigidbody> pool;
    engine::Handle<engine::Transform> spawnPoint;
    // The bodies taken and not yet given back, oldest first.
    std::vector<engine::Handle<engine::Rigidbody>> takenUnits;

    // Initialises the pool.
    void Awake() override;
    // Takes a body (switched on) and places it at the spawn point.
    void TakeUnit();
    // Gives the oldest taken body back to the pool, under its holder.
    void ReleaseUnit();
};

}  // namespace NorvoKit::Demos

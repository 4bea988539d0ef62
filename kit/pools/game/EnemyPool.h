#pragma once
// EnemyPool: one pool of enemies under a designer-set id, for the timed director, which spawns
// enemies by pool id. It initialises its pool at creation; later initialisations do nothing.
// Lives with the kit's pools but reads the game's Enemy, hence this folder.

#include <string>

#include "engine/core/Component.h"
#include "kit/pools/DynamicPool.h"
#include "level/enemies/Enemy.h"

class EnemyPool : public engine::Component {
public:
    std::string id;
    NorvoKit::DynamicPool<Enemy> pool;
    bool isInitialized = false;

    void Awake() override { Initialize(); }
    // Runs the pool's initialisation once.
    void Initialize();
    // An enemy from the pool, not yet switched on, or null when the pool has none to give.
    Enemy* RequestEnemy();
    // Gives the enemy back under the pool holder.
    void ReleaseEnemy(Enemy* enemy);
    const std::string& GetId() const { return id; }
};

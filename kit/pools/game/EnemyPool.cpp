/*
 * Wraps one DynamicPool of enemies so that callers deal in plain Enemy pointers, while the pool
 * itself works with handles.
 */
#include "kit/pools/game/EnemyPool.h"

#include "engine/data/Registry.h"

void EnemyPool::Initialize() {
    // Awake calls this too, so an earlier explicit call must not set the pool up twice.
    if (isInitialized) return;
    pool.Initialize();
    isInitialized = true;
}

Enemy* EnemyPool::RequestEnemy() { return pool.RequestUnit(nullptr, false, false).Get(); }

void EnemyPool::ReleaseEnemy(Enemy* enemy) {
    if (enemy) pool.ReleaseUnit(engine::Handle<Enemy>(enemy), true);
}

ENGINE_REGISTER(EnemyPool) {
    type.Name("EnemyPool")
        .Base<engine::Component>()
        .Field("id", &EnemyPool::id, "the id the timed director spawns by")
        .Field("pool", &EnemyPool::pool, "the enemies");
}

#pragma once
// GlobalBulletPools: the bullet kind of the shared pools, served by string id like the kinds of
// GlobalPools beside it (projectiles that belong to no weapon of their own, and the ones that come
// back without a pool). It sits next to GlobalPools in the global managers group and works the
// same way: each designer-listed pool is initialised and registered under its id at creation,
// handed-out projectiles are recorded with the id they came from, and a kind that stores them gets
// every one back on each scene load and when the level starts or is quit (wired in the scene).
// It lives apart from GlobalPools because a Bullet is a game class and the kit's pools stay
// game-free.
//
// The first GlobalBulletPools created is the Instance; later ones never replace it while it lives.

#include <string>

#include "combat/weapons/Bullet.h"
#include "engine/core/Component.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/GlobalPools.h"

class GlobalBulletPools : public engine::Component {
public:
    static engine::Handle<GlobalBulletPools> Instance;

    GlobalPools::PoolData<Bullet> bulletsPool;

    // Claims Instance when free and initialises every bullet pool.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A projectile from the pool with that id, switched on under its pool holder; null (with the
    // error "ID : <id> can't be found!" for an unknown id) when none.
    engine::Handle<Bullet> RequestBulletUnit(const std::string& poolId);
    // Gives a projectile back to the pool it came from; false (with an error) when it came from
    // none of these pools.
    bool ReleaseBulletUnit(const engine::Handle<Bullet>& unit);
    // The pool registered under the id, or null.
    NorvoKit::DynamicPool<Bullet>* GetBulletPool(const std::string& poolId);

    // Gives back every recorded projectile when the kind stores them.
    void ResetAllPools();
    void OnSceneLoaded(engine::Scene scene);
    void OnLevelStarted() { ResetAllPools(); }
    void OnLevelQuit() { ResetAllPools(); }
};


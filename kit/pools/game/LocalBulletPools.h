#pragma once
// LocalBulletPools: the bullet kind of one scene's pools, served by string id like the kinds of
// LocalPools beside it: the enemies' projectiles of a level (straight shots, lobs, rising spikes,
// tracing orbs...), each pool's template being the kind of projectile. Never kept across scenes.
// Each designer-listed pool is initialised and registered under its id at creation; handed-out
// projectiles are recorded with the id they came from so they go back without naming it, and a
// kind that stores them gets every one back on each scene load and when the level starts or is
// quit (wired in the scene). It lives apart from LocalPools because a Bullet is a game class and
// the kit's pools stay game-free.
//
// The first LocalBulletPools created is the Instance while it lives.

#include <string>

#include "combat/weapons/Bullet.h"
#include "engine/core/Component.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/LocalPools.h"

class LocalBulletPools : public engine::Component {
public:
    static engine::Handle<LocalBulletPools> Instance;

    LocalPools::PoolData<Bullet> bulletsPool;

    // Claims Instance when free and initialises every bullet pool.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // A projectile from the pool with that id, switched on under its pool holder; null (with the
    // error "ID : <id> can't be found!" for an unknown id) when none.
    engine::Handle<Bullet> RequestBulletUnit(const std::string& poolId);
    // Gives a projectile back to the pool it came from; false (with an error) when it came from
    // none of these pools.
    bool ReleaseBulletUnit(const engine::Handle<Bullet>& unit);
    // The pool registered under the id, or null.
    NorvoKit::DynamicPool<Bullet>* GetBulletPool(const std::string& poolId);

    void ResetAllPools();
    void OnSceneLoaded(engine::Scene scene);
    void OnLevelStarted() { ResetAllPools(); }
    void OnLevelQuit() { ResetAllPools(); }
};

#pragma once
// ProjectileHand: the one projectile an enemy readies in its hand before a throw, shared by the
// straight thrower attack and the ranged enemy on a cooldown. Readying takes a projectile from
// the level's bullet pools, aims it at the hero's health (not alive yet) and holds it at the hand
// point; the throw lets it go toward the hero's hit point; a held projectile that is never thrown
// goes back to the pools when its enemy gives up the strike.

#include <string>

#include "engine/core/Object.h"

class Bullet;
class LocalBulletPools;
namespace engine {
class Transform;
}

class ProjectileHand {
public:
    engine::Handle<Bullet> currentBullet;  // the readied projectile, or null

    bool Holds() const;
    // Readies a projectile of `poolId` with `damage` at `spawnPoint` when none is held; nothing
    // when the pool gives none (the pools log their error).
    void SpawnProjectile(LocalBulletPools* pools, const std::string& poolId, int damage, engine::Transform* spawnPoint);
    // Lets the held projectile go toward `aim` (launching it) and forgets it.
    void Launch(engine::Transform* aim);
    // Gives a held projectile that was not launched back to the pools and forgets it.
    void ReleaseProjectile(LocalBulletPools* pools);
};

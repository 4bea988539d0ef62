/*
 * Keeps at most one pooled bullet between readying and throwing. currentBullet is the whole state:
 * SpawnProjectile fills it, and Launch or ReleaseProjectile empties it.
 */
#include "level/enemies/attacks/ProjectileHand.h"

#include "combat/health/HealthyTarget.h"
#include "combat/weapons/Bullet.h"
#include "engine/core/GameObject.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/run/LevelManager.h"

bool ProjectileHand::Holds() const { return currentBullet.Get() != nullptr; }

void ProjectileHand::SpawnProjectile(LocalBulletPools* pools, const std::string& poolId, int damage,
                                     engine::Transform* spawnPoint) {
    // A bullet already in hand is kept, with the damage it was readied with.
    if (Holds() || !pools) return;
    Bullet* bullet = pools->RequestBulletUnit(poolId).Get();
    if (!bullet) return;
    auto* hero = dynamic_cast<HealthyTarget*>(LevelManager::PlayerHealthy());
    bullet->Initialize(damage, hero, nullptr, false, false, false);
    engine::Transform* t = bullet->GetTransform();
    t->SetParent(spawnPoint, false);
    t->SetLocalPosition({});
    t->SetRotation(engine::Quaternion::Identity());
    if (!bullet->GetGameObject()->ActiveSelf()) bullet->GetGameObject()->SetActive(true);
    currentBullet = bullet;
}

void ProjectileHand::Launch(engine::Transform* aim) {
    Bullet* bullet = currentBullet.Get();
    currentBullet = nullptr;
    if (!bullet) return;
    engine::Transform* t = bullet->GetTransform();
    t->SetParent(nullptr, true);
    if (aim) {
        const engine::Vector3 to = aim->Position() - t->Position();
        // Closer than 0.0001 units (1e-8 squared) there is no usable direction, so the bullet
        // keeps its rotation.
        if (to.SqrMagnitude() > 1e-8f) t->SetRotation(engine::Quaternion::LookRotation(to));
    }
    // Set last, once the bullet is detached and turned.
    bullet->SetAlive(true);
}

void ProjectileHand::ReleaseProjectile(LocalBulletPools* pools) {
    Bullet* bullet = currentBullet.Get();
    // A bullet already alive is in flight and must not return to the pool from here.
    if (!bullet || bullet->IsAlive()) return;
    currentBullet = nullptr;
    if (pools) pools->ReleaseBulletUnit(bullet);
}

#pragma once
// ExplodeOnDeath: an enemy that bursts when it dies, hurting (and optionally knocking back) the
// live enemies around it. The blast is not the hero's doing, so its kills do not count as the
// hero's. An exploding neighbour killed by the blast bursts at once, inside the same call, and
// the first blast then goes on through the rest of its own list: each enemy keeps its own
// buffer of colliders, so a chain never overwrites the list of a blast still being worked
// through. Silent deaths (a director clearing its enemies) do not explode.

#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

class ExplodeOnDeath : public engine::Component {
public:
    engine::Handle<HealthyTarget> healthy;
    // Also knock the hit enemies back, by pushPower over pushDuration seconds.
    bool pushSurroundingEnemies = false;
    float pushDuration = 0;
    float pushPower = 0;
    // Whether the blast happens at all.
    bool damageSurroundingEnemies = false;
    float damageRadius = 2;
    int surroundingEnemiesDamage = 50;
    // Physics layers searched for enemies.
    uint32_t enemiesLayerMask = 0;

    // The blast looks at no more than this many colliders.
    static constexpr int kMaxAffectedColliders = 50;

    // Run-time state: this enemy's own overlap results.
    std::vector<engine::Collider*> explosionAffectedColliders =
        std::vector<engine::Collider*>(kMaxAffectedColliders, nullptr);

    void OnEnable() override;
    void OnDisable() override;

    // The blast, as the enemy's ordinary death sets it off.
    void Explode();

private:
    void OnDeathSelf(HealthyTarget* dead);
};

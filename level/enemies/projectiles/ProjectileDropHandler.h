#pragma once
// ProjectileDropHandler: lobs a thrown object from an enemy to the hero's ground point (the kit's
// ranged AI behaviour throws a copy of its projectile template with it). The lob flies a
// quadratic arc for 0.8 s of game time, then hurts the hero for 10 when it stands within 1.5 units
// of the landing point, whatever the thrower's own damage settings. The thrown copy belongs to
// the drop until the damage test is done, or the lob is cut off (its host switched off or
// destroyed mid-flight), so no landed copy stays in the level: then a copy from ThrownProjectiles
// is switched off and kept for the next throw, and any other is destroyed.
//
// The loot operations are kept for designers' wiring; nothing in the game calls them.

#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class Collider;
}

class ProjectileDropHandler {
public:
    static constexpr float kDropDuration = 0.8f;     // seconds of flight
    static constexpr float kDropDamage = 10;         // to the hero within kDropRadius
    static constexpr float kDropRadius = 1.5f;
    static constexpr float kControlShare = 0.8f;     // control base along start to end
    static constexpr float kGroundSearch = 25;       // units searched for the hero's ground point
    static constexpr int kInnerAreaMask = 8;
    static constexpr uint32_t kHeroLayerMask = 1u << 8;

    // Launch hook after the first scene: the handler has no state to build.
    static void Initialize() {}

    // The drop of `projectile` (a copy the caller made or took for this throw) to the hero's
    // ground point, with its arc raised by `throwForce` above the midpoint; the caller runs it on a
    // host of its choice. The copy goes when the drop ends or is cut off (see above).
    static engine::Routine DroppingProjectile(engine::Collider* projectile, float throwForce);

    // The hero's ground point under `point`: the nearest inner-area mesh point within 25 units,
    // or the point itself when the mesh has none there.
    static engine::Vector3 GroundPointNear(engine::Vector3 point);

    static void LoadAllLootData() {}
    // Puts the collider's object on layer 0 and enables the collider.
    static void ResetLoot(engine::Collider* loot);
    // Puts the collider's object on layer 7 (collectible loot), enables it and restarts its object.
    static void ActivateLoot(engine::Collider* loot);
    // Waits `betweenSpawnsDelay` seconds of game time.
    static engine::Routine DroppingLootGroup(float betweenSpawnsDelay);
};

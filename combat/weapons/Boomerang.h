#pragma once
// The boomerang: the weapon itself is thrown. It leaves the hero's hand toward the target,
// cutting every enemy it passes on the way out (each once), flies on straight until it has
// covered its travel distance, then comes back to the hand, cutting again on the way back. It is
// not thrown again before it is back; attacks meanwhile are skipped without using the cooldown.
// The target usually takes the damage twice a throw: once by the cutting sphere, once at contact.

#include <vector>

#include "combat/weapons/Weapon.h"

namespace engine {
class Collider;
}

class Boomerang : public Weapon {
public:
    engine::Handle<engine::Transform> graphicTransform;  // the visible boomerang, spun in flight
    float maxTravelDistance = 8;   // outward path length before it turns back
    float forwardSpeed = 16;       // units per second out
    float backwardSpeed = 20;      // units per second back
    float boomerangRadius = 0.6f;  // radius of the cutting sphere
    float rotationSpeed = 900;     // degrees per second
    uint32_t enemiesLayer = 0;     // layers searched for enemies
    NorvoKit::SFXClip fireSFX;

    // Run-time state.
    engine::Handle<engine::Transform> mainParent;  // the holding point it returns to
    bool canThrow = true;
    engine::Handle<HealthyTarget> target;
    engine::Handle<engine::Transform> targetDamagePoint;
    bool madeContact = false;
    bool thrown = false;
    engine::Vector3 prevPos;
    float curTravelDistance = 0;
    engine::Vector3 rotationDirection{0, 1, 0};

    // Colliders considered around the boomerang at each step; further ones are not.
    static constexpr int kBufferSize = 50;

    void Start() override;
    void Update() override;

    // Throws the boomerang at the target (nothing for none or a dead one).
    virtual void Fire(HealthyTarget* targetHealthy);
    // The flight: out to the target, on to the travel distance, back to the hand.
    engine::Routine C_SlashingThroughEnemies();
    // Nothing to destroy: the boomerang is the weapon.
    void OnDisarm() override {}

protected:
    void OnCreated() override;
    void Attack() override;

private:
    // Cuts every registered enemy within the radius not cut yet in this leg.
    void CutThroughEnemies();
    bool TargetExists() const;
    engine::Vector3 DamagePointPosition() const;
};

#pragma once
// FanBlades: on its timer a ring of blades springs up around the hero, spins with it for the
// data's "Duration" plus its own number, and hits every enemy within damageRadius once per
// damageCooldown, optionally knocking them back by their resistance; then it shrinks away and
// the cooldown starts. While no enemy is within reach the hit is not spent, so an enemy walking
// in is hit at the next physics step.

#include <array>

#include "engine/physics/Collider.h"
#include "secondary/framework/SecondaryWeapon.h"

namespace NorvoKit {
class PlayerMotor;
}

class FanBlades : public SecondaryWeapon {
public:
    static constexpr int kMaxHits = 50;
    static constexpr float kGrowDuration = 0.25f;
    static constexpr float kShrinkDuration = 0.1f;

    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    engine::Handle<NorvoKit::ScriptableFloat> durationSF;
    engine::Handle<engine::Transform> graphicTransform;
    uint32_t enemiesLayer = 0;
    float damageRadius = 2;
    float damageCooldown = 0.25f;
    float rotationSpeed = 400;
    bool canPushBack = false;
    float pushBackAmount = 0.25f;
    float pushBackDuration = 0.1f;
    // Run time.
    engine::RoutineHandle releasingEnumerator;
    engine::Vector3 rotationDirection{0, 1, 0};
    engine::Vector3 defaultBaseScale{1, 1, 1};
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    // The query buffer every fan blades share.
    static std::array<engine::Collider*, kMaxHits>* hitColliders;
    bool isVisible = false;
    bool activated = false;
    float remainingDamageCooldown = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    void ChangeVisibility(bool visible, float delay, std::function<void()> onFinished);
    // Damage of one hit: the weapon's number and the data's "Damage", each truncated.
    int DamagePerHit() const;
    bool IsActivated() const { return activated; }
    bool IsVisible() const { return isVisible; }

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }
    void OnLockUnlocked() override;

private:
    engine::Routine Releasing();
    void FollowHero();

    engine::RoutineHandle visibilityEnum_;
};

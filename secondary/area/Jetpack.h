#pragma once
// Jetpack: on its timer it lifts the hero into the air: a rise to the cruising altitude, a hover
// on a noise-driven height for the data's "Duration" plus its own number, immune to damage and
// moving twice as fast with the loot magnet kept on the ground and widened, then a landing a
// little ahead on the navigation mesh that pushes the nearest enemies away. It deals no damage;
// its cooldown starts after the landing. The immunity lasts as long as the hover wait, counted
// from the activation, so it ends about a rise before the landing.
//
// A level hold in flight locks the weapon: the flight's routine goes on but the physics step no
// longer moves the hero, so a rise or landing waits until the weapon is unlocked again and then
// completes at once. Where no point of the mesh lies within reach of the landing spot the hero
// lands where it hovers. The hero's pivot is at its middle, so the landing point is the mesh point
// raised by the height the hero stood above the mesh when it took off.

#include "engine/core/GameObject.h"
#include "kit/core/Ranges.h"
#include "kit/tween/MotionEquations.h"
#include "secondary/framework/SecondaryWeapon.h"

class Player;
namespace NorvoKit {
class PlayerMotor;
}

class Jetpack : public SecondaryWeapon {
public:
    static constexpr const char* kImmunityId = "Jetpack";
    static constexpr float kLandingSearchDistance = 25;
    static constexpr int kLandingAreaMask = 8;
    static constexpr float kPushBackPower = 2.5f;
    static constexpr float kPushBackDuration = 0.2f;
    static constexpr float kMagnetRadiusFactor = 1.5f;

    float movementSpeedMultiplier = 2;
    engine::Handle<NorvoKit::ScriptableFloat> hoveringDurationSF;
    float risingUpDuration = 0.5f;
    float landingDuration = 0.5f;
    float landingOffset = 2;
    float pushBackDetectionRangeSqr = 9;
    engine::Handle<engine::GameObject> jetpackGO;
    engine::Handle<engine::GameObject> landVFX;
    NorvoKit::EasingType risingUpEasingType;
    NorvoKit::EasingType landingEasingType;
    float floatingMotionNoiseSpeed = 1;
    float floatingMotionSeed = 0;
    NorvoKit::FloatRange floatingYRange{2.5f, 3.5f};
    // Run time.
    engine::Vector3 startPos;
    float altitude = 0;
    float motionStartTime = 0;
    float motionRemainingTime = 0;
    bool isRisingUp = false;
    bool isHovering = false;
    bool isLanding = false;
    engine::Handle<::Player> player;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Vector3 landPos;

    void Awake() override;
    void FixedUpdate() override;

    // The hover's seconds: the weapon's number plus the data's "Duration".
    float HoverDuration() const;
    bool IsAirborne() const { return isRisingUp || isHovering || isLanding; }

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }

private:
    engine::Routine LaunchingJetpack();
    engine::Vector3 FindLandingPoint(engine::Vector3 heroPosition, engine::Vector3 forward) const;

    float groundY_ = 0;
    float standingHeight_ = 0;
};

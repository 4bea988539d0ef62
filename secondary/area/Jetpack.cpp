/*
 * Carries out a flight with two partners that talk through flags. The LaunchingJetpack routine
 * decides the phases, records start and end times, and prepares and restores the hero's state;
 * FixedUpdate moves the hero and clears the rise and landing flags when their time is over, which
 * wakes the routine. The start position, start time and end time are shared by rise and landing,
 * so each phase must fill them in before raising its flag. Release comes last, once everything
 * changed on the hero has been put back.
 */
#include "secondary/area/Jetpack.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/motors/RigidCharacterMotorAnimator.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/Navigation.h"
#include "engine/time/Time.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"
#include "rewards/loot/LootCollector.h"

using engine::Mathf;
using engine::Vector3;

namespace {

// Start times, end times and the current time all go through this same narrowing to float, so they
// are compared at equal precision.
float Now() { return static_cast<float>(engine::Time::TimeAsDouble()); }

}  // namespace

void Jetpack::Awake() {
    SecondaryWeapon::Awake();
    if (engine::GameObject* model = jetpackGO.Get()) model->SetActive(false);
}

void Jetpack::OnInitialize() {
    // The midpoint of the height range: the default 2.5 to 3.5 gives an altitude of 3.
    altitude = floatingYRange.Evaluate(0.5f);
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    NorvoKit::PlayerMotor* motor = playerMotor.Get();
    player = engine::Handle<::Player>(motor ? motor->GetComponent<::Player>() : nullptr);
    if (!motor) return;
    for (engine::GameObject* o : {landVFX.Get(), jetpackGO.Get()})
        if (o) {
            // Parented at the hero's pivot, the model and the landing effect travel with the hero
            // and need no moving during the flight.
            o->GetTransform()->SetParent(motor->GetTransform(), false);
            o->GetTransform()->SetLocalPosition(Vector3::Zero());
        }
}

float Jetpack::HoverDuration() const {
    NorvoKit::ScriptableFloat* own = hoveringDurationSF.Get();
    return (own ? own->GetValue() : 0.0f) + DataDuration();
}

void Jetpack::OnActivate() {
    Hold();
    if (NorvoKit::Healthy* hero = GetPlayerHealthy()) hero->SetImmuneForDuration(kImmunityId, HoverDuration(), true);
    StartRoutine(LaunchingJetpack());
}

Vector3 Jetpack::FindLandingPoint(Vector3 heroPosition, Vector3 forward) const {
    engine::NavHit hit;
    // The search centre is at hover height, so kLandingSearchDistance has to span the drop to the
    // ground as well as any sideways gap. A hero at (0, 3, 0) facing +z with offset 2 searches
    // around (0, 3, 2).
    if (engine::Navigation::SamplePosition(heroPosition + forward * landingOffset, kLandingSearchDistance, kLandingAreaMask, hit))
        return hit.position + Vector3(0, standingHeight_, 0);
    // No mesh within reach: come down where the hero is.
    return Vector3(heroPosition.x, groundY_, heroPosition.z);
}

engine::Routine Jetpack::LaunchingJetpack() {
    NorvoKit::PlayerMotor* motor = playerMotor.Get();
    if (!motor) {
        Release();
        co_return;
    }
    engine::Transform* hero = motor->GetTransform();
    ::Player* owner = player.Get();
    LootCollector* collector = owner ? owner->GetLootCollector() : nullptr;
    // Kept as a handle because the collector is used again after several waits, by which time it
    // may be gone.
    engine::Handle<LootCollector> magnet(collector);
    NorvoKit::RigidCharacterMotorAnimator* animator = owner ? owner->GetMotorAnimator() : nullptr;

    // Rise.
    motor->SetMovementSpeedMultiplier(movementSpeedMultiplier);
    // FixedUpdate sets the hero's height directly, and gravity would pull against it through the
    // whole flight.
    if (engine::Rigidbody* body = motor->GetRigidbody()) body->SetUseGravity(false);
    if (animator) animator->SetHoveringState(true);
    if (engine::GameObject* model = jetpackGO.Get()) model->SetActive(true);
    startPos = hero->Position();
    groundY_ = startPos.y;
    // The hero's pivot sits at its middle: it lands that high above the mesh point.
    engine::NavHit under;
    // A pivot at height 1 over mesh at 0 gives 1. The lower bound of 0 covers a pivot below the
    // mesh point, and 0 is also used when no mesh is found.
    standingHeight_ = engine::Navigation::SamplePosition(startPos, 2 * kLandingSearchDistance, kLandingAreaMask, under)
                          ? std::max(0.0f, startPos.y - under.position.y)
                          : 0.0f;
    motionStartTime = Now();
    // Despite its name this holds the moment the motion ends, not the time left: a rise of 0.5 s
    // begun at 10 stores 10.5.
    motionRemainingTime = motionStartTime + risingUpDuration;
    // Raised last, since the next physics step reads the start position and both times as soon as
    // it sees the flag.
    isRisingUp = true;
    {
        engine::WaitUntil rising([this] { return !isRisingUp; });
        co_await rising;
    }

    // Hover.
    if (LootCollector* c = magnet.Get()) {
        c->SetOffset(-altitude);
        c->DoubleDetectionRadius(kMagnetRadiusFactor);
    }
    startPos = hero->Position();
    isHovering = true;
    // The count begins after the rise, so the time in the air is the rise, this wait and the
    // landing added together.
    co_await engine::WaitForSeconds(HoverDuration());

    // Landing.
    isHovering = false;
    // The motor and hero pointers were taken before the wait, so the handle is checked again
    // before they are used.
    if (!playerMotor) co_return;
    landPos = FindLandingPoint(hero->Position(), hero->Forward());
    // Control and leftover velocity are taken away because the landing follows a fixed line to
    // landPos, which steering would disturb.
    motor->SetIsControllable(false);
    if (engine::Rigidbody* body = motor->GetRigidbody()) body->SetVelocity(Vector3::Zero());
    startPos = hero->Position();
    motionStartTime = Now();
    motionRemainingTime = motionStartTime + landingDuration;
    isLanding = true;
    {
        engine::WaitUntil landing([this] { return !isLanding; });
        co_await landing;
    }
    if (!playerMotor) co_return;

    // Push the nearest enemies away, ignoring their resistance.
    const Vector3 at = hero->Position();
    for (const auto& h : EnemiesTracker::SpawnedUnits()) {
        Enemy* enemy = h.Get();
        if (!enemy) continue;
        // Breaking instead of skipping relies on the units being ordered nearest first. The limit
        // is squared, so the default 9 means 3 units.
        if (EnemiesTracker::SqrDistanceOf(enemy) > pushBackDetectionRangeSqr) break;
        if (NorvoKit::NavCharacterMotor* m = enemy->GetMotor()) m->PushBack(at, kPushBackPower, kPushBackDuration, true);
    }

    // Restore.
    if (engine::Rigidbody* body = motor->GetRigidbody()) body->SetUseGravity(true);
    motor->ResetMovementSpeedMultiplier();
    if (LootCollector* c = magnet.Get()) {
        c->SetOffset(0);
        c->ResetDetectionRadius();
    }
    if (animator && player) animator->SetHoveringState(false);
    if (engine::GameObject* model = jetpackGO.Get()) model->SetActive(false);
    if (engine::GameObject* effect = landVFX.Get()) {
        // Switching it off first makes the activation take effect again when the effect is still
        // on from the previous landing.
        effect->SetActive(false);
        effect->SetActive(true);
    }
    motor->SetIsControllable(true);
    Release();
}

void Jetpack::FixedUpdate() {
    SecondaryWeaponMeterScope scope;
    if (!isUnlocked) return;
    NorvoKit::PlayerMotor* motor = playerMotor.Get();
    if (!motor) return;
    engine::Transform* hero = motor->GetTransform();
    const float now = Now();
    if (isRisingUp) {
        Vector3 p = hero->Position();
        if (now < motionRemainingTime) {
            const float t = (now - motionStartTime) / std::max(risingUpDuration, 1e-4f);
            // Only the height is written, so the player can steer during the rise. From 1 to an
            // altitude of 3, an eased value of 0.5 gives 2.
            p.y = startPos.y + (altitude - startPos.y) * NorvoKit::MotionEquations::GetEaseFloat(t, risingUpEasingType);
        } else {
            // Sets the exact altitude at the end, whatever the last eased step gave, and only then
            // lets the routine go on.
            p.y = altitude;
            isRisingUp = false;
        }
        hero->SetPosition(p);
    }
    if (isHovering) {
        const float n = now * floatingMotionNoiseSpeed + floatingMotionSeed;
        const Vector3 p = hero->Position();
        const Vector3 target(p.x, floatingYRange.Evaluate(Mathf::PerlinNoise(n, n)), p.z);
        // Moves a share of the way to the noise height, a fifth with a step of 0.02 s, so the
        // change from the rise to the hover has no jump.
        hero->SetPosition(Vector3::LerpUnclamped(p, target, std::min(1.0f, engine::Time::FixedDeltaTime() * 10)));
    }
    if (isLanding) {
        if (now < motionRemainingTime) {
            const float t = (now - motionStartTime) / std::max(landingDuration, 1e-4f);
            // Clamped, unlike the rise, so an easing that overshoots cannot carry the hero past
            // the landing point or below it.
            const float e = Mathf::Clamp01(NorvoKit::MotionEquations::GetEaseFloat(t, landingEasingType));
            hero->SetPosition(Vector3::LerpUnclamped(startPos, landPos, e));
        } else {
            hero->SetPosition(landPos);
            isLanding = false;
        }
    }
}

ENGINE_REGISTER(Jetpack) {
    using T = Jetpack;
    type.Name("Jetpack")
        .Base<SecondaryWeapon>()
        .Field("movementSpeedMultiplier", &T::movementSpeedMultiplier, "the hero's speed multiplier while airborne")
        .Field("hoveringDurationSF", &T::hoveringDurationSF, "hover seconds, added to the data's Duration")
        .Field("risingUpDuration", &T::risingUpDuration, "seconds of the rise")
        .Field("landingDuration", &T::landingDuration, "seconds of the landing")
        .Field("landingOffset", &T::landingOffset, "how far ahead of the hero the landing point is sought")
        .Field("pushBackDetectionRangeSqr", &T::pushBackDetectionRangeSqr,
               "squared distance to the hero within which enemies are pushed on landing")
        .Field("jetpackGO", &T::jetpackGO, "the jetpack model, shown while airborne")
        .Field("landVFX", &T::landVFX, "the landing effect, switched on at the landing")
        .Field("risingUpEasingType", &T::risingUpEasingType, "easing of the rise")
        .Field("landingEasingType", &T::landingEasingType, "easing of the landing")
        .Field("floatingMotionNoiseSpeed", &T::floatingMotionNoiseSpeed, "speed of the hover's noise")
        .Field("floatingMotionSeed", &T::floatingMotionSeed, "offset of the hover's noise")
        .Field("floatingYRange", &T::floatingYRange, "the hover's height range; its middle is the cruising altitude");
}

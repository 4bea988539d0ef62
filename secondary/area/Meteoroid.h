#pragma once
// Meteoroid: one pooled meteor of the meteor shower. Given a landing point it falls there along
// an eased path (game time), raises OnImpact, then explodes: a pooled explosion effect, damage to
// every registered enemy whose collider lies within explosionSize (one hit per collider), a
// camera shake, OnExplosion, and the meteor switches off. The damage is truncated once, after its
// two numbers were summed by the spawner.

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/core/Ranges.h"
#include "kit/tween/MotionEquations.h"

class Meteoroid : public engine::Component {
public:
    static constexpr int kMaxColliders = 50;
    using MeteoroidEvent = engine::Event<Meteoroid*>;

    NorvoKit::FloatRange movementTimeRange{0.6f, 1};
    NorvoKit::EasingType movementMotionType;
    uint32_t targetLayerMask = 0;
    float cameraShakeStrength = 0.15f;
    std::string explosionVFXID;
    float explosionVFXSizeRatio = 0.25f;
    NorvoKit::FloatRange explosionVFXSizeRange{0.5f, 2};
    MeteoroidEvent OnImpact;
    MeteoroidEvent OnExplosion;
    // Run time.
    engine::Vector3 target;
    engine::RoutineHandle movingEnum;
    std::array<engine::Collider*, kMaxColliders> explosionAffectedColliders{};
    float damage = 0;
    float explosionSize = 0;

    // Falls to `targetPoint` over `movementDuration`, or a time drawn from movementTimeRange.
    void SetTarget(engine::Vector3 targetPoint, float movementDuration, bool randomMoveTime);
    void Explode();
    void Initalize(float damageValue, float explosionSizeValue);

private:
    engine::Routine MoveToTarget(float duration);
};

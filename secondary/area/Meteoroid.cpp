/*
 * Drops one meteor onto a point and blows it up there. SetTarget starts the MoveToTarget routine,
 * which moves the transform along the eased path frame by frame, raises OnImpact and then calls
 * Explode. Explode reads damage and explosionSize, so both have to be set before the meteor lands.
 * Once the damage is dealt it switches the object off and raises OnExplosion last, the point where
 * a listener can take the meteor back.
 */
#include "secondary/area/Meteoroid.h"

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/pools/GlobalPools.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Vector3;

void Meteoroid::Initalize(float damageValue, float explosionSizeValue) {
    damage = damageValue;
    explosionSize = explosionSizeValue;
}

void Meteoroid::SetTarget(Vector3 targetPoint, float movementDuration, bool randomMoveTime) {
    target = targetPoint;
    // A fall still under way is stopped first; otherwise two routines would write the position in
    // turn and the meteor would explode twice.
    if (movingEnum.IsValid()) {
        StopRoutine(movingEnum);
        movingEnum = {};
    }
    // movementDuration counts only when randomMoveTime is false.
    const float duration =
        randomMoveTime ? engine::Random::Range(movementTimeRange.Min, movementTimeRange.Max) : movementDuration;
    movingEnum = StartRoutine(MoveToTarget(duration));
}

engine::Routine Meteoroid::MoveToTarget(float duration) {
    const float start = engine::Time::TimeSinceStart();
    const Vector3 from = GetTransform()->Position();
    while (engine::Time::TimeSinceStart() < start + duration) {
        {
            // The scope closes before the co_await below, so it does not stay open while the
            // routine sleeps between frames.
            SecondaryWeaponMeterScope scope;
            // With a duration of 0.8 s, t is 0.25 when 0.2 s have passed; the easing turns that
            // into the share of the path covered.
            const float t = duration > 0 ? (engine::Time::TimeSinceStart() - start) / duration : 1.0f;
            const float e = NorvoKit::MotionEquations::GetEaseFloat(t, movementMotionType);
            GetTransform()->SetPosition(from + (target - from) * e);
        }
        co_await engine::NextFrame{};
    }
    // Cleared before the events, so a listener that calls SetTarget starts a new fall instead of
    // stopping the routine that is calling it.
    movingEnum = {};
    SecondaryWeaponMeterScope scope;
    OnImpact.Invoke(this);
    Explode();
}

void Meteoroid::Explode() {
    const Vector3 at = GetTransform()->Position();
    // A missing effect pool only costs the picture: the damage and the events still come.
    if (GlobalPools* pools = GlobalPools::Instance.Get(); pools && !explosionVFXID.empty()) {
        const auto& dic = pools->sceneObjectPool.poolsDic;
        if (dic.find(explosionVFXID) != dic.end())
            if (engine::GameObject* vfx = pools->RequestSceneObjectUnit(explosionVFXID).Get()) {
                // With the default ratio 0.25 and range 0.5 to 2, a radius of 4 gives scale 1, a
                // radius of 1 is raised to 0.5 and a radius of 12 is cut to 2.
                const float s = Mathf::Clamp(explosionVFXSizeRatio * explosionSize, explosionVFXSizeRange.Min,
                                             explosionVFXSizeRange.Max);
                vfx->GetTransform()->SetPositionAndRotation(at, engine::Quaternion::Identity());
                vfx->GetTransform()->SetLocalScale(Vector3(s, s, s));
            }
    }
    // The buffer takes at most kMaxColliders results; colliders beyond that are not hit by this
    // explosion.
    const int found = engine::Physics::OverlapSphere(at, explosionSize, explosionAffectedColliders.data(), kMaxColliders,
                                                     targetLayerMask);
    const int hit = Mathf::Truncate(damage);
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = explosionAffectedColliders[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            {
                SecondaryWeaponMeterDamage metered;
                health->TakeDamage(hit, false, false);
            }
        }
    }
    // Switched off before OnExplosion, so a listener that returns the meteor to its pool receives
    // it already inactive.
    GetGameObject()->SetActive(false);
    if (CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(cameraShakeStrength);
    OnExplosion.Invoke(this);
}

ENGINE_REGISTER(Meteoroid) {
    using T = Meteoroid;
    type.Name("Meteoroid")
        .Base<engine::Component>()
        .Field("movementTimeRange", &T::movementTimeRange, "range of the fall time in seconds")
        .Field("movementMotionType", &T::movementMotionType, "easing of the fall")
        .Field("targetLayerMask", &T::targetLayerMask, "physics layers of the explosion query")
        .Field("cameraShakeStrength", &T::cameraShakeStrength, "camera shake seconds on explosion")
        .Field("explosionVFXID", &T::explosionVFXID, "id of the shared pool of explosion effects")
        .Field("explosionVFXSizeRatio", &T::explosionVFXSizeRatio, "effect scale per unit of explosion radius")
        .Field("explosionVFXSizeRange", &T::explosionVFXSizeRange, "bounds of the effect scale")
        .Event("OnImpact", &T::OnImpact)
        .Event("OnExplosion", &T::OnExplosion)
        .Method("Explode", &T::Explode);
}

ENGINE_REGISTER(NorvoKit::DynamicPool<Meteoroid>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Meteoroid"); }

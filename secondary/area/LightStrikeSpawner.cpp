/*
 * Waits, once activated, for an enemy near the hero, picks one at random and strikes the ground
 * under it, damaging the enemies around that point. FixedUpdate drives it: one step chooses the
 * target and a later one strikes it, so the target may vanish in between. Listeners on the chosen
 * enemy cover that case by clearing the target, which lets the search start again at once.
 * RemoveCurrentTarget is the one place that undoes a pick, and the strike, the disabling and the
 * enemy's events all go through it.
 */
#include "secondary/area/LightStrikeSpawner.h"

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Vector3;

// One buffer serves all the spawners, so its contents mean something only between the query and
// the end of the loop in the same Strike.
std::array<engine::Collider*, LightStrikeSpawner::kMaxTargets>* LightStrikeSpawner::targetColliders = nullptr;

void LightStrikeSpawner::Awake() {
    SecondaryWeapon::Awake();
    lightStrikePool.Initialize();
    // Made by the first light strike and kept for the process.
    static std::array<engine::Collider*, kMaxTargets> shared{};
    if (!targetColliders) targetColliders = &shared;
}

void LightStrikeSpawner::OnDisable() {
    SecondaryWeapon::OnDisable();
    // Takes the listeners off the enemy, so that it does not call back into a disabled spawner.
    RemoveCurrentTarget();
}

void LightStrikeSpawner::OnInitialize() {
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor()) playerTransform = hero->GetTransform();
}

int LightStrikeSpawner::Damage() const {
    NorvoKit::ScriptableFloat* own = damageSF.Get();
    // Truncated part by part: 1.5 and 2.5 give 3, not 4.
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(DataDamage());
}

void LightStrikeSpawner::OnActivate() {
    Hold();
    activated = true;
}

void LightStrikeSpawner::OnLockUnlocked() {
    SecondaryWeapon::OnLockUnlocked();
    activated = false;
}

void LightStrikeSpawner::FixedUpdate() {
    if (!activated) return;
    SecondaryWeaponMeterScope scope;
    // The target is tested before the search timer, so a fresh pick is struck on the next active
    // physics step without waiting targetDetectRate.
    if (Enemy* target = targetEnemy.Get()) {
        Strike(target);
        return;
    }
    if (engine::Time::TimeSinceStart() > nextTargetDetectTime) {
        LookForEnemyTarget();
        nextTargetDetectTime = engine::Time::TimeSinceStart() + targetDetectRate;
    }
}

void LightStrikeSpawner::Strike(Enemy* target) {
    if (CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(0.5f);
    if (spawnSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(spawnSFX, false);
    const Vector3 p = target->GetTransform()->Position();
    // Effect and damage are both placed at height 0, whatever the height of the target's own
    // position.
    const Vector3 impact(p.x, 0, p.z);
    engine::Handle<engine::GameObject> strike = lightStrikePool.RequestUnit(nullptr, true, false);
    // When the pool gives no unit only the effect is missing; the damage below is still dealt.
    if (engine::GameObject* vfx = strike.Get()) {
        lightingStrikeVFX = strike;
        vfx->GetTransform()->SetPosition(impact);
        StartRoutine(C_ReleasingLightStrike(strike));
    }
    detectedTargetsCount =
        engine::Physics::OverlapSphere(impact, hitAOERadius, targetColliders->data(), kMaxTargets, targetLayerMask);
    const int damage = Damage();
    for (int i = 0; i < detectedTargetsCount; ++i) {
        engine::Collider* collider = (*targetColliders)[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            {
                SecondaryWeaponMeterDamage metered;
                health->TakeDamage(damage, false, false);
            }
        }
    }
    activated = false;
    // The damage may already have despawned the target and cleared it through the listeners; this
    // second call then returns early.
    RemoveCurrentTarget();
    Release();
}

// Takes the handle by value, because lightingStrikeVFX may name a newer strike by the time the
// wait is over.
engine::Routine LightStrikeSpawner::C_ReleasingLightStrike(engine::Handle<engine::GameObject> strike) {
    co_await engine::WaitForSeconds(kStrikeShowTime);
    if (strike.Get()) lightStrikePool.ReleaseUnit(strike, true);
}

void LightStrikeSpawner::LookForEnemyTarget() {
    const auto& units = EnemiesTracker::SpawnedUnits();
    if (units.empty()) return;
    int inRange = 0;
    for (const engine::Handle<Enemy>& entry : units) {
        // Counts the leading units within range, which relies on the nearest-first order. With 3
        // in range the pick below is index 0, 1 or 2, the upper bound being left out.
        if (EnemiesTracker::SqrDistanceOf(entry.Get()) > sqrDetectionDistanceFromPlayer) break;
        ++inRange;
    }
    if (inRange == 0) return;
    Enemy* picked = units[static_cast<size_t>(engine::Random::Range(0, inRange))].Get();
    if (!picked) return;
    targetEnemy = engine::Handle<Enemy>(picked);
    despawnListener_ = picked->OnDespawn.AddListener(this, &LightStrikeSpawner::OnTargetEnemyDespawn);
    unregisterListener_ = picked->OnUnregister.AddListener(this, &LightStrikeSpawner::OnTargetEnemyDespawn);
    // On only while this enemy is the target; RemoveCurrentTarget switches it off again.
    picked->SetInvokeUnregisterEvent(true);
}

void LightStrikeSpawner::OnTargetEnemyDespawn() { RemoveCurrentTarget(); }

void LightStrikeSpawner::RemoveCurrentTarget() {
    // Tests the id and not the object: a target that no longer exists still has an id, and the
    // listener ids and timer must be reset for it too.
    if (targetEnemy.Id().IsNull()) return;
    if (Enemy* enemy = targetEnemy.Get()) {
        enemy->OnDespawn.RemoveListener(despawnListener_);
        enemy->OnUnregister.RemoveListener(unregisterListener_);
        enemy->SetInvokeUnregisterEvent(false);
    }
    despawnListener_ = unregisterListener_ = 0;
    targetEnemy.Reset();
    // Zero makes the next search due at once, both after a lost target and at the next activation.
    nextTargetDetectTime = 0;
}

ENGINE_REGISTER(LightStrikeSpawner) {
    using T = LightStrikeSpawner;
    type.Name("LightStrikeSpawner")
        .Base<SecondaryWeapon>()
        .Field("lightStrikePool", &T::lightStrikePool, "the strike effects")
        .Field("sqrDetectionDistanceFromPlayer", &T::sqrDetectionDistanceFromPlayer,
               "squared distance to the hero within which enemies can be picked")
        .Field("hitAOERadius", &T::hitAOERadius, "radius of the damage around the point of impact")
        .Field("targetDetectRate", &T::targetDetectRate, "seconds between target searches")
        .Field("targetLayerMask", &T::targetLayerMask, "physics layers of the damage query")
        .Field("damageSF", &T::damageSF, "damage, added to the data's Damage")
        .Field("spawnSFX", &T::spawnSFX, "one-shot strike sound");
}

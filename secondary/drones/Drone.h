#pragma once
// Drone: a small flying companion of the hero. It hovers near the hero at its spawner's offset
// plus a wobble of smooth noise, on a battery that drains only while a wave is fought. Every
// targetDetectRate seconds without a target it picks a random enemy among the registry's leading
// entries within detectionSqrDistanceFromPlayer of the hero, follows it at a wobbling offset and,
// in shooting range, faces and shoots it with homing bullets from the shared pool (never as the
// player's hits, never critical). It drops a target that strays past retreatSqrDistanceFromPlayer
// from the hero or stops being targetable. An empty battery kills it: it tumbles, falls and is
// taken back by its spawner. A level hold freezes everything it does.

#include "engine/anim/AnimationCurve.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/Ranges.h"
#include "kit/core/ScriptableFloat.h"
#include "level/enemies/Enemy.h"

class GlobalPools;
class HealthyTarget;
class LevelManager;
namespace NorvoKit {
class Healthy;
}

class Drone : public engine::Component {
public:
    using DroneEvent = engine::Event<Drone*>;

    float movementSpeed = 10;
    float maxMovementSpeed = 10;
    float rotationSpeed = 10;
    float maximumLeaningAngle = 45;
    float leaningMultiplier = 2;
    float leaningMultiplierEnemyFollow = 0.5f;
    float normalY = 3;
    engine::Handle<engine::Transform> mesh;
    bool useBattery = true;
    engine::Handle<NorvoKit::ScriptableFloat> damage;
    engine::Handle<NorvoKit::ScriptableFloat> shootingCoolDown;
    engine::Handle<NorvoKit::ScriptableFloat> batteryLifetime;
    float followStartRadius = 5;
    float followStopRadius = 5;
    NorvoKit::FloatRange targetOffsetRange{-1, 1};
    float offsetNoiseSpeed = 1;
    engine::Vector3 targetOffset;
    float targetDetectRate = 0.5f;
    float detectionSqrDistanceFromPlayer = 225;
    float retreatSqrDistanceFromPlayer = 900;
    float shootingSqrDistance = 50;
    float enemyFollowOffsetNoiseSpeed = 1;
    NorvoKit::FloatRange enemyFollowOffsetRange{-2, 2};
    engine::Handle<engine::Transform> shootingPointL;
    engine::Handle<engine::Transform> shootingPointR;
    engine::Handle<engine::Transform> fanL;
    engine::Handle<engine::Transform> fanR;
    float fanTopSpeed = 10;
    engine::AnimationCurve recoilCurve;
    float recoilDuration = 0.25f;
    engine::Handle<engine::GameObject> deathPS;
    engine::Handle<engine::ParticleSystem> muzzlePS;
    NorvoKit::SFXClip shootingSFX;
    NorvoKit::SFXClip deathSFX;
    engine::Handle<engine::UIElementGroup> batteryBarUIEG;
    engine::Handle<engine::UiImage> batteryBar;
    engine::Color drainingBarColor{1, 0.8f, 0.2f, 1};
    engine::Color staticBarColor{0.3f, 0.9f, 0.4f, 1};
    DroneEvent OnDeath;
    engine::Handle<NorvoKit::Healthy> playerHealty;
    // Run time.
    engine::Handle<engine::Rigidbody> myRigidbody;
    bool isAlive = true;
    bool isDeploying = false;
    bool isFreezed = false;
    float curFanTopSpeed = 0;
    engine::Handle<GlobalPools> globalPools;
    engine::Handle<engine::Transform> dispatcher;
    float curSpeed = 0;
    engine::Handle<Enemy> targetEnemy;
    engine::Handle<HealthyTarget> targetEnemyHealthy;
    float nextTargetDetectTime = 0;
    float nextShootTime = 0;
    int seed = 0;
    float curCooldown = 0;
    float randomCooldownRange = 0;
    float curBatteryLife = 1;
    float drainRate = 0;
    bool holdBatteryDraining = true;
    engine::Vector3 meshNormalPos;
    engine::Vector3 meshRecoiledPos{0, -0.0702f, 0.3882f};
    engine::RoutineHandle barColorChangingEnum;
    engine::RoutineHandle recoilingEnum;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    // Brings a pooled drone back to life with that battery (0 to 1).
    void Initialize(float starterBatteryLife);
    // true: the battery holds; false: it drains. The bar's colour fades to match.
    void ChangeDrainingHoldState(bool on);
    void SetDeployingState(bool deploying) { isDeploying = deploying; }
    void SetOffsetRange(engine::Vector3 offset) { targetOffset = offset; }
    void ChangeBatteryBarVisibility(bool visible, bool immediate);
    engine::Rigidbody* GetRigidbody() const { return myRigidbody.Get(); }
    float BatteryLife() const { return curBatteryLife; }
    void SetBatteryLife(float value);

    void LookForEnemyTarget();
    void RemoveCurrentTarget();
    void ShootTarget();
    void Die();
    Enemy* GetTarget() const { return targetEnemy.Get(); }
    bool IsAlive() const { return isAlive; }

private:
    void Follow(engine::Vector3 anchor, float noiseSpeed, const NorvoKit::FloatRange& range, float lean,
                const engine::Transform* faceTarget);
    engine::Routine Recoiling();
    engine::Routine BarColorChanging(engine::Color to);
    void OnBatteryLifetimeChanged(bool hidden);
    void OnCooldownChanged(bool hidden);
    void OnLevelHold() { isFreezed = true; }
    void OnLevelUnhold() { isFreezed = false; }
    void OnTargetGone() { RemoveCurrentTarget(); }
    void ComputeDrainRate();
    engine::Vector3 HeroPosition() const;

    bool started_ = false;
    engine::Handle<NorvoKit::ScriptableFloat> listenedLifetime_, listenedCooldown_;
    engine::ListenerId lifetimeListener_ = 0, cooldownListener_ = 0;
    engine::Handle<LevelManager> listenedHub_;
    engine::ListenerId holdListener_ = 0, unholdListener_ = 0;
    engine::ListenerId despawnListener_ = 0, unregisterListener_ = 0;
};

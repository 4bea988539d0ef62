#pragma once
// Tornado: on its timer a tornado rises near the hero for the data's "Duration" plus its own
// number. It is a physics body pushed every physics step toward a wander point around the hero
// (a new one every 2 s) or, with smart movement, toward the enemy nearest to the hero while that
// one is within range. From half a second after it forms it damages the enemies inside its
// capsule every enemyDamageInterval; an enemy the hit kills, unless it flies or resists
// push-back, is lifted into the tornado, spins around it and falls back to the ground. The
// cooldown starts when the tornado ends; a level hold ends it at once, dropping every lifted enemy.

#include <array>
#include <string>
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/Ranges.h"
#include "kit/tween/MotionEquations.h"
#include "level/enemies/Enemy.h"
#include "secondary/framework/SecondaryWeapon.h"

class Tornado : public SecondaryWeapon {
public:
    static constexpr int kMaxColliders = 10;
    // Seconds between new wander points, and before the first damage tick.
    static constexpr float kWanderInterval = 2;
    static constexpr float kFirstTickDelay = 0.5f;

    struct EnemySpinnerData {
        engine::Handle<Enemy> enemy;
        float remainingTime = 0;
    };

    engine::Handle<NorvoKit::ScriptableFloat> tornadoDurationSF;
    bool smartMovement = false;
    float movementSpeed = 10;
    NorvoKit::FloatRange spawnPosOffsetRange{2, 4};
    uint32_t targetEnemyLayerMask = 0;
    // A squared distance, compared with the registry's squared distances.
    float enemyDetectionRangeSqr = 100;
    engine::Handle<NorvoKit::ScriptableFloat> enemyDamageAmountSF;
    float enemyDamageInterval = 0.2f;
    NorvoKit::FloatRange enemySpinRadiusRange{0.6f, 1.2f};
    NorvoKit::FloatRange enemySpinYRange{1, 2.5f};
    float enemySpinSpeed = 200;
    float enemySpinDuration = 2;
    float maxPushBackResistance = 0.1f;
    float enemyRaiseUpDuration = 0.4f;
    NorvoKit::EasingType enemyRaiseUpEasingType;
    float enemyFallingDuration = 0.4f;
    NorvoKit::EasingType enemyFallingEasingType;
    engine::Handle<engine::GameObject> tornadoGO;
    engine::Handle<engine::CapsuleCollider> tornadoCollider;
    engine::Handle<engine::Rigidbody> tornadoRb;
    engine::Handle<engine::ParticleSystem> tornadoVFX;
    NorvoKit::SFXClip windSFX;
    // Run time.
    int windSFXID = -1;
    std::vector<EnemySpinnerData> enemiesSpinAroundTornado;
    engine::Vector3 movementDir;
    std::array<engine::Collider*, kMaxColliders> enemiesCollider{};
    bool isActivated = false;
    engine::RoutineHandle formingTornadoEnum;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void StartTornado();
    void EndTornado();
    // A new wander point around the hero.
    void UpdateMovementDir();
    // One damage tick over the enemies inside the capsule.
    void GiveDamageToNearbyEnemies();
    void ReleaseEnemyFromTornado(const EnemySpinnerData& record);
    // Damage of one tick: the weapon's number and the data's "Damage", each truncated.
    int DamagePerTick() const;
    bool IsActivated() const { return isActivated; }
    bool IsSpinning(const Enemy* enemy) const;

protected:
    void OnInitialize() override {}
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }
    void OnLockUnlocked() override;

private:
    engine::Routine FormingTornado();
    void Lift(Enemy* enemy);
    // A companion's hit: never the player's, never critical.
    static void Hit(HealthyTarget* health, int damage);
    // The capsule's world bounding box.
    void CapsuleBounds(engine::Vector3& min, engine::Vector3& max) const;
    static engine::Transform* AnimatorTransform(Enemy* enemy);
};

#pragma once
// LightStrikeSpawner: on its timer the weapon holds itself and looks, every targetDetectRate
// seconds, for an enemy near the hero (a random one of the registry's leading entries within
// sqrDetectionDistanceFromPlayer). The physics step after a pick, lightning strikes it: the camera
// shakes, a pooled strike effect shows at its feet for half a second and every registered enemy
// within hitAOERadius of the impact takes the damage (one hit per collider). Then the cooldown
// starts. A target that dies or stops being targetable before the strike is dropped and the next
// physics step searches again.

#include <array>

#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/pools/DynamicPool.h"
#include "level/enemies/Enemy.h"
#include "secondary/framework/SecondaryWeapon.h"

class LightStrikeSpawner : public SecondaryWeapon {
public:
    static constexpr int kMaxTargets = 20;
    static constexpr float kStrikeShowTime = 0.5f;

    NorvoKit::DynamicPool<engine::GameObject> lightStrikePool;
    float sqrDetectionDistanceFromPlayer = 45;
    float hitAOERadius = 3;
    float targetDetectRate = 0.5f;
    uint32_t targetLayerMask = 0;
    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    NorvoKit::SFXClip spawnSFX;
    // Run time.
    bool activated = false;
    // The damage query buffer every light strike shares.
    static std::array<engine::Collider*, kMaxTargets>* targetColliders;
    engine::Handle<engine::Transform> playerTransform;
    engine::Handle<engine::GameObject> lightingStrikeVFX;
    engine::Handle<Enemy> targetEnemy;
    int detectedTargetsCount = 0;
    float nextTargetDetectTime = 0;

    void Awake() override;
    void OnDisable() override;
    void FixedUpdate() override;

    void LookForEnemyTarget();
    void RemoveCurrentTarget();
    void OnTargetEnemyDespawn();
    int Damage() const;
    Enemy* GetTarget() const { return targetEnemy.Get(); }

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }
    void OnLockUnlocked() override;

private:
    engine::Routine C_ReleasingLightStrike(engine::Handle<engine::GameObject> strike);
    void Strike(Enemy* target);

    engine::ListenerId despawnListener_ = 0;
    engine::ListenerId unregisterListener_ = 0;
};

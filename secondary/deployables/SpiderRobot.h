#pragma once
// SpiderRobotSpawner, SpiderRobot, SpiderRobotAnimator: the spider robot weapon. On its timer the
// weapon holds itself and drops one robot beside the hero (the inner mesh's nearest point, or the
// hero's own position with none in reach). The robot unfolds, trots after the hero and, as soon as
// the registry's nearest enemy comes within sqrSearchRange of the hero, runs to it; within
// sqrStoppingDistance it leaps onto it and explodes, damaging every targetable registered enemy in
// the blast (one hit per collider). The weapon counts its cooldown again once the robot has
// exploded and the hero lives; one robot lives at a time.

#include <array>
#include <string>

#include "combat/motors/NavCharacterMotorAnimator.h"
#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/Ranges.h"
#include "kit/pools/DynamicPool.h"
#include "level/enemies/Enemy.h"
#include "secondary/framework/SecondaryWeapon.h"

class SpiderRobotSpawner;

class SpiderRobot : public engine::Component {
public:
    static constexpr int kMaxColliders = 50;
    static constexpr float kDeployDuration = 0.25f;
    static constexpr float kSearchInterval = 0.5f;

    bool deployOnStart = true;
    engine::Handle<engine::Transform> mesh;
    float sqrSearchRange = 225;
    uint32_t targetLayerMask = 0;
    float playerFollowSpeed = 3.5f;
    float sqrStoppingDistance = 6.25f;
    float playerStoppingDistance = 0.5f;
    float jumpDuration = 0.5f;
    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    engine::Handle<NorvoKit::ScriptableFloat> explosionSizeSF;
    std::string explosionVFXID;
    float explosionVFXSizeRatio = 0.25f;
    NorvoKit::FloatRange explosionVFXSizeRange{0.5f, 2};
    NorvoKit::SFXClip SpiderRobotSpawnSFX;
    // Run time.
    bool isFollowPlayer = false;
    engine::Handle<engine::Transform> playerTransform;
    bool isDeploying = false;
    bool isJumpingOnTarget = false;
    engine::Handle<SpiderRobotSpawner> spawner;
    std::array<engine::Collider*, kMaxColliders> explosionAffectedColliders{};
    engine::Handle<NorvoKit::NavCharacterMotor> motor;
    engine::Handle<Enemy> targetEnemy;
    engine::RoutineHandle deployingEnum;
    engine::RoutineHandle jumpingEnum;
    engine::Event<> OnTargetFound;
    engine::Event<> OnFollowPlayer;
    engine::Event<> OnIntialized;
    engine::Event<> OnExploded;
    engine::Event<> OnJumped;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    // Called by name every half second while following the hero.
    void FindNearestEnemy();
    void OnTargetLost();
    Enemy* GetTarget() const { return targetEnemy.Get(); }
    // The blast radius and damage with the weapon's data.
    float ExplosionSize() const;
    int Damage() const;

private:
    engine::Routine Deploying();
    engine::Routine Jumping();
    void StartSearching();
    void Leap();
    void Explode();
    void StopListeningToTarget();

    engine::Vector3 meshScale_{1, 1, 1};
    engine::ListenerId despawnListener_ = 0;
    engine::ListenerId unregisterListener_ = 0;
};

class SpiderRobotSpawner : public SecondaryWeapon {
public:
    static constexpr int kPlacementAreaMask = 8;
    static constexpr float kPlacementSearchDistance = 10;

    NorvoKit::DynamicPool<SpiderRobot> spiderRobotsPool;
    // Run time.
    bool shouldSpawn = false;
    bool isSpiderAlive = false;
    engine::Handle<engine::Transform> playerTransform;
    engine::Handle<SpiderRobot> spawnedSpider;

    void Awake() override;
    void SpawnRobot();
    // The robot gives itself back when it switches off.
    void ReleaseUnit(SpiderRobot* robot);
    void OnRobotExploded();
    // Where a robot dropped beside a hero standing there, in that direction, starts.
    static engine::Vector3 PlacementFor(engine::Vector3 hero, engine::Vector2 direction);

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }
};

class SpiderRobotAnimator : public NorvoKit::NavCharacterMotorAnimator {
public:
    static constexpr int kJumpHash = engine::Animator::StringToHash("Jump");

    engine::Handle<SpiderRobot> spiderMotor;
    float playerFollowMoveAnimationSpeed = 0.75f;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnJumped();
    void OnFollowPlayer();
    void OnTargetFound();
};

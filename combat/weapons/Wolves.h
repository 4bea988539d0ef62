#pragma once
// The wolves: a primary weapon whose shots are a small pack of wolves living beside the hero.
// While the weapon is held it keeps `wolvesToSpawn` wolves alive; each grows in, follows the hero
// on the navigation mesh and waits in the ready list. Each attack plays the hero's cast animation
// and sends the first ready wolf after the target, faster as the weapon's cooldown falls; the wolf
// runs up, leaps and explodes: the target takes the wolf's damage and every other enemy in the
// blast a share of it. The exploded wolf goes back to its pool and a new one is spawned, so the
// pack stays full. A wolf keeps the damage (and critical roll) of the moment it spawned.

#include <functional>
#include <vector>

#include "combat/motors/CharacterMotor.h"
#include "combat/motors/NavCharacterMotorAnimator.h"
#include "combat/weapons/Weapon.h"
#include "kit/core/SmallBehaviours.h"

namespace engine {
class Collider;
}

class WolfBullet;
class WolvesSpawner;

// Raised with the wolf that blew up.
using OnExplodedEvent = engine::Event<WolfBullet*>;

// One wolf of the pack (not a projectile: it runs on the navigation mesh).
class WolfBullet : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::Transform> mesh;  // the body, scaled up while the wolf grows in
    uint32_t targetLayerMask = 0;            // layers hit by the blast
    float playerFollowSpeed = 3.5f;
    float sqrStoppingDistance = 6.25f;  // leaps when the target is nearer than this (squared)
    float playerStoppingDistance = 0.5f;  // distance kept from the hero
    float jumpDuration = 0.5f;
    NorvoKit::SFXClip wolfAttackSFX;

    // Run-time state.
    bool isFollowPlayer = false;
    bool isChasingEnemy = false;
    bool isDeploying = false;
    bool isJumpingOnTarget = false;
    engine::Handle<engine::Transform> playerTransform;
    float damage = 0;
    float secondaryDamage = 0;
    float explosionSize = 0;
    engine::Handle<WolvesSpawner> spawner;
    engine::Handle<NorvoKit::NavCharacterMotor> motor;
    engine::Handle<HealthyTarget> targetHealthy;  // the enemy being chased
    engine::Handle<ParticleSystemEventsHandler> explosionVFX;  // the effect of the last blast
    engine::RoutineHandle deployingEnum;
    engine::RoutineHandle jumpingEnum;
    engine::Event<> OnTargetFound;
    engine::Event<> OnFollowPlayer;
    engine::Event<> OnJumped;
    OnExplodedEvent OnExplode;

    // Seconds a wolf takes to grow in.
    static constexpr float kDeployDuration = 0.25f;
    // Colliders one blast can hurt; further ones are not.
    static constexpr int kBlastBufferSize = 50;
    // Following restarts once the hero is this much beyond the stopping distance.
    static constexpr float kFollowHysteresis = 0.5f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    void InitializeWolf(WolvesSpawner* wolvesSpawner, float wolfDamage, float secondary, float wolfExplosionSize);
    void SetAgent(bool value);
    // Chases the enemy at that speed and leaves the ready list (ignored for none, or while the
    // wolf is still growing in); `onAttack` runs once it is sent.
    void AttackTarget(HealthyTarget* enemy, float chaseSpeed, const std::function<void()>& onAttack);
    void FollowPlayer();
    void Jump();
    void Explode();
    void OnTargetDeath();
    void OnVFXStopped();
    engine::Routine Deploying();
    engine::Routine Jumping();

private:
    bool TargetExists() const;
    void ListenToTargetDeath(bool listen);
    engine::Vector3 normalScale_{1, 1, 1};
    bool listeningToTarget_ = false;
    std::vector<engine::Collider*> blastBuffer_;  // one per wolf, made at creation
};

class WolvesSpawner : public Weapon {
public:
    NorvoKit::DynamicPool<WolfBullet> wolvesPool;
    NorvoKit::DynamicPool<ParticleSystemEventsHandler> wolfExplosionVFXPool;
    engine::Handle<engine::ParticleSystem> muzzleVFX;  // optional cast effect at the right hand
    float explosionRadius = 1;                         // blast radius of each wolf
    float secondaryDamagePercentage = 0.5f;  // share of a wolf's damage for the others in its blast
    int wolvesToSpawn = 3;                   // size of the pack
    float oneSecSpeed = 5;                   // chase speed for a cooldown of 1 second
    float speedIncrement = 5;                // chase speed added per second of cooldown below 1
    bool resetComboOnPassive = true;
    int comboAttacks = 4;  // cast animations

    // Run-time state.
    std::vector<engine::Handle<WolfBullet>> readyToFireWolvesList;
    int curSpawnedWolves = 0;
    engine::Handle<engine::Transform> playerTransform;  // the hero's motor
    int currAttack = 0;
    engine::Handle<engine::Animator> playerAnimator;
    int animatorAttackIndex = engine::Animator::StringToHash("Attack Index");
    engine::Handle<engine::Transform> muzzleSocket;  // the hero's right hand

    // Wolves chase at no less than this, whatever the cooldown.
    static constexpr float kMinChaseSpeed = 1;
    // Spawn points are looked for this far around the chosen spot, on the inner area.
    static constexpr float kSpawnSearchRadius = 10;
    static constexpr float kSpawnDistance = 2;
    static constexpr int kInnerAreaMask = 8;

    void Start() override;

    // One more wolf 2 units from the hero in a random direction, on the navigation mesh (at the
    // hero when no point is near enough).
    void SpawnWolf();
    void OnWolfExploded(WolfBullet* wolf);
    // An explosion effect from the weapon's pool, or null.
    ParticleSystemEventsHandler* RequestVFXUnit();
    void ReleaseVFXUnit(ParticleSystemEventsHandler* unit);
    void ReleaseUnit(WolfBullet* wolf);
    // Adds unless present.
    void AddWolfToAvailableList(WolfBullet* wolf);
    void RemoveWolfFromAvailableList(WolfBullet* wolf);
    // Sends the first ready wolf at the target (nothing for none, a dead one, or no wolf ready).
    virtual void Fire(HealthyTarget* targetHealthy);
    // The speed a wolf chases at with the weapon's cooldown now (at least kMinChaseSpeed).
    float ChaseSpeed() const;
    // Destroys every wolf and explosion effect the pools made, and their samples.
    void OnDisarm() override;
    void OnDestroy() override;
    float GetDPS(float baseCharacterDamage) const override {
        const float d = static_cast<float>(baseDamage) + baseCharacterDamage;
        return (d + 2 * d * secondaryDamagePercentage) / baseAttackCooldown;
    }

protected:
    void OnCreated() override;
    void OnSwitchToPassive() override;
    void Attack() override;
    // The blasts: at most one an attack, each shown for its effect's length.
    void ReservePools() override;

private:
    void RaiseAttacked() { OnAttacked.Invoke(); }
    void DestroyPools();
};

// The wolf's animations: a leap sets "Jump"; following the hero slows the run cycle.
class WolfAnimator : public NorvoKit::NavCharacterMotorAnimator {
public:
    engine::Handle<WolfBullet> wolfMotor;
    float playerFollowMoveAnimationSpeed = 0.75f;

    static constexpr int kJumpHash = engine::Animator::StringToHash("Jump");

    void OnEnable() override;
    void OnDisable() override;

    void OnJump();
    void OnFollowPlayer();
    void OnTargetFound();

private:
    bool listening_ = false;
};

#pragma once
// The bosses' skills, each an attack listener driven by the boss's attack behaviour: the sweeping
// laser, the demon's ground smash that sets fires under the hero, the mage's meteor rain, the stone
// ogre's leap with meteors and a crushing landing, and the generic attack that only raises its
// designer-wired event (the boss that calls its guards). BossEnemyData names the boss on its bar.
//
// The laser, fire and meteor skills keep the got-hit animation off while they run and turn it back
// on when they end, so a boss flinches again between skills. A skill cut off mid-leap (the hero died
// or left the range) gives the ogre back its agent, its targetability and its bar.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/LocalizedString.h"
#include "level/enemies/AttackBehaviour.h"

class CircularAttackIndicator;
class LocalBulletPools;
namespace NorvoKit {
class BossHealthBar;
}

// Names the boss on its health bar at creation.
class BossEnemyData : public engine::Component {
public:
    engine::Handle<NorvoKit::BossHealthBar> healthBar;
    NorvoKit::LocalizedString bossName;
    void Awake() override;
};

// The beam: fired at the strike, it reaches past the hero, follows the hero at laserFollowSpeed,
// stops at what laserHitLayer holds and hurts the hero at most once per tickCooldown; after
// laserDuration it ends and the behaviour completes afterLaserDelay later.
class BossLaserAttackBehaviour : public AttackBehaviourListener {
public:
    float damagePerTick = 1;
    float tickCooldown = 0.25f;
    float laserDuration = 5;
    float afterLaserDelay = 1;
    float laserStartWidth = 0.5f;
    float laserEndWidth = 0.5f;
    engine::Handle<engine::LineRenderer> lineRend;
    engine::Handle<engine::Transform> laserStartPoint;
    float laserDmgRadius = 1;
    uint32_t laserHitLayer = 0;
    float distanceAfterTarget = 4;
    float laserFollowSpeed = 0;
    engine::Handle<engine::ParticleSystem> laserStartVFX;
    engine::Handle<engine::ParticleSystem> laserEndVFX;
    engine::Handle<engine::Transform> playerHitPoint;
    engine::Vector3 prevLaserPos{};
    float curCooldown = 0;
    float curLaserDurationTimer = 0;
    bool isAttacking = false;
    static constexpr int animatorLaserStartTrigger = engine::Animator::StringToHash("LaserAttack");
    static constexpr int animatorLaserEndTrigger = engine::Animator::StringToHash("LaserAttackEnd");
    engine::RoutineHandle afterLaserEnumerator;

    void Start() override;
    void Execute() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void Tick() override;
    void Complete() override;
    void Terminate() override;
    engine::Routine C_AfterLaserDelay();
    // The beam's origin (the boss when no start point is set).
    engine::Vector3 Origin() const;

private:
    void StopLaser();
    engine::LineRendererData* Line() const;
};

// The demon's smash: a fire around the boss and fires placed under the hero one after another;
// every fire of the skill shares one cooldown, so the hero takes at most one fire hit per
// attackCooldown.
class DemonBossFireSpawnBehaviour : public AttackBehaviourListener {
public:
    struct FireObject {
        engine::Handle<engine::Transform> fireObjectTransform;
        float radius = 1;
        engine::Handle<engine::ParticleSystem> firePS;
        float indicatorDelay = 0;
        float indicatorDuration = 1;
        float fireDuration = 3;
        engine::RoutineHandle fireEnumerator;
        engine::Handle<CircularAttackIndicator> playerIndicator;
    };
    int attackDamage = 10;
    float attackCooldown = 0.5f;
    float restingDuration = 2;
    FireObject demonFire;
    std::vector<FireObject> playerFires;
    engine::Handle<engine::GameObject> handFlameGO;
    engine::Handle<engine::ParticleSystem> groundExplosionVFX;
    uint32_t playerLayer = 0;
    NorvoKit::SFXClip beforeAttackSFX;
    static constexpr int animatorAttackTrigger = engine::Animator::StringToHash("GroundSmash");
    static constexpr int animatorEndAttackTrigger = engine::Animator::StringToHash("GroundSmashEnd");
    static constexpr float scaleOneToRadius = 0.5f;
    float lastDamageTakenTime = -1e9f;
    bool isAttacking = false;
    bool isSendingDamage = false;
    engine::Handle<CircularAttackIndicator> demonIndicator;

    void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) override;
    void Execute() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
    void Tick() override;
    void Complete() override;
    void Terminate() override;
    void ShowHandFlame();
    void CompleteAttack();
    void ResetFireObjects();
    engine::Routine C_DamagingArea(float indicatorDelay, float indicatorDuration, float fireDuration, size_t fireIndex,
                                   bool finishAttack);

private:
    // The shared timed hit: when the cooldown has passed and the hero overlaps the sphere.
    void TryBurn(engine::Vector3 center, float radius);
    void ListenToThirdEvent(bool listen);
    void EndSkill();
    engine::Handle<NorvoKit::AnimationClipEventRedirector> listened_;
    engine::ListenerId thirdEventListener_ = 0;
};

// One meteor of the mage's rain or the ogre's leap.
struct MeteorObject {
    std::string meteorPoolId;
    float radius = 1;
    float indicatorDelay = 0;
    float indicatorDuration = 1;
    engine::RoutineHandle meteorEnumerator;
    engine::Handle<CircularAttackIndicator> meteorIndicator;
};

// What the mage and the ogre share: meteors under the hero (or around it), each a rising area
// projectile from the scene's local pools under a telegraph; the last one finishes the attack.
class MeteorSkillBase : public AttackBehaviourListener {
public:
    int attackDamage = 10;
    float restingDuration = 2;
    std::vector<MeteorObject> meteors;
    engine::Handle<engine::ParticleSystem> groundExplosionVFX;
    uint32_t playerLayer = 0;
    bool spawnRandomlyAroundPlayer = false;
    float randomSpawnRadius = 5;
    engine::Handle<LocalBulletPools> localPools;
    bool isAttacking = false;

    void Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) override;
    void CompleteAttack();
    void ResetFireObjects();
    engine::Routine C_DamagingArea(float indicatorDelay, float indicatorDuration, size_t meteorIndex, bool finishAttack);

protected:
    void StartMeteors();
    // The finishing meteor's own ending, after its telegraph time (before its projectile).
    virtual engine::Routine FinishAttack() = 0;
    virtual void OnCompleteAttack() {}
    void LaunchMeteor(size_t meteorIndex, engine::Vector3 at);
};

class MageMeteorAttack : public MeteorSkillBase {
public:
    engine::Handle<engine::GameObject> staffChargeVFX;
    NorvoKit::SFXClip beforeAttackSFX;
    static constexpr int animatorAttackTrigger = engine::Animator::StringToHash("GroundSmash");
    static constexpr int animatorEndAttackTrigger = engine::Animator::StringToHash("GroundSmashEnd");

    void Execute() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
    void Tick() override;
    void Complete() override;
    void Terminate() override;
    void ShowHandFlame();

protected:
    engine::Routine FinishAttack() override;

private:
    void EndSkill();
    engine::Handle<NorvoKit::AnimationClipEventRedirector> listened_;
    engine::ListenerId thirdEventListener_ = 0;
};

class StoneOgreSpecialMeteorSkill : public MeteorSkillBase {
public:
    engine::Handle<engine::ParticleSystem> jumpVFX;
    engine::Handle<engine::UIElementGroup> healthBar;
    int landAttackDamage = 10;
    float landAttackRadius = 2;
    float landAttackIndicatorDuration = 1;
    float landAttackIndicatorDelay = 1;
    bool shakeOnLandAttack = false;
    float shakeDuration = 0.5f;
    bool pushBackTarget = false;
    float pushBackPower = 2.5f;
    float pushBackDuration = 0.2f;
    bool ignorePushBackResistance = true;
    static constexpr int animatorAttackTrigger = engine::Animator::StringToHash("AirAttack");
    static constexpr int animatorEndAttackTrigger = engine::Animator::StringToHash("AirAttackEnd");
    engine::Handle<CircularAttackIndicator> landAttackIndicator;
    engine::Vector3 landingPoint{};

    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
    void Tick() override;
    void Complete() override;
    void Terminate() override;
    // Whether the ogre is between its jump and its landing.
    bool IsAirborne() const { return airborne_; }

protected:
    engine::Routine FinishAttack() override;
    void OnCompleteAttack() override;

private:
    // Agent, targetability and bar back, as after a landing.
    void Restore();
    void EndSkill();
    bool airborne_ = false;
};

// The generic skill: raises OnAttackEvent at the strike (or at the attack's start without an
// animation). Scenes wire it, e.g. to EnemiesSpawnerBehaviour.SpawnEnemy for a boss's guards.
class BossCustomEventAttack : public AttackBehaviourListener {
public:
    engine::Event<> OnAttackEvent;
    bool hasAttackAnimation = true;
    std::string attackAnimationTrigger = "Attack";
    int animatorAttackTrigger = 0;

    void Start() override;
    void OnAttack() override;
    void SendAttackDamage() override;
    void EndAttack() override;
};

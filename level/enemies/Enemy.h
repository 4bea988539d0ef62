#pragma once
// Enemy: the component every enemy and boss carries. It gathers the parts of the enemy that
// others need (navigation motor, health, collider, animator), owns the enemy's freeze state
// (held under controller ids, like time-scale requests), its targetable flag and the id of the
// pool it came from, and turns its health's death and revive, and the hero's, into virtual hooks
// that the kinds below refine.
//
// SmartEnemy thinks with the AI state machine (combat/ai): its hooks switch the AI off and on.
// SimpleAIEnemy runs a small chase-and-strike loop of its own. FlyingEnemy sits beside an enemy
// and adds a hovering body that dives on attack and drops on death.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/core/InfluenceReceiver.h"
#include "kit/core/KitEvents.h"
#include "kit/tween/MotionEquations.h"

class HealthyTarget;
class Enemy;
class LootDropper;
namespace NorvoKit {
class Healthy;
class NavCharacterMotor;
class PlayerMotor;
namespace AI {
class AIController;
}
}  // namespace NorvoKit

// Events carrying an enemy, or an enemy and a number (the timed director's bosses).
using EnemyEvent = engine::Event<Enemy*>;
using EnemyIntEvent = engine::Event<Enemy*, int>;

class Enemy : public engine::Component {
public:
    // Listeners an enemy makes room for at creation: on its despawn and unregister events (the
    // weapons that follow it: light strike, spider robot, ten drones), and on its death (its own
    // components, the hero's weapons, freezes and shocks).
    static constexpr size_t kPickListenerRoom = 12;
    static constexpr size_t kDeathListenerRoom = 16;
    // Effects weapons hang on its hit point at once (a shock, a burn).
    static constexpr size_t kCarriedEffectRoom = 2;

    engine::Handle<engine::Animator> myAnimator;
    bool isFlyingEnemy = false;  // area weapons that push enemies leave it alone
    bool immuneToFreeze = false;
    engine::Event<> OnDespawn;     // at death and when a director despawns the enemy
    engine::Event<> OnUnregister;  // made untargetable while invokeUnregisterEvent is set

    // Run-time state.
    NorvoKit::InfluenceReceiver<bool> freezeInfluenceReceiver;
    bool isActive = true;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::Handle<NorvoKit::NavCharacterMotor> motor;
    engine::Handle<::HealthyTarget> healthy;
    engine::Handle<engine::Collider> myCollider;
    engine::Handle<::LootDropper> lootDropper;  // the enemy's loot thrower, found at creation
    bool playerDataInitialized = false;
    bool isFrozen = false;
    std::string poolId;
    bool invokeUnregisterEvent = false;
    bool isTargetable = true;

    Enemy();

    // The enemy's health, looked up on its object when not cached yet (usable before Awake).
    ::HealthyTarget* GetHealthyTarget();
    // Freezes under that id; ignored when dead or immune to freezing.
    void Freeze(const std::string& controllerID);
    // Removes that id's freeze; the enemy thaws when no id is left.
    void UnFreeze(const std::string& controllerID);
    bool IsImmuneToFreeze() const { return immuneToFreeze; }
    bool IsFrozen() const { return isFrozen; }
    bool IsFlyingEnemy() const { return isFlyingEnemy; }
    bool IsTargetable() const { return isTargetable; }
    engine::Animator* GetAnimator() const { return myAnimator.Get(); }
    NorvoKit::NavCharacterMotor* GetMotor() const;
    ::LootDropper* GetLootDropper() const;
    const std::string& GetPoolId() const { return poolId; }
    // Runs OnActivated or OnDeactivated when the state changes; nothing otherwise.
    void SetActiveState(bool active);
    void SetPoolId(const std::string& id) { poolId = id; }
    // Raises OnDespawn (a director clearing its enemies).
    void Despawned() { OnDespawn.Invoke(); }
    // True registers the enemy in the live-enemy registry; false unregisters it (and raises
    // OnUnregister when invokeUnregisterEvent is set).
    void SetIsTargetable(bool targetable);
    void SetInvokeUnregisterEvent(bool value) { invokeUnregisterEvent = value; }
    bool IsDead();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void OnCreated();
    virtual void OnPlayerDeath() {}
    virtual void OnPlayerRevive() {}
    virtual void OnDeath();
    virtual void OnRevive();
    virtual void OnFreeze();
    virtual void OnUnFreeze();
    virtual void OnActivated();
    virtual void OnDeactivated();

private:
    void HandleDeath() { OnDeath(); }
    void HandleRevive() { OnRevive(); }
    void HandlePlayerDeath() { OnPlayerDeath(); }
    void HandlePlayerRevive() { OnPlayerRevive(); }
    engine::Handle<NorvoKit::Healthy> listenedPlayer_;
};

// An enemy driven by the AI state machine. Its hooks switch the AI: off when frozen, deactivated,
// dead or when the hero dies; on when thawed, activated, revived (autoActivateAiOnRevive) or when
// the hero revives. The hooks do not consult each other (thawing switches the AI on even on a
// deactivated enemy).
class SmartEnemy : public Enemy {
public:
    bool autoActivateAiOnRevive = true;
    engine::Handle<NorvoKit::AI::AIController> aiController;
    bool isAttacking = false;
    NorvoKit::BoolEvent OnAttackStateChanged;

    // Stores the attack state, then raises OnAttackStateChanged.
    void SetAttackState(bool attack);
    bool GetAttackState() const { return isAttacking; }
    NorvoKit::AI::AIController* GetAIController() const;

protected:
    void OnCreated() override;
    void OnPlayerDeath() override;
    void OnPlayerRevive() override;
    void OnDeath() override;
    void OnRevive() override;
    void OnFreeze() override;
    void OnUnFreeze() override;
    void OnActivated() override;
    void OnDeactivated() override;

private:
    void SetAI(bool on);
};

// An enemy with a loop of its own: chase the hero, stop within reach and strike every cooldown.
// Its animation's events call SendAttackDamage (the hit) and EndAttack (the strike is over).
class SimpleAIEnemy : public Enemy {
public:
    int attackDamage = 10;
    float sqrAttackDistance = 2;
    float sqrSendDamageDistance = 2;
    float attackCooldown = 2;        // seconds
    float firstAttackDelay = 0.25f;  // no behaviour reads it
    bool isChasing = false;
    float sqrDistanceToPlayer = 0;
    float nextAttackTime = 0;  // game time of the last strike's start plus the cooldown
    bool isAttacking = false;

    static constexpr const char* kAttackTrigger = "Attack";

    void Update() override;
    void Attack();
    void StopChasing();
    // The hit: lands on the hero when alive and the hero is still within the damage reach.
    void SendAttackDamage();
    // The strike is over.
    void EndAttack();

protected:
    void OnFreeze() override;
    void OnUnFreeze() override;
};

// A flying enemy's body: dives to the hero's ground point on attack, climbs back after, and drops
// to the ground on death. Its attack events call OnAttack and OnAttackEnd.
class FlyingEnemy : public engine::Component {
public:
    engine::Handle<engine::Transform> mesh;  // the flying body
    NorvoKit::EasingType deathMotionType;
    NorvoKit::EasingType attackMotionType;
    float attackY = -2;
    engine::Handle<::HealthyTarget> healthy;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Vector3 originPos;
    engine::RoutineHandle movingEnum;

    static constexpr float kMoveDuration = 0.35f;

    void Start() override;
    void OnAttack();
    void OnAttackEnd();
    // Moves the body from `from` to `to` by the easing over `duration` seconds of game time. The
    // easing is read in place (one of this enemy's own, which outlives the routine it hosts), so a
    // designer curve is not copied per move.
    engine::Routine Moving(engine::Vector3 from, engine::Vector3 to, const NorvoKit::EasingType* easingType, float duration);

private:
    void OnDeath();
    void MoveTo(engine::Vector3 to, const NorvoKit::EasingType& easing);
};

/*
 * Joins the hero to the run by listening to two sources, the level hub and the hero's own health,
 * and turning their events into one active or inactive state. SetActiveState is where that state
 * takes effect on immunity, the held weapon and loot detection; death, revival, hold and unhold
 * all pass through it. OnEnable records the objects it subscribed to and OnDisable unsubscribes
 * from those same objects. Wave immunity runs beside this state under a key of its own.
 */
#include "combat/hero/Player.h"

#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/motors/RigidCharacterMotorAnimator.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/Enemy.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootCollector.h"

void Player::Awake() {
    motor = engine::Handle<NorvoKit::PlayerMotor>(GetComponent<NorvoKit::PlayerMotor>());
    healthy = engine::Handle<NorvoKit::Healthy>(GetComponent<NorvoKit::Healthy>());
}

void Player::OnEnable() {
    // The hub is created before the hero's components are enabled.
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        hub->OnLevelHold.AddListener(this, &Player::OnLevelHold);
        hub->OnLevelUnhold.AddListener(this, &Player::OnLevelUnhold);
        // The hub is remembered here because OnDisable must unsubscribe from this very object,
        // whatever LevelManager::Instance holds by then.
        listenedHub_ = engine::Handle<engine::Component>(hub);
    }
    if (NorvoKit::Healthy* h = healthy.Get()) {
        h->OnDeath.AddListener(this, &Player::OnDeath);
        h->OnRevive.AddListener(this, &Player::OnRevive);
        listenedHealth_ = healthy;
    }
}

void Player::OnDisable() {
    // The cast holds because OnEnable stores nothing but a LevelManager in this handle. A hub that
    // is already gone reads as null and is skipped.
    if (auto* hub = static_cast<LevelManager*>(listenedHub_.Get())) {
        hub->OnLevelHold.RemoveListener(this, &Player::OnLevelHold);
        hub->OnLevelUnhold.RemoveListener(this, &Player::OnLevelUnhold);
    }
    if (NorvoKit::Healthy* h = listenedHealth_.Get()) {
        h->OnDeath.RemoveListener(this, &Player::OnDeath);
        h->OnRevive.RemoveListener(this, &Player::OnRevive);
    }
    // Clearing both handles makes a second disable do nothing and leaves no stale source for the
    // next enable.
    listenedHub_.Reset();
    listenedHealth_.Reset();
}

void Player::Start() {
    if (LevelManager* hub = LevelManager::Instance.Get()) joystick = engine::Handle<NorvoKit::Joystick>(hub->Joystick());
}

NorvoKit::PlayerMotor* Player::GetPlayerMotor() const { return motor.Get(); }

LootCollector* Player::GetLootCollector() const { return lootCollector.Get(); }

NorvoKit::RigidCharacterMotorAnimator* Player::GetMotorAnimator() const { return motorAnimator.Get(); }

void Player::SetActiveState(bool active) {
    // One flag serves death and holds alike and does not count them: a hold after death changes
    // nothing here, and a single revive or unhold makes the hero active again. As isActive starts
    // true, an activation before any deactivation also ends here.
    if (active == isActive) return;
    // The flag changes before the calls below, so a nested call asking for the same state returns
    // at once.
    isActive = active;
    NorvoKit::Healthy* h = healthy.Get();
    CharacterAttacker* attacker = LevelManager::PlayerAttacker();
    if (active) {
        if (h) h->RemoveImmunity(kDeactivatedImmunity);
        if (attacker) attacker->ReactivateHeldWeapon(false);
        if (LootCollector* loot = lootCollector.Get()) loot->canDetect = true;
    } else {
        if (h) h->SetImmune(kDeactivatedImmunity, false);
        if (attacker) attacker->DeactivateHeldWeapon();
        if (LootCollector* loot = lootCollector.Get()) loot->canDetect = false;
    }
}

void Player::OnDeath() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(animatorDieTrigger);
    // The body would otherwise keep the velocity it had at the moment of death and slide on during
    // the death animation.
    if (NorvoKit::PlayerMotor* m = motor.Get())
        if (engine::Rigidbody* body = m->GetRigidbody()) body->SetVelocity({0, 0, 0});
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->FailLevel();
    SetActiveState(false);
}

void Player::OnLevelHold() {
    SetActiveState(false);
    // The joystick is switched here and not in SetActiveState, so it follows holds even when the
    // hero was already inactive, for example after dying.
    if (NorvoKit::Joystick* j = joystick.Get()) j->Deactivate();
}

void Player::OnLevelUnhold() {
    SetActiveState(true);
    if (NorvoKit::Joystick* j = joystick.Get()) j->Activate();
}

void Player::OnWaveCompleted(int) {
    if (NorvoKit::Healthy* h = healthy.Get()) h->SetImmuneForDuration(kWaveImmunity, kWaveImmunitySeconds, false);
}

void Player::OnWaveStart(int) {
    // Removes the wave key alone; an immunity set under kDeactivatedImmunity keeps its own key and
    // ends through SetActiveState.
    if (NorvoKit::Healthy* h = healthy.Get()) h->RemoveImmunity(kWaveImmunity);
}

void Player::Win() {
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->CompleteLevel();
}

void Player::Die() {
    if (NorvoKit::Healthy* h = healthy.Get()) h->TakeDamage(100, false, false);
}

void Player::KillLiveEnemies() {
    // Every enemy present in the scene, registered or not; the list is taken first, as deaths
    // send enemies back to their pools.
    std::vector<engine::Handle<HealthyTarget>> victims;
    for (Enemy* e : engine::World::Current()->FindObjectsOfType<Enemy>())
        if (HealthyTarget* h = e->GetHealthyTarget()) victims.emplace_back(h);
    // Each handle is read again just before its hit, so an enemy destroyed by an earlier death in
    // this loop is skipped.
    for (auto& v : victims)
        if (HealthyTarget* h = v.Get()) h->TakeDamage(100000, true, false);
}

// The level scenes bind the wave director's events to OnWaveCompleted and OnWaveStart, so renaming
// those entries means updating the scenes too. The motor, health and joystick are not listed
// because Awake and Start find them.
ENGINE_REGISTER(Player) {
    using T = Player;
    type.Name("Player")
        .Base<engine::Component>()
        .Field("animator", &T::animator, "the hero's animator")
        .Field("motorAnimator", &T::motorAnimator, "the motor's animation driver")
        .Field("lootCollector", &T::lootCollector, "the hero's loot magnet")
        .Method("SetActiveState", &T::SetActiveState)
        .Method("OnWaveCompleted", &T::OnWaveCompleted)
        .Method("OnWaveStart", &T::OnWaveStart)
        .Method("Win", &T::Win)
        .Method("Die", &T::Die)
        .Method("KillLiveEnemies", &T::KillLiveEnemies);
}

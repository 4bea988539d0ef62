#pragma once
// The hero's pets inside a level. Every owned pet is spawned when the level starts and runs a
// small two-state behaviour: following the hero, or doing its pet action. `NavPet` walks on the
// navigation mesh; `PetLootCollector` runs to lying loot of chosen kinds and picks it up with its
// own loot magnet; `PetMovementBooster` sets the hero's movement multiplier each time it starts
// following. All pets stop while the level is held and go on when it is released.
//
// Pets carry no collider: they neither block the hero and enemies nor take hits or loot triggers.
// Requested state changes wait on game time; a pending change is a routine of the pet.

#include <string>
#include <vector>

#include "combat/health/Healthy.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "meta/pets/PetData.h"
#include "rewards/loot/LootCollector.h"

enum class PetState : int { FollowPlayer = 0, DoPetAction = 1 };

class Pet : public engine::Component {
public:
    float followPlayerDelay = 1;
    float playerStoppingDistance = 0.5f;
    float playerFollowDistance = 0.5f;
    float followPlayerSpeed = 3;
    float petActionMovementSpeed = 3;
    float petMovementSpeedRatio = 0.25f;  // taken off the hero's speed to give the following speed
    engine::Event<> OnFollowPlayer;
    engine::Event<> OnDoPetAction;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    bool isEnabled = true;
    bool isSelected = false;
    engine::RoutineHandle startFollowingPlayerEnum;
    engine::RoutineHandle startPetActionEnum;
    engine::Handle<::Player> playerScript;
    PetState petState = PetState::FollowPlayer;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Asks for the follow state after `delay` seconds of game time (at once for 0).
    void StartFollowingPlayer(float delay);
    // Asks for the pet-action state after `delay` seconds of game time (at once for 0).
    void StartDoingPetAction(float delay);
    float GetMaxSpeed() const { return followPlayerSpeed > petActionMovementSpeed ? followPlayerSpeed : petActionMovementSpeed; }
    PetState GetState() const { return petState; }
    bool IsFollowPending() const { return startFollowingPlayerEnum.IsValid(); }
    bool IsActionPending() const { return startPetActionEnum.IsValid(); }
    // The hero's transform, or null without a hero.
    engine::Transform* HeroTransform() const;

    virtual void OnStartFollowingPlayer() {}
    virtual void OnStartDoingPetAction() {}
    virtual void FollowPlayerTick() {}
    virtual void PetActionTick() {}
    virtual void OnLevelHold();
    virtual void OnLevelUnhold();

private:
    engine::Routine SwitchAfter(float delay, PetState state);
    void EnterState(PetState state);
    engine::Handle<engine::Component> listenedHub_;
    bool noHeroLogged_ = false;
};

class NavPet : public Pet {
public:
    // Share of the pet's stopping distance at which its agent brakes.
    static constexpr float kAgentStopShare = 0.8f;
    engine::Handle<NorvoKit::NavCharacterMotor> motor;

    void Awake() override;
    // The agent's speed: the hero motor's current speed less petMovementSpeedRatio, never below 0.
    void RefreshMovementSpeed();
    void OnStartFollowingPlayer() override;
    void FollowPlayerTick() override;
    void OnLevelHold() override;
};

class PetLootCollector : public NavPet {
public:
    static constexpr int kLootLayer = 7;
    float collectDistance = 1;
    std::vector<std::string> collectableIds;  // the loot pools it fetches from, in search order
    engine::Handle<LootCollector> lootCollector;
    engine::Handle<engine::Collider> targetLoot;
    std::vector<engine::Handle<engine::Collider>> skulls;  // candidates, in pool order

    void Awake() override;
    void OnStartDoingPetAction() override;
    void FollowPlayerTick() override;
    void PetActionTick() override;
    void OnLevelHold() override;
    void OnLevelUnhold() override;
    // Gathers the lying units of its kinds when no candidate is left, then heads for the first.
    void FindNewTarget();
    // FindNewTarget 0.2 s from now, unless one is already due.
    void StartFindingNewTarget();

private:
    bool hasTarget_ = false;  // a target was set (it may have been destroyed since)
    std::vector<bool> unknownPoolLogged_;
};

class PetMovementBooster : public NavPet {
public:
    engine::Handle<NorvoKit::ScriptableFloat> playerMovementMultiplierSF;
    float movementMultiplierFactor = 1.15f;
    std::vector<engine::Handle<engine::GameObject>> electricVFX;  // the pet's spark, the hero's aura

    void OnStartFollowingPlayer() override;
};

// Feeds the pet's walking speed to its animator ("MovementSpeed", 0 standing, 1 at top speed).
class PetAnimator : public engine::Component {
public:
    engine::Handle<Pet> pet;
    float playerFollowMoveAnimationSpeed = 0.75f;
    float movementBlendDamper = 1;
    float movementBlendDelta = 1;
    float normalizedMovementSpeed = 0;
    float maxSpeed = 0;
    engine::Handle<NorvoKit::NavCharacterMotor> navMotor;
    engine::Handle<engine::Animator> animator;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnFollowPlayer() {}
    void OnDoPetAction() {}

private:
    engine::Handle<Pet> listened_;
};

// Spawns every owned pet of the roster when the level starts, where each template places it.
class PetsSpawner : public engine::Component {
public:
    engine::Handle<PetsContainer> petsContainer;
    std::vector<engine::Handle<engine::GameObject>> spawned;

    void Start() override;
    const std::vector<engine::Handle<engine::GameObject>>& Spawned() const { return spawned; }
};

#pragma once
// NavCharacterMotorAnimator: drives the animator of a character that walks the navigation mesh
// (enemies, and the base of the wolves' and the spider robot's animators). The walking flag
// follows the motor's moving state (what the AI and motor commands ask for, not the measured
// velocity); on death it picks one of the death variants at random, or, on a critical kill, shows
// the critical-death object and may hide the whole model instead; a revive undoes the critical
// replacement. It sits on the character's model, beside its animator.

#include <vector>

#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"

namespace NorvoKit {

class Healthy;

class NavCharacterMotorAnimator : public engine::Component {
public:
    engine::Handle<NavCharacterMotor> motor;
    // Play death animations; also whether the health is looked up at all.
    bool animateDeath = false;
    float moveAnimationSpeed = 1;
    int deathAnimationsCount = 1;
    // Playback speeds of death variants 1 to 3.
    std::vector<float> deathAnimationSpeed{1, 1, 1};
    // Shown on a critical death, beside the body or in its place.
    engine::Handle<engine::GameObject> criticalDeathTemplate;
    // On a critical death hide the model's children and play no death animation.
    bool disableMesh = false;

    // Run-time state.
    engine::Handle<engine::Animator> animator;
    engine::Handle<Healthy> healthy;
    float movementSpeed = 0;

    static constexpr int kDeathIndexHash = engine::Animator::StringToHash("Death Index");
    static constexpr int kIsMovingHash = engine::Animator::StringToHash("IsMoving");
    static constexpr int kDieHash = engine::Animator::StringToHash("Die");
    static constexpr int kMoveAnimationSpeedHash = engine::Animator::StringToHash("MoveAnimationSpeed");
    static constexpr int kDeath1AnimationSpeedHash = engine::Animator::StringToHash("Death1AnimationSpeed");
    static constexpr int kDeath2AnimationSpeedHash = engine::Animator::StringToHash("Death2AnimationSpeed");
    static constexpr int kDeath3AnimationSpeedHash = engine::Animator::StringToHash("Death3AnimationSpeed");

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Sets the movement animation speed (subclasses change it by what the character does).
    void SetMovementSpeed(float value);
    NavCharacterMotor* Motor() const { return motor.Get(); }
    engine::Animator* GetAnimator() const { return animator.Get(); }

protected:
    virtual void OnStartedMoving();
    virtual void OnStoppedMoving();
    // `critical`: the killing hit was a critical one.
    virtual void OnDeath(bool critical);
    virtual void OnRevive();

private:
    // Every child of the model except the critical-death object, which has its own switch.
    void SetChildrenActive(bool active);
};

}  // namespace NorvoKit

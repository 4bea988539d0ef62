#pragma once
// The hero builder. Every level scene holds one generic player object (motor, health, player and
// weapon holder, animator, a rig holder, a weapon holding point and a damage point); at its
// creation PlayerSkinner turns it into the hero the player selected: the hero's movement speed,
// maximum health and base damage, its weapon templates, its own rig in place of the previous
// one with the weapon and damage points moved onto the anchors the rig declares, and its
// animation set. It runs right after the level hub and before every other component of the
// level, so those see the hero's final numbers at their own creation.

#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/PlayableCharactersContainer.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

// On the root of each hero's rig template: where the weapon is held, where hits land, and how
// fast the movement animations play.
class PlayableCharacterReferences : public engine::Component {
public:
    engine::Handle<engine::Transform> weaponHoldingPoint;
    engine::Handle<engine::Transform> damagePoint;
    float movementSpeedAnimationMultiplier = 1;

    engine::Transform* GetWeaponHoldingPoint() const { return weaponHoldingPoint.Get(); }
    engine::Transform* GetDamagePoint() const { return damagePoint.Get(); }
    float GetMovementSpeedAnimationMultiplier() const { return movementSpeedAnimationMultiplier; }
};

class PlayerSkinner : public engine::Component {
public:
    // Right after the level hub (-1000), ahead of every other level component.
    static constexpr int kExecutionOrder = -900;

    // A developer scene's choice of hero (roster index) for the next build, taken once; -1 for
    // none. It never touches the saved selection.
    static inline int developerHeroOverride = -1;

    engine::Handle<PlayableCharactersContainer> playableCharactersContainer;
    engine::Handle<engine::Transform> rigHolder;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::Transform> weaponHoldingPoint;
    engine::Handle<engine::Transform> damagePoint;
    engine::Handle<CharacterAttacker> characterAttacker;
    engine::Handle<NorvoKit::PlayerMotor> motor;
    engine::Handle<HealthyTarget> playerHealthy;
    int animatorMovementSpeedHash = engine::Animator::StringToHash("MovementSpeedMultiplier");

    void Awake() override;
    // Builds the selected hero into the player object; with no valid selection, the roster's
    // first hero (logged).
    void LoadCharacter();
    engine::Transform* GetDamagePoint() const { return damagePoint.Get(); }

private:
    PlayableCharacter* ChooseHero() const;
    void ApplyNumbers(PlayableCharacter& hero);
    void BuildRig(PlayableCharacter& hero);
};

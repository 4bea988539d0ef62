#pragma once
// CharacterAttacker: the hero's weapon holder on the player object, which the level hub
// publishes. It instantiates the hero's current primary weapon from the hero's weapon templates
// (chosen by a saved index; changing the index swaps the weapon), gives it the hero's base
// damage, and turns the weapon's events into animation (holding, aiming, shooting) and into the
// motor's facing (look at the current target while aiming). The hero builder hands it the
// templates and the damage at the hero's creation; a player template can list templates of its
// own for a level without a builder. The first weapon is equipped silently at the first frame,
// after every creation; swaps asked for while the hero is dead are ignored.

#include <vector>

#include "combat/weapons/Weapon.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Resources.h"
#include "kit/core/KitEvents.h"
#include "kit/core/ScriptableFloat.h"

namespace NorvoKit {
class Healthy;
class RigidCharacterMotor;
}  // namespace NorvoKit

class CharacterAttacker : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    // Parent of the weapon instance (the hero builder moves it into the hero's hand).
    engine::Handle<engine::Transform> weaponHoldingPoint;
    // Index of the weapon template to hold, truncated toward zero.
    engine::Handle<NorvoKit::ScriptableFloat> heldWeaponIndexSF;
    // Announces a new camera target; declared for the camera, nothing raises it.
    NorvoKit::SceneObjectEvent OnSwitchTarget;
    engine::Event<> OnWeaponEquip;  // after every equip
    // The hero's weapon templates and "Damage" value (set by the hero builder).
    std::vector<engine::Handle<engine::Template>> weapons;
    float baseCharacterDamage = 0;

    // Run-time state.
    engine::Handle<NorvoKit::RigidCharacterMotor> motor;  // from the level hub
    engine::Handle<NorvoKit::Healthy> healthy;           // from the level hub
    engine::Handle<Weapon> heldWeapon;
    int curWeaponIndex = 0;
    int animatorHoldingWeapon = engine::Animator::StringToHash("Holding Weapon");
    int animatorAimingWeapon = engine::Animator::StringToHash("Aiming Weapon");
    int animatorShootWeapon = engine::Animator::StringToHash("Shoot");

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Equips the template at that index; an index out of the list does nothing, an empty slot
    // unequips. `trivial` is a silent equip (no equip sound).
    void EquipWeaponWithIndex(int weaponIndex, bool trivial);
    // Instantiates the template as the held weapon, replacing (and disarming) the previous one.
    void EquipWeapon(engine::Template* weaponTemplate, bool trivial);
    // Destroys the held weapon without disarming it.
    void UnequipWeapon();
    // Moves curWeaponIndex one up when it is below the last template, then equips that template.
    void EquipNextWeapon();
    // The held weapon stops attacking and drops its target.
    void DeactivateHeldWeapon();
    // The held weapon attacks again, with the holding and aiming animation states re-applied.
    void ReactivateHeldWeapon(bool trivial);
    Weapon* GetHeldWeapon() const { return heldWeapon.Get(); }
    void SetWeapons(const std::vector<engine::Handle<engine::Template>>& templates) { weapons = templates; }
    void SetBaseCharacterDamage(float damage) { baseCharacterDamage = damage; }

    // Listeners.
    void OnWeaponSwitcherChanged(bool hidden);
    void OnWeaponAttack();
    void OnWeaponSwitchedToAggressive();
    void OnWeaponSwitchedToPassive();
    void OnWeaponTargetUpdated(Enemy* target);
    void OnDeath();
    void OnRevive();

private:
    int SavedIndex() const;
    void ListenToWeapon(Weapon* weapon, bool listen);
    engine::ListenerId indexListener_ = 0;
    engine::Handle<NorvoKit::Healthy> listenedHealth_;
};

/*
 * Keeps one weapon instance in the hero's hands and passes its events on to the animator and the
 * motor. A saved number picks the template: Start equips it once, and later changes of the number
 * swap it through EquipWeaponWithIndex and EquipWeapon. Attack, aggressive, passive and target
 * events then set the animation flags and where the hero looks. Death deactivates the held weapon
 * without removing it, and a revive wakes the same instance. The weapons list and the base damage
 * must be set before Start, which already uses them.
 */
#include "combat/hero/CharacterAttacker.h"

#include <cmath>

#include "combat/health/HealthyTarget.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"

using NorvoKit::CharacterMotor;

void CharacterAttacker::OnEnable() {
    if (NorvoKit::ScriptableFloat* index = heldWeaponIndexSF.Get())
        indexListener_ = index->OnChange.AddListener(this, &CharacterAttacker::OnWeaponSwitcherChanged);
}

void CharacterAttacker::OnDisable() {
    if (NorvoKit::ScriptableFloat* index = heldWeaponIndexSF.Get()) index->OnChange.RemoveListener(indexListener_);
    indexListener_ = 0;
    if (NorvoKit::Healthy* h = listenedHealth_.Get()) {
        h->OnDeath.RemoveListener(this, &CharacterAttacker::OnDeath);
        h->OnRevive.RemoveListener(this, &CharacterAttacker::OnRevive);
    }
    // This handle is filled only once both listeners are added, so disabling before Start has
    // nothing to remove.
    listenedHealth_.Reset();
}

void CharacterAttacker::Start() {
    motor = engine::Handle<NorvoKit::RigidCharacterMotor>(LevelManager::PlayerMotor());
    healthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    if (NorvoKit::Healthy* h = healthy.Get()) {
        h->OnDeath.AddListener(this, &CharacterAttacker::OnDeath);
        h->OnRevive.AddListener(this, &CharacterAttacker::OnRevive);
        listenedHealth_ = healthy;
    }
    // Comes after the motor and health lookups, so both handles are set before a weapon can raise
    // events that use them.
    EquipWeaponWithIndex(SavedIndex(), true);
}

int CharacterAttacker::SavedIndex() const {
    NorvoKit::ScriptableFloat* index = heldWeaponIndexSF.Get();
    // Truncates toward zero: 2.9 gives 2 and -1 stays -1, which EquipWeaponWithIndex rejects.
    // Without a number the first weapon is used.
    return index ? static_cast<int>(std::trunc(index->GetValue())) : 0;
}

void CharacterAttacker::OnWeaponSwitcherChanged(bool) {
    NorvoKit::Healthy* h = healthy.Get();
    // Equipping activates the new weapon, so a swap now would arm a dead hero.
    if (h && h->IsDead()) return;
    EquipWeaponWithIndex(SavedIndex(), false);
}

void CharacterAttacker::EquipWeaponWithIndex(int weaponIndex, bool trivial) {
    // An index outside the list keeps the current weapon, while a slot inside it with no template
    // empties the hands.
    if (weaponIndex < 0 || weaponIndex >= static_cast<int>(weapons.size())) return;
    engine::Template* t = weapons[static_cast<size_t>(weaponIndex)].Get();
    if (!t) {
        UnequipWeapon();
        return;
    }
    EquipWeapon(t, trivial);
}

// Both branches must name the same four events; one missing from the second would leave a replaced
// weapon still driving the hero.
void CharacterAttacker::ListenToWeapon(Weapon* weapon, bool listen) {
    if (listen) {
        weapon->OnAttacked.AddListener(this, &CharacterAttacker::OnWeaponAttack);
        weapon->OnSwitchedToAggressive.AddListener(this, &CharacterAttacker::OnWeaponSwitchedToAggressive);
        weapon->OnSwitchedToPassive.AddListener(this, &CharacterAttacker::OnWeaponSwitchedToPassive);
        weapon->OnTargetUpdated.AddListener(this, &CharacterAttacker::OnWeaponTargetUpdated);
    } else {
        weapon->OnAttacked.RemoveListener(this, &CharacterAttacker::OnWeaponAttack);
        weapon->OnSwitchedToAggressive.RemoveListener(this, &CharacterAttacker::OnWeaponSwitchedToAggressive);
        weapon->OnSwitchedToPassive.RemoveListener(this, &CharacterAttacker::OnWeaponSwitchedToPassive);
        weapon->OnTargetUpdated.RemoveListener(this, &CharacterAttacker::OnWeaponTargetUpdated);
    }
}

void CharacterAttacker::EquipWeapon(engine::Template* weaponTemplate, bool trivial) {
    if (!weaponTemplate) return;
    engine::Transform* parent = weaponHoldingPoint ? weaponHoldingPoint.Get() : GetTransform();
    // The new instance is built and checked before the old weapon is touched, so a failed equip
    // leaves the hero armed as before.
    engine::GameObject* instance = engine::Instantiate(weaponTemplate, parent);
    if (!instance) return;
    Weapon* weapon = instance->GetComponent<Weapon>();
    if (!weapon) {
        engine::Log::Error("CharacterAttacker: the weapon template \"" + weaponTemplate->Path() +
                           "\" has no Weapon component; the hero keeps its weapon");
        engine::World::Current()->Destroy(instance);
        return;
    }
    // The hero's damage goes in before activation, so the weapon does not become active without
    // it.
    weapon->AddAdditionalBaseDamage(baseCharacterDamage);
    weapon->Activate();
    weapon->OnEquip(trivial);
    engine::Animator* a = animator.Get();
    if (a && weapon->GetAnimatorController()) a->SetRuntimeAnimatorController(weapon->GetAnimatorController());
    if (Weapon* previous = heldWeapon.Get()) {
        // Listeners go first, so nothing the old weapon raises while being disarmed reaches the
        // animator or the motor.
        ListenToWeapon(previous, false);
        previous->OnDisarm();
        engine::World::Current()->Destroy(previous->GetGameObject());
    } else if (a) {
        // Reached only from empty hands; a swap does not write the flag.
        a->SetBool(animatorHoldingWeapon, true);
    }
    weapon->SetAnimator(a);
    ListenToWeapon(weapon, true);
    // Stored before OnWeaponEquip is raised, so its listeners already find the new weapon here.
    heldWeapon = engine::Handle<Weapon>(weapon);
    OnWeaponEquip.Invoke();
}

void CharacterAttacker::UnequipWeapon() {
    Weapon* weapon = heldWeapon.Get();
    if (!weapon) return;
    // As the holder has always done: only the attack is let go, and the weapon is not disarmed
    // (its projectiles in flight finish their course and then leave the game).
    weapon->OnAttacked.RemoveListener(this, &CharacterAttacker::OnWeaponAttack);
    engine::World::Current()->Destroy(weapon->GetGameObject());
    if (engine::Animator* a = animator.Get()) a->SetBool(animatorHoldingWeapon, false);
    // With the handle cleared, the next equip finds no previous weapon and sets the holding flag
    // again.
    heldWeapon.Reset();
}

void CharacterAttacker::EquipNextWeapon() {
    // Stops at the last slot: with three weapons the index goes 0, 1, 2 and stays at 2. Casting
    // the size before subtracting gives -1 for an empty list rather than a huge unsigned value.
    if (curWeaponIndex < static_cast<int>(weapons.size()) - 1) ++curWeaponIndex;
    EquipWeaponWithIndex(curWeaponIndex, false);
}

void CharacterAttacker::DeactivateHeldWeapon() {
    if (Weapon* w = heldWeapon.Get()) w->Deactivate();
}

// The bool is ignored.
void CharacterAttacker::ReactivateHeldWeapon(bool) {
    Weapon* w = heldWeapon.Get();
    if (!w) return;
    w->Activate();
    if (engine::Animator* a = animator.Get()) a->SetBool(animatorHoldingWeapon, true);
    // Replays the handler that fits the weapon's present state, so the aiming flag agrees with it
    // even if the state changed while the hero was down.
    if (w->IsAggressive()) OnWeaponSwitchedToAggressive();
    else OnWeaponSwitchedToPassive();
}

void CharacterAttacker::OnWeaponAttack() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(animatorShootWeapon);
}

void CharacterAttacker::OnWeaponSwitchedToAggressive() {
    if (engine::Animator* a = animator.Get()) a->SetBool(animatorAimingWeapon, true);
}

void CharacterAttacker::OnWeaponSwitchedToPassive() {
    if (engine::Animator* a = animator.Get()) a->SetBool(animatorAimingWeapon, false);
    // Undoes the look type set by OnWeaponTargetUpdated; without it the hero would keep facing the
    // last target.
    if (NorvoKit::RigidCharacterMotor* m = motor.Get()) m->SetLookType(CharacterMotor::LookType::MovementDirection);
}

void CharacterAttacker::OnWeaponTargetUpdated(Enemy* target) {
    // Losing the target changes nothing here; the switch to passive turns the hero back to its
    // movement direction.
    if (!target) return;
    NorvoKit::RigidCharacterMotor* m = motor.Get();
    if (!m) return;
    HealthyTarget* h = target->GetHealthyTarget();
    // Aims at the enemy's damage target when it has one, otherwise at the enemy's own transform.
    engine::Transform* point = h && h->GetDamageTarget() ? h->GetDamageTarget() : target->GetTransform();
    // The point is set before the look type, so the motor does not enter that mode with an older
    // point.
    m->LookAtFixedPoint(point);
    m->SetLookType(CharacterMotor::LookType::TargetPoint);
}

void CharacterAttacker::OnDeath() { DeactivateHeldWeapon(); }

void CharacterAttacker::OnRevive() {
    if (heldWeapon) ReactivateHeldWeapon(false);
}

ENGINE_REGISTER(CharacterAttacker) {
    using T = CharacterAttacker;
    type.Name("CharacterAttacker")
        .Base<engine::Component>()
        .Field("animator", &T::animator, "the hero's animator")
        .Field("weaponHoldingPoint", &T::weaponHoldingPoint, "parent of the weapon instance")
        .Field("heldWeaponIndexSF", &T::heldWeaponIndexSF, "index of the weapon template to hold; changing it swaps")
        .Field("weapons", &T::weapons, "the hero's weapon templates (the hero builder sets them)")
        .Field("baseCharacterDamage", &T::baseCharacterDamage, "the hero's damage (the hero builder sets it)")
        .Event("OnSwitchTarget", &T::OnSwitchTarget)
        .Event("OnWeaponEquip", &T::OnWeaponEquip)
        .Method("EquipNextWeapon", &T::EquipNextWeapon)
        .Method("UnequipWeapon", &T::UnequipWeapon)
        .Method("DeactivateHeldWeapon", &T::DeactivateHeldWeapon)
        .Method("ReactivateHeldWeapon", &T::ReactivateHeldWeapon);
}

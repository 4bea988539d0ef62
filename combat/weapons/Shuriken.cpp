/*
 * Throws one pooled ricochet star per attack, alternating hands as the combo list says. Attack
 * runs in a fixed order: the base class rolls the damage, the combo step moves on, the spawn point
 * is moved to that step's hand, and Fire launches the star from there. currAttack ties the
 * animation and the hand together, so both have to be set from it after it has changed.
 */
#include "combat/weapons/Shuriken.h"

#include <algorithm>

#include "combat/weapons/ThrowingArms.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "kit/audio/SFXPlayer.h"

void Shuriken::OnCreated() {
    const std::string& name = GetGameObject()->Name();
    // The count is corrected before it is compared with the hand list, so the message below speaks
    // of the steps that are really played. An empty list is not reported, because Attack then
    // leaves the spawn point where it is.
    comboAttacks = throwing::CheckedComboCount(name, comboAttacks);
    if (!comboHandSocketsOrder.empty() && static_cast<int>(comboHandSocketsOrder.size()) < comboAttacks)
        engine::Log::Error(name + ": comboHandSocketsOrder has " + std::to_string(comboHandSocketsOrder.size()) +
                           " entries for " + std::to_string(comboAttacks) +
                           " combo steps; the steps without one throw from the right hand.");
    shurikenPool.Initialize();
}

void Shuriken::Start() {
    playerAnimator = engine::Handle<engine::Animator>(throwing::HeroAnimator());
    // The result is not needed: a missing hand leaves an empty handle, which AdjustBulletPosition
    // checks for.
    throwing::FindHandSockets(GetGameObject()->Name(), rightHandSocket, leftHandSocket);
}

void Shuriken::Attack() {
    Weapon::Attack();
    // With comboAttacks 2 the steps after a reset run 1, 0, 1, so the second entry of the hand
    // list is used first.
    if (++currAttack >= comboAttacks) currAttack = 0;
    if (engine::Animator* a = playerAnimator.Get()) a->SetInteger(animatorAttackIndex, currAttack);
    if (!comboHandSocketsOrder.empty()) AdjustBulletPosition();
    Fire(TargetHealth());
}

void Shuriken::AdjustBulletPosition() {
    engine::Transform* point = shurikenSpawnPoint.Get();
    if (!point) return;
    // For the order Right, Left with three steps, step 1 throws from the left hand and step 2,
    // which has no entry, from the right. Only the position is moved; the point keeps its
    // rotation, which Fire gives to the star.
    const bool left = currAttack < static_cast<int>(comboHandSocketsOrder.size()) &&
                      comboHandSocketsOrder[static_cast<size_t>(currAttack)] == ComboSocket::Left;
    if (engine::Transform* hand = left ? leftHandSocket.Get() : rightHandSocket.Get()) point->SetPosition(hand->Position());
}

void Shuriken::Fire(HealthyTarget* targetHealthy) {
    if (!targetHealthy || targetHealthy->IsDead()) return;
    if (fireSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(fireSFX);
    if (engine::ParticleSystem* flash = muzzleFlashPS.Get()) flash->Play();
    Bullet* star = shurikenPool.RequestUnit(nullptr, true, true).Get();
    if (!star) return;
    engine::Transform* from = shurikenSpawnPoint ? shurikenSpawnPoint.Get() : GetTransform();
    // The star is placed before Initialize, so it already stands at the spawn point when it
    // receives its target.
    star->GetTransform()->SetPositionAndRotation(from->Position(), from->Rotation());
    star->Initialize(curDamage, targetHealthy, &shurikenPool, true, true, isCriticalDamage);
    OnAttacked.Invoke();
}

void Shuriken::OnSwitchToPassive() {
    if (resetComboOnPassive) currAttack = 0;
}

void Shuriken::OnDisarm() { DestroyPoolProjectiles(shurikenPool); }

void Shuriken::OnDestroy() { OrphanTakenProjectiles(shurikenPool); }

float Shuriken::GetDPS(float baseCharacterDamage) const {
    const float d = static_cast<float>(baseDamage) + baseCharacterDamage;
    const RicochetBullet* star = FirstProjectileOf<RicochetBullet>(shurikenPool);
    // The estimate counts at most two further targets: a maximum of 5 gives 2, a maximum of 1
    // gives 1, and a negative one gives 0.
    const float further =
        star ? star->GetPenetrationDamage(std::min(std::max(static_cast<float>(star->GetMaxTargets()), 0.0f), 2.0f), d) : 0;
    return (d + further) / baseAttackCooldown;
}

ENGINE_REGISTER(Shuriken) {
    using T = Shuriken;
    // The numbers have to match the values of ComboSocket, since the names stand for them in the
    // data.
    engine::Registry::DefineEnum<Shuriken::ComboSocket>("Shuriken.ComboSocket", {{"Right", 0}, {"Left", 1}});
    type.Name("Shuriken")
        .Base<Weapon>()
        .Field("resetComboOnPassive", &T::resetComboOnPassive, "going passive restarts the combo")
        .Field("comboAttacks", &T::comboAttacks, "throw animations in the combo (at least 1)")
        .Field("comboHandSocketsOrder", &T::comboHandSocketsOrder, "for each combo step, the hand the star leaves from")
        .Field("shurikenSpawnPoint", &T::shurikenSpawnPoint, "where the stars leave from")
        .Field("shurikenPool", &T::shurikenPool, "the weapon's own ricochet stars")
        .Field("muzzleFlashPS", &T::muzzleFlashPS, "optional flash at each throw")
        .Field("fireSFX", &T::fireSFX, "played at each throw");
}

#pragma once
// Stars thrown by the hero's own arms. Each attack moves the combo on (the hero's throw clip is
// picked by the animator integer "Attack Index"), moves the spawn point to the hand that combo
// step throws from, and throws a ricochet star.

#include <vector>

#include "combat/weapons/Weapon.h"

class Shuriken : public Weapon {
public:
    // The hand a combo step throws from.
    enum class ComboSocket : int { Right = 0, Left = 1 };

    bool resetComboOnPassive = true;
    int comboAttacks = 1;
    std::vector<ComboSocket> comboHandSocketsOrder;  // one entry per combo step
    engine::Handle<engine::Transform> shurikenSpawnPoint;
    BulletsPool shurikenPool;  // ricochet stars
    engine::Handle<engine::ParticleSystem> muzzleFlashPS;  // optional
    NorvoKit::SFXClip fireSFX;

    // Run-time state.
    int currAttack = 0;
    engine::Handle<engine::Animator> playerAnimator;
    int animatorAttackIndex = engine::Animator::StringToHash("Attack Index");
    engine::Handle<engine::Transform> rightHandSocket;
    engine::Handle<engine::Transform> leftHandSocket;

    void Start() override;

    // Moves the spawn point to the hand of the current combo step (the right one when the list
    // has no entry for it).
    void AdjustBulletPosition();
    // Throws one star at the target (nothing for none or a dead one).
    virtual void Fire(HealthyTarget* targetHealthy);
    // Destroys every star the pool has made and the pool's sample.
    void OnDisarm() override;
    void OnDestroy() override;
    float GetDPS(float baseCharacterDamage) const override;

protected:
    void OnCreated() override;
    void OnSwitchToPassive() override;
    void Attack() override;
    void ReservePools() override { ReserveShots(shurikenPool, 1); }
};

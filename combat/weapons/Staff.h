#pragma once
// The staff: fires area projectiles at the target, straight from its tip or, in meteor mode,
// dropping from high above the spawn point, and shows a charging effect while it has a target
// (the effect stops at each shot and comes back a moment later).

#include "combat/weapons/Weapon.h"

class Staff : public Weapon {
public:
    engine::Handle<engine::Transform> bulletSpawnPoint;  // the tip
    BulletsPool bulletsPool;                              // its area projectiles
    engine::Handle<engine::ParticleSystem> muzzleFlashPS;  // optional
    NorvoKit::SFXClip fireSFX;
    bool meteorBullets = false;                        // meteor mode
    engine::Handle<engine::ParticleSystem> chargeVFX;  // shown while charging
    float vfxDelay = 0.05f;      // seconds before the charge effect restarts after a shot
    float meteorOffset = 10;     // units above the spawn point in meteor mode

    // Run-time state.
    engine::RoutineHandle chargingVFXEnumerator;

    // Fires one projectile at the target (nothing for none or a dead one), then restarts the
    // charge effect in every case.
    virtual void Fire(HealthyTarget* targetHealthy);
    // Waits vfxDelay, then plays the charge effect while still aggressive.
    engine::Routine C_ChargingVFX();
    // Destroys every projectile the pool has made, wherever it is, and the pool's sample.
    void OnDisarm() override;
    void OnDestroy() override;
    float GetDPS(float baseCharacterDamage) const override;

protected:
    void OnCreated() override { bulletsPool.Initialize(); }
    void OnSwitchToAggressive() override;
    void OnSwitchToPassive() override;
    void Attack() override;
    void ReservePools() override { ReserveShots(bulletsPool, 1); }
};

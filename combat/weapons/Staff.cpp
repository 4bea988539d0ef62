/*
 * Fires pooled area projectiles and keeps a charge effect in step with the shots. Attack lets the
 * base class roll the damage and then calls Fire, which stops the effect and starts a routine that
 * brings it back after vfxDelay. The routine's handle is the shared state: Fire and
 * OnSwitchToPassive both stop a wait that is still running, so at most one is pending.
 */
#include "combat/weapons/Staff.h"

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/Yielders.h"

namespace {
void StopAndClear(engine::ParticleSystem* ps) {
    if (ps && ps->IsPlaying()) ps->StopAndClear();
}
}  // namespace

void Staff::Attack() {
    Weapon::Attack();
    Fire(TargetHealth());
}

void Staff::Fire(HealthyTarget* targetHealthy) {
    if (targetHealthy && !targetHealthy->IsDead()) {
        if (fireSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(fireSFX);
        engine::ParticleSystem* flash = muzzleFlashPS.Get();
        engine::Transform* from = bulletSpawnPoint ? bulletSpawnPoint.Get() : GetTransform();
        // In meteor mode the flash is turned to face straight up, with the world's z axis as its
        // up direction, because the shot does not leave along the tip.
        if (flash && meteorBullets)
            flash->GetTransform()->SetRotation(engine::Quaternion::LookRotation({0, 1, 0}, {0, 0, 1}));
        if (Bullet* bullet = bulletsPool.RequestUnit(nullptr, true, true).Get()) {
            // The offset is added along the world's y axis, whatever the staff's tilt: a spawn
            // point at height 2 with an offset of 10 gives a start at height 12.
            const engine::Vector3 at = from->Position() + engine::Vector3{0, meteorBullets ? meteorOffset : 0, 0};
            bullet->GetTransform()->SetPositionAndRotation(at, from->Rotation());
            bullet->Initialize(curDamage, targetHealthy, &bulletsPool, true, true, isCriticalDamage);
            if (flash) flash->Play();
            OnAttacked.Invoke();
        }
    }
    StopAndClear(chargeVFX.Get());
    // The earlier wait is stopped first; otherwise two shots closer together than vfxDelay would
    // leave the older routine to restart the effect too early.
    if (chargingVFXEnumerator.IsValid()) StopRoutine(chargingVFXEnumerator);
    chargingVFXEnumerator = StartRoutine(C_ChargingVFX());
}

engine::Routine Staff::C_ChargingVFX() {
    co_await NorvoKit::Yielders::GetWaitForSeconds(vfxDelay);
    // The handle is cleared as soon as the wait is over, so that later calls do not try to stop a
    // routine that has done its work.
    chargingVFXEnumerator = {};
    engine::ParticleSystem* charge = chargeVFX.Get();
    // Aggression is read after the wait, since the target may have been lost meanwhile.
    if (isAggressive && charge && !charge->IsPlaying()) charge->Play();
}

void Staff::OnSwitchToAggressive() {
    engine::ParticleSystem* charge = chargeVFX.Get();
    if (charge && !charge->IsPlaying()) charge->Play();
}

void Staff::OnSwitchToPassive() {
    // Stopping the pending wait comes with stopping the effect, or the effect could come back with
    // no target.
    if (chargingVFXEnumerator.IsValid()) StopRoutine(chargingVFXEnumerator);
    chargingVFXEnumerator = {};
    StopAndClear(chargeVFX.Get());
}

void Staff::OnDisarm() { DestroyPoolProjectiles(bulletsPool); }

void Staff::OnDestroy() { OrphanTakenProjectiles(bulletsPool); }

float Staff::GetDPS(float baseCharacterDamage) const {
    const float d = static_cast<float>(baseDamage) + baseCharacterDamage;
    const AOEBullet* orb = FirstProjectileOf<AOEBullet>(bulletsPool);
    const float splash = orb ? orb->GetSecondryDamage(d) : 0;
    // The splash is counted for two further enemies: with d = 10, a splash of 4 and a cooldown of
    // 0.5 s the result is 18 / 0.5 = 36.
    return (d + 2 * splash) / baseAttackCooldown;
}

ENGINE_REGISTER(Staff) {
    using T = Staff;
    type.Name("Staff")
        .Base<Weapon>()
        .Field("bulletSpawnPoint", &T::bulletSpawnPoint, "the tip the projectiles leave from")
        .Field("bulletsPool", &T::bulletsPool, "the staff's own area projectiles")
        .Field("muzzleFlashPS", &T::muzzleFlashPS, "optional muzzle flash")
        .Field("fireSFX", &T::fireSFX, "played at each shot")
        .Field("meteorBullets", &T::meteorBullets, "meteor mode: shots drop from above the spawn point")
        .Field("chargeVFX", &T::chargeVFX, "the effect shown while charging")
        .Field("vfxDelay", &T::vfxDelay, "seconds before the charge effect restarts after a shot")
        .Field("meteorOffset", &T::meteorOffset, "units above the spawn point in meteor mode");
}

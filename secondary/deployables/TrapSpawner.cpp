/*
 * Lays pooled traps when the weapon's timer fires and counts those lying, which stops the cooldown
 * at the cap and restarts it when a trap is handed back. OnActivate takes a unit, ties it to this
 * spawner and sets it down by the hero; ReleaseUnit is the way back and has to run once for each
 * trap laid, or the count drifts. The electric variant adds two effect pools with the same request
 * and release pattern, and a routine that returns its bursts by itself.
 */
#include "secondary/deployables/TrapSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/nav/Navigation.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

void TrapSpawner::Awake() {
    SecondaryWeapon::Awake();
    trapsPool.Initialize();
}

void TrapSpawner::OnInitialize() {
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor()) playerTransform = hero->GetTransform();
}

void TrapSpawner::OnActivate() {
    SpawnTrap();
    ++curTrapsCount;
    // With maxCount 5, the fifth activation takes the count from 4 to 5 and holds the timer until
    // ReleaseUnit lowers it.
    if (curTrapsCount >= maxCount) Hold();
}

engine::Vector3 TrapSpawner::PlacementFor(engine::Vector3 hero) {
    engine::NavHit hit;
    if (engine::Navigation::SamplePosition(hero, kPlacementSearchDistance, kPlacementAreaMask, hit)) return hit.position;
    return hero;
}

void TrapSpawner::SpawnTrap() {
    SecondaryWeaponMeterScope scope;
    engine::Handle<Trap> unit = trapsPool.RequestUnit(nullptr, true, false);
    Trap* trap = unit.Get();
    if (!trap) return;
    spawnedTrap = unit;
    trap->SetTrapSpawner(this);
    engine::Transform* hero = playerTransform.Get();
    if (!hero) return;
    engine::Vector3 forward = hero->Forward();
    forward.y = 0;
    // A hero facing straight up or down leaves almost nothing once y is zeroed, and such a vector
    // gives no heading, so the trap keeps the rotation it came with.
    if (forward.SqrMagnitude() > 1e-6f)
        trap->GetTransform()->SetRotation(engine::Quaternion::LookRotation(forward.Normalized(), engine::Vector3::Up()));
    trap->GetTransform()->SetPosition(PlacementFor(hero->Position()));
}

void TrapSpawner::ReleaseUnit(Trap* trap) {
    trapsPool.ReleaseUnit(engine::Handle<Trap>(trap), true);
    --curTrapsCount;
    // The count drops first, so a weapon released here already sees room for another trap.
    if (IsOnHold()) Release();
}

void ElectricTrapSpawner::Awake() {
    TrapSpawner::Awake();
    shockVFXPool.Initialize();
    electricExplosionVFXPool.Initialize();
}

bool ElectricTrapSpawner::IsShocking(const Enemy* enemy) const {
    return enemy && ShockingEnemiesEnumDic.find(enemy->Id()) != ShockingEnemiesEnumDic.end();
}

void ElectricTrapSpawner::ReleaseShockVFX(engine::ParticleSystem* effect) {
    shockVFXPool.ReleaseUnit(engine::Handle<engine::ParticleSystem>(effect), true);
}

void ElectricTrapSpawner::ReleaseElectricExplosionVFX(engine::GameObject* effect) {
    electricExplosionVFXPool.ReleaseUnit(engine::Handle<engine::GameObject>(effect), true);
}

engine::GameObject* ElectricTrapSpawner::RequestElectricExplosion() {
    engine::Handle<engine::GameObject> unit = electricExplosionVFXPool.RequestUnit(nullptr, true, false);
    engine::GameObject* effect = unit.Get();
    if (effect) StartRoutine(ReleasingWhenPlayedOut(unit));
    return effect;
}

engine::Routine ElectricTrapSpawner::ReleasingWhenPlayedOut(engine::Handle<engine::GameObject> effect) {
    // Waiting a frame before the first test leaves the caller time to place and start the burst;
    // an effect not yet playing would otherwise count as played out.
    co_await engine::NextFrame{};
    while (true) {
        engine::GameObject* o = effect.Get();
        engine::ParticleSystem* ps = o ? o->GetComponent<engine::ParticleSystem>() : nullptr;
        if (!ps || !ps->IsAlive()) break;
        co_await engine::NextFrame{};
    }
    if (engine::GameObject* o = effect.Get()) ReleaseElectricExplosionVFX(o);
}

ENGINE_REGISTER(TrapSpawner) {
    using T = TrapSpawner;
    type.Name("TrapSpawner")
        .Base<SecondaryWeapon>()
        .Field("maxCount", &T::maxCount, "traps of this weapon lying at once; at this count the cooldown holds")
        .Field("trapsPool", &T::trapsPool, "the traps");
}

ENGINE_REGISTER(ElectricTrapSpawner) {
    using T = ElectricTrapSpawner;
    type.Name("ElectricTrapSpawner")
        .Base<TrapSpawner>()
        .Field("shockVFXPool", &T::shockVFXPool, "shock effects carried by shocked enemies")
        .Field("electricExplosionVFXPool", &T::electricExplosionVFXPool, "burst effects of the electric traps");
}

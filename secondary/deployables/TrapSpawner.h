#pragma once
// TrapSpawner and ElectricTrapSpawner: the trap weapons. Each activation drops a trap from the
// pool at the hero's feet (the inner navigation area's nearest point, or the hero's own position
// when the mesh has none in reach); with maxCount traps lying the weapon holds its cooldown until
// one of them goes back. The electric variant also owns the shock and burst effect pools and the
// record of the enemies being shocked, shared by all its traps, so no enemy is shocked twice.


#include "engine/fx/ParticleSystem.h"
#include "kit/pools/DynamicPool.h"
#include "secondary/deployables/Trap.h"
#include "secondary/framework/IdTable.h"
#include "secondary/framework/SecondaryWeapon.h"

class TrapSpawner : public SecondaryWeapon {
public:
    static constexpr int kPlacementAreaMask = 8;
    static constexpr float kPlacementSearchDistance = 25;

    int maxCount = 5;
    NorvoKit::DynamicPool<Trap> trapsPool;
    // Run time.
    int curTrapsCount = 0;
    engine::Handle<engine::Transform> playerTransform;
    engine::Handle<Trap> spawnedTrap;

    void Awake() override;
    // A trap comes back: into the pool, one fewer lying, and a held weapon counts again.
    void ReleaseUnit(Trap* trap);
    // Where a trap dropped beside a hero standing there lies.
    static engine::Vector3 PlacementFor(engine::Vector3 hero);

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override { Activate(); }
    void SpawnTrap();
};

class ElectricTrapSpawner : public TrapSpawner {
public:
    struct Shocking {
        engine::Handle<ElectricTrap> trap;
        engine::Handle<Enemy> enemy;
        engine::Handle<NorvoKit::Healthy> health;
        engine::ListenerId deathListener = 0;
    };

    NorvoKit::DynamicPool<engine::ParticleSystem> shockVFXPool;
    NorvoKit::DynamicPool<engine::GameObject> electricExplosionVFXPool;
    // Run time, by the enemy's object id.
    IdTable<Shocking> ShockingEnemiesEnumDic;
    IdTable<engine::Handle<engine::ParticleSystem>> spawnedShockVFXDic;

    void Awake() override;
    NorvoKit::DynamicPool<engine::ParticleSystem>* GetShockVFXPool() { return &shockVFXPool; }
    NorvoKit::DynamicPool<engine::GameObject>* GetElectricExplosionVFXPool() { return &electricExplosionVFXPool; }
    void ReleaseShockVFX(engine::ParticleSystem* effect);
    void ReleaseElectricExplosionVFX(engine::GameObject* effect);
    bool IsShocking(const Enemy* enemy) const;
    // A burst effect from the pool, given back once its particles have played out.
    engine::GameObject* RequestElectricExplosion();

private:
    engine::Routine ReleasingWhenPlayedOut(engine::Handle<engine::GameObject> effect);
};

#pragma once
// Trap, ExplosiveTrap, ElectricTrap: the traps a trap weapon drops at the hero's feet. A trap
// unfolds (0.25 s growth, 0.25 s more), then checks every detectionFrequency seconds whether a
// targetable enemy of the registry stands within detectionRadius; half a second after one does
// it bursts. A trap nobody steps on goes back to its spawner releaseAfter seconds after deploying.
//
// The explosive trap damages every registered enemy in its burst (one hit per collider) and goes
// back at once. The electric trap damages the enemies in its radius; those that survive are
// frozen and shaken for the shock's duration (one shock per enemy across the spawner's traps), and
// the trap, hidden, goes back when the last of its shocks ends. One routine of the trap shakes all
// its shocked enemies each frame, in the order they were shocked, and ends their shocks together.
// A trap that would burst while the hero is dead goes back to its spawner without bursting, so its
// count slot is never kept for good.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/Ranges.h"
#include "kit/core/ScriptableFloat.h"
#include "level/enemies/Enemy.h"

class TrapSpawner;
class ElectricTrapSpawner;

class Trap : public engine::Component {
public:
    static constexpr int kMaxColliders = 50;
    static constexpr float kGrowDuration = 0.25f;
    static constexpr float kSettleDelay = 0.25f;

    engine::Handle<engine::Transform> mesh;
    float releaseAfter = 10;
    float detectionRadius = 0.25f;
    float detectionFrequency = 0.25f;
    uint32_t targetLayerMask = 0;
    float explodingDuration = 0.5f;
    engine::Handle<NorvoKit::ScriptableFloat> addedExplosionSizeSF;
    NorvoKit::SFXClip LandMineSpawnSFX;
    // Run time.
    bool isDeploying = false;
    bool isExploding = false;
    engine::Handle<TrapSpawner> trapSpawner;
    std::array<engine::Collider*, kMaxColliders> explosionAffectedColliders{};
    int affectedCollidersCount = 0;
    engine::RoutineHandle deployingEnum;
    engine::RoutineHandle explodingEnum;
    engine::RoutineHandle checkingNearbyEnemies;
    engine::Event<> OnIntialized;
    engine::Event<> OnExploded;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Keeps the first spawner it is given.
    virtual void SetTrapSpawner(TrapSpawner* spawner);
    TrapSpawner* GetTrapSpawner() const { return trapSpawner.Get(); }
    // The burst radius: the weapon data's "Size" plus addedExplosionSizeSF.
    float ExplosionSize() const;
    bool IsArmed() const { return checkingNearbyEnemies.IsValid(); }

protected:
    virtual void OnExplode() {}
    // Back to the spawner (or just switched off without one).
    void GoBack();
    // The data's "Damage" truncated plus `own` truncated.
    int Damage(NorvoKit::ScriptableFloat* own) const;
    // Queries the burst radius into the buffer; returns the count.
    int QueryBurst();
    bool HeroIsDead() const;

private:
    engine::Routine Deploying();
    engine::Routine CheckingNearbyEnemies();
    engine::Routine Exploding();

    engine::Vector3 meshScale_{1, 1, 1};
};

class ExplosiveTrap : public Trap {
public:
    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    std::string explosionVFXID;
    float explosionVFXSizeRatio = 0.25f;
    NorvoKit::FloatRange explosionVFXSizeRange{0.5f, 2};

protected:
    void OnExplode() override;
};

class ElectricTrap : public Trap {
public:
    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    engine::Handle<NorvoKit::ScriptableFloat> electricShockDurationSF;
    engine::Handle<engine::GameObject> graphicGO;
    NorvoKit::FloatRange shakeRotZRange{-10, 10};
    float explosionVFXSizeRatio = 0.25f;
    NorvoKit::FloatRange explosionVFXSizeRange{0.5f, 2};
    engine::Handle<ElectricTrapSpawner> electricSpawner;
    int ShockedEnemiesCount = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetTrapSpawner(TrapSpawner* spawner) override;
    // Ends the shock of that enemy hosted here (its time is up or it died).
    void EndShock(Enemy* enemy);
    // The enemies this trap is shaking, in the order they were shocked.
    const std::vector<engine::Handle<Enemy>>& ShakenEnemies() const { return shaken_; }

protected:
    void OnExplode() override;

private:
    // Listener of a shocked enemy's death: ends the shocks of this trap's enemies that are dead.
    void OnShockedEnemyDied();
    // Puts the shock effect on the enemy and gives it its first shake, or ends its shock at once
    // when the shock has no length.
    void StartShock(Enemy* enemy);
    // Tilts the enemy's body to a random angle of shakeRotZRange.
    void ShakeOnce(Enemy* enemy);
    void Shake(engine::Transform* body);
    // Shakes every shocked enemy each frame until the shocks' end, then ends them in order.
    engine::Routine Shaking();
    void Finish();

    std::vector<engine::Handle<Enemy>> shaken_;
    std::vector<engine::Transform*> bodies_;  // a frame's shaken bodies, found before the shakes
    float shockEnd_ = 0;
    engine::RoutineHandle shakingEnum_;
    // Set while a burst goes over its enemies: a shock ending meanwhile (one with no length, or an
    // enemy killed by a later hit of the burst) leaves the trap's going back to the burst's close.
    bool bursting_ = false;
};

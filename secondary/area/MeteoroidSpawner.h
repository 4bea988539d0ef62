#pragma once
// MeteoroidSpawner: the meteor shower. When its cooldown runs out the weapon holds itself and
// waits until at least one enemy is alive in the level; then a volley of meteors (the nearest
// integer of spawnCount, halves to even) falls from spawnHeight above the hero onto random points
// of the inner navigation area on a ring of spawnRadius around it. The cooldown starts once every
// meteor of the volley has landed and the hero lives; a volley of no meteors releases the weapon
// at once. Meteors in flight keep falling through a level hold.

#include "kit/audio/SFXClip.h"
#include "kit/pools/DynamicPool.h"
#include "secondary/area/Meteoroid.h"
#include "secondary/framework/SecondaryWeapon.h"

class MeteoroidSpawner : public SecondaryWeapon {
public:
    // Inner navigation area, and how far a landing point is sought.
    static constexpr int kLandingAreaMask = 8;
    static constexpr float kLandingSearchDistance = 10;

    engine::Handle<NorvoKit::ScriptableFloat> spawnCount;
    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    engine::Handle<NorvoKit::ScriptableFloat> explosionSizeSF;
    float spawnRadius = 3;
    float spawnHeight = 10;
    NorvoKit::DynamicPool<Meteoroid> meteoroidPool;
    NorvoKit::SFXClip spawnSFX;
    // Run time.
    engine::Handle<engine::Transform> playerTransform;
    engine::RoutineHandle activationEnum;
    int intactMeteoroids = 0;
    engine::Handle<Meteoroid> spawnedMeteor;
    engine::Vector3 spawnPos;
    engine::Vector2 randomPointOnCircle;

    void Awake() override;

    void SpawnMeteors();
    void OnMeteorImpact(Meteoroid* meteor);
    void OnMeteorExplosion(Meteoroid* meteor);
    // Where a meteor aimed at that ring offset lands: the inner mesh's nearest point, or the ring
    // point itself when the mesh has none in reach.
    engine::Vector3 LandingPoint(engine::Vector3 hero, engine::Vector2 ringOffset) const;
    bool IsWaitingForEnemy() const { return activationEnum.IsValid(); }

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override;

private:
    engine::Routine Activating();
};

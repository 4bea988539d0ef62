/*
 * Runs a volley of meteors from the weapon's timer to its release. OnTimerFinish holds the weapon
 * and starts Activating, which waits for an enemy and then activates, leading to SpawnMeteors.
 * That method launches pooled meteors and sets intactMeteoroids, the count that decides when the
 * weapon is released. OnMeteorImpact lowers the count as meteors land, and OnMeteorExplosion hands
 * them back to the pool. Each path that launches nothing must call Release itself, since no impact
 * will come to do it.
 */
#include "secondary/area/MeteoroidSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/Navigation.h"
#include "kit/audio/SFXPlayer.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Vector2;
using engine::Vector3;

void MeteoroidSpawner::Awake() {
    SecondaryWeapon::Awake();
    meteoroidPool.Initialize();
}

void MeteoroidSpawner::OnInitialize() {
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor()) playerTransform = hero->GetTransform();
}

void MeteoroidSpawner::OnTimerFinish() {
    Hold();
    // A wait left over from an earlier timer is replaced, so two waits cannot both fire a volley.
    if (activationEnum.IsValid()) {
        StopRoutine(activationEnum);
        activationEnum = {};
    }
    activationEnum = StartRoutine(Activating());
}

engine::Routine MeteoroidSpawner::Activating() {
    while (EnemiesTracker::Count() == 0) co_await engine::NextFrame{};
    // Cleared before Activate, so IsWaitingForEnemy is already false while the volley is launched.
    activationEnum = {};
    SecondaryWeaponMeterScope scope;
    Activate();
}

void MeteoroidSpawner::OnActivate() {
    Hold();
    SpawnMeteors();
}

// ringOffset is a flat vector: its y is added to the world z, not to the height.
Vector3 MeteoroidSpawner::LandingPoint(Vector3 hero, Vector2 ringOffset) const {
    const Vector3 sought(hero.x + ringOffset.x, hero.y * 2, hero.z + ringOffset.y);
    engine::NavHit hit;
    if (engine::Navigation::SamplePosition(sought, kLandingSearchDistance, kLandingAreaMask, hit)) return hit.position;
    return sought;
}

void MeteoroidSpawner::SpawnMeteors() {
    SecondaryWeaponMeterScope scope;
    if (spawnSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(spawnSFX, false);
    NorvoKit::ScriptableFloat* count = spawnCount.Get();
    // 2.4 and 2.5 both give 2 meteors and 3.5 gives 4; a missing number counts as 0.
    intactMeteoroids = engine::Mathf::RoundToInt(count ? count->GetValue() : 0.0f);
    if (intactMeteoroids <= 0) {
        // Nothing will land to start the cooldown: an empty volley lets the weapon go at once.
        intactMeteoroids = 0;
        Release();
        return;
    }
    engine::Transform* hero = playerTransform.Get();
    const Vector3 heroPos = hero ? hero->Position() : GetTransform()->Position();
    NorvoKit::ScriptableFloat* ownDamage = damageSF.Get();
    NorvoKit::ScriptableFloat* ownSize = explosionSizeSF.Get();
    // The sum stays a float and Explode truncates it: 2.6 plus 1.7 deals 4, where truncating each
    // part first would deal 3.
    const float damage = (ownDamage ? ownDamage->GetValue() : 0.0f) + DataDamage();
    const float size = (ownSize ? ownSize->GetValue() : 0.0f) + DataSize();
    // A copy, because the loop lowers intactMeteoroids when the pool runs dry. With 5 wanted and 3
    // in the pool, looping on the live count would stop at 4 with only 3 meteors falling, and the
    // count would never reach 0.
    const int volley = intactMeteoroids;
    for (int i = 0; i < volley; ++i) {
        spawnPos = heroPos + Vector3(0, spawnHeight, 0);
        Vector2 direction = engine::Random::InsideUnitCircle().Normalized();
        if (direction.SqrMagnitude() < 0.5f) direction = Vector2(1, 0);  // the disc's centre has no direction
        randomPointOnCircle = direction * spawnRadius;
        const Vector3 landing = LandingPoint(heroPos, randomPointOnCircle);
        engine::Handle<Meteoroid> unit = meteoroidPool.RequestUnit(nullptr, true, false);
        Meteoroid* meteor = unit.Get();
        if (!meteor) {
            // The pool ran dry: this meteor will never land, so it no longer counts.
            --intactMeteoroids;
            continue;
        }
        spawnedMeteor = unit;
        meteor->damage = damage;
        meteor->explosionSize = size;
        // Placed before SetTarget, because the fall starts from wherever the transform is when its
        // routine begins.
        meteor->GetTransform()->SetPosition(spawnPos);
        meteor->OnImpact.AddListener(this, &MeteoroidSpawner::OnMeteorImpact);
        meteor->OnExplosion.AddListener(this, &MeteoroidSpawner::OnMeteorExplosion);
        // The 1 has no effect here: with the last argument true the time is drawn from the
        // meteor's own movementTimeRange.
        meteor->SetTarget(landing, 1, true);
    }
    if (intactMeteoroids == 0) Release();
}

void MeteoroidSpawner::OnMeteorImpact(Meteoroid* meteor) {
    --intactMeteoroids;
    meteor->OnImpact.RemoveListener(this, &MeteoroidSpawner::OnMeteorImpact);
    NorvoKit::Healthy* hero = GetPlayerHealthy();
    // OnImpact comes before the explosion, so the weapon is released just before the last meteor
    // deals its damage.
    if (intactMeteoroids == 0 && hero && !hero->IsDead()) Release();
}

void MeteoroidSpawner::OnMeteorExplosion(Meteoroid* meteor) {
    meteor->OnExplosion.RemoveListener(this, &MeteoroidSpawner::OnMeteorExplosion);
    // Explode has nothing left to do after this event, so the meteor can go back to the pool from
    // inside it.
    meteoroidPool.ReleaseUnit(engine::Handle<Meteoroid>(meteor), true);
}

ENGINE_REGISTER(MeteoroidSpawner) {
    using T = MeteoroidSpawner;
    type.Name("MeteoroidSpawner")
        .Base<SecondaryWeapon>()
        .Field("spawnCount", &T::spawnCount, "meteors per volley (nearest integer, halves to even)")
        .Field("damageSF", &T::damageSF, "damage, added to the data's Damage before truncating")
        .Field("explosionSizeSF", &T::explosionSizeSF, "explosion radius, added to the data's Size")
        .Field("spawnRadius", &T::spawnRadius, "radius of the ring of landing points around the hero")
        .Field("spawnHeight", &T::spawnHeight, "height above the hero the meteors fall from")
        .Field("meteoroidPool", &T::meteoroidPool, "the meteors")
        .Field("spawnSFX", &T::spawnSFX, "one-shot volley sound");
}

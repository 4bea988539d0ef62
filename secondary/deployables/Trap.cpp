/*
 * Takes a dropped trap from its placement to its return to the spawner through a chain of
 * routines. The deploying routine starts the trigger checks, whichever of the two finishes first
 * stops the other, and a trigger starts the wait before OnExplode. An override of OnExplode has to
 * end in GoBack, at once or later through Finish, or the spawner does not get the trap back.
 * Electric traps share their spawner's two maps, one of shock records and one of shock effects,
 * both keyed by enemy id. ShockedEnemiesCount tells such a trap when it may leave.
 */
#include "secondary/deployables/Trap.h"

#include <algorithm>

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/pools/GlobalPools.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/deployables/TrapSpawner.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Vector3;

namespace {
// The freeze id of a shock.
const std::string kElectricTrapFreeze = "electricTrap";

// Without a spawner or its data the stat is 0, so only the trap's own added value counts. Any name
// other than Damage and Duration reads the size, so a new stat needs a branch of its own.
float DataStat(const TrapSpawner* spawner, const char* stat) {
    SecondaryWeaponData* data = spawner ? spawner->GetWeaponData() : nullptr;
    if (!data) return 0;
    const std::string name(stat);
    if (name == "Damage") return SecondaryWeaponData::ValueOf(data->GetDamage());
    if (name == "Duration") return SecondaryWeaponData::ValueOf(data->GetDuration());
    return SecondaryWeaponData::ValueOf(data->GetSize());
}
}  // namespace

// The full scale is read once, before any growth: later the live scale may be that of a half-grown
// trap.
void Trap::Awake() {
    if (engine::Transform* m = mesh.Get()) meshScale_ = m->LocalScale();
}

void Trap::OnEnable() {
    if (deployingEnum.IsValid()) StopRoutine(deployingEnum);
    deployingEnum = StartRoutine(Deploying());
    if (LandMineSpawnSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(LandMineSpawnSFX, false);
    OnIntialized.Invoke();
}

// The handles are cleared along with the flags because OnEnable and IsArmed judge by IsValid and
// must not see a routine of the former life.
void Trap::OnDisable() {
    // The trap's routines end with it.
    deployingEnum = explodingEnum = checkingNearbyEnemies = {};
    isDeploying = false;
    isExploding = false;
}

void Trap::SetTrapSpawner(TrapSpawner* spawner) {
    if (!trapSpawner.Get()) trapSpawner = engine::Handle<TrapSpawner>(spawner);
}

// Worked out anew at each call, so a change of the weapon's data also reaches traps already lying
// on the ground.
float Trap::ExplosionSize() const {
    NorvoKit::ScriptableFloat* added = addedExplosionSizeSF.Get();
    return DataStat(trapSpawner.Get(), "Size") + (added ? added->GetValue() : 0.0f);
}

// Each part loses its fraction before the sum: 2.6 of its own and 3.6 from the data give 2 + 3 =
// 5, not 6.
int Trap::Damage(NorvoKit::ScriptableFloat* own) const {
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(DataStat(trapSpawner.Get(), "Damage"));
}

// A missing hero counts as a dead one.
bool Trap::HeroIsDead() const {
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    return !hero || hero->IsDead();
}

// Fills the same buffer as the trigger check, up to kMaxColliders entries. Entries past the
// returned count are not part of this burst, so loops must stop at the count.
int Trap::QueryBurst() {
    affectedCollidersCount = engine::Physics::OverlapSphere(GetTransform()->Position(), ExplosionSize(),
                                                            explosionAffectedColliders.data(), kMaxColliders, targetLayerMask);
    return affectedCollidersCount;
}

void Trap::GoBack() {
    isExploding = false;
    if (TrapSpawner* spawner = trapSpawner.Get()) spawner->ReleaseUnit(this);
    else GetGameObject()->SetActive(false);
}

// The trap is armed about 0.5 s after placement (0.25 s of growth, 0.25 s of settling). With
// releaseAfter at 10 it goes back at about 10.5 s if nothing triggers it.
engine::Routine Trap::Deploying() {
    isDeploying = true;
    const float start = engine::Time::TimeSinceStart();
    // The scale follows the time passed, not the frame count: 0.1 s in, the mesh has 0.1 / 0.25 =
    // 0.4 of its full size. The mesh is looked up again each frame, as it may go while the routine
    // waits.
    while (engine::Time::TimeSinceStart() < start + kGrowDuration) {
        if (engine::Transform* m = mesh.Get())
            m->SetLocalScale(meshScale_ * Mathf::Clamp01((engine::Time::TimeSinceStart() - start) / kGrowDuration));
        co_await engine::NextFrame{};
    }
    // The loop ends as soon as the time is up, so its last step usually falls short of full size;
    // this sets it exactly.
    if (engine::Transform* m = mesh.Get()) m->SetLocalScale(meshScale_);
    co_await engine::WaitForSeconds(kSettleDelay);
    isDeploying = false;
    if (checkingNearbyEnemies.IsValid()) StopRoutine(checkingNearbyEnemies);
    checkingNearbyEnemies = StartRoutine(CheckingNearbyEnemies());
    co_await engine::WaitForSeconds(releaseAfter);
    deployingEnum = {};
    // Nobody stepped on it.
    if (checkingNearbyEnemies.IsValid()) StopRoutine(checkingNearbyEnemies);
    checkingNearbyEnemies = {};
    GoBack();
}

// The first check does not wait; later ones come every detectionFrequency seconds. With the
// default values an enemy is noticed within about 0.25 s and the burst follows 0.5 s later.
engine::Routine Trap::CheckingNearbyEnemies() {
    while (true) {
        bool triggered = false;
        {
            // The block closes this scope before the wait below. A local of a coroutine lives on
            // while it is suspended, so without the block the scope would stay open between
            // checks.
            SecondaryWeaponMeterScope scope;
            const int found = engine::Physics::OverlapSphere(GetTransform()->Position(), detectionRadius,
                                                             explosionAffectedColliders.data(), kMaxColliders, targetLayerMask);
            // One targetable enemy is enough, so the loop stops at the first. Colliders that
            // belong to no registered enemy are passed over.
            for (int i = 0; i < found && !triggered; ++i) {
                engine::Collider* collider = explosionAffectedColliders[static_cast<size_t>(i)];
                Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
                triggered = enemy && enemy->IsTargetable();
            }
        }
        if (triggered) break;
        co_await engine::WaitForSeconds(detectionFrequency);
    }
    checkingNearbyEnemies = {};
    // Left running, the deploying routine would send the trap back in the middle of its fuse: for
    // an enemy noticed 9.8 s after arming, the release at 10 s would come before the burst at 10.3
    // s.
    if (deployingEnum.IsValid()) StopRoutine(deployingEnum);
    deployingEnum = {};
    isExploding = true;
    if (explodingEnum.IsValid()) StopRoutine(explodingEnum);
    explodingEnum = StartRoutine(Exploding());
}

engine::Routine Trap::Exploding() {
    co_await engine::WaitForSeconds(explodingDuration);
    // Cleared before OnExplode, because the trap's life can end inside that call.
    explodingEnum = {};
    SecondaryWeaponMeterScope scope;
    OnExplode();
}

void ExplosiveTrap::OnExplode() {
    // With the hero dead there is nobody to fight for: the trap leaves without a burst.
    if (HeroIsDead()) {
        GoBack();
        return;
    }
    const float size = ExplosionSize();
    // The effect is optional: with no id, or no pool of that id, the burst still does its damage.
    if (GlobalPools* pools = GlobalPools::Instance.Get(); pools && !explosionVFXID.empty()) {
        const auto& dic = pools->sceneObjectPool.poolsDic;
        if (dic.find(explosionVFXID) != dic.end())
            if (engine::GameObject* vfx = pools->RequestSceneObjectUnit(explosionVFXID).Get()) {
                // With the default ratio and bounds a radius of 4 gives scale 1, a radius of 1
                // gives 0.25 raised to 0.5, and a radius of 12 gives 3 cut to 2.
                const float s = Mathf::Clamp(size * explosionVFXSizeRatio, explosionVFXSizeRange.Min, explosionVFXSizeRange.Max);
                vfx->GetTransform()->SetPositionAndRotation(GetTransform()->Position(), engine::Quaternion::Identity());
                vfx->GetTransform()->SetLocalScale(Vector3(s, s, s));
            }
    }
    const int found = QueryBurst();
    const int damage = Damage(damageSF.Get());
    // Unlike the trigger check, this does not ask IsTargetable: an enemy that could not set the
    // trap off still gets the hit.
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = explosionAffectedColliders[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            {
                SecondaryWeaponMeterDamage metered;
                health->TakeDamage(damage, false, false);
            }
        }
    }
    if (CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(0.15f);
    isExploding = false;
    // Raised before GoBack, so listeners are called while the trap is still out.
    OnExploded.Invoke();
    GoBack();
}

void ElectricTrap::Awake() {
    // The base call stores the mesh scale that Deploying grows towards.
    Trap::Awake();
    // A burst shocks at most one enemy per collider it reaches.
    shaken_.reserve(kMaxColliders);
    bodies_.reserve(kMaxColliders);
}

void ElectricTrap::OnEnable() {
    // A trap from the pool starts with no shocks of a former life.
    ShockedEnemiesCount = 0;
    shaken_.clear();
    shakingEnum_ = {};
    bursting_ = false;
    // Room for the trap's routines (unfolding, trigger checks, the burst's wait, the shakes), so
    // that its first life allocates nothing for them.
    if (engine::RoutineScheduler* routines = engine::RoutineScheduler::Current()) routines->Reserve(this, 4);
    // Comes last because it starts the deploying routine and raises OnIntialized, and both should
    // find the shock state already reset.
    Trap::OnEnable();
}

void ElectricTrap::OnDisable() {
    Trap::OnDisable();
    // The shaking routine ends with the trap.
    shakingEnum_ = {};
}

void ElectricTrap::SetTrapSpawner(TrapSpawner* spawner) {
    Trap::SetTrapSpawner(spawner);
    // Reads back the spawner the base kept, not the argument, so both handles name the same one.
    // With a spawner of another kind this handle is null, and a burst then deals damage without
    // shocks.
    electricSpawner = engine::Handle<ElectricTrapSpawner>(dynamic_cast<ElectricTrapSpawner*>(trapSpawner.Get()));
}

void ElectricTrap::OnExplode() {
    if (HeroIsDead()) {
        GoBack();
        return;
    }
    ElectricTrapSpawner* spawner = electricSpawner.Get();
    const float size = ExplosionSize();
    if (spawner)
        if (engine::GameObject* vfx = spawner->RequestElectricExplosion()) {
            const float s = Mathf::Clamp(size * explosionVFXSizeRatio, explosionVFXSizeRange.Min, explosionVFXSizeRange.Max);
            vfx->GetTransform()->SetPositionAndRotation(GetTransform()->Position(), engine::Quaternion::Identity());
            vfx->GetTransform()->SetLocalScale(Vector3(s, s, s));
        }
    // Only the graphic is hidden. The trap object has to stay active, since its shaking routine
    // ends with it.
    if (engine::GameObject* g = graphicGO.Get()) g->SetActive(false);
    const int found = QueryBurst();
    const int damage = Damage(damageSF.Get());
    NorvoKit::ScriptableFloat* ownDuration = electricShockDurationSF.Get();
    // The sum is taken once for the whole burst: 1.5 s of its own and 2 s from the data give 3.5
    // s. A sum of 0 makes StartShock end each shock straight away.
    const float duration = (ownDuration ? ownDuration->GetValue() : 0.0f) + DataStat(trapSpawner.Get(), "Duration");
    // Every shock of the burst lasts the same: they all end together.
    shockEnd_ = engine::Time::TimeSinceStart() + duration;
    bursting_ = true;
    // While a shock lasts, its record makes the loop skip the same enemy's further colliders, so a
    // survivor with three colliders is hit once. An enemy the hit should kill gets no record.
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = explosionAffectedColliders[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        // Being shocked by any trap of this weapon: neither hurt nor shocked again.
        if (spawner && spawner->IsShocking(enemy)) continue;
        HealthyTarget* health = enemy->GetHealthyTarget();
        if (!health) continue;
        // Survival is worked out before the hit: at damage 30, an enemy with 31 health is shocked
        // and one with 30 is not. The freeze and the death listener are thus in place when the
        // damage lands, and a death from it ends the shock through OnShockedEnemyDied.
        if (spawner && health->GetCurHealth() - static_cast<float>(damage) > 0) {
            ElectricTrapSpawner::Shocking record;
            record.trap = engine::Handle<ElectricTrap>(this);
            record.enemy = engine::Handle<Enemy>(enemy);
            record.health = engine::Handle<NorvoKit::Healthy>(health);
            // A method listener: listening allocates nothing, and it is cut if the trap goes.
            record.deathListener = health->OnDeath.AddListener(this, &ElectricTrap::OnShockedEnemyDied);
            ++ShockedEnemiesCount;
            {
                SecondaryWeaponMeterDamage reaction(false);  // the enemy's behaviour stopping is the enemy's work
                enemy->Freeze(kElectricTrapFreeze);
            }
            // The record and the raised count must both be there before StartShock, which may call
            // EndShock at once; that finds the shock by its record and lowers the count.
            spawner->ShockingEnemiesEnumDic[enemy->Id()] = record;
            StartShock(enemy);
        }
        {
            SecondaryWeaponMeterDamage metered;
            health->TakeDamage(damage, false, false);
        }
    }
    bursting_ = false;
    // Closes a burst that leaves no shock running: nobody in reach, only kills, or shocks without
    // length. Otherwise the last EndShock calls Finish.
    if (ShockedEnemiesCount == 0) Finish();
}

void ElectricTrap::StartShock(Enemy* enemy) {
    ElectricTrapSpawner* spawner = electricSpawner.Get();
    // One effect per enemy id: an entry already in the map is kept, and no second unit is taken
    // from the pool.
    if (spawner && spawner->spawnedShockVFXDic.find(enemy->Id()) == spawner->spawnedShockVFXDic.end()) {
        engine::Handle<engine::ParticleSystem> effect = spawner->shockVFXPool.RequestUnit(nullptr, true, false);
        if (engine::ParticleSystem* ps = effect.Get()) {
            HealthyTarget* health = enemy->GetHealthyTarget();
            // The effect sits on the health's damageTarget if it has one, otherwise on the enemy's
            // own transform.
            engine::Transform* anchor = health && health->damageTarget.Get() ? health->damageTarget.Get() : enemy->GetTransform();
            ps->GetTransform()->SetParent(anchor, false);
            ps->GetTransform()->SetLocalPosition(Vector3::Zero());
            ps->Play();
            spawner->spawnedShockVFXDic[enemy->Id()] = effect;
        }
    }
    // An end equal to the present time counts as over, so a shock of 0 s stops here, before the
    // enemy enters shaken_.
    if (!(engine::Time::TimeSinceStart() < shockEnd_)) {
        EndShock(enemy);
        return;
    }
    ShakeOnce(enemy);
    shaken_.emplace_back(enemy);
    // The routine starts with the first shock and shakes from the next frame on.
    if (!shakingEnum_.IsValid()) shakingEnum_ = StartRoutine(Shaking());
}

void ElectricTrap::ShakeOnce(Enemy* enemy) {
    if (engine::Animator* animator = enemy->GetAnimator()) Shake(animator->GetTransform());
}

// Draws x and z separately and replaces the rotation instead of adding to it, so the tilts of
// successive frames do not build up.
void ElectricTrap::Shake(engine::Transform* t) {
    // The tilt keeps the y of the current rotation's quaternion, read as degrees.
    const float q = t->LocalRotation().y;
    t->SetLocalRotation(engine::Quaternion::Euler(shakeRotZRange.Evaluate(engine::Random::Value()), q,
                                                  shakeRotZRange.Evaluate(engine::Random::Value())));
}

engine::Routine ElectricTrap::Shaking() {
    while (true) {
        // Waits first, because StartShock has already given the first shake. The time is tested
        // after the wait, so the frame that reaches the end goes straight to ending the shocks.
        co_await engine::NextFrame{};
        if (!(engine::Time::TimeSinceStart() < shockEnd_)) break;
        SecondaryWeaponMeterScope scope;
        // The bodies first, then the shakes, in the same order: finding one enemy's body does not
        // wait on another's, so the reads of a few dozen enemies spread over the crowd's memory
        // overlap.
        bodies_.clear();
        // The raw transform pointers are gathered anew from the handles each frame, since an enemy
        // may go between frames.
        for (const engine::Handle<Enemy>& shaken : shaken_)
            if (Enemy* e = shaken.Get())
                if (engine::Animator* animator = e->GetAnimator()) bodies_.push_back(animator->GetTransform());
        for (engine::Transform* body : bodies_) Shake(body);
    }
    shakingEnum_ = {};
    SecondaryWeaponMeterScope scope;
    // The shocks end in the order they began. The last one sends the trap back, which empties the
    // list; an enemy gone from the world keeps its record, as its shock can no longer end.
    while (!shaken_.empty()) {
        // Copied because the erase destroys the element. Taking it off the list before EndShock
        // keeps the loop moving even when EndShock finds no record and returns early.
        const engine::Handle<Enemy> shaken = shaken_.front();
        shaken_.erase(shaken_.begin());
        if (Enemy* e = shaken.Get()) EndShock(e);
    }
}

// Reached when the time is up, when a shock has no length and when the enemy dies. The record is
// the proof that a shock still runs, so a second call for the same shock changes nothing.
void ElectricTrap::EndShock(Enemy* enemy) {
    ElectricTrapSpawner* spawner = electricSpawner.Get();
    if (!spawner || !enemy) return;
    auto it = spawner->ShockingEnemiesEnumDic.find(enemy->Id());
    // Only a shock this trap hosts; another trap's or a finished one leaves nothing to do.
    if (it == spawner->ShockingEnemiesEnumDic.end() || it->second.trap.Get() != this) return;
    // Copied first, as erasing invalidates the iterator and the listener id and health are needed
    // below.
    ElectricTrapSpawner::Shocking record = it->second;
    spawner->ShockingEnemiesEnumDic.erase(it);
    // Matters for an enemy that dies early; at the normal end Shaking has already taken it off the
    // list.
    if (auto shaken = std::find(shaken_.begin(), shaken_.end(), record.enemy); shaken != shaken_.end()) shaken_.erase(shaken);
    // Left in place, the listener would call this trap at a later death, for a shock long over.
    if (NorvoKit::Healthy* health = record.health.Get()) health->OnDeath.RemoveListener(record.deathListener);
    --ShockedEnemiesCount;
    auto vfx = spawner->spawnedShockVFXDic.find(enemy->Id());
    if (vfx != spawner->spawnedShockVFXDic.end()) {
        if (engine::ParticleSystem* ps = vfx->second.Get()) {
            ps->Stop();
            // Detached before its release, so the pooled effect does not stay a child of the
            // enemy.
            ps->GetTransform()->SetParent(nullptr, true);
            spawner->ReleaseShockVFX(ps);
        }
        spawner->spawnedShockVFXDic.erase(vfx);
    }
    {
        SecondaryWeaponMeterDamage reaction(false);
        enemy->UnFreeze(kElectricTrapFreeze);
    }
    // The last shake leaves the body tilted; this sets it straight again.
    if (engine::Animator* animator = enemy->GetAnimator()) animator->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
    // Last, because Finish sends the trap back and everything belonging to the shock must be
    // undone by then.
    if (ShockedEnemiesCount == 0 && !bursting_) Finish();
}

void ElectricTrap::OnShockedEnemyDied() {
    ElectricTrapSpawner* spawner = electricSpawner.Get();
    if (!spawner) return;
    // The death event names no enemy: the one that died is the enemy this trap shocks whose
    // health reads dead.
    auto& shocking = spawner->ShockingEnemiesEnumDic;
    for (auto it = shocking.begin(); it != shocking.end();) {
        NorvoKit::Healthy* health = it->second.health.Get();
        Enemy* enemy = it->second.enemy.Get();
        if (it->second.trap.Get() != this || !health || !health->IsDead() || !enemy) {
            ++it;
            continue;
        }
        EndShock(enemy);  // takes the record away
        // EndShock erased the record this iterator stood on, so the search starts over. It comes
        // to an end because each restart follows the removal of one record.
        it = shocking.begin();
    }
}

void ElectricTrap::Finish() {
    isExploding = false;
    OnExploded.Invoke();
    // Shown again before the release, so that the trap's next life does not start with a hidden
    // graphic.
    if (engine::GameObject* g = graphicGO.Get()) g->SetActive(true);
    GoBack();
}

ENGINE_REGISTER(Trap) {
    using T = Trap;
    // Only set-up values and the two events are registered; the flags, routine handles and
    // collider buffer are run-time state and stay out.
    type.Name("Trap")
        .Base<engine::Component>()
        .Field("mesh", &T::mesh, "the body that grows when the trap is placed")
        .Field("releaseAfter", &T::releaseAfter, "seconds an untriggered trap lies after deploying")
        .Field("detectionRadius", &T::detectionRadius, "trigger radius")
        .Field("detectionFrequency", &T::detectionFrequency, "seconds between trigger checks")
        .Field("targetLayerMask", &T::targetLayerMask, "physics layers of the trigger check and the burst")
        .Field("explodingDuration", &T::explodingDuration, "seconds from the trigger to the burst")
        .Field("addedExplosionSizeSF", &T::addedExplosionSizeSF, "added to the weapon data's Size for the burst radius")
        .Field("LandMineSpawnSFX", &T::LandMineSpawnSFX, "sound as the trap is placed")
        .Event("OnIntialized", &T::OnIntialized)
        .Event("OnExploded", &T::OnExploded);
}

ENGINE_REGISTER(ExplosiveTrap) {
    using T = ExplosiveTrap;
    type.Name("ExplosiveTrap")
        .Base<Trap>()
        .Field("damageSF", &T::damageSF, "damage, added to the data's Damage")
        .Field("explosionVFXID", &T::explosionVFXID, "id of the global pool of its burst effect")
        .Field("explosionVFXSizeRatio", &T::explosionVFXSizeRatio, "effect scale per unit of burst radius")
        .Field("explosionVFXSizeRange", &T::explosionVFXSizeRange, "bounds of the effect scale");
}

ENGINE_REGISTER(ElectricTrap) {
    using T = ElectricTrap;
    // electricSpawner and ShockedEnemiesCount are left out: SetTrapSpawner fills the first, and
    // OnEnable resets the second for each life.
    type.Name("ElectricTrap")
        .Base<Trap>()
        .Field("damageSF", &T::damageSF, "damage, added to the data's Damage")
        .Field("electricShockDurationSF", &T::electricShockDurationSF, "shock seconds, added to the data's Duration")
        .Field("graphicGO", &T::graphicGO, "the visible trap, hidden while its shocks last")
        .Field("shakeRotZRange", &T::shakeRotZRange, "tilt angles of a shocked enemy, degrees")
        .Field("explosionVFXSizeRatio", &T::explosionVFXSizeRatio, "effect scale per unit of burst radius")
        .Field("explosionVFXSizeRange", &T::explosionVFXSizeRange, "bounds of the effect scale");
}

ENGINE_REGISTER(NorvoKit::DynamicPool<Trap>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Trap"); }

/*
 * Throws new enemies out of a breeder as its health falls step by step, and hands its surviving
 * children to the wave when it dies. GotHit decides whether a hit has crossed the next step,
 * ThrowOne takes an enemy from the wave director's pool, and DroppingEnemy flies it along an arc
 * before navigation takes over. Start fills the number of throws, and a revival refills it for a
 * pooled breeder. The children stay in spawnedEnemies, from which each one's death removes it.
 */
#include "level/enemies/EnemySpawner.h"

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/tween/MotionEquations.h"
#include "level/enemies/Enemy.h"
#include "level/modes/EnemiesHandler.h"
#include "level/run/LevelManager.h"

namespace {
// Packs the index above the generation: index 5 with generation 2 gives 0x0000000500000002. An id
// that reuses an index with a new generation therefore gets a different key.
uint64_t Key(engine::ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; }

// Gives 0 when the enemy, its motor or its agent is missing, so spacing then counts the other body
// alone.
float AgentRadius(Enemy* enemy) {
    NorvoKit::NavCharacterMotor* motor = enemy ? enemy->GetMotor() : nullptr;
    engine::NavMeshAgent* agent = motor ? motor->Agent() : nullptr;
    return agent ? agent->radius : 0.0f;
}
}  // namespace

int EnemySpawner::SpawnsForStep() const {
    if (healthSpawnPercentage <= 0) return 0;
    return engine::Mathf::RoundHalfEven(100.0f / healthSpawnPercentage);
}

void EnemySpawner::Start() {
    remainingSpawns = SpawnsForStep();
    // Without a motor or agent the breeder's radius keeps its initial value.
    if (auto* motor = GetGameObject()->GetComponent<NorvoKit::NavCharacterMotor>())
        if (engine::NavMeshAgent* agent = motor->Agent()) myRadius = agent->radius;
    playerMotor = LevelManager::PlayerMotor();
}

void EnemySpawner::OnEnable() {
    // A health assigned by a designer wins; otherwise the breeder listens to the one on its own
    // object.
    if (!healthyTarget.Get()) healthyTarget = GetGameObject()->GetComponent<::HealthyTarget>();
    ::HealthyTarget* health = healthyTarget.Get();
    if (!health) {
        engine::Log::Error("EnemySpawner on " + GetGameObject()->Name() + ": no health to listen to; it never breeds.");
        return;
    }
    health->OnHit.AddListener(this, &EnemySpawner::GotHit);
    health->OnDeathSelf.AddListener(this, &EnemySpawner::OnDeath);
    health->OnRevive.AddListener(this, &EnemySpawner::OnRevive);
    // Kept apart from healthyTarget so that OnDisable unsubscribes from the very health used here.
    listenedHealth_ = health;
}

void EnemySpawner::OnDisable() {
    if (::HealthyTarget* health = listenedHealth_.Get()) {
        health->OnHit.RemoveListener(this, &EnemySpawner::GotHit);
        health->OnDeathSelf.RemoveListener(this, &EnemySpawner::OnDeath);
        health->OnRevive.RemoveListener(this, &EnemySpawner::OnRevive);
    }
    listenedHealth_ = nullptr;
    // The first hit after a re-enable sets the threshold to 100 minus the step again; the number
    // of throws left is not refilled.
    initialized = false;
}

float EnemySpawner::GetHealthPercentage() const {
    const ::HealthyTarget* health = healthyTarget.Get();
    return health ? health->GetCurHealthNormalized() * 100.0f : 0.0f;
}

void EnemySpawner::GotHit(float) {
    ::HealthyTarget* health = healthyTarget.Get();
    // The killing hit throws nobody; OnDeath deals with the children already out.
    if (!health || health->GetCurHealth() <= 0) return;
    if (!initialized) {
        initialized = true;
        curSpawnPercentage = 100 - healthSpawnPercentage;
    }
    if (remainingSpawns <= 0) return;
    const float h = GetHealthPercentage();
    // With a step of 25 the first threshold is 75: a hit down to 80 does nothing, and one down to
    // 40 makes a single throw and moves the threshold to 15.
    if (h > curSpawnPercentage) return;
    // The next step is measured from the health at this throw, so one hit that crosses several
    // steps makes one throw.
    --remainingSpawns;
    // May fall below zero, for example to -5 after a throw at 20 percent. A living breeder cannot
    // get that low, so no further throw follows even if some are left.
    curSpawnPercentage = h - healthSpawnPercentage;

    if (engine::ParticleSystem* vfx = spawnVFX.Get()) vfx->Play();
    if (spawnSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(spawnSFX);

    EnemiesHandler* director = EnemiesHandler::BaseInstance.Get();
    if (!director) {
        engine::Log::Error("EnemySpawner on " + GetGameObject()->Name() +
                           ": the level has no wave director to take thrown enemies from.");
        return;
    }
    // One throw costs one of the remaining spawns however many enemies it releases.
    for (int i = 0; i < spawnCount; ++i) ThrowOne(director);
}

void EnemySpawner::ThrowOne(EnemiesHandler* director) {
    Enemy* enemy = director->SpawnForeignerEnemy(enemyPoolIndex);
    // The director may have no enemy to give; the loop in GotHit still tries the rest of the
    // throw.
    if (!enemy) return;
    enemyRadius = AgentRadius(enemy);
    // Centre distance at which the two bodies just touch. Radii of 0.5 and 1 with a spawnRadius of
    // 2 put the probe 3.5 units from the breeder.
    spawnDistance = enemyRadius + myRadius;
    if (NorvoKit::NavCharacterMotor* motor = enemy->GetMotor()) {
        motor->StopChasing();
        // The flight sets the position directly, and an enabled agent would pull the body back to
        // the navigation mesh. DroppingEnemy enables it again on landing.
        if (engine::NavMeshAgent* agent = motor->Agent()) agent->SetEnabled(false);
    }
    engine::Vector2 circle = engine::Random::InsideUnitCircle().Normalized();
    const engine::Vector3 self = GetTransform()->Position();
    // The random circle lies flat: its y becomes the world's z, so the direction has no height.
    const engine::Vector3 probe = self + engine::Vector3(circle.x, 0, circle.y) * (spawnDistance + spawnRadius);
    engine::NavHit hit;
    // Moves the landing onto nearby walkable ground. If none is found within the search distance,
    // the raw point is used.
    const engine::Vector3 landing =
        engine::Navigation::SamplePosition(probe, kLandingSearch, kInnerAreaMask, hit) ? hit.position : probe;
    StartRoutine(DroppingEnemy(landing, enemy, throwForce, spawnYOffset));

    spawnedEnemies.emplace_back(enemy);
    if (::HealthyTarget* childHealth = enemy->GetHealthyTarget()) {
        const uint64_t key = Key(childHealth->Id());
        // A pooled child can be thrown more than once with the same health. Without this check
        // RemoveEnemy would be subscribed again each time.
        if (!listenedChildren_.contains(key)) {
            childHealth->OnDeathSelf.AddListener(this, &EnemySpawner::RemoveEnemy);
            listenedChildren_.emplace(key, childHealth);
        }
    }
}

// Flies the enemy along a quadratic curve fixed at the start, so a breeder that walks on does not
// bend it. The curve rises only halfway towards its control point: from height 1 to 0 with a force
// of 4 the control is at 4.5, and at half time the enemy is at 2.5.
engine::Routine EnemySpawner::DroppingEnemy(engine::Vector3 landingPoint, engine::Handle<Enemy> enemy, float force,
                                            float yOffset) {
    const engine::Vector3 start = GetTransform()->Position() + engine::Vector3(0, yOffset, 0);
    const engine::Vector3 control = (start + landingPoint) * 0.5f + engine::Vector3(0, force, 0);
    if (Enemy* e = enemy.Get()) e->GetTransform()->SetPosition(start);
    const double begin = engine::Time::TimeAsDouble();
    for (double elapsed = 0; elapsed < kThrowDuration; elapsed = engine::Time::TimeAsDouble() - begin) {
        Enemy* e = enemy.Get();
        // The handle is resolved again after each frame, because the enemy may be destroyed in
        // flight.
        if (!e) co_return;
        e->GetTransform()->SetPosition(NorvoKit::QBezier::GetPointOnQuadraticCurve(
            static_cast<float>(elapsed / kThrowDuration), start, control, landingPoint));
        co_await engine::NextFrame{};
    }
    Enemy* e = enemy.Get();
    if (!e) co_return;
    // The loop ends without drawing the last point, so the enemy is set on it exactly before its
    // agent wakes there.
    e->GetTransform()->SetPosition(landingPoint);
    if (NorvoKit::NavCharacterMotor* motor = e->GetMotor()) {
        if (engine::NavMeshAgent* agent = motor->Agent()) agent->SetEnabled(true);
        // Comes after the agent is enabled, since an agent that is off cannot follow a path.
        if (NorvoKit::PlayerMotor* hero = playerMotor.Get()) motor->ChaseTarget(hero->GetTransform());
    }
}

// Hands the children over under the same pool index they were taken from. The list is not cleared
// here; OnRevive does that.
void EnemySpawner::OnDeath(::HealthyTarget*) {
    EnemiesHandler* director = EnemiesHandler::BaseInstance.Get();
    if (!director) return;
    // A copy: joining the wave may raise events whose listeners reach back here.
    std::vector<engine::Handle<Enemy>> children = spawnedEnemies;
    for (const engine::Handle<Enemy>& child : children)
        if (Enemy* enemy = child.Get()) director->RegisterForeignEnemy(enemy, enemyPoolIndex);
}

// Removes the dead child and also handles whose enemy is gone. With a null health only those empty
// handles are dropped.
void EnemySpawner::RemoveEnemy(::HealthyTarget* health) {
    Enemy* dead = health ? health->myEnemy.Get() : nullptr;
    std::erase_if(spawnedEnemies, [dead](const engine::Handle<Enemy>& e) { return !e.Get() || e.Get() == dead; });
}

// A breeder taken again from its pool starts over: its old children belong to the wave they
// joined at its death (or are dead), and its throws count from the full number again.
void EnemySpawner::OnRevive() {
    remainingSpawns = SpawnsForStep();
    // listenedChildren_ is kept, because the subscriptions on the pooled children's healths are
    // still in place.
    spawnedEnemies.clear();
    initialized = false;
}

ENGINE_REGISTER(EnemySpawner) {
    using S = EnemySpawner;
    // healthSpawnPercentage sets both the gap between throws and, through SpawnsForStep, their
    // number, so changing it alters the two together.
    type.Name("EnemySpawner")
        .Base<engine::Component>()
        .Field("healthyTarget", &S::healthyTarget, "the breeder's health (its own when empty)")
        .Field("enemyPoolIndex", &S::enemyPoolIndex, "index of the wave director's pool the thrown enemies come from")
        .Field("healthSpawnPercentage", &S::healthSpawnPercentage, "health step, in percent of maximum, between throws")
        .Field("spawnCount", &S::spawnCount, "enemies per throw")
        .Field("throwForce", &S::throwForce, "height of the throw's arc above its midpoint")
        .Field("spawnYOffset", &S::spawnYOffset, "height above the breeder where a throw starts")
        .Field("spawnRadius", &S::spawnRadius, "gap added between the breeder and a landing point")
        .Field("spawnVFX", &S::spawnVFX, "optional effect played at each throw")
        .Field("spawnSFX", &S::spawnSFX, "sound played at each throw")
        .Method("GotHit", &S::GotHit);
}

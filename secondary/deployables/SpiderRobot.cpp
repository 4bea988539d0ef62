/*
 * Sends out a robot that follows the hero, chases the nearest enemy in range and leaps onto it to
 * explode. The spawner takes it from a pool, sets it down near the hero and keeps one out at a
 * time until OnExploded reports its end. The robot unfolds, follows, chases and leaps in that
 * order; isDeploying, isFollowPlayer, targetEnemy and isJumpingOnTarget decide which of Update and
 * FixedUpdate acts. Losing the target before the leap returns it to following, while the blast
 * deactivates it and OnDisable hands it back to the pool. The animator only reacts to the robot's
 * events.
 */
#include "secondary/deployables/SpiderRobot.h"

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/pools/GlobalPools.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

namespace {
// The names of the calls repeated by name, built once: a name past the short-string size would
// otherwise be allocated at every call.
const std::string kFindNearestEnemy = "FindNearestEnemy";
}  // namespace

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

void SpiderRobotSpawner::Awake() {
    SecondaryWeapon::Awake();
    spiderRobotsPool.Initialize();
}

// With no hero at this point playerTransform stays empty, and SpawnRobot then returns before it
// takes anything from the pool.
void SpiderRobotSpawner::OnInitialize() {
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor()) playerTransform = hero->GetTransform();
}

void SpiderRobotSpawner::OnActivate() {
    Hold();
    SpawnRobot();
}

// Looks for walkable ground two units from the hero; the direction's y runs along world z. A hero
// at (10, 0, 5) with direction (1, 0) gives a search around (12, 0, 5). When nothing is found
// within the search distance the hero's own position is used.
Vector3 SpiderRobotSpawner::PlacementFor(Vector3 hero, Vector2 direction) {
    const Vector3 sought(hero.x + 2 * direction.x, 2 * hero.y, hero.z + 2 * direction.y);
    engine::NavHit hit;
    if (engine::Navigation::SamplePosition(sought, kPlacementSearchDistance, kPlacementAreaMask, hit)) return hit.position;
    return hero;
}

void SpiderRobotSpawner::SpawnRobot() {
    if (isSpiderAlive) {
        shouldSpawn = true;
        return;
    }
    engine::Transform* hero = playerTransform.Get();
    if (!hero) return;
    Vector2 direction = engine::Random::InsideUnitCircle().Normalized();
    // A normalised vector has length 1, or 0 when the random point fell on the centre, so 0.5
    // separates the two cases and the zero one gets a fixed direction.
    if (direction.SqrMagnitude() < 0.5f) direction = Vector2(1, 0);
    const Vector3 heroPos = hero->Position();
    const Vector3 at = PlacementFor(heroPos, direction);
    engine::Handle<SpiderRobot> unit = spiderRobotsPool.RequestUnit(nullptr, false, false);
    SpiderRobot* robot = unit.Get();
    if (!robot) return;
    spawnedSpider = unit;
    // The robot faces away from the hero, with height dropped so that it stands level. If
    // placement fell back to the hero's own position this vector is zero and gives no facing, so
    // the random direction replaces it.
    Vector3 away(at.x - heroPos.x, 0, at.z - heroPos.z);
    if (away.SqrMagnitude() < 1e-6f) away = Vector3(direction.x, 0, direction.y);
    // Placed before it wakes, so its agent starts where it stands.
    robot->GetTransform()->SetPositionAndRotation(at, engine::Quaternion::LookRotation(away.Normalized(), Vector3::Up()));
    robot->GetGameObject()->SetActive(true);
    if (engine::NavMeshAgent* agent = robot->GetComponent<engine::NavMeshAgent>()) agent->Warp(at);
    // Added for each outing and removed in OnRobotExploded; a pooled robot would otherwise gather
    // one more listener every time it is reused.
    robot->OnExploded.AddListener(this, &SpiderRobotSpawner::OnRobotExploded);
    isSpiderAlive = true;
}

// Runs at the end of SpiderRobot::Explode, when the robot is already inactive. The alive flag is
// cleared before Release, so an activation that follows from it can spawn again. Release answers
// the Hold made in OnActivate and is skipped when the hero is missing or dead.
void SpiderRobotSpawner::OnRobotExploded() {
    if (SpiderRobot* robot = spawnedSpider.Get()) robot->OnExploded.RemoveListener(this, &SpiderRobotSpawner::OnRobotExploded);
    isSpiderAlive = false;
    NorvoKit::Healthy* hero = GetPlayerHealthy();
    if (hero && !hero->IsDead()) Release();
}

// Called from the robot's OnDisable, so whatever deactivates a robot also gives it back.
void SpiderRobotSpawner::ReleaseUnit(SpiderRobot* robot) { spiderRobotsPool.ReleaseUnit(engine::Handle<SpiderRobot>(robot), true); }

void SpiderRobot::Awake() {
    motor = engine::Handle<NorvoKit::NavCharacterMotor>(GetComponent<NorvoKit::NavCharacterMotor>());
    spawner = engine::Handle<SpiderRobotSpawner>(engine::World::Current()->FindObjectOfType<SpiderRobotSpawner>(true));
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor()) playerTransform = hero->GetTransform();
    // Kept once, before Deploying first shrinks the mesh; read later, it could be a half-grown
    // scale.
    if (engine::Transform* m = mesh.Get()) meshScale_ = m->LocalScale();
}

void SpiderRobot::OnEnable() {
    // Leap switches the agent off, so a robot coming back from the pool needs it on again before
    // it can walk.
    if (engine::NavMeshAgent* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(true);
    if (deployOnStart) {
        if (deployingEnum.IsValid()) StopRoutine(deployingEnum);
        deployingEnum = StartRoutine(Deploying());
    } else {
        StartSearching();
    }
    if (SpiderRobotSpawnSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(SpiderRobotSpawnSFX, false);
    OnIntialized.Invoke();
}

// Clears everything one outing leaves behind, because the same object serves the next one. The
// listeners go before targetEnemy is reset, since they are removed through that handle, and the
// return to the pool comes last, once the state is clean.
void SpiderRobot::OnDisable() {
    CancelInvoke();
    StopListeningToTarget();
    targetEnemy.Reset();
    deployingEnum = jumpingEnum = {};
    isDeploying = isJumpingOnTarget = isFollowPlayer = false;
    if (SpiderRobotSpawner* s = spawner.Get()) s->ReleaseUnit(this);
}

// Grows the mesh from nothing to full size over kDeployDuration, then waits the same time again,
// so following starts after about twice that duration. isDeploying keeps FixedUpdate idle
// meanwhile.
engine::Routine SpiderRobot::Deploying() {
    isDeploying = true;
    const float start = engine::Time::TimeSinceStart();
    while (engine::Time::TimeSinceStart() < start + kDeployDuration) {
        if (engine::Transform* m = mesh.Get())
            m->SetLocalScale(meshScale_ * Mathf::Clamp01((engine::Time::TimeSinceStart() - start) / kDeployDuration));
        co_await engine::NextFrame{};
    }
    // The loop can end on a frame where the fraction was still below 1, so the full scale is set
    // once more.
    if (engine::Transform* m = mesh.Get()) m->SetLocalScale(meshScale_);
    co_await engine::WaitForSeconds(kDeployDuration);
    deployingEnum = {};
    isDeploying = false;
    StartSearching();
}

// The entry to following, used after unfolding, on enabling without it, and after a target is
// lost. The search is cancelled before it is started so that one repetition runs at a time, and
// its zero delay means the first look does not wait for an interval.
void SpiderRobot::StartSearching() {
    isFollowPlayer = true;
    engine::NavMeshAgent* agent = GetComponent<engine::NavMeshAgent>();
    if (agent) agent->speed = playerFollowSpeed;
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->ChaseTarget(playerTransform.Get());
    if (agent) agent->stoppingDistance = playerStoppingDistance;
    OnFollowPlayer.Invoke();
    CancelInvoke(kFindNearestEnemy);
    InvokeRepeating(kFindNearestEnemy, 0, kSearchInterval);
}

// Keeps the robot near the hero with two thresholds, so it does not stop and start at the
// boundary. With playerStoppingDistance 3 it halts once less than 3 units of path remain and sets
// off again when the hero is more than 3.5 away, height ignored.
void SpiderRobot::Update() {
    if (!isFollowPlayer) return;
    NorvoKit::NavCharacterMotor* m = motor.Get();
    engine::NavMeshAgent* agent = m ? m->Agent() : nullptr;
    engine::Transform* hero = playerTransform.Get();
    if (!agent || !hero) return;
    if (m->IsChasing()) {
        // While a path is still being computed the remaining distance does not yet describe it, so
        // the check waits.
        if (!agent->PathPending() && agent->RemainingDistance() < playerStoppingDistance) m->Stop(true);
        return;
    }
    // Standing still: the hero walking away beyond the margin sets it off again.
    const Vector3 d = hero->Position() - GetTransform()->Position();
    if (Vector3(d.x, 0, d.z).Magnitude() > playerStoppingDistance + 0.5f) m->ChaseTarget(hero);
}

void SpiderRobot::FindNearestEnemy() {
    SecondaryWeaponMeterScope scope;
    // Looks at the front of the list alone, so it depends on the tracker keeping the nearest enemy
    // first. Distances are compared squared: a sqrSearchRange of 100 reaches 10 units. When the
    // front one is too far, the repeating call tries again later.
    const auto& units = EnemiesTracker::SpawnedUnits();
    if (units.empty()) return;
    Enemy* nearest = units.front().Get();
    if (!nearest || EnemiesTracker::SqrDistanceOf(nearest) > sqrSearchRange) return;
    // From here Update must not steer toward the hero or stop the motor, as the chase uses the
    // same one.
    isFollowPlayer = false;
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (m)
        if (engine::NavMeshAgent* agent = m->Agent()) agent->speed = m->movementSpeed;
    // Ends the repetition before a target is taken; another pass would overwrite the listener ids
    // below and leave the first pair attached.
    CancelInvoke(kFindNearestEnemy);
    targetEnemy = engine::Handle<Enemy>(nearest);
    despawnListener_ = nearest->OnDespawn.AddListener(this, &SpiderRobot::OnTargetLost);
    unregisterListener_ = nearest->OnUnregister.AddListener(this, &SpiderRobot::OnTargetLost);
    nearest->SetInvokeUnregisterEvent(true);
    if (m) m->ChaseTarget(nearest->GetTransform());
    OnTargetFound.Invoke();
}

// An id of 0 means no listener, so calling this twice does no harm. If the enemy no longer exists
// only the ids are cleared.
void SpiderRobot::StopListeningToTarget() {
    if (Enemy* enemy = targetEnemy.Get()) {
        if (despawnListener_) enemy->OnDespawn.RemoveListener(despawnListener_);
        if (unregisterListener_) enemy->OnUnregister.RemoveListener(unregisterListener_);
    }
    despawnListener_ = unregisterListener_ = 0;
}

// Either event of the target leads here. Both listeners are removed at once, so the second event
// cannot restart the search again, and this happens before the reset because it needs targetEnemy.
void SpiderRobot::OnTargetLost() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Stop(true);
    if (Enemy* enemy = targetEnemy.Get()) {
        StopListeningToTarget();
        enemy->SetInvokeUnregisterEvent(false);
    }
    targetEnemy.Reset();
    StartSearching();
}

// Starts the leap once the target is close enough, measured in full 3D and squared: a
// sqrStoppingDistance of 4 means 2 units.
void SpiderRobot::FixedUpdate() {
    if (isDeploying || isJumpingOnTarget) return;
    Enemy* target = targetEnemy.Get();
    if (!target) return;
    NorvoKit::NavCharacterMotor* m = motor.Get();
    engine::NavMeshAgent* agent = m ? m->Agent() : nullptr;
    if (agent && agent->PathPending()) return;
    const Vector3 d = target->GetTransform()->Position() - GetTransform()->Position();
    if (d.SqrMagnitude() >= sqrStoppingDistance) return;
    // From here the leap is committed: a target that dies or despawns no longer calls
    // OnTargetLost, and the robot still finishes its jump and explodes.
    StopListeningToTarget();
    isJumpingOnTarget = true;
    if (m) {
        m->Stop(true);
        m->StopChasing();
    }
    Leap();
}

void SpiderRobot::Leap() {
    // An enabled agent would keep placing the robot on the navigation mesh and fight the positions
    // Jumping writes.
    if (engine::NavMeshAgent* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
    if (jumpingEnum.IsValid()) StopRoutine(jumpingEnum);
    jumpingEnum = StartRoutine(Jumping());
    OnJumped.Invoke();
}

// Moves in a straight line from the take-off point to where the target is now, read anew each
// frame. With a jumpDuration of 0.5, the robot is a quarter of the way after 0.125 seconds. If the
// target vanishes, its last seen position remains the goal. A duration of zero skips the loop, and
// with it the division.
engine::Routine SpiderRobot::Jumping() {
    const float start = engine::Time::TimeSinceStart();
    const Vector3 from = GetTransform()->Position();
    Vector3 to = from;
    while (engine::Time::TimeSinceStart() - start < jumpDuration) {
        if (Enemy* e = targetEnemy.Get()) to = e->GetTransform()->Position();
        GetTransform()->SetPosition(from + (to - from) * Mathf::Clamp01((engine::Time::TimeSinceStart() - start) / jumpDuration));
        co_await engine::NextFrame{};
    }
    // The state is cleared before Explode, which deactivates the robot and puts it back in the
    // pool.
    jumpingEnum = {};
    isJumpingOnTarget = false;
    targetEnemy.Reset();
    SecondaryWeaponMeterScope scope;
    Explode();
}

float SpiderRobot::ExplosionSize() const {
    NorvoKit::ScriptableFloat* own = explosionSizeSF.Get();
    SpiderRobotSpawner* s = spawner.Get();
    SecondaryWeaponData* data = s ? s->GetWeaponData() : nullptr;
    return (own ? own->GetValue() : 0.0f) + (data ? SecondaryWeaponData::ValueOf(data->GetSize()) : 0.0f);
}

// Each part is truncated before adding, so 10.6 and 5.7 give 15, not 16. A missing part counts as
// zero.
int SpiderRobot::Damage() const {
    NorvoKit::ScriptableFloat* own = damageSF.Get();
    SpiderRobotSpawner* s = spawner.Get();
    SecondaryWeaponData* data = s ? s->GetWeaponData() : nullptr;
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(data ? SecondaryWeaponData::ValueOf(data->GetDamage()) : 0.0f);
}

void SpiderRobot::Explode() {
    const Vector3 at = GetTransform()->Position();
    const float size = ExplosionSize();
    if (GlobalPools* pools = GlobalPools::Instance.Get(); pools && !explosionVFXID.empty()) {
        // An id without a pool just means no effect is shown; the damage below is still dealt.
        const auto& dic = pools->sceneObjectPool.poolsDic;
        if (dic.find(explosionVFXID) != dic.end())
            if (engine::GameObject* vfx = pools->RequestSceneObjectUnit(explosionVFXID).Get()) {
                // With a ratio of 0.25 and bounds of 0.5 to 2, a radius of 4 gives scale 1, while
                // a radius of 10 gives 2.5 and is held at 2.
                const float s = Mathf::Clamp(size * explosionVFXSizeRatio, explosionVFXSizeRange.Min, explosionVFXSizeRange.Max);
                vfx->GetTransform()->SetPositionAndRotation(at, engine::Quaternion::Identity());
                vfx->GetTransform()->SetLocalScale(Vector3(s, s, s));
            }
    }
    // The results go into a fixed array, so at most kMaxColliders colliders are handled in one
    // blast.
    const int found = engine::Physics::OverlapSphere(at, size, explosionAffectedColliders.data(), kMaxColliders, targetLayerMask);
    const int damage = Damage();
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = explosionAffectedColliders[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy || !enemy->IsTargetable()) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            {
                SecondaryWeaponMeterDamage metered;
                health->TakeDamage(damage, false, false);
            }
        }
    }
    // Deactivating comes before OnExploded, so OnDisable has already returned the robot to the
    // pool when the spawner hears of it and may request the next one.
    GetGameObject()->SetActive(false);
    if (CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(0.15f);
    OnExploded.Invoke();
}

void SpiderRobotAnimator::OnEnable() {
    NavCharacterMotorAnimator::OnEnable();
    if (SpiderRobot* robot = spiderMotor.Get()) {
        robot->OnJumped.AddListener(this, &SpiderRobotAnimator::OnJumped);
        robot->OnFollowPlayer.AddListener(this, &SpiderRobotAnimator::OnFollowPlayer);
        robot->OnTargetFound.AddListener(this, &SpiderRobotAnimator::OnTargetFound);
    }
}

// Mirrors OnEnable listener for listener; one left behind would fire twice after the next
// enabling.
void SpiderRobotAnimator::OnDisable() {
    NavCharacterMotorAnimator::OnDisable();
    if (SpiderRobot* robot = spiderMotor.Get()) {
        robot->OnJumped.RemoveListener(this, &SpiderRobotAnimator::OnJumped);
        robot->OnFollowPlayer.RemoveListener(this, &SpiderRobotAnimator::OnFollowPlayer);
        robot->OnTargetFound.RemoveListener(this, &SpiderRobotAnimator::OnTargetFound);
    }
}

void SpiderRobotAnimator::OnJumped() {
    if (engine::Animator* a = GetAnimator()) a->SetTrigger(kJumpHash);
}

// Raised whenever following begins, including after a lost target, so it also undoes the speed set
// by OnTargetFound.
void SpiderRobotAnimator::OnFollowPlayer() { SetMovementSpeed(playerFollowMoveAnimationSpeed); }

void SpiderRobotAnimator::OnTargetFound() { SetMovementSpeed(moveAnimationSpeed); }

ENGINE_REGISTER(SpiderRobotSpawner) {
    using T = SpiderRobotSpawner;
    type.Name("SpiderRobotSpawner")
        .Base<SecondaryWeapon>()
        .Field("spiderRobotsPool", &T::spiderRobotsPool, "the robots");
}

// FindNearestEnemy is registered as a method because InvokeRepeating finds it by name; that name
// and kFindNearestEnemy have to change together.
ENGINE_REGISTER(SpiderRobot) {
    using T = SpiderRobot;
    type.Name("SpiderRobot")
        .Base<engine::Component>()
        .Field("deployOnStart", &T::deployOnStart, "unfold before following the hero")
        .Field("mesh", &T::mesh, "the body that grows as the robot unfolds")
        .Field("sqrSearchRange", &T::sqrSearchRange, "squared distance from the hero within which an enemy is chased")
        .Field("targetLayerMask", &T::targetLayerMask, "physics layers of the blast")
        .Field("playerFollowSpeed", &T::playerFollowSpeed, "agent speed while following the hero")
        .Field("sqrStoppingDistance", &T::sqrStoppingDistance, "squared distance to the target at which the robot leaps")
        .Field("playerStoppingDistance", &T::playerStoppingDistance, "agent stopping distance while following the hero")
        .Field("jumpDuration", &T::jumpDuration, "seconds of the leap")
        .Field("damageSF", &T::damageSF, "damage, added to the data's Damage")
        .Field("explosionSizeSF", &T::explosionSizeSF, "blast radius, added to the data's Size")
        .Field("explosionVFXID", &T::explosionVFXID, "id of the global pool of its blast effect")
        .Field("explosionVFXSizeRatio", &T::explosionVFXSizeRatio, "effect scale per unit of blast radius")
        .Field("explosionVFXSizeRange", &T::explosionVFXSizeRange, "bounds of the effect scale")
        .Field("SpiderRobotSpawnSFX", &T::SpiderRobotSpawnSFX, "sound as the robot comes out")
        .Event("OnTargetFound", &T::OnTargetFound)
        .Event("OnFollowPlayer", &T::OnFollowPlayer)
        .Event("OnIntialized", &T::OnIntialized)
        .Event("OnExploded", &T::OnExploded)
        .Event("OnJumped", &T::OnJumped)
        .Method("FindNearestEnemy", &T::FindNearestEnemy);
}

ENGINE_REGISTER(SpiderRobotAnimator) {
    using T = SpiderRobotAnimator;
    type.Name("SpiderRobotAnimator")
        .Base<NorvoKit::NavCharacterMotorAnimator>()
        .Field("spiderMotor", &T::spiderMotor, "its robot")
        .Field("playerFollowMoveAnimationSpeed", &T::playerFollowMoveAnimationSpeed, "walk speed of the animation while following the hero");
}

// Each instantiation of the pool template is a type of its own, so the one for SpiderRobot gets
// its own registration.
ENGINE_REGISTER(NorvoKit::DynamicPool<SpiderRobot>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.SpiderRobot"); }

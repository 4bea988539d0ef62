/*
 * Summoning is written once, as templates over the component, because the attack listener and the
 * scene-called spawner carry the same fields without a common base that holds them. A summon goes
 * through Summon for the count and the cap, then through SummonOne for the place, the director's
 * spawn and the facing. With tracking on, curSpawns and spawnedEnemies live on the summoner and
 * change together: Summon adds to them, a death takes away through ForgetSummon, and OnDestroy
 * clears both. The attack kind needs Start to have run before its first strike, since the trigger
 * hash is computed there.
 */
#include "level/enemies/attacks/SpawnerAttacks.h"

#include <algorithm>

#include "combat/health/HealthyTarget.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "level/enemies/Enemy.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/run/LevelManager.h"

namespace {

// One summoned enemy from the timed director at the summoner's next spawn point, turned to face
// the hero across the ground. A summoner with no spawn points uses its own position.
template <class S>
Enemy* SummonOne(S& s) {
    TimedEnemiesManager* director = TimedEnemiesManager::Instance.Get();
    if (!director) {
        engine::Log::Error(s.TypeName() + " on \"" + s.GetGameObject()->Name() +
                           "\": no timed director in the scene; nothing was summoned.");
        return nullptr;
    }
    engine::Vector3 at = s.GetTransform()->Position();
    if (!s.spawnPoints.empty()) {
        // The clamp keeps the index inside the list whatever value it held, and the modulo below
        // wraps the turn: with 3 points, 2 is followed by (2 + 1) % 3 = 0. A point whose handle is
        // empty still uses up its turn, and that enemy comes out at the summoner's own position.
        s.curSpawnPointIndex = std::clamp(s.curSpawnPointIndex, 0, static_cast<int>(s.spawnPoints.size()) - 1);
        if (engine::Transform* point = s.spawnPoints[static_cast<size_t>(s.curSpawnPointIndex)].Get())
            at = point->Position();
        s.curSpawnPointIndex = (s.curSpawnPointIndex + 1) % static_cast<int>(s.spawnPoints.size());
    }
    Enemy* enemy = director->Spawn(s.enemyPoolId, at);
    if (!enemy) return nullptr;
    // The hero cached in Start is preferred, and the level's player motor stands in when that
    // handle is empty. With neither, the enemy keeps the rotation it was spawned with.
    engine::Transform* hero = s.player.Get() ? s.player->GetTransform() : nullptr;
    if (!hero)
        if (NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor()) hero = motor->GetTransform();
    if (hero) {
        engine::Vector3 to = hero->Position() - s.GetTransform()->Position();
        to.y = 0;
        // A hero straight above or below the summoner leaves almost no direction once the height
        // is dropped, and a look rotation needs one.
        if (to.SqrMagnitude() > 1e-8f) enemy->GetTransform()->SetRotation(engine::Quaternion::LookRotation(to));
    }
    return enemy;
}

// A roll of spawnCount, each summoned; tracked summons stop at the cap and are followed to
// their deaths.
template <class S>
void Summon(S& s) {
    // Halves go to the even neighbour: a roll of 2.5 summons 2, a roll of 3.5 summons 4. A roll
    // that rounds to zero summons nothing.
    const int n = engine::Mathf::RoundHalfEven(s.spawnCount.GetRandomValue());
    for (int i = 0; i < n; ++i) {
        if (!s.keepTrackOfSpawns) {
            SummonOne(s);
            continue;
        }
        // Tested before each summon, so the cap can cut a roll short: with a cap of 3, 2 alive and
        // a roll of 4, one enemy comes and the loop ends.
        if (s.curSpawns >= s.maxSpawnCount) break;
        Enemy* enemy = SummonOne(s);
        HealthyTarget* health = enemy ? enemy->GetHealthyTarget() : nullptr;
        // A summon that never came takes no place under the cap.
        if (!health) continue;
        ++s.curSpawns;
        const bool known = std::any_of(s.spawnedEnemies.begin(), s.spawnedEnemies.end(),
                                       [health](const engine::Handle<HealthyTarget>& h) { return h.Get() == health; });
        // One subscription per health: a second listener on the same one would report a single
        // death twice.
        if (!known) {
            s.spawnedEnemies.emplace_back(health);
            health->OnDeathSelf.AddListener(&s, &S::OnEnemyDeath);
        }
    }
}

// Frees the place of one dead summon. A health that is not in the list is ignored, so a repeated
// report cannot lower the count twice. The listener goes together with the entry, so the same
// health can be subscribed afresh if it is summoned again.
template <class S>
void ForgetSummon(S& s, HealthyTarget* health) {
    auto it = std::find_if(s.spawnedEnemies.begin(), s.spawnedEnemies.end(),
                           [health](const engine::Handle<HealthyTarget>& h) { return h.Get() == health; });
    if (it == s.spawnedEnemies.end()) return;
    s.curSpawns = std::max(0, s.curSpawns - 1);
    health->OnDeathSelf.RemoveListener(&s, &S::OnEnemyDeath);
    s.spawnedEnemies.erase(it);
}

template <class S>
void StopTrackingAll(S& s) {
    // Handles whose target is gone give null and are skipped; the others lose their listener so
    // that no later death calls into a destroyed summoner.
    for (engine::Handle<HealthyTarget>& h : s.spawnedEnemies)
        if (HealthyTarget* health = h.Get()) health->OnDeathSelf.RemoveListener(&s, &S::OnEnemyDeath);
    s.spawnedEnemies.clear();
    s.curSpawns = 0;
}

// Strictly greater, so a roll equal to the chance still summons: with 0.3, a roll of 0.3 passes
// and 0.31 misses. A chance of 1 never misses.
bool RollMisses(float chance) { return engine::Random::Value() > chance; }

}  // namespace

// ---- SpawnerAttackBehaviour ----------------------------------------------------------------------

void SpawnerAttackBehaviour::Start() {
    player = engine::Handle<::Player>(LevelManager::Player());
    animatorAttackTrigger = engine::Animator::StringToHash(attackAnimationTrigger);
}

void SpawnerAttackBehaviour::OnDestroy() { StopTracking(); }

void SpawnerAttackBehaviour::Execute() {
    AttackBehaviourListener::Execute();
    // The attack rolls its chance here, once per execution; SpawnEnemy does not roll again at the
    // strike.
    if (RollMisses(spawnChance) || (keepTrackOfSpawns && curSpawns >= maxSpawnCount)) CompleteBehaviour();
}

void SpawnerAttackBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    if (hasAttackAnimation) {
        // Stays off while the summon animation plays; EndAttack turns it back on.
        SetGotHitAnimation(false);
        if (engine::Animator* a = EnemyAnimator()) a->SetTrigger(animatorAttackTrigger);
    } else {
        // No strike event will come: the summon happens with the attack's start.
        if (SmartEnemy* self = OwnEnemy()) self->SetAttackState(false);
        SpawnEnemy();
    }
}

void SpawnerAttackBehaviour::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    SpawnEnemy();
}

void SpawnerAttackBehaviour::EndAttack() {
    AttackBehaviourListener::EndAttack();
    SetGotHitAnimation(true);
}

void SpawnerAttackBehaviour::SpawnEnemy() { Summon(*this); }
void SpawnerAttackBehaviour::OnEnemyDeath(HealthyTarget* health) { ForgetSummon(*this, health); }
void SpawnerAttackBehaviour::StopTracking() { StopTrackingAll(*this); }

// ---- EnemiesSpawnerBehaviour ---------------------------------------------------------------------

void EnemiesSpawnerBehaviour::Start() { player = engine::Handle<::Player>(LevelManager::Player()); }
void EnemiesSpawnerBehaviour::OnDestroy() { StopTracking(); }

void EnemiesSpawnerBehaviour::SpawnEnemy() {
    // The chance is rolled per call because no Execute comes before this kind's summon. A full cap
    // needs no test here, since Summon's loop stops on it by itself.
    if (RollMisses(spawnChance)) return;
    Summon(*this);
}

void EnemiesSpawnerBehaviour::OnEnemyDeath(HealthyTarget* health) { ForgetSummon(*this, health); }
void EnemiesSpawnerBehaviour::StopTracking() { StopTrackingAll(*this); }

// ---- Registration --------------------------------------------------------------------------------

namespace {
// Both kinds must keep these members under the same names, or the instantiation for one of them
// stops compiling. The run-time counters and handles are left out.
template <class T, class R>
void RegisterSummonFields(R& type) {
    type.Field("enemyPoolId", &T::enemyPoolId, "pool id in the timed director of the summoned enemies")
        .Field("spawnCount", &T::spawnCount, "enemies per summon (a roll, rounded half to even)")
        .Field("maxSpawnCount", &T::maxSpawnCount, "cap on live summons when they are tracked")
        .Field("spawnChance", &T::spawnChance, "a summon happens when a roll in [0, 1] is at most this")
        .Field("keepTrackOfSpawns", &T::keepTrackOfSpawns, "count live summons and cap them")
        .Field("spawnPoints", &T::spawnPoints, "where summons come out, in turn (the summoner when empty)")
        .Method("SpawnEnemy", &T::SpawnEnemy);
}
}  // namespace

ENGINE_REGISTER(SpawnerAttackBehaviour) {
    using T = SpawnerAttackBehaviour;
    type.Name("SpawnerAttackBehaviour").Base<AttackBehaviourListener>();
    RegisterSummonFields<T>(type);
    type.Field("hasAttackAnimation", &T::hasAttackAnimation, "summon at the animation's strike; off: at once")
        .Field("attackAnimationTrigger", &T::attackAnimationTrigger, "animator trigger of the summon");
}

ENGINE_REGISTER(EnemiesSpawnerBehaviour) {
    using T = EnemiesSpawnerBehaviour;
    type.Name("EnemiesSpawnerBehaviour").Base<engine::Component>();
    RegisterSummonFields<T>(type);
}

// Summoners: the chance roll, the cap on tracked summons and the places freed by deaths, spawn
// points in turn with the summons facing the hero, the summon without an animation, a boss's
// custom event wired to the scene summoner, and a level with no timed director.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "level/bosses/BossSkills.h"
#include "level/enemies/attacks/SpawnerAttacks.h"
#include "level/modes/TimedEnemiesManager.h"
#include "tests/game/enemies/AttackFixture.h"

namespace enemytest {
namespace {

// The distance is squared, so 400 means a reach of 20 units and covers every summoner placed here.
// The first attack waits 0.1 s, which the tests pass with a 0.2 s run, and the 1 s cooldown keeps
// a second attack out of that run.
constexpr const char* kReach = R"("attacksCount": -1, "sqrAttackDistance": 400, "attackCooldown": 1, "firstAttackDelay": 0.1)";

// The tests share one path: a director that owns the "minion" pool is put in the world, an
// attacker is spawned with a summoning behaviour, and time runs until it strikes. What came is
// then counted through the director's list of spawned units, not the summoner's own. The director
// has to exist before the strike, since the summoner finds its pool by id through it.
class Summoners : public AttackTest {
protected:
    // A timed director with one pool "minion" of a weak enemy, no kinds, no bosses, no budget.
    TimedEnemiesManager* AddDirector() {
        // The pool holds a single inactive minion, and its flexible size lets it serve the three
        // that some tests ask for.
        rt.WriteResource("Test/Director.template.json", R"({"root": {"name": "Director", "components": [
            {"type": "NorvoKit.Timer"},
            {"type": "TimedEnemiesManager", "enemyPools": ["Pool_minion"], "timer": "", "deadReleaseDelay": 0.2}],
          "children": [{"name": "Pool_minion", "components": [{"type": "EnemyPool", "id": "minion",
              "pool": {"pool": ["Pool_minion/minion"], "poolHolder": "Pool_minion", "flexibleSize": true}}],
            "children": [{"name": "minion", "active": false, "components": [
              {"type": "Engine.NavMeshAgent"}, {"type": "Engine.SphereCollider", "radius": 0.3},
              {"type": "HealthyTarget", "maxHealth": 5, "flashOnDamage": false, "hasGotHitAnimation": false},
              {"type": "NorvoKit.NavCharacterMotor"}, {"type": "Enemy"}]}]}]}})");
        engine::Instantiate(engine::Resources::LoadTemplate("Test/Director"), {}, engine::Quaternion::Identity());
        rt.Frames(1);
        return TimedEnemiesManager::Instance.Get();
    }
    static std::vector<Enemy*> Minions() {
        // Dead units are skipped, so a killed minion stops counting even if the director has yet
        // to release it. The list keeps the director's order, which the spawn point test relies on
        // to match minions to points.
        std::vector<Enemy*> out;
        if (TimedEnemiesManager* d = TimedEnemiesManager::Instance.Get())
            for (auto& [unit, pool] : d->spawnedPools)
                if (unit.Get() && !unit->IsDead()) out.push_back(unit.Get());
        return out;
    }
    // The cast is unchecked, so this is valid only in tests whose attack behaviour is a
    // SpawnerAttackBehaviour, and not with the boss event attack.
    SpawnerAttackBehaviour* Summoner() const { return static_cast<SpawnerAttackBehaviour*>(Attack().attackBehaviourListener.Get()); }
};

TEST_F(Summoners, ChanceAndCapDecideHowManyComeAndEachDeathFreesAPlace) {
    struct Case {
        const char* name;
        const char* fields;
        int expected;      // summons after one strike
        // True when the attack ends without waiting for a strike: the active state is then already
        // 1 after two frames, where a pending strike leaves it at 0.
        bool completesAtOnce;
    };
    // With a count of 2.5, rounding half to even gives 2 where rounding half up would give 3. In
    // the last case three are asked for but the cap leaves room for two, so two come and the
    // attack still runs normally.
    const Case cases[] = {
        {"chance 1 never skips", R"("spawnChance": 1, "spawnCount": {"Min": 3, "Max": 3})", 3, false},
        {"chance 0 skips", R"("spawnChance": 0, "spawnCount": {"Min": 3, "Max": 3})", 0, true},
        {"count rounds half to even", R"("spawnCount": {"Min": 2.5, "Max": 2.5})", 2, false},
        {"the cap stops a summon", R"("keepTrackOfSpawns": true, "maxSpawnCount": 2, "spawnCount": {"Min": 3, "Max": 3})", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own director, so the count starts from zero and no minion of an
        // earlier case is included.
        AddDirector();
        SpawnAttack({3, 0, 0}, kReach, std::string(R"({"type": "SpawnerAttackBehaviour", "enemyPoolId": "minion", )") + c.fields + "}");
        rt.Frames(2);
        EXPECT_EQ(ActiveState(), c.completesAtOnce ? 1 : 0);
        if (!c.completesAtOnce) {
            RunFor(0.2f);
            ASSERT_TRUE(enemy->GetAttackState());
            // These attacks have an animation, so the summon waits for this event, raised here by
            // hand. The attack state is asserted first because the event belongs to an attack
            // already under way.
            Redirector()->Event1();
        }
        EXPECT_EQ(Minions().size(), static_cast<size_t>(c.expected));
        for (Enemy* m : Minions()) EXPECT_TRUE(m->IsTargetable()) << "placed and registered by the director";
        engine::World::Current()->Destroy(enemy->GetGameObject());
        // Attacker and director both go, and two frames pass before the next case puts new ones in
        // their place.
        engine::World::Current()->Destroy(TimedEnemiesManager::Instance->GetGameObject());
        rt.Frames(2);
    }

    // Tracked: the full cap completes a new attack at once; a death frees one place.
    AddDirector();
    SpawnAttack({3, 0, 0}, kReach, R"({"type": "SpawnerAttackBehaviour", "enemyPoolId": "minion",
        "keepTrackOfSpawns": true, "maxSpawnCount": 2, "spawnCount": {"Min": 3, "Max": 3}})");
    rt.Frames(2);
    RunFor(0.2f);
    Redirector()->Event1();
    auto* summoner = Summoner();
    ASSERT_EQ(summoner->curSpawns, 2);
    // The count and the list of tracked enemies must fall together, from 2 to 1, or the cap would
    // be worked out from a stale number.
    Kill(Minions()[0]);
    EXPECT_EQ(summoner->curSpawns, 1);
    EXPECT_EQ(summoner->spawnedEnemies.size(), 1u);
    // Three are asked for again, but with one alive under a cap of 2 only one place is free, so
    // exactly one comes.
    summoner->SpawnEnemy();
    EXPECT_EQ(summoner->curSpawns, 2);
    EXPECT_EQ(Minions().size(), 2u) << "only the freed place was filled";
    summoner->Execute();
    rt.Frames(1);
    EXPECT_EQ(ActiveState(), 1) << "an attack with the cap full completes at once";
}

TEST_F(Summoners, SpawnPointsAreUsedInTurnAndSummonsFaceTheHero) {
    AddDirector();
    // The hero stands at z -8 and the summoner at z 4, so the way from one to the other is
    // straight down -z.
    MoveHero({0, 0, -8});
    SpawnAttack({0, 0, 4}, kReach, R"({"type": "SpawnerAttackBehaviour", "enemyPoolId": "minion", "hasAttackAnimation": false,
        "spawnCount": {"Min": 3, "Max": 3}})");
    // The spawn points are children of the summoner.
    for (auto [name, x] : {std::pair{"Left", -2.0f}, std::pair{"Right", 2.0f}}) {
        engine::GameObject* p = engine::GameObject::Create(name);
        p->GetTransform()->SetParent(enemy->GetTransform());
        p->GetTransform()->SetPosition({x, 0, 4});
        // The points are added before any frame runs, so they are in the list when the first
        // attack summons. Left goes in first and is used first.
        Summoner()->spawnPoints.emplace_back(p->GetTransform());
    }
    rt.Frames(2);
    RunFor(0.2f);
    // Without an animation the summon comes with the attack's start and the attack state clears.
    EXPECT_FALSE(enemy->GetAttackState());
    const std::vector<Enemy*> minions = Minions();
    ASSERT_EQ(minions.size(), 3u);
    // Three summons over two points wrap round: left, right, left again. The tolerance leaves room
    // for a little movement in the frames since they appeared.
    const float xs[] = {-2, 2, -2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(minions[i]->GetTransform()->Position().x, xs[i], 0.3) << i;
        const engine::Vector3 f = minions[i]->GetTransform()->Forward();
        // The limit is tight enough to tell two headings apart. Straight down -z gives -1, while a
        // line from a point at x 2 to the hero gives about -0.986 and would fail.
        EXPECT_LT(f.z, -0.99f) << "faces the hero's side of the arena";
    }
}

TEST_F(Summoners, ABossCustomEventCallsItsGuardsThroughTheSceneSummoner) {
    AddDirector();
    // Two components are passed in one list: the attack, whose event names a component and a
    // method, and the summoner that this event calls. The cap and the count belong to the
    // summoner, so they hold whoever calls it.
    SpawnAttack({3, 0, 0}, kReach, R"({"type": "BossCustomEventAttack", "hasAttackAnimation": false,
        "OnAttackEvent": [{"target": "", "component": "EnemiesSpawnerBehaviour", "method": "SpawnEnemy"}]},
        {"type": "EnemiesSpawnerBehaviour", "enemyPoolId": "minion", "keepTrackOfSpawns": true, "maxSpawnCount": 3,
         "spawnCount": {"Min": 2, "Max": 2}})");
    rt.Frames(2);
    RunFor(0.2f);
    EXPECT_EQ(Minions().size(), 2u) << "the roar called two guards";
    // Longer than the 1 s cooldown, so a second attack falls inside it. It asks for two more, but
    // with two alive under a cap of 3 only one is added.
    RunFor(1.1f);
    EXPECT_EQ(Minions().size(), 3u) << "the second roar is capped at three live guards";
}

TEST_F(Summoners, WithoutATimedDirectorNothingIsSummonedAndTheErrorSaysWhy) {
    SpawnAttack({3, 0, 0}, kReach, R"({"type": "SpawnerAttackBehaviour", "enemyPoolId": "minion", "hasAttackAnimation": false})");
    // Cleared after the spawn, so the error found below can only come from the frames in which the
    // attack runs.
    log.Clear();
    rt.Frames(2);
    RunFor(0.2f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SpawnerAttackBehaviour on \"Enemy\": no timed director in the scene; nothing was summoned."));
}

}  // namespace
}  // namespace enemytest

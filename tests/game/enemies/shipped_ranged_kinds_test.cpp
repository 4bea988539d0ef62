// The shipped ranged kinds headless in the first arena, one at a time against a hero who stands
// still: each one's strike reaches the hero, and once it is gone every projectile, telegraph and
// effect it used is back in its pool.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "combat/health/HealthyTarget.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/EnemySpawner.h"
#include "level/enemies/Enemy.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"
#include "tests/game/run/LevelFixture.h"

namespace {

using test::RunUntil;

// What is still out: projectiles, telegraphs, projectile effects, thrown bomb copies.
std::string PoolsOut() {
    // The result is empty only when none of the things looked at here is out. Each one found adds
    // a name and a space, so a failed check lists what is left. A handler or pool set that does
    // not exist adds nothing, which is why the test first asserts that the bullet pools and the
    // telegraph handler are there.
    std::string out;
    if (LocalBulletPools* local = LocalBulletPools::Instance.Get())
        for (auto& holder : local->bulletsPool.poolHolders)
            if (!holder.pool.takenUnits.empty()) out += holder.id + " ";
    if (AttackIndicatorsHandler* t = AttackIndicatorsHandler::Instance.Get()) {
        if (!t->circularAttackIndicatorPool.takenUnits.empty()) out += "circles ";
        if (!t->linearAttackIndicatorPool.takenUnits.empty()) out += "lines ";
    }
    if (GlobalPools* global = GlobalPools::Instance.Get())
        for (const char* id : {"orbPuff", "groundCrack"})
            if (auto found = global->sceneObjectPool.poolsDic.find(id);
                found != global->sceneObjectPool.poolsDic.end() && !found->second->takenUnits.empty())
                out += std::string(id) + " ";
    // Thrown bombs are looked up in the world by object name, not through a pool's list of taken
    // units.
    if (engine::World::Current()->Find("Bomb")) out += "a thrown bomb ";
    return out;
}

TEST(ShippedRangedKinds, EachKindStrikesTheHeroAndLeavesEveryPoolFree) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    WavesHandler* director = WavesHandler::Instance.Get();
    ASSERT_NE(director, nullptr);
    // Switched off before the next frames run, so no wave enemy can strike the hero or take a
    // projectile and be counted against the kind under test.
    director->SetEnabled(false);  // no waves: one kind at a time
    rt.RunFrames(5);  // the level's first frames: every component has started
    auto* hero = dynamic_cast<HealthyTarget*>(LevelManager::PlayerHealthy());
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(LocalBulletPools::Instance.Get(), nullptr);
    ASSERT_NE(AttackIndicatorsHandler::Instance.Get(), nullptr);
    // The baseline: anything already out here would later be blamed on the first kind.
    ASSERT_EQ(PoolsOut(), "");

    struct Kind {
        const char* name;
        float distance;
    };
    // Each name completes a template path under "Enemies/", and the distance is measured along +z
    // from where the hero stands. A Spitter, for example, appears 6 units away on that axis.
    const Kind kinds[] = {{"Spitter", 6}, {"Archer", 7}, {"Caster", 8}, {"Wisp", 7}, {"Bomber", 5}, {"Breeder", 3}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Healed before each kind, so damage from the earlier kinds does not add up over the loop.
        hero->Heal(1000, false);
        const engine::Vector3 at = hero->GetTransform()->Position() + engine::Vector3(0, 0, kind.distance);
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(std::string("Enemies/") + kind.name), at,
                                                    engine::Quaternion::Identity());
        ASSERT_NE(o, nullptr);
        Enemy* enemy = o->GetComponent<Enemy>();
        ASSERT_NE(enemy, nullptr);
        // The immunity is held under the key "test" and has to be removed with that same key
        // before the damage further down can kill the enemy.
        enemy->GetHealthyTarget()->SetImmune("test", false);  // the hero's weapon does not end the test early
        int hits = 0;
        // The listener captures this iteration's counter by reference, so it must be removed
        // before the iteration ends. Up to that removal the checks are EXPECTs, which let a
        // failing kind carry on and still reach it.
        const engine::ListenerId counting = hero->OnHit.AddListener([&](float) { ++hits; });
        EXPECT_TRUE(RunUntil(rt, [&] { return hits > 0; }, 12 * 60)) << "no strike reached the hero";

        if (auto* breeder = o->GetComponent<EnemySpawner>()) {
            enemy->GetHealthyTarget()->RemoveImmunity("test");
            enemy->GetHealthyTarget()->TakeDamage(40, true, false);
            EXPECT_EQ(breeder->spawnedEnemies.size(), 2u) << "runners thrown at the first health step";
            // Walks a copy, because a child's death takes it out of the breeder's own list.
            for (auto& child : std::vector<engine::Handle<Enemy>>(breeder->spawnedEnemies))
                if (Enemy* c = child.Get()) c->GetHealthyTarget()->TakeDamage(100000, true, false);
        }
        hero->OnHit.RemoveListener(counting);
        enemy->GetHealthyTarget()->RemoveImmunity("test");
        enemy->GetHealthyTarget()->TakeDamage(100000, true, false);
        rt.RunFrames(2);
        engine::World::Current()->Destroy(o);
        // Pools may drain late: a released telegraph, for one, is still taken until it has shrunk.
        // The check therefore polls up to a limit before it fails.
        EXPECT_TRUE(RunUntil(rt, [] { return PoolsOut().empty(); }, 6 * 60)) << "still out: " << PoolsOut();
    }
    gametest::ResetLevelHub();
}

}  // namespace

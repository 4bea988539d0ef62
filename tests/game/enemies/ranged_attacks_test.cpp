// Ranged strikes: the projectile readied in the hand at event 3 (or with the throw at event 1),
// kept through a completion and given back on termination; the summoner's mark taken once; the
// volley; the spawn animation; and the shooter on a cooldown.

#include "combat/weapons/Bullet.h"
#include "engine/core/World.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/RangedAutoAttackEnemy.h"
#include "level/enemies/SpawningBehaviour.h"
#include "level/enemies/attacks/RangedAttacks.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "tests/game/enemies/AttackFixture.h"

using engine::Vector3;

namespace enemytest {
namespace {

// The level's bullet pools (a straight shot and a rising spike) and its circle telegraphs.
constexpr const char* kRig = R"({"root": {"name": "Rig", "children": [
  {"name": "Pools", "components": [{"type": "LocalBulletPools", "bulletsPool": {"poolHolders": [
     {"id": "straight", "pool": {"pool": ["Pools/Straight"], "poolHolder": "Pools"}},
     {"id": "spike", "pool": {"pool": ["Pools/Spike"], "poolHolder": "Pools"}}]}}],
   "children": [
     {"name": "Straight", "components": [{"type": "EnemyBullet", "mesh": "Pools/Straight/Mesh", "speed": 12}],
      "children": [{"name": "Mesh"}]},
     {"name": "Spike", "components": [{"type": "EnemyCircularGroundProjectile", "mesh": "Pools/Spike/Mesh"}],
      "children": [{"name": "Mesh"}]}]},
  {"name": "Telegraphs", "components": [{"type": "AttackIndicatorsHandler",
    "circularAttackIndicatorPool": {"pool": ["Telegraphs/Circle"], "poolHolder": "Telegraphs"}}],
   "children": [{"name": "Circle", "components": [{"type": "CircularAttackIndicator"}]}]}]}})";

// The enemy's hand and three volley points, as children of the enemy beside its model.
constexpr const char* kHands = R"({"name": "Hand", "position": [0, 1, 0.5]},
  {"name": "V1", "position": [0, 0.5, 0.6]}, {"name": "V2", "position": [0.6, 0.5, 0], "rotation": [0, 90, 0]},
  {"name": "V3", "position": [-0.6, 0.5, 0], "rotation": [0, -90, 0]})";

// Fixture for enemies that strike with pooled projectiles. SpawnRanged stores the newest attacker
// in `enemy`, and UntilStrike and Listener read that field, so a test must spawn before it calls
// them. When one test spawns twice, both helpers follow the later enemy. The tests then fire the
// animation events by hand, which lets them check the state between two events.
class RangedTest : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        // The order matters: the template has to be written before it can be loaded, and the
        // pools' Instance is read only once the rig that carries the component exists.
        rt.WriteResource("Test/Rig.template.json", kRig);
        engine::Instantiate(engine::Resources::LoadTemplate("Test/Rig"));
        pools = LocalBulletPools::Instance.Get();
        ASSERT_NE(pools, nullptr);
    }
    // An attacker whose model also holds the hand and volley points.
    SmartEnemy* SpawnRanged(Vector3 at, const std::string& attackFields, const std::string& listener) {
        // The text starts with a comma because it is appended to the enemy's component list.
        // `attackFields` lands after a comma and before the closing braces, so it must hold at
        // least one field and no trailing comma. A squared distance of 100 means a reach of 10
        // units. Once the attack completes, the graph moves to Rest, so the enemy does not start
        // another one.
        const std::string ai = R"(, {"type": "NorvoKit.AI.AIController", "myAnimator": "Model", "layers": [{"states": [
            {"Name": "Attack", "behavioursContainer": [{"behaviourType": "Attack", "attackBehaviour":
               {"attackBehaviourListener": "", "sqrAttackDistance": 100, )" + attackFields + R"(}}],
             "stateTransitions": [{"executeOnStateCompletion": true, "targetStateIndex": 1}]},
            {"Name": "Rest", "behavioursContainer": [{"behaviourType": "Idle"}]}]}]}, )" + listener;
        const std::string children = R"([{"name": "Model", "components": [
            {"type": "Engine.Animator", "controller": "Enemies/TestAttackController"},
            {"type": "NorvoKit.AnimationClipEventRedirector"}]}, )" + std::string(kHands) + "]";
        SmartEnemy* e = Spawn<SmartEnemy>(R"({"type": "SmartEnemy", "myAnimator": "Model"})", at, ai, children);
        // A failed spawn leaves `enemy` and `ai_` as they were, so after a null result they still
        // point to the enemy before it.
        if (e) {
            enemy = e;
            ai_ = e->GetAIController();
        }
        return e;
    }
    // Counts the projectiles that are out of the pool, whether held in a hand or in flight. The
    // pool is used without a null check, so `id` must be one the rig defines: "straight" or
    // "spike".
    size_t Taken(const std::string& id) { return pools->GetBulletPool(id)->takenUnits.size(); }
    template <class T>
    T* Listener() const { return enemy->GetComponent<T>(); }
    // Runs until the enemy's strike starts.
    void UntilStrike() { ASSERT_TRUE(rt.RunUntil([&] { return enemy->GetAttackState(); }, 200)); }

    LocalBulletPools* pools = nullptr;
};

// The object is left open on purpose: each test appends either further fields and a brace, or just
// the brace.
constexpr const char* kThrower = R"({"type": "RangedLinearProjectileAttackBehaviour", "attackDamage": 9,
  "enemyBulletPoolID": "straight", "bulletSpawnPoint": "Hand")";

TEST_F(RangedTest, ThrowerReadiesAtEventThreeOrWithTheThrowAndHitsTheHero) {
    for (bool onEvent : {true, false}) {
        SCOPED_TRACE(onEvent ? "readied at event 3" : "readied with the throw");
        // Both passes expect the same 100 - 9 = 91, so the damage of the first must be undone
        // before the second.
        hero->Respawn();
        SpawnRanged({0, 0, 5}, R"("attacksCount": 1)",
                    std::string(kThrower) + R"(, "spawnOnAnimationEvent": )" + (onEvent ? "true" : "false") + "}");
        auto* thrower = Listener<RangedLinearProjectileAttackBehaviour>();
        UntilStrike();
        Redirector()->Event3();
        if (onEvent) {
            Bullet* held = thrower->CurrentBullet();
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->GetTransform()->Parent(), enemy->GetTransform()->Find("Hand"));
            const Vector3 hand = enemy->GetTransform()->Find("Hand")->Position();
            EXPECT_LT(Vector3::Distance(held->GetTransform()->Position(), hand), 1e-3f);
            // A readied projectile is out of its pool but not yet alive. If it were flying at its
            // speed of 12, the 10 frames below would carry it about 2 units from the hand.
            EXPECT_FALSE(held->IsAlive());
            rt.Frames(10);
            EXPECT_LT(Vector3::Distance(held->GetTransform()->Position(), hand), 1e-3f) << "held still";
        } else {
            EXPECT_EQ(thrower->CurrentBullet(), nullptr);
        }
        const size_t before = Taken("straight");
        Redirector()->Event1();
        EXPECT_EQ(thrower->CurrentBullet(), nullptr);
        // A projectile readied at event 3 is already counted in `before`, so its throw adds 0.
        // Without readying, the throw itself takes one from the pool and adds 1.
        EXPECT_EQ(Taken("straight"), before + (onEvent ? 0 : 1));
        ASSERT_TRUE(rt.RunUntil([&] { return hero->GetCurHealth() < 100; }, 60));
        EXPECT_EQ(hero->GetCurHealth(), 91);
        Redirector()->Event2();
        // The enemy goes before the next pass spawns its own, and the 200 frames give the shot
        // time to return, so the second pass starts with an empty taken list.
        engine::World::Current()->Destroy(enemy->GetGameObject());
        rt.Frames(200);
        EXPECT_EQ(Taken("straight"), 0u) << "spent shots go back to their pool";
    }
}

TEST_F(RangedTest, AReadiedProjectileIsReusedByTheNextStrikeAndGoesBackWhenTheAttackIsGivenUp) {
    // Three strikes keep the attack going after the first two end, and the cooldown leaves a gap
    // between strikes in which the hero can be moved away.
    SpawnRanged({0, 0, 5}, R"("attacksCount": 3, "attackCooldown": 0.5)", std::string(kThrower) + "}");
    auto* thrower = Listener<RangedLinearProjectileAttackBehaviour>();
    UntilStrike();
    Redirector()->Event3();
    Bullet* held = thrower->CurrentBullet();
    ASSERT_NE(held, nullptr);
    Redirector()->Event2();  // the strike ends without its throw
    UntilStrike();
    Redirector()->Event3();  // the next strike readies nothing new
    EXPECT_EQ(thrower->CurrentBullet(), held);
    EXPECT_EQ(Taken("straight"), 1u);
    Redirector()->Event2();
    // The enemy stands at z = 5, so the hero is now 25 units away: 625 squared, against the
    // allowed 100.
    MoveHero({0, 0, -20});  // out of reach between strikes: the attack ends
    rt.Frames(2);
    EXPECT_EQ(thrower->CurrentBullet(), nullptr);
    EXPECT_EQ(Taken("straight"), 0u);
    // Going back to the pool means more than leaving the taken list: the object is switched off
    // and moved from the hand to the pool's holder.
    EXPECT_FALSE(held->GetGameObject()->ActiveSelf());
    EXPECT_EQ(held->GetTransform()->Parent(), pools->GetTransform());
}

TEST_F(RangedTest, SummonerMarksTheHeroOnceAndTheSpikeRisesThere) {
    struct Case {
        const char* name;
        Vector3 heroAfterMark;
        int health;
    };
    // The spike deals 12 within a radius of 1.2 around the mark. A hero still on the mark drops
    // from 100 to 88, while one at x = 4 is well outside and keeps 100.
    const Case cases[] = {{"hero stays", {0, 0, 0}, 88}, {"hero walks off the mark", {4, 0, 0}, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero->Respawn();
        MoveHero({});
        SpawnRanged({0, 0, 6}, R"("attacksCount": 1)", R"({"type": "RangedProjectileSummonAttackBehaviour",
            "attackDamage": 12, "radius": 1.2, "enemyBulletPoolID": "spike", "showPlayerIndicatorAfter": 0.5})");
        auto* summoner = Listener<RangedProjectileSummonAttackBehaviour>();
        UntilStrike();
        // The mark is due after 0.5 s. At 60 frames a second, 20 frames are 0.33 s, so it is too
        // early, and the 12 below bring it to 0.53 s, just past the time.
        rt.Frames(20);
        EXPECT_EQ(summoner->playerIndicator.Get(), nullptr) << "not yet marked";
        rt.Frames(12);
        CircularAttackIndicator* mark = summoner->playerIndicator.Get();
        ASSERT_NE(mark, nullptr);
        // Scaling by {1, 0, 1} drops the height, so only the place on the ground is compared.
        EXPECT_LT(Vector3::Distance(Vector3::Scale(mark->GetTransform()->Position(), {1, 0, 1}), {}), 0.2f);
        MoveHero(c.heroAfterMark);
        // The hero has moved by now in the second case. Finding the same mark after these frames
        // shows that it was not replaced by one at the new place.
        rt.Frames(30);
        EXPECT_EQ(summoner->playerIndicator.Get(), mark) << "taken once";
        Redirector()->Event1();
        rt.Frames(20);  // the 0.25 s rise
        EXPECT_EQ(hero->GetCurHealth(), c.health);
        EXPECT_EQ(summoner->playerIndicator.Get(), nullptr) << "the risen spike released the mark";
        // The summoner lets go of the mark first; the indicator needs a few more frames before it
        // leaves its pool's taken list.
        rt.Frames(12);
        EXPECT_TRUE(AttackIndicatorsHandler::Instance->circularAttackIndicatorPool.takenUnits.empty());
        Redirector()->Event2();
        engine::World::Current()->Destroy(enemy->GetGameObject());
        rt.Frames(200);
    }
    EXPECT_EQ(Taken("spike"), 0u);
}

TEST_F(RangedTest, ASummonWhoseHitComesBeforeItsMarkMarksTheHeroThen) {
    SpawnRanged({0, 0, 6}, R"("attacksCount": 1)", R"({"type": "RangedProjectileSummonAttackBehaviour",
        "attackDamage": 12, "radius": 1.2, "enemyBulletPoolID": "spike", "showPlayerIndicatorAfter": 5})");
    auto* summoner = Listener<RangedProjectileSummonAttackBehaviour>();
    // The hero leaves the origin before the strike starts, so a point that was never updated would
    // be told apart from the hero's real place at {2, 0, 1}.
    MoveHero({2, 0, 1});
    UntilStrike();
    Redirector()->Event1();  // long before the mark was due
    EXPECT_LT(Vector3::Distance(Vector3::Scale(summoner->trackedPosition, {1, 0, 1}), {2, 0, 1}), 0.2f);
    EXPECT_FALSE(summoner->isAttacking) << "the mark is taken once";
    rt.Frames(20);
    EXPECT_EQ(hero->GetCurHealth(), 88) << "the spike rose under the hero, not at an old point";
}

TEST_F(RangedTest, VolleySendsOneProjectilePerPointAlongItsForward) {
    CameraShaker* shaker = AddShaker();
    SpawnRanged({0, 0, 6}, R"("attacksCount": 1)", R"({"type": "EnemyMultiBulletsSpawner", "bulletsPoolId": "straight",
        "attackDamage": 4, "bulletsDirection": ["V1", "V2", "V3"], "shakeOnPlayerDamage": true})");
    UntilStrike();
    Redirector()->Event1();
    EXPECT_TRUE(shaker->IsShaking()) << "the volley shakes, hit or not";
    auto& taken = pools->GetBulletPool("straight")->takenUnits;
    ASSERT_EQ(taken.size(), 3u);
    // These are world directions that follow from the points' own turns: V1 has none and looks
    // along +z, V2 is turned by 90 degrees to +x, and V3 by -90 to -x. They hold because the
    // enemy's root is not turned. The taken list is in the order of `bulletsDirection`, so index i
    // is the same point in both.
    const Vector3 forwards[] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        Bullet* b = taken[i].Get();
        EXPECT_TRUE(b->IsAlive());
        // A fired projectile has no parent, so later movement of the enemy cannot drag it along.
        EXPECT_EQ(b->GetTransform()->Parent(), nullptr);
        EXPECT_LT(Vector3::Distance(b->GetTransform()->Forward(), forwards[i]), 1e-3f);
    }
    rt.Frames(30);
    EXPECT_EQ(hero->GetCurHealth(), 100) << "every shot flies away from the hero";
    // Index 1 is the shot from V2. It starts at x = 0.6 and flies at 12 for half a second, which
    // puts it near 6.6.
    EXPECT_GT(taken[1].Get()->GetTransform()->Position().x, 3);
}

TEST_F(RangedTest, SpawnAnimationHoldsTheAIOnlyForARevivedEnemy) {
    // The clip carries no events, so IsSpawning can be cleared only by the Event3 call the test
    // makes itself. The resource has to exist before the enemy that names it is spawned.
    rt.WriteResource("Enemies/SpawnController.asset.json", R"({"type": "Engine.AnimatorController",
      "parameters": [{"name": "IsSpawning", "type": "bool"}], "clips": [{"name": "idle", "length": 1, "loop": true}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle"}]}]})");
    // With `autoActivateAiOnRevive` off, the enemy does not switch its AI on at the revive, so the
    // activation seen at the end comes from the spawn animation's end.
    SmartEnemy* e = Spawn<SmartEnemy>(R"({"type": "SmartEnemy", "myAnimator": "Model", "autoActivateAiOnRevive": false},
        {"type": "SpawningBehaviour", "aiController": "", "animator": "Model", "animationClipEventRedirector": "Model",
         "deactivateAiOnSpawn": true, "setActiveAfterSpawnComplete": true})", {0, 0, 8},
        R"(, {"type": "NorvoKit.AI.AIController", "myAnimator": "Model", "layers": [{"states": [
            {"Name": "Wait", "behavioursContainer": [{"behaviourType": "Idle"}]}]}]})",
        R"([{"name": "Model", "components": [{"type": "Engine.Animator", "controller": "Enemies/SpawnController"},
            {"type": "NorvoKit.AnimationClipEventRedirector"}]}])");
    ASSERT_NE(e, nullptr);
    engine::Animator* anim = e->GetAnimator();
    auto* ai = e->GetAIController();
    auto* redirector = e->GetTransform()->Find("Model")->GetGameObject()->GetComponent<NorvoKit::AnimationClipEventRedirector>();
    rt.Frames(2);
    EXPECT_FALSE(anim->GetBool("IsSpawning")) << "fresh from its pool: no spawn animation";
    // A death followed by a respawn is what counts as a revive here; the first spawn above does
    // not.
    Kill(e);
    rt.Frames(2);
    e->GetHealthyTarget()->Respawn();
    EXPECT_TRUE(anim->GetBool("IsSpawning"));
    EXPECT_FALSE(ai->IsActivated());
    redirector->Event3();
    EXPECT_FALSE(anim->GetBool("IsSpawning"));
    EXPECT_TRUE(ai->IsActivated());
}

TEST_F(RangedTest, ShooterThrowsEveryCooldownWithinReachAndAgainAfterItsRevive) {
    // A squared distance of 64 is a reach of 8. The hero is 6 away at first (36, within reach),
    // and 16 away after moving to z = -10 (256, out of reach).
    Enemy* e = Spawn<Enemy>(R"({"type": "Enemy", "myAnimator": "Model"}, {"type": "RangedAutoAttackEnemy", "attackDamage": 6,
        "attackCooldown": 1, "sqrAttackDistance": 64, "enemyBulletPoolID": "straight", "bulletSpawnPoint": "Hand",
        "myAnimator": "Model", "eventRedirector": "Model"})", {0, 0, 6}, "",
                            R"([{"name": "Model", "components": [{"type": "Engine.Animator", "controller": "Enemies/TestAttackController"},
                                {"type": "NorvoKit.AnimationClipEventRedirector"}]}, )" + std::string(kHands) + "]");
    ASSERT_NE(e, nullptr);
    auto* shooter = e->GetComponent<RangedAutoAttackEnemy>();
    auto* redirector = e->GetTransform()->Find("Model")->GetGameObject()->GetComponent<NorvoKit::AnimationClipEventRedirector>();
    engine::Animator* anim = shooter->myAnimator.Get();
    // Half a second is less than the cooldown of 1 s. The wait that follows allows up to 40 more
    // frames, which takes the total past the 60 the cooldown needs.
    rt.Frames(30);
    EXPECT_FALSE(anim->IsInTransition(0)) << "the first throw waits a cooldown";
    EXPECT_TRUE(rt.RunUntil([&] { return anim->IsInTransition(0); }, 40)) << "the throw's trigger";
    redirector->Event1();
    EXPECT_EQ(Taken("straight"), 1u);
    ASSERT_TRUE(rt.RunUntil([&] { return hero->GetCurHealth() < 100; }, 60));
    EXPECT_EQ(hero->GetCurHealth(), 94);

    // Out of reach: no more throws.
    MoveHero({0, 0, -10});
    // The attack time is moved forward only when a throw is due with the hero in reach. 150 frames
    // cover two and a half cooldowns, so an unchanged value shows that none was started.
    const float last = shooter->nextAttackTime;
    rt.Frames(150);
    EXPECT_EQ(shooter->nextAttackTime, last);

    // A held projectile goes back at death; a revived shooter throws again.
    MoveHero({});
    // Called directly so that a projectile is in the hand at the moment of death, without waiting
    // for a throw.
    shooter->SpawnProjectile();
    ASSERT_NE(shooter->CurrentBullet(), nullptr);
    Kill(e);
    EXPECT_EQ(shooter->CurrentBullet(), nullptr);
    EXPECT_TRUE(shooter->isDead);
    e->GetHealthyTarget()->Respawn();
    EXPECT_FALSE(shooter->isDead);
    // Read after the revive, so a later value can come only from a new throw. The hero is back at
    // 6 units, and 120 frames leave room for two cooldowns.
    const float before = shooter->nextAttackTime;
    ASSERT_TRUE(rt.RunUntil([&] { return shooter->nextAttackTime > before; }, 120));
}

TEST_F(RangedTest, AnUnknownPoolThrowsNothing) {
    Enemy* e = Spawn<Enemy>(R"({"type": "Enemy"}, {"type": "RangedAutoAttackEnemy", "enemyBulletPoolID": "none",
        "bulletSpawnPoint": "Hand"})", {0, 0, 3}, "", R"([{"name": "Hand"}])");
    auto* shooter = e->GetComponent<RangedAutoAttackEnemy>();
    rt.Frames(1);
    // This enemy has no animator or event redirector, so the throw is called directly. The failed
    // lookup must leave no bullet behind and log its message; Contains compares whole entries, so
    // the text has to match exactly.
    shooter->ThrowProjectile();
    EXPECT_EQ(shooter->CurrentBullet(), nullptr);
    EXPECT_THAT(Messages(), ::testing::Contains("ID : none can't be found!"));
}

}  // namespace
}  // namespace enemytest

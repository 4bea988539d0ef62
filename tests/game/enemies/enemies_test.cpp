/*
 * Drives enemies through death, revival, freezing, striking and flight against one hero, then
 * checks the registry that orders live enemies by their distance to that hero. Several events
 * switch the AI on or off directly, so one of them can turn it on while another reason for it to
 * be off still holds; the tests run them in sequence to pin that down. Strikes and flights are
 * triggered by calling the enemy's methods and then advancing frames of 1/60 s. The registry is
 * reached through static calls on its current instance, and its distances stay infinite until a
 * periodic sort runs with the hero alive.
 */
#include <cmath>
#include <limits>

#include "tests/game/enemies/EnemiesFixture.h"

using namespace enemytest;
using engine::Vector3;

namespace {
bool AIOn(SmartEnemy* e) { return e->GetAIController()->IsActivated(); }
bool AgentOn(Enemy* e) { return e->GetMotor()->Agent()->Enabled(); }
}  // namespace

TEST_F(EnemiesTest, DeathTurnsTheEnemyOffAndReviveBringsItBack) {
    SmartEnemy* e = SpawnSmart({5, 0, 0});
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->GetAIController(), nullptr);
    EXPECT_EQ(e->GetHealthyTarget()->GetEnemy(), e) << "the health links back to its enemy";
    EXPECT_TRUE(AIOn(e));
    int despawns = 0;
    e->OnDespawn.AddListener([&] { ++despawns; });

    Kill(e);
    EXPECT_EQ(despawns, 1);
    EXPECT_FALSE(AIOn(e));
    EXPECT_FALSE(AgentOn(e));
    EXPECT_FALSE(e->myCollider->Enabled());

    // Cleared by hand so that the check after Respawn proves the revival sets it again, whatever
    // death left it at.
    e->SetIsTargetable(false);
    e->GetHealthyTarget()->Respawn();
    EXPECT_TRUE(AIOn(e));
    EXPECT_TRUE(AgentOn(e));
    EXPECT_TRUE(e->myCollider->Enabled());
    EXPECT_TRUE(e->IsTargetable());
    // Respawn makes the enemy targetable without listing it, whereas a call to
    // SetIsTargetable(true) also registers it, as the registry test below relies on.
    EXPECT_FALSE(EnemiesTracker::IsRegistered(e)) << "registering is the director's business";

    // The extra text starts with a comma because it is appended to the properties the fixture
    // already writes for the enemy.
    SmartEnemy* lazy = SpawnSmart({6, 0, 0}, R"(, "autoActivateAiOnRevive": false)");
    Kill(lazy);
    lazy->GetHealthyTarget()->Respawn();
    EXPECT_FALSE(AIOn(lazy));
}

TEST_F(EnemiesTest, FreezesAreHeldByIdAndTheLastOneToLeaveThawsTheEnemy) {
    SmartEnemy* e = SpawnSmart({5, 0, 0});
    e->Freeze("NitrogenArm");
    e->Freeze("electricTrap");
    EXPECT_TRUE(e->IsFrozen());
    EXPECT_FALSE(AIOn(e));
    EXPECT_TRUE(e->GetMotor()->IsFrozen());
    EXPECT_FALSE(e->GetMotor()->IsControllable());
    EXPECT_EQ(e->GetAnimator()->speed, 0);

    // Freezes are a set of holders, not a single flag: removing one id leaves the other in force,
    // and the AI, motor and animator return when the set is empty.
    e->UnFreeze("NitrogenArm");
    EXPECT_TRUE(e->IsFrozen()) << "the other freezer still holds it";
    EXPECT_FALSE(AIOn(e));
    e->UnFreeze("electricTrap");
    EXPECT_FALSE(e->IsFrozen());
    EXPECT_TRUE(AIOn(e));
    EXPECT_EQ(e->GetAnimator()->speed, 1);
    EXPECT_TRUE(e->GetMotor()->IsControllable());

    SmartEnemy* immune = SpawnSmart({6, 0, 0}, R"(, "immuneToFreeze": true)");
    immune->Freeze("NitrogenArm");
    EXPECT_FALSE(immune->IsFrozen());
    SmartEnemy* dead = SpawnSmart({7, 0, 0});
    Kill(dead);
    // A freeze on a dead enemy is refused, unlike one taken while alive, which the next test shows
    // surviving death and revival.
    dead->Freeze("NitrogenArm");
    EXPECT_FALSE(dead->IsFrozen());
}

TEST_F(EnemiesTest, EachHookSwitchesTheAIAsWritten) {
    SmartEnemy* e = SpawnSmart({5, 0, 0});
    // No frame runs between the hero's death and the check, so the enemy reacts inside the hero's
    // own event.
    hero->TakeDamage(1000, false, false);
    EXPECT_FALSE(AIOn(e)) << "the hero died";
    hero->Respawn();
    EXPECT_TRUE(AIOn(e)) << "the hero revived";

    e->SetActiveState(false);
    EXPECT_FALSE(AIOn(e));
    e->Freeze("a");
    e->UnFreeze("a");
    EXPECT_TRUE(AIOn(e)) << "thawing switches the AI on even on a deactivated enemy";
    // This call is a real change from false and runs the hook. The AI is then switched off
    // directly, so if the repeated call ran the hook too, the AI would come back on and show it.
    e->SetActiveState(true);
    e->GetAIController()->SetActivation(false);
    e->SetActiveState(true);
    EXPECT_FALSE(AIOn(e)) << "an unchanged active state runs no hook";

    // Killed while frozen it keeps its freeze; revived, its AI runs though it is still frozen.
    e->GetAIController()->SetActivation(true);
    e->Freeze("electricTrap");
    Kill(e);
    EXPECT_TRUE(e->IsFrozen());
    e->GetHealthyTarget()->Respawn();
    EXPECT_TRUE(e->IsFrozen());
    EXPECT_TRUE(AIOn(e));

    // A dead enemy ignores the hero's revive.
    Kill(e);
    // The enemy is already dead, so this revive must not wake it, in contrast to the living enemy
    // at the start of the test.
    hero->TakeDamage(1000, false, false);
    hero->Respawn();
    EXPECT_FALSE(AIOn(e));
}

TEST_F(EnemiesTest, ASimpleEnemyChasesStopsWithinReachAndStrikesEveryCooldown) {
    auto* e = Spawn<SimpleAIEnemy>(R"({"type": "SimpleAIEnemy", "myAnimator": "", "sqrAttackDistance": 4, "sqrSendDamageDistance": 4,
                                       "attackCooldown": 1, "attackDamage": 7})",
                                   {8, 0, 0});
    ASSERT_NE(e, nullptr);
    rt.Frames(2);
    EXPECT_TRUE(e->isChasing);
    // The squared distance of 4 is a reach of 2 units, so from 8 units away the enemy has about 6
    // to walk within the 4 s allowed.
    ASSERT_TRUE(rt.RunUntil([&] { return e->isAttacking; }, 240)) << "it walks up to the hero and strikes";
    EXPECT_FALSE(e->isChasing);
    EXPECT_LT(e->sqrDistanceToPlayer, 4);
    EXPECT_FALSE(e->GetHealthyTarget()->canPlayGotHitAnimation) << "a strike is not interrupted by hits";

    // Called by hand in place of the strike's animation event; a damage of 7 takes the hero from
    // 100 to 93.
    e->SendAttackDamage();
    EXPECT_EQ(hero->GetCurHealth(), 93);
    const float first = e->nextAttackTime;
    // No end event: it strikes again a cooldown later all the same.
    ASSERT_TRUE(rt.RunUntil([&] { return e->nextAttackTime > first; }, 90));
    EXPECT_NEAR(e->nextAttackTime - first, 1, 0.05f);
    e->EndAttack();
    EXPECT_TRUE(e->GetHealthyTarget()->canPlayGotHitAnimation);

    // Out of the damage reach the hit misses; a dead enemy never hits.
    e->sqrDistanceToPlayer = 5;
    // The distance is overwritten and used with no frame in between, since an update would measure
    // it again. Squared 5 is beyond the damage reach of 4.
    e->SendAttackDamage();
    EXPECT_EQ(hero->GetCurHealth(), 93);
    // Back within reach, so that death is the one remaining reason for the next hit to miss.
    e->sqrDistanceToPlayer = 1;
    Kill(e);
    e->SendAttackDamage();
    EXPECT_EQ(hero->GetCurHealth(), 93);
}

TEST_F(EnemiesTest, AStrikeWithoutItsEndEventBlocksTheChaseForTwoCooldowns) {
    auto* e = Spawn<SimpleAIEnemy>(R"({"type": "SimpleAIEnemy", "myAnimator": "", "sqrAttackDistance": 4, "attackCooldown": 1})",
                                   {1, 0, 0});
    rt.Frames(2);
    ASSERT_TRUE(e->isAttacking);
    // Starting a strike sets the next attack time one cooldown ahead, so taking the 1 s cooldown
    // off gives the moment the strike began.
    const float started = e->nextAttackTime - 1;
    heroMotor->GetTransform()->SetPosition({-10, 0, 0});
    // Half a second, well inside the two cooldowns. The hero is now about 11 units away, so the
    // unfinished strike is what holds the chase back.
    rt.Frames(30);
    EXPECT_FALSE(e->isChasing) << "still attacking";
    ASSERT_TRUE(rt.RunUntil([&] { return e->isChasing; }, 180));
    EXPECT_NEAR(engine::Time::TimeSinceStart() - started, 2, 0.05f);
}

TEST_F(EnemiesTest, AFlyingEnemyDivesClimbsBackAndFallsWhenItDies) {
    auto* e = Spawn<Enemy>(R"({"type": "Enemy"}, {"type": "FlyingEnemy", "mesh": "Body", "attackY": 0.5,
                               "attackMotionType": {"Easing": "Linear"}, "deathMotionType": {"Easing": "Linear"}})",
                           {4, 0, 4}, "", R"([{"name": "Body", "position": [0, 2, 0]}])");
    auto* flyer = e->GetComponent<FlyingEnemy>();
    ASSERT_NE(flyer, nullptr);
    rt.Frames(1);
    engine::Transform* body = flyer->mesh.Get();
    ASSERT_NE(body, nullptr);
    // Read from the enemy instead of assumed to be 0, because the climb and the fall are measured
    // from where it really stands.
    const float ground = e->GetTransform()->Position().y;
    flyer->OnAttack();
    rt.Frames(10);
    EXPECT_GT(body->Position().y, 0.5f) << "still diving";
    rt.Frames(15);
    // The dive ends over the hero at the attack height of 0.5. The body alone travels; the climb
    // then returns it to x = 4, two units above its root.
    EXPECT_NEAR(body->Position().x, 0, 1e-4f);
    EXPECT_NEAR(body->Position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(body->Position().z, 0, 1e-4f);
    flyer->OnAttackEnd();
    rt.Frames(25);
    EXPECT_NEAR(body->Position().x, 4, 1e-4f);
    EXPECT_NEAR(body->Position().y, ground + 2, 1e-4f);
    Kill(e);
    rt.Frames(25);
    EXPECT_NEAR(body->Position().y, ground, 1e-4f) << "down on the ground";
    EXPECT_NEAR(body->Position().x, 4, 1e-4f);
}

// A bare enemy placed by hand (no agent holds it on the navigation mesh).
static Enemy* Bare(Vector3 at) {
    engine::GameObject* o = engine::GameObject::Create("Bare");
    o->GetTransform()->SetPosition(at);
    return o->AddComponent<Enemy>();
}

TEST_F(EnemiesTest, TheRegistrySortsEveryQuarterSecondAndNewcomersWaitAtTheEnd) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const Vector3 h = hero->GetTransform()->Position();
    // Registered farthest first, so the later order can come only from the sort and not from the
    // order of registration.
    Enemy* far = Bare(h + Vector3{9, 0, 0});
    Enemy* near = Bare(h + Vector3{3, 0, 0});
    EnemiesTracker::RegisterLiveEnemy(far);
    EnemiesTracker::RegisterLiveEnemy(near);
    EnemiesTracker::RegisterLiveEnemy(far);
    ASSERT_EQ(EnemiesTracker::Count(), 2u) << "a second registration changes nothing";
    EXPECT_EQ(EnemiesTracker::SqrDistanceOf(near), kInf);
    EXPECT_EQ(EnemiesTracker::EnemyOf(near->GetGameObject()), near);

    // A quarter second is 15 frames; 20 leaves room for where in the interval the test begins.
    ASSERT_TRUE(rt.RunUntil([&] { return EnemiesTracker::SqrDistanceOf(near) != kInf; }, 20));
    EXPECT_EQ(EnemiesTracker::SpawnedUnits()[0].Get(), near);
    EXPECT_NEAR(EnemiesTracker::SqrDistanceOf(near), 9, 1) << "the hero settles on the ground meanwhile";

    // The closest of the three at 1 unit, yet it waits at the back with an infinite distance until
    // a sort measures it.
    Enemy* newcomer = Bare(h + Vector3{1, 0, 0});
    newcomer->SetIsTargetable(true);
    EXPECT_EQ(EnemiesTracker::SpawnedUnits().back().Get(), newcomer);
    EXPECT_EQ(EnemiesTracker::SqrDistanceOf(newcomer), kInf);
    EXPECT_EQ(EnemiesTracker::SpawnedUnits()[0].Get(), near) << "until the next sort";
    rt.Frames(16);
    EXPECT_EQ(EnemiesTracker::SpawnedUnits()[0].Get(), newcomer);

    // While the hero is dead nothing is sorted and the distances keep their last values.
    const float before = EnemiesTracker::SqrDistanceOf(far);
    hero->TakeDamage(1000, false, false);
    // Now the nearest to the hero, so a sort during these 30 frames, two whole intervals, would
    // change its distance. After the revival the next sort puts it first.
    far->GetTransform()->SetPosition(h + Vector3{0.5f, 0, 0});
    rt.Frames(30);
    EXPECT_EQ(EnemiesTracker::SqrDistanceOf(far), before);
    hero->Respawn();
    rt.Frames(16);
    EXPECT_EQ(EnemiesTracker::SpawnedUnits()[0].Get(), far);

    int unregistered = 0;
    far->OnUnregister.AddListener([&] { ++unregistered; });
    far->SetIsTargetable(false);
    EXPECT_EQ(unregistered, 0);
    far->SetInvokeUnregisterEvent(true);
    // Registered again first, so that the second removal is a real one. The event is raised now
    // because it has been enabled, which it was not at the first removal.
    far->SetIsTargetable(true);
    far->SetIsTargetable(false);
    EXPECT_EQ(unregistered, 1);
    EXPECT_FALSE(EnemiesTracker::IsRegistered(far));
    EXPECT_EQ(EnemiesTracker::EnemyOf(far->GetGameObject()), nullptr);
    // Removing an enemy that is not listed changes nothing: the near one and the newcomer remain.
    EnemiesTracker::UnregisterLiveEnemy(far);
    EXPECT_EQ(EnemiesTracker::Count(), 2u);

    // A destroyed enemy drops out at the next sort.
    rt.World().Destroy(near->GetGameObject());
    EXPECT_TRUE(rt.RunUntil([] { return EnemiesTracker::Count() == 1u; }, 40));
}

// The registry keeps the entries of unregistered enemies for later registrations: reused entries
// never mix one enemy's object or distance up with another's.
TEST_F(EnemiesTest, EntriesFreedByUnregisteringServeLaterRegistrationsWithoutMixingEnemies) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const Vector3 h = hero->GetTransform()->Position();
    Enemy* a = Bare(h + Vector3{2, 0, 0});
    Enemy* b = Bare(h + Vector3{4, 0, 0});
    Enemy* c = Bare(h + Vector3{6, 0, 0});
    EnemiesTracker::RegisterLiveEnemy(a);
    EnemiesTracker::RegisterLiveEnemy(b);
    // The first enemy must have a measured distance before it leaves; otherwise the infinity
    // expected of its successor below would prove nothing.
    ASSERT_TRUE(rt.RunUntil([&] { return EnemiesTracker::SqrDistanceOf(a) != kInf; }, 20));
    EnemiesTracker::UnregisterLiveEnemy(a);
    EnemiesTracker::RegisterLiveEnemy(c);  // takes a's freed entries
    struct Case {
        Enemy* enemy;
        bool registered;
    } cases[] = {{a, false}, {b, true}, {c, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(EnemiesTracker::IsRegistered(k.enemy), k.registered);
        EXPECT_EQ(EnemiesTracker::EnemyOf(k.enemy->GetGameObject()), k.registered ? k.enemy : nullptr);
    }
    EXPECT_EQ(EnemiesTracker::SqrDistanceOf(c), kInf) << "a newcomer, not a's old distance";
    EnemiesTracker::RegisterLiveEnemy(a);
    ASSERT_TRUE(rt.RunUntil([&] { return EnemiesTracker::SqrDistanceOf(c) != kInf && EnemiesTracker::SqrDistanceOf(a) != kInf; }, 20));
    // At 2, 4 and 6 units the squared distances are about 4, 16 and 36.
    EXPECT_LT(EnemiesTracker::SqrDistanceOf(a), EnemiesTracker::SqrDistanceOf(b));
    EXPECT_LT(EnemiesTracker::SqrDistanceOf(b), EnemiesTracker::SqrDistanceOf(c));
    EXPECT_EQ(EnemiesTracker::SpawnedUnits()[0].Get(), a);
    for (Enemy* e : {a, b, c}) EnemiesTracker::UnregisterLiveEnemy(e);
    EXPECT_EQ(EnemiesTracker::Count(), 0u);
    for (Enemy* e : {a, b, c}) EXPECT_EQ(EnemiesTracker::EnemyOf(e->GetGameObject()), nullptr);
}

TEST_F(EnemiesTest, ANewLevelsRegistryStartsEmpty) {
    SmartEnemy* e = SpawnSmart({3, 0, 0});
    EnemiesTracker::RegisterLiveEnemy(e);
    engine::GameObject* second = engine::GameObject::Create("NextLevelRegistry");
    // Adding the component makes it the current instance, so the static calls below reach its
    // empty list and no longer find the enemy registered with the previous one.
    auto* tracker = second->AddComponent<EnemiesTracker>();
    EXPECT_EQ(EnemiesTracker::Instance.Get(), tracker);
    EXPECT_EQ(EnemiesTracker::Count(), 0u);
    EXPECT_EQ(EnemiesTracker::EnemyOf(e->GetGameObject()), nullptr);
}

// The wolves weapon on a navigation floor, with the stand-in hero model.

#include <string>
#include <vector>

#include "combat/weapons/Wolves.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "tests/game/combat/weapons/HeroWeaponsFixture.h"

namespace {

using namespace weapontest;

// The bare weapons arena on a 40 x 40 floor whose middle 30 x 30 is the inner area (area 3).
constexpr const char* kNavArena = R"({"objects": [
  {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
  {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]},
  {"name": "Hero", "layer": 8, "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true, "useGravity": false}, {"type": "Engine.CapsuleCollider"},
    {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
    {"type": "NorvoKit.PlayerMotor", "movementSpeed": 6}]},
  {"name": "Registry", "components": [{"type": "EnemiesTracker"}]}
]})";

// One wolf as the pool's first unit.
constexpr const char* kWolf = R"({"name": "Shot", "components": [
    {"type": "Engine.NavMeshAgent", "acceleration": 200, "radius": 0.3},
    {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 3.5},
    {"type": "WolfBullet", "mesh": "Pool/Shot/Body", "targetLayerMask": 512, "playerFollowSpeed": 6,
     "playerStoppingDistance": 1, "jumpDuration": 0.5}],
    "children": [{"name": "Body"}]})";

// Shared setup for the wolf tests: it swaps in the navigation arena, arms a spawner from JSON and
// measures the pack. Each test gets its weapon from ArmWolves, reads the wolves that are out
// through Pack and lets time pass with Seconds, rt.Frames or UntilExploded.
class Wolves : public HeroWeaponsTest {
protected:
    const char* ArenaJson() const override { return kNavArena; }

    // The fields text is spliced in front of "wolvesToSpawn", so it must hold at least one JSON
    // member and no trailing comma. The hero model is built only when there is none yet, which
    // lets a test arm several weapons in turn.
    WolvesSpawner* ArmWolves(const std::string& fields, int wolves = 3) {
        if (!model) HeroModel();
        WolvesSpawner* w = Arm<WolvesSpawner>(Template("WolvesSpawner", fields + R"(, "wolvesToSpawn": )" + std::to_string(wolves) + R"(,
            "wolvesPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"},
            "wolfExplosionVFXPool": {"pool": ["Blasts/Blast"], "poolHolder": "Blasts"}, "muzzleVFX": "Muzzle/Flash")",
                                                       kWolf, R"(, {"name": "Blasts", "children": [{"name": "Blast", "components": [
                {"type": "Engine.ParticleSystem", "main": {"duration": 0.2, "looping": false, "playOnAwake": false, "startLifetime": 0.2,
                 "rateOverTime": 0, "bursts": [{"time": 0, "count": 4}]}},
                {"type": "ParticleSystemEventsHandler"}]}]})"));
        // The tests read the pack straight after arming, so this frame has to pass first.
        rt.Frames(1);
        return w;
    }
    // Lists only the units taken from the pool, so a wolf that has gone back after its blast is
    // not in it. The result is a snapshot; call it again after a wolf has been replaced.
    static std::vector<WolfBullet*> Pack(WolvesSpawner* w) {
        std::vector<WolfBullet*> out;
        for (const auto& unit : w->wolvesPool.GetAllTakenUnits())
            if (WolfBullet* wolf = unit.Get()) out.push_back(wolf);
        return out;
    }
    // Distance on the ground plane: both heights are zeroed on the copies, so (0, 5, 0) and (3, 0,
    // 4) are 5 apart.
    static float Flat(engine::Vector3 a, engine::Vector3 b) {
        a.y = b.y = 0;
        return (a - b).Magnitude();
    }
    // Runs until the wolf leaves for its blast (at most `seconds`).
    bool UntilExploded(WolfBullet* wolf, float seconds = 6) {
        // False means the time ran out, after 360 frames by default. Only a blast during this call
        // counts, so call it while the wolf is still on its way.
        bool exploded = false;
        const engine::ListenerId id = wolf->OnExplode.AddListener([&](WolfBullet*) { exploded = true; });
        for (int i = 0; i < static_cast<int>(seconds * 60) && !exploded; ++i) rt.Frames(1);
        // The listener holds a reference to the local flag, so it has to go before the function
        // returns, on the timeout path as well.
        wolf->OnExplode.RemoveListener(id);
        return exploded;
    }
};

TEST_F(Wolves, ThePackGrowsInOnTheMeshBesideTheHeroAndStaysFullAfterEachBlast) {
    WolvesSpawner* w = ArmWolves(R"("baseDamage": 20, "baseAttackCooldown": 0.5)");
    std::vector<WolfBullet*> pack = Pack(w);
    ASSERT_EQ(pack.size(), 3u);
    EXPECT_EQ(w->curSpawnedWolves, 3);
    EXPECT_EQ(w->readyToFireWolvesList.size(), 3u);
    for (WolfBullet* wolf : pack) {
        EXPECT_NEAR(Flat(wolf->GetTransform()->Position(), hero->GetTransform()->Position()), 2, 0.05f) << "2 units out";
        EXPECT_NEAR(wolf->GetTransform()->Position().y, 0, 0.15f) << "on the floor's mesh";
        EXPECT_EQ(wolf->GetTransform()->Parent(), nullptr);
        EXPECT_TRUE(wolf->isDeploying);
        EXPECT_EQ(wolf->damage, 20);
        // No secondary percentage is given in the fields, so 10 out of 20 pins the default share
        // at one half.
        EXPECT_EQ(wolf->secondaryDamage, 10);
    }
    Seconds(0.3f);
    for (WolfBullet* wolf : pack) {
        EXPECT_FALSE(wolf->isDeploying) << "grown in after 0.25 s";
        EXPECT_TRUE(wolf->isFollowPlayer);
        EXPECT_NEAR((wolf->mesh->LocalScale() - engine::Vector3{1, 1, 1}).Magnitude(), 0, 1e-5f);
    }

    Enemy* enemy = SpawnEnemy({0, 0, 8});
    SortRegistry();
    int sent = 0;
    w->OnAttacked.AddListener([&] { ++sent; });
    // Stops on the very frame of the first attack, so exactly one wolf has left and it is still
    // chasing when the runner is looked up below.
    for (int i = 0; i < 600 && sent == 0; ++i) rt.Frames(1);
    ASSERT_EQ(sent, 1);
    // Starting from the first wolf keeps the pointer valid even if none is chasing; the loop then
    // swaps in the one that is.
    WolfBullet* runner = Pack(w).front();
    for (WolfBullet* wolf : Pack(w))
        if (wolf->isChasingEnemy) runner = wolf;
    EXPECT_EQ(w->readyToFireWolvesList.size(), 2u) << "the sent wolf left the ready list";
    ASSERT_TRUE(UntilExploded(runner));
    EXPECT_EQ(Lost(enemy), 20);
    EXPECT_EQ(w->curSpawnedWolves, 3) << "a new wolf took its place";
    EXPECT_FALSE(runner->GetGameObject()->ActiveSelf()) << "back in the pool";
    // The runner is inactive while three wolves are out, so its replacement is another unit of the
    // pool and not the same wolf revived.
    EXPECT_EQ(Pack(w).size(), 3u);
}

TEST_F(Wolves, AWolfAppearsOnTheNearestInnerPointOrAtTheHeroWhenTheMeshIsOutOfReach) {
    struct Case {
        const char* name;
        engine::Vector3 heroAt;
        bool onMesh;
    };
    // The inner area ends at x = 15, so from 14.5 a spot 2 units out can reach 16.5 and must be
    // pulled back in. The second row is 40 units past the floor's edge on both axes, where there
    // is no mesh to snap to.
    for (const Case& c : {Case{"beside the inner edge", {14.5f, 0, 0}, true}, Case{"far off the floor", {60, 0, 60}, false}}) {
        SCOPED_TRACE(c.name);
        hero->GetTransform()->SetPosition(c.heroAt);
        WolvesSpawner* w = ArmWolves(R"("baseDamage": 10)", 4);
        for (WolfBullet* wolf : Pack(w)) {
            const engine::Vector3 at = wolf->GetTransform()->Position();
            if (c.onMesh) {
                EXPECT_LE(at.x, 15.3f) << "snapped inside the inner area (its mesh edge within a cell)";
                // Snapping may bring a wolf closer to the hero but never farther than the usual 2
                // units.
                EXPECT_LE(Flat(at, c.heroAt), 2.0f + 1e-3f);
            } else {
                EXPECT_NEAR(Flat(at, c.heroAt), 0, 1e-3f) << "at the hero";
            }
        }
        // Disarm comes before the destroy, and the frame after it lets the removal happen, so the
        // next row starts with no pack left from this one.
        w->OnDisarm();
        engine::World::Current()->Destroy(w->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(Wolves, ChaseSpeedRisesAsTheCooldownFallsAndNeverDropsBelowOneUnitASecond) {
    struct Case {
        float cooldown, multiplier, speed;
    };
    // Made before the weapon is armed, because the weapon's JSON refers to it by path.
    NorvoKit::ScriptableFloat* multiplier = Number("WolfCooldownMultiplier", 1);
    WolvesSpawner* w = ArmWolves(R"("baseDamage": 10, "cooldownMultiplierSF": "Test/WolfCooldownMultiplier")");
    // The rows fit 10 minus 5 times cooldown x multiplier, held at 1 or more. For example 0.5 x 2
    // gives 10 - 5 = 5, while 2 x 1 would give 0 and 3 x 1 would give -5, and both come out as 1.
    for (const Case& c : {Case{0.5f, 1, 7.5f}, Case{0.5f, 2, 5}, Case{0.2f, 1, 9}, Case{2, 1, 1}, Case{3, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.cooldown) + " x " + std::to_string(c.multiplier));
        // Both inputs change on a weapon that is already armed, so ChaseSpeed has to work from
        // their present values and not from ones kept at arming.
        w->baseAttackCooldown = c.cooldown;
        multiplier->Set(c.multiplier);
        EXPECT_NEAR(w->ChaseSpeed(), c.speed, 1e-4f);
    }
    // A sent wolf runs at it.
    w->baseAttackCooldown = 0.5f;
    // With the 0.5 cooldown this is the first row again, so the agent must show 7.5.
    multiplier->Set(1);
    // Lets the 0.25 s grow-in finish before the wolf is sent by hand.
    Seconds(0.3f);
    Enemy* enemy = SpawnEnemy({0, 0, 12});
    WolfBullet* wolf = Pack(w).front();
    bool attacked = false;
    wolf->AttackTarget(Health(enemy), w->ChaseSpeed(), [&] { attacked = true; });
    // No frame has run since the call, so the callback must fire inside AttackTarget itself and
    // not when the wolf arrives.
    EXPECT_TRUE(attacked);
    EXPECT_NEAR(wolf->motor->Agent()->speed, 7.5f, 1e-4f);
}

TEST_F(Wolves, AFollowingWolfStopsNearTheHeroAndSetsOffAgainOnlyOnceTheHeroIsHalfAUnitFarther) {
    WolvesSpawner* w = ArmWolves(R"("baseDamage": 10)", 1);
    WolfBullet* wolf = Pack(w).front();
    // The wolf appears 2 units out and stops at 1, so two seconds are ample for it to settle.
    Seconds(2);
    NorvoKit::NavCharacterMotor* motor = wolf->motor.Get();
    EXPECT_FALSE(motor->IsChasing()) << "came to rest 1 unit from the hero";
    const engine::Vector3 rest = wolf->GetTransform()->Position();
    EXPECT_LT(Flat(rest, hero->GetTransform()->Position()), 1.3f);

    // A step of 0.3 units: still within the half unit of slack.
    engine::Vector3 away = rest - hero->GetTransform()->Position();
    // The direction is flattened and normalised so that moving the hero against it widens the
    // ground distance by the full step.
    away.y = 0;
    away = away.Normalized();
    // The gap grows from about 1 to about 1.3, still short of the 1.5 (stopping distance 1 plus
    // the half unit) at which the wolf sets off.
    hero->GetTransform()->SetPosition(hero->GetTransform()->Position() - away * 0.3f);
    Seconds(0.5f);
    EXPECT_FALSE(motor->IsChasing());
    EXPECT_NEAR(Flat(wolf->GetTransform()->Position(), rest), 0, 0.05f);

    // Now the gap is about 4.3, well past 1.5.
    hero->GetTransform()->SetPosition(hero->GetTransform()->Position() - away * 3);
    // Three frames are enough to set off but, at 6 units a second, cover only about 0.3 units, so
    // the wolf cannot have arrived already.
    rt.Frames(3);
    EXPECT_TRUE(motor->IsChasing()) << "the hero walked off";
    Seconds(2);
    EXPECT_FALSE(motor->IsChasing());
    EXPECT_LT(Flat(wolf->GetTransform()->Position(), hero->GetTransform()->Position()), 1.3f);
}

TEST_F(Wolves, AWolfLeapsFromTwoAndAHalfUnitsAndItsBlastSplitsTheDamageRoundedHalfToEven) {
    struct Case {
        int damage, others;
    };
    // Half of 45 is 22.5, which goes to the even 22 where rounding half up would give 23; 30
    // halves exactly and serves as the plain case.
    for (const Case& c : {Case{30, 15}, Case{45, 22}}) {
        SCOPED_TRACE(c.damage);
        Enemy* target = SpawnEnemy({0, 0, 9});
        // Offset by 0.8 and 0.6, so exactly 1 unit from the target and inside the 1.5 radius; the
        // third enemy is 4 units away and outside it.
        Enemy* beside = SpawnEnemy({0.8f, 0, 9.6f});
        Enemy* away = SpawnEnemy({4, 0, 9});
        WolvesSpawner* w = ArmWolves(R"("baseDamage": )" + std::to_string(c.damage) +
                                         R"(, "secondaryDamagePercentage": 0.5, "explosionRadius": 1.5)",
                                     1);
        Seconds(0.3f);
        WolfBullet* wolf = Pack(w).front();
        float leapDistance = 0;
        // Measured at the moment of the jump, since the distance shrinks during the leap. If the
        // wolf never jumped the value would stay 0 and fail the lower bound below.
        wolf->OnJumped.AddListener([&] { leapDistance = Flat(wolf->GetTransform()->Position(), target->GetTransform()->Position()); });
        wolf->AttackTarget(Health(target), 8, nullptr);
        ASSERT_TRUE(UntilExploded(wolf));
        EXPECT_LT(leapDistance, 2.5f);
        // At 8 units a second one frame covers about 0.13 units, so a leap begun at the first
        // chance is still well above 2.
        EXPECT_GT(leapDistance, 2.0f) << "leapt as soon as it came within 2.5 units";
        EXPECT_EQ(Lost(target), c.damage);
        EXPECT_EQ(Lost(beside), c.others);
        EXPECT_EQ(Lost(away), 0);
        // The next row puts new enemies on the same spots, so the old ones and the old weapon have
        // to be gone or its blast would meet both sets.
        for (Enemy* e : {target, beside, away}) engine::World::Current()->Destroy(e->GetGameObject());
        w->OnDisarm();
        engine::World::Current()->Destroy(w->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(Wolves, AChasedEnemysDeathSendsTheWolfBackButOneThatDiesDuringTheLeapIsStillLeaptAt) {
    WolvesSpawner* w = ArmWolves(R"("baseDamage": 10, "explosionRadius": 1.5)", 1);
    Seconds(0.3f);
    WolfBullet* wolf = Pack(w).front();

    // Five health, so the 100 damage below is sure to kill.
    Enemy* far = SpawnEnemy({0, 0, 12}, 5);
    wolf->AttackTarget(Health(far), 4, nullptr);
    // The wolf leaves the ready list within the AttackTarget call, before any frame runs.
    EXPECT_TRUE(w->readyToFireWolvesList.empty());
    // At speed 4 this covers about 2 units of the way, so the wolf is still running and nowhere
    // near its leap when the enemy dies.
    Seconds(0.5f);
    Health(far)->TakeDamage(100, true, false);
    // Turning back happens inside TakeDamage; joining the ready list again takes the frames that
    // follow.
    EXPECT_TRUE(wolf->isFollowPlayer) << "back to the hero";
    rt.Frames(2);
    EXPECT_FALSE(wolf->isChasingEnemy);
    ASSERT_EQ(w->readyToFireWolvesList.size(), 1u) << "ready again at the next physics step";
    EXPECT_EQ(w->curSpawnedWolves, 1);

    // Now the target falls in mid-leap: the wolf lands anyway and the blast hurts its neighbour.
    Enemy* target = SpawnEnemy({0, 0, 5}, 5);
    Enemy* beside = SpawnEnemy({0.8f, 0, 5.5f});
    wolf->AttackTarget(Health(target), 8, nullptr);
    // Stops on the first frame of the leap, as the kill must come after take-off and before
    // landing.
    for (int i = 0; i < 300 && !wolf->isJumpingOnTarget; ++i) rt.Frames(1);
    ASSERT_TRUE(wolf->isJumpingOnTarget);
    Health(target)->TakeDamage(100, true, false);
    ASSERT_TRUE(UntilExploded(wolf));
    // Half of the 10 base damage, the share for enemies other than the target, although the target
    // itself was already dead.
    EXPECT_EQ(Lost(beside), 5);
}

TEST_F(Wolves, WithEveryWolfOutAnAttackStillRollsCastsAndUsesItsCooldownButSendsNothing) {
    WolvesSpawner* w = ArmWolves(R"("baseDamage": 10, "baseAttackCooldown": 0.5, "comboAttacks": 3)", 1);
    Seconds(0.3f);
    // Nine units away, so the only wolf is still running when the half-second cooldown ends and
    // the second attack finds none ready.
    SpawnEnemy({0, 0, 9});
    SortRegistry();
    int sent = 0;
    w->OnAttacked.AddListener([&] { ++sent; });
    for (int i = 0; i < 120 && sent == 0; ++i) rt.Frames(1);
    ASSERT_EQ(sent, 1);
    EXPECT_EQ(animator->GetInteger("Attack Index"), 1);
    const float next = w->nextAttackTime;
    engine::ParticleSystem* cast = w->muzzleVFX.Get();
    // The first attack started this effect; stopping it means that only the second attack can make
    // IsPlaying true below.
    cast->Stop();
    // Waits for the attack time to move, as the sent count cannot show an attack that sends
    // nothing.
    for (int i = 0; i < 60 && w->nextAttackTime == next; ++i) rt.Frames(1);
    EXPECT_GT(w->nextAttackTime, next) << "the second attack used its cooldown";
    EXPECT_EQ(sent, 1) << "no wolf was ready";
    EXPECT_EQ(animator->GetInteger("Attack Index"), 2);
    EXPECT_TRUE(cast->IsPlaying());
    const engine::Vector3 hand = engine::World::Current()->FindWithTag("RightHandSocket")->GetTransform()->Position();
    EXPECT_NEAR((cast->GetTransform()->Position() - hand).Magnitude(), 0, 1e-4f) << "cast at the right hand";
}

TEST_F(Wolves, DisarmTakesEveryWolfAndBlastTheWeaponMadeWithIt) {
    Enemy* enemy = SpawnEnemy({0, 0, 4});
    WolvesSpawner* w = ArmWolves(R"("baseDamage": 10)", 2);
    Seconds(0.3f);
    Pack(w).front()->AttackTarget(Health(enemy), 8, nullptr);
    ASSERT_TRUE(UntilExploded(Pack(w).front()));
    // Handles and not raw pointers, because the objects will be destroyed and a handle then tests
    // false where a pointer would dangle.
    std::vector<engine::Handle<engine::GameObject>> made;
    for (const auto& unit : w->wolvesPool.GetAllPoolUnits()) made.emplace_back(unit->GetGameObject());
    for (const auto& unit : w->wolfExplosionVFXPool.GetAllPoolUnits()) made.emplace_back(unit->GetGameObject());
    // The samples are gathered separately from the pool units, as they too must go with the
    // weapon.
    made.emplace_back(w->wolvesPool.GetSampleUnit());
    made.emplace_back(w->wolfExplosionVFXPool.GetSampleUnit());
    ASSERT_GE(made.size(), 6u) << "three wolves (one came back), a blast and the two samples";
    w->OnDisarm();
    engine::World::Current()->Destroy(w->GetGameObject());
    // Destruction takes effect as the frame runs, so the handles are checked only after it.
    rt.Frames(1);
    for (const auto& o : made) EXPECT_FALSE(o) << "destroyed";
}

}  // namespace

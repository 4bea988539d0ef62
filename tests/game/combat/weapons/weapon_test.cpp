/*
 * Checks the rules that weapons share: damage and cooldown arithmetic, finding and losing targets,
 * multi-target volleys, and how many projectiles a pool reserves. A test writes shared numbers,
 * builds a weapon from template fields that refer to them, activates and equips it, then advances
 * the game clock and reads the weapon's state or its recorded shots. Targets come from a registry
 * whose distances are refreshed only by sorting, so tests sort after spawning or moving an enemy
 * unless the stale state is the point. Cooldowns vary by 5 % either way, which sets the time
 * windows used throughout.
 */
#include <string>
#include <vector>

#include "combat/weapons/Crossbow.h"
#include "combat/weapons/Weapon.h"
#include "tests/game/combat/weapons/WeaponsFixture.h"

namespace {

class Weapons : public weapontest::WeaponsTest {
protected:
    // The shared numbers of a weapon, as fields of its template.
    std::string Numbers(float extra, float boost, float criticalRate, float criticalMultiplier, float cooldown = 1,
                        float boostedCooldown = 1) {
        // The values go into shared assets under Test/, and the returned fields only point to them
        // by path. A test can therefore change a number later and see a held weapon react.
        Number("Extra", extra);
        Number("Boost", boost);
        Number("Rate", criticalRate);
        Number("Critical", criticalMultiplier);
        Number("Cooldown", cooldown);
        Number("BoostedCooldown", boostedCooldown);
        return R"(, "extraDamageSF": "Test/Extra", "boostedDamageMultiplier": "Test/Boost", "criticalRate": "Test/Rate",
                  "criticalMultiplier": "Test/Critical", "cooldownMultiplierSF": "Test/Cooldown",
                  "boostedCooldownMultiplier": "Test/BoostedCooldown")";
    }
    template <class T = Gun>
    T* Armed(const std::string& kind, const std::string& fields) {
        // Activation comes before equipping, and both are needed before the weapon looks for
        // targets. Tests that must change the weapon in between call MakeWeapon themselves.
        T* w = MakeWeapon<T>(kind, fields);
        w->Activate();
        w->OnEquip(true);
        return w;
    }
    // Each shot: when it left (game time) and at whom.
    struct Shot {
        float time;
        HealthyTarget* target;
    };
    void RecordShots(Gun* gun) {
        // The newest unit taken from the pool is the shot just fired. Its target is read at once,
        // and a handle that no longer leads to a bullet is recorded as no target.
        gun->OnAttacked.AddListener([this, gun] {
            Bullet* last = gun->bulletsPool.GetAllTakenUnits().back().Get();
            shots.push_back({engine::Time::TimeSinceStart(), last ? last->target.Get() : nullptr});
        });
    }
    // Shared by every gun recorded in a test, so a test that goes through several cases has to
    // clear it between them.
    std::vector<Shot> shots;
};

TEST_F(Weapons, DamageTakesTheBoosterAndExtraDamageAsWholeNumbersAndTheCooldownBothFactors) {
    struct Case {
        float extra, boost;
        int hit;
    };
    // Extra damage and booster are rounded separately, halves to the even number, before use. 2.4
    // and 1.5 give (10 + 2) x 2 = 24; 2.5 and 2.5 both become 2 and give 24 again; 3.5 and 1.4
    // give (10 + 4) x 1 = 14. A booster of 0.4 rounds to 0 and removes the damage altogether.
    for (Case c : {Case{2.4f, 1.5f, 24}, Case{2.5f, 2.5f, 24}, Case{3.5f, 1.4f, 14}, Case{0, 0.4f, 0}}) {
        SCOPED_TRACE("extra " + std::to_string(c.extra) + ", booster " + std::to_string(c.boost));
        Gun* gun = Armed("Gun", R"("baseDamage": 10)" + Numbers(c.extra, c.boost, 0.05f, 2));
        EXPECT_EQ(gun->_curDamage, c.hit);
        engine::World::Current()->Destroy(gun->GetGameObject());
    }
    Gun* gun = Armed("Gun", R"("baseAttackCooldown": 0.5)" + Numbers(0, 1, 0.05f, 2, 2, 0.5f));
    // 0.5 x 2 x 0.5 = 0.5 s with both factors, and the random range is 5 % of that. GetCooldown
    // leaves out the boosted factor: 0.5 x 2 = 1 s.
    EXPECT_FLOAT_EQ(gun->curAttackCooldown, 0.5f);
    EXPECT_FLOAT_EQ(gun->cooldownRandomRange, 0.025f);
    EXPECT_FLOAT_EQ(gun->GetCooldown(), 1.0f) << "boosters left out";
    // A card changing a shared number while the weapon is held takes effect at once.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Cooldown")->Set(3);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Extra")->Set(4);
    // 0.5 x 3 x 0.5 = 0.75 s. The damage of 4 is the extra damage alone, since this template sets
    // no baseDamage.
    EXPECT_FLOAT_EQ(gun->curAttackCooldown, 0.75f);
    EXPECT_EQ(gun->_curDamage, 4);
}

TEST_F(Weapons, ACriticalHitMultipliesTheDamageByTheRoundedFactorAndIsFlaggedOnTheShot) {
    Enemy* enemy = SpawnEnemy({0, 0, 4});
    SortRegistry();
    Gun* gun = Armed("Gun", R"("baseDamage": 10)" + Numbers(2.4f, 1.5f, 1, 2.5f));
    Seconds(1.2f);  // found, one cooldown, one flight
    ASSERT_GT(Lost(enemy), 0);
    // A remainder is used because the number of hits landed in 1.2 s does not matter, only that
    // each was worth 48.
    EXPECT_EQ(Lost(enemy) % 48, 0) << "2 x 12, doubled (2.5 rounds to 2) on every hit at rate 1";
    EXPECT_TRUE(gun->isCriticalDamage);
    Bullet* shot = gun->bulletsPool.GetAllPoolUnits().back().Get();
    EXPECT_TRUE(shot->isCriticalDamage) << "the shot carries the flag to the target's health";
}

TEST_F(Weapons, AnEnemyIsInRangeOnlyBelowTheSquaredDistanceAndTheFirstAttackComesOneCooldownLater) {
    struct Case {
        float distance;
        bool inRange;
    };
    // The range is 10 and the comparison is strict on squares: 100 is not below 100, while 9.9
    // squared is 98.01.
    for (Case c : {Case{10.0f, false}, Case{9.9f, true}}) {
        SCOPED_TRACE("at " + std::to_string(c.distance));
        Enemy* enemy = SpawnEnemy({0, 0, c.distance});
        SortRegistry();
        Gun* gun = Armed("Gun", R"("baseDamage": 5, "baseAttackCooldown": 0.5)");
        std::vector<Enemy*> updates;
        int aggressive = 0;
        gun->OnTargetUpdated.AddListener([&](Enemy* e) { updates.push_back(e); });
        gun->OnSwitchedToAggressive.AddListener([&] { ++aggressive; });
        RecordShots(gun);
        rt.Frames(1);
        const float found = engine::Time::TimeSinceStart();
        EXPECT_EQ(gun->IsAggressive(), c.inRange);
        EXPECT_EQ(aggressive, c.inRange ? 1 : 0);
        EXPECT_EQ(updates, c.inRange ? std::vector<Enemy*>{enemy} : std::vector<Enemy*>{});
        if (c.inRange) {
            // A cooldown of 0.5 s varies by 5 %, so the first attack is due 0.475 to 0.525 s after
            // the target is found.
            EXPECT_GE(gun->nextAttackTime - found, 0.475f - 1e-4f);
            EXPECT_LE(gun->nextAttackTime - found, 0.525f + 1e-4f);
            Seconds(0.6f);
            ASSERT_FALSE(shots.empty());
            // By now nextAttackTime has moved on to the second attack, at most 0.525 s after the
            // first shot, hence the subtraction.
            EXPECT_GT(shots[0].time, gun->nextAttackTime - 0.7f) << "not before its time";
            EXPECT_LE(shots[0].time - found, 0.525f + 1.0f / 60) << "at the first frame after it";
        }
        engine::World::Current()->Destroy(gun->GetGameObject());
        engine::World::Current()->Destroy(enemy->GetGameObject());
        // Takes the enemy off the registry so that the next case's gun cannot pick it.
        enemy->SetIsTargetable(false);
        shots.clear();
        rt.Frames(1);
    }
}

TEST_F(Weapons, LosingTheTargetTurnsTheWeaponPassiveAndATargetsDeathLooksForTheNextAtOnce) {
    Enemy* near = SpawnEnemy({0, 0, 3}, 10);
    Enemy* next = SpawnEnemy({0, 0, 6});
    SortRegistry();
    // A cooldown of 5 s keeps the gun from firing during the parts that matter, so the deaths and
    // moves are the test's own doing.
    Gun* gun = Armed("Gun", R"("baseDamage": 1, "baseAttackCooldown": 5)");
    std::vector<Enemy*> updates;
    int passive = 0;
    gun->OnTargetUpdated.AddListener([&](Enemy* e) { updates.push_back(e); });
    gun->OnSwitchedToPassive.AddListener([&] { ++passive; });
    rt.Frames(1);
    ASSERT_EQ(gun->GetClosestTarget(), near);

    // The nearest dies and its director takes it off the registry: the weapon does not wait for
    // its next check to take the next one.
    rt.Frames(1);
    // The damage is far above the enemy's 10 health. The death is what prompts the new search;
    // leaving the registry makes the next enemy the first in it.
    Health(near)->TakeDamage(100, true, false);
    near->SetIsTargetable(false);
    rt.Frames(1);
    EXPECT_EQ(gun->GetClosestTarget(), next);
    EXPECT_TRUE(gun->IsAggressive()) << "a death alone does not switch the state";
    EXPECT_EQ(passive, 0);

    // Out of range: the target is lost with an update carrying nothing.
    next->GetTransform()->SetPosition({0, 0, 20});
    SortRegistry();
    Seconds(0.2f);
    EXPECT_EQ(gun->GetClosestTarget(), nullptr);
    EXPECT_FALSE(gun->IsAggressive());
    EXPECT_EQ(passive, 1);
    // Three updates in all: the switch from the dead target to the next one is a single update,
    // with no null in between.
    EXPECT_EQ(updates, (std::vector<Enemy*>{near, next, nullptr}));

    // Back in range, then deactivated: it drops the target and stops.
    next->GetTransform()->SetPosition({0, 0, 5});
    SortRegistry();
    Seconds(0.2f);
    ASSERT_EQ(gun->GetClosestTarget(), next);
    gun->Deactivate();
    EXPECT_EQ(gun->GetClosestTarget(), nullptr);
    EXPECT_EQ(passive, 2);
    Seconds(0.5f);
    EXPECT_EQ(gun->GetClosestTarget(), nullptr) << "an inactive weapon does not look";
}

TEST_F(Weapons, ANewcomerFirstInTheRegistryCarriesNoDistanceUntilTheNextSort) {
    Enemy* old = SpawnEnemy({0, 0, 3});
    SortRegistry();
    Gun* gun = Armed("Gun", R"("baseDamage": 1, "baseAttackCooldown": 5)");
    rt.Frames(1);
    ASSERT_EQ(gun->GetClosestTarget(), old);
    // The old target leaves the registry and a newcomer stands first, unmeasured.
    old->SetIsTargetable(false);
    Enemy* newcomer = SpawnEnemy({0, 0, 4});
    // Long enough for the weapon to make its next periodic check of the registry.
    Seconds(0.12f);
    EXPECT_EQ(gun->GetClosestTarget(), nullptr) << "an infinite distance is out of range";
    SortRegistry();
    Seconds(0.12f);
    EXPECT_EQ(gun->GetClosestTarget(), newcomer);
}

TEST_F(Weapons, AMultiTargetAttackCyclesItsShotsOverTheNearestTargetsInRange) {
    Enemy* a = SpawnEnemy({0, 0, 3});
    Enemy* b = SpawnEnemy({0, 0, 5});
    SpawnEnemy({0, 0, 12});  // out of range: never shot
    SortRegistry();
    auto* gun = Armed<GunMultiTargets>(
        "GunMultiTargets", R"("baseDamage": 1, "baseAttackCooldown": 5, "shootingTargetsCount": 5,
                              "shootingTargetsDelay": 0.1, "singleTargetDelay": 0.5)");
    RecordShots(gun);
    // The first attack starts by about 5.25 s and its last shot follows 1 s later, while the
    // second attack is due no sooner than 9.5 s.
    Seconds(6.5f);  // the first attack and its delayed shots, long before the second
    ASSERT_GE(shots.size(), 5u);
    const float t0 = shots[0].time;
    // With two targets in range, shot i goes to target i % 2 at (i % 2) x 0.1 + (i / 2) x 0.5 s.
    // Shot 3, for instance, goes to b at 0.1 + 0.5 = 0.6 s.
    const std::vector<std::pair<float, HealthyTarget*>> expected = {
        {0, Health(a)}, {0.1f, Health(b)}, {0.5f, Health(a)}, {0.6f, Health(b)}, {1.0f, Health(a)}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(shots[i].time - t0, expected[i].first, 1.5f / 60) << "shot " << i;
        EXPECT_EQ(shots[i].target, expected[i].second) << "shot " << i;
    }
    EXPECT_TRUE(shots.size() == 5 || shots[5].time - t0 > 4) << "exactly five shots per attack";
}

TEST_F(Weapons, ANewMultiTargetAttackCancelsTheDelayedShotsOfThePreviousOne) {
    SpawnEnemy({0, 0, 3});
    SpawnEnemy({0, 0, 5});
    SortRegistry();
    auto* gun = Armed<GunMultiTargets>(
        "GunMultiTargets", R"("baseDamage": 1, "baseAttackCooldown": 0.3, "shootingTargetsCount": 5,
                              "shootingTargetsDelay": 0.1, "singleTargetDelay": 0.5)");
    RecordShots(gun);
    Seconds(1.2f);
    ASSERT_FALSE(shots.empty());
    const float t0 = shots[0].time;
    int early = 0;
    // The window closes just before the third attack, due at about 0.6 s, so only two attacks can
    // contribute.
    for (const Shot& s : shots) early += s.time - t0 < 0.58f ? 1 : 0;
    // 0 and 0.1 from the first attack, about 0.3 and 0.4 from the second; the first one's shot
    // at 0.5 never goes.
    EXPECT_EQ(early, 4);
}

TEST_F(Weapons, AMultiTargetAttackSkipsItsCurrentTargetWhenTheRegistryListsItAgain) {
    Enemy* a = SpawnEnemy({0, 0, 3});
    Enemy* b = SpawnEnemy({0, 0, 5});
    Enemy* c = SpawnEnemy({0, 0, 7});
    SortRegistry();
    auto* gun = Armed<GunMultiTargets>(
        "GunMultiTargets", R"("baseDamage": 1, "baseAttackCooldown": 0.5, "shootingTargetsCount": 2,
                              "shootingTargetsDelay": 0.05, "singleTargetDelay": 0.2)");
    rt.Frames(1);
    ASSERT_EQ(gun->GetClosestTarget(), a);
    // A re-sort puts b first and a second before the weapon's next look at the registry.
    gun->nextTargetDetectionTime = 1e9f;
    // The registry now reads b, a, c while the gun still holds a, because its next look has been
    // put off.
    b->GetTransform()->SetPosition({0, 0, 1});
    SortRegistry();
    RecordShots(gun);
    Seconds(0.8f);
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(shots[0].target, Health(a));
    // The second shot looks from the registry's second place on. That is a, the current target, so
    // it is skipped and c is taken; b, in first place, gets no shot.
    EXPECT_EQ(shots[1].target, Health(c)) << "not a second shot at a";
    EXPECT_EQ(Lost(b), 0);
}

}  // namespace

TEST_F(Weapons, AShotIsOutForItsFlightAcrossTheRangeWhatItsKindDoesAfterAndItsLinger) {
    struct Case {
        const char* kind;
        std::string fields;
        float seconds;
    };
    // Range 10 at 20 units a second: 0.5 s there, 3 s after the last contact.
    for (const Case& c : {Case{"Bullet", "", 3.5f}, Case{"AOEBullet", "", 3.5f},
                          Case{"PenetratingBullet", R"(, "penetrationCount": 3)", 4.5f},  // the range twice more
                          Case{"RicochetBullet", R"(, "maxTargets": 5, "detectionRadius": 2.5)", 4.5f},  // 4 jumps of 5
                          Case{"Bullet", R"(, "speed": 0)", 0}}) {
        SCOPED_TRACE(std::string(c.kind) + c.fields);
        Bullet* shot = MakeProjectile(c.kind, c.fields);
        ASSERT_NE(shot, nullptr);
        // The plain bullet gives 10 / 20 + 3 = 3.5 s. Penetration adds two more ranges, 1 s, and
        // so do four jumps of 5 units, 20 units in all. A speed of 0 has no flight time to work
        // out and gives 0.
        EXPECT_NEAR(shot->SecondsOut(10), c.seconds, 1e-4f);
    }
}

TEST_F(Weapons, ThePoolHoldsAtEquipTheShotsItsCooldownKeepsOutWokenAndGrowsWhenACardShortensIt) {
    struct Case {
        const char* kind;
        std::string fields;
        int units;
        int limit = 0;
        bool woken = true;
    };
    // A shot is out 3.5 s; attacks come at least 95 % of the cooldown apart.
    for (const Case& c : {Case{"Gun", R"("baseAttackCooldown": 0.5)", 8},  // ceil(3.5 / 0.475)
                          Case{"Gun", R"("baseAttackCooldown": 0.1)", 37},
                          Case{"GunMultiTargets", R"("baseAttackCooldown": 0.5, "shootingTargetsCount": 3)", 24},
                          Case{"Crossbow", R"("baseAttackCooldown": 0.5, "shootingTargetsCount": 2)", 17},  // and the resting arrow
                          Case{"Gun", R"("baseAttackCooldown": 0.01)", Weapon::kMaxReservedShots},
                          Case{"Gun", R"("baseAttackCooldown": 0)", 1, 0, false},  // no bound: it grows as it shoots
                          Case{"Gun", R"("baseAttackCooldown": 0.5)", 5, 5}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.fields + " limit " + std::to_string(c.limit));
        Gun* gun = MakeWeapon(c.kind, c.fields);
        ASSERT_NE(gun, nullptr);
        // The limit has to be in place before OnEquip, which fills the pool, so this test does not
        // use Armed.
        gun->bulletsPool.sizeLimit = c.limit;
        gun->Activate();
        gun->OnEquip(true);
        // Shots in the air at once are ceil(3.5 / (0.95 x cooldown)), times the shots per attack:
        // 8 x 3 = 24 for three targets, 8 x 2 + 1 = 17 for the crossbow. At 0.01 s the result of
        // 369 is cut to kMaxReservedShots, and a sizeLimit of 5 overrides the 8.
        EXPECT_EQ(gun->bulletsPool.curPoolMaxSize, c.units);
        EXPECT_EQ(gun->bulletsPool.GetAllPoolUnits().size(), static_cast<size_t>(c.units));
        for (const auto& unit : gun->bulletsPool.pool) {
            ASSERT_NE(unit.Get(), nullptr);
            EXPECT_EQ(unit->IsAwake(), c.woken) << "woken ahead, not in the frame of its first shot";
            EXPECT_FALSE(unit->GetGameObject()->ActiveSelf()) << "and back off in the pool";
        }
        engine::World::Current()->Destroy(gun->GetGameObject());
        rt.Frames(1);
    }

    Gun* gun = Armed("Gun", R"("baseAttackCooldown": 0.5)" + Numbers(0, 1, 0, 1));
    EXPECT_EQ(gun->bulletsPool.curPoolMaxSize, 8);
    // Setting the shared number is enough: the held gun recalculates its cooldown and extends its
    // pool at once, without being equipped again.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Cooldown")->Set(0.5f);
    EXPECT_EQ(gun->bulletsPool.curPoolMaxSize, 15) << "ceil(3.5 / 0.2375)";
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Cooldown")->Set(1);
    EXPECT_EQ(gun->bulletsPool.curPoolMaxSize, 15) << "a pool never gives units back";
}

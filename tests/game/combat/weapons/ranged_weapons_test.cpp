// The crossbow, the staff, the knife and the shuriken in the bare weapons arena with the stand-in
// hero model.

#include <vector>

#include "combat/hero/Player.h"
#include "combat/weapons/Crossbow.h"
#include "combat/weapons/Knife.h"
#include "combat/weapons/Shuriken.h"
#include "combat/weapons/Staff.h"
#include "engine/core/Log.h"
#include "kit/core/SmallBehaviours.h"
#include "tests/game/combat/weapons/HeroWeaponsFixture.h"

namespace {

// The empty class gives these tests a suite name of their own; spawning, arming and the clock
// helpers come from the shared fixture and its namespace.
class RangedWeapons : public weapontest::HeroWeaponsTest {};
using namespace weapontest;

// ---- Crossbow ------------------------------------------------------------------------------------

std::string CrossbowFields(int damage, int shots, float cooldown) {
    // Returns bare JSON fields without outer braces, ready to be set into a weapon's template. The
    // line field names an object called String, which kString supplies, so the two are passed to
    // Template together.
    return R"("baseDamage": )" + std::to_string(damage) + R"(, "baseAttackCooldown": )" + std::to_string(cooldown) +
           R"(, "shootingTargetsCount": )" + std::to_string(shots) +
           R"(, "shootingTargetsDelay": 0.05, "singleTargetDelay": 0.2, "bulletSpawnPoint": "Muzzle",
               "bulletsPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"}, "line": "String",
               "stressingMotionType": {"Easing": "Linear"}, "restingMotionType": {"Easing": "Linear"})";
}
// The leading comma lets this object follow others in a list. Its middle point has index 1, and
// the y of -0.08 there is the string at rest, which the resting arrow test reads to tell a
// released string from a drawn one.
constexpr const char* kString =
    R"(, {"name": "String", "components": [{"type": "Engine.LineRenderer", "line": {"useWorldSpace": false,
          "points": [[-0.4, 0, 0], [0, -0.08, 0], [0.4, 0, 0]]}}]})";

// The first shot of a volley deals baseDamage and the later ones a share of it. No share is set
// here, so the weapon's default applies: 20 of 40 and 22 of 45 both fit a half, with 22.5 going
// down to 22. The odd damage is there to pin that rounding.
TEST_F(RangedWeapons, ACrossbowVolleyDealsFullDamageFirstAndTheRoundedShareAfterEveryVolleyStartsFull) {
    // Three enemies for three shots, side by side and about 4 units away, so that a volley has a
    // target for every shot.
    for (int i = 0; i < 3; ++i) SpawnEnemy({static_cast<float>(i) - 1, 0, 4});
    SortRegistry();
    struct Case {
        int damage, later;
    };
    for (Case c : {Case{40, 20}, Case{45, 22}}) {
        SCOPED_TRACE("damage " + std::to_string(c.damage));
        auto* bow = Arm<Crossbow>(Template("Crossbow", CrossbowFields(c.damage, 3, 1), kPlainShot, kString));
        RecordDamage(bow, bow->bulletsPool);
        // The first attack comes about one cooldown (1 s) after the target is found and its later
        // shots follow 0.05 s apart, while a second volley is due near 2 s. At 1.5 s exactly one
        // volley has landed.
        Seconds(1.5f);  // one volley
        EXPECT_EQ(damages, (std::vector<int>{c.damage, c.later, c.later}));
        EXPECT_EQ(bow->curShot, 0) << "the shot index wraps at the volley's size";
        // A volley cut short (its last shot never goes) still leaves the next one full.
        bow->curShot = 2;
        damages.clear();
        // Carries the clock to about 2.5 s, past the second volley. Only its first hit is checked:
        // had the index of 2 set above been kept, that hit would show the reduced share.
        Seconds(1.0f);
        ASSERT_FALSE(damages.empty());
        EXPECT_EQ(damages.front(), c.damage);
        // The old bow has to go before the next case arms its own, or both would shoot the same
        // enemies and mix their hits. The frame after it lets the destruction take effect.
        engine::World::Current()->Destroy(bow->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(RangedWeapons, TheCrossbowsRestingArrowHidesAtEachShotAndComesBackWhileTheStringIsDrawn) {
    SpawnEnemy({0, 0, 4});
    SpawnEnemy({1, 0, 4});
    SortRegistry();
    // A single-shot bow re-arms as a volley does (the shot's own arming is not cancelled).
    for (int shots : {1, 2}) {
        SCOPED_TRACE(std::to_string(shots) + " shots a volley");
        auto* bow = Arm<Crossbow>(Template("Crossbow", CrossbowFields(5, shots, 2), kPlainShot, kString));
        rt.Frames(1);
        Bullet* arrow = bow->armedArrow.Get();
        ASSERT_NE(arrow, nullptr) << "armed from the first frame";
        // A resting arrow is a bullet taken from the pool that has not been launched, so it must
        // not count as alive, and it hangs under the bow to move with it.
        EXPECT_FALSE(arrow->IsAlive());
        EXPECT_EQ(arrow->GetTransform()->Parent(), bow->GetTransform());
        int volleys = 0;
        float lastShot = 0;
        // Counts shots, despite the counter's name: OnAttacked fires for each one, so the loop
        // below waits for 1 or 2 calls. lastShot is overwritten each time and ends as the time of
        // the volley's final shot, from which re-arming is measured.
        bow->OnAttacked.AddListener([&] {
            ++volleys;
            lastShot = engine::Time::TimeSinceStart();
        });
        while (volleys < shots) rt.Frames(1);
        EXPECT_FALSE(arrow->GetGameObject()->ActiveSelf()) << "hidden at the shot";
        engine::LineRenderer* string = bow->line.Get();
        // Released over 0.75 s: at rest long before the arrow is back (2 s / 2 after the shot).
        while (engine::Time::TimeSinceStart() < lastShot + 0.95f) rt.Frames(1);
        // Checked at 0.95 s, between the end of the release at 0.75 s and the arrow's return at 1
        // s, when nothing moves the string.
        EXPECT_NEAR(string->line.GetPosition(1).y, -0.08f, 0.01f);
        EXPECT_FALSE(arrow->GetGameObject()->ActiveSelf());
        // Back, and drawn to (0, 0.3, 0) over 2 s / 4.
        while (engine::Time::TimeSinceStart() < lastShot + 1.48f) rt.Frames(1);
        EXPECT_TRUE(arrow->GetGameObject()->ActiveSelf()) << "re-armed half a cooldown after the shot";
        // At 1.48 s the draw has run 0.48 of its 0.5 s. Moving linearly from -0.08 to 0.3, the
        // point is at about 0.285, which the tolerance of 0.03 allows for.
        EXPECT_NEAR(string->line.GetPosition(1).y, 0.3f, 0.03f);
        EXPECT_EQ(bow->armedArrow.Get(), arrow) << "the same arrow, never returned";
        engine::World::Current()->Destroy(bow->GetGameObject());
        rt.Frames(1);
    }
}

// Disarming must leave nothing behind: projectiles in flight, those waiting in the pool, the arrow
// on the bow, and the two knives that were moved off the weapon onto the hero's hands.
TEST_F(RangedWeapons, DisarmingDestroysEveryProjectileOfThePoolTheRestingArrowAndTheHandKnives) {
    HeroModel();
    SpawnEnemy({0, 0, 4});
    SortRegistry();
    auto* bow = Arm<Crossbow>(Template("Crossbow", CrossbowFields(5, 2, 0.3f), kPlainShot, kString));
    auto* knife = Arm<Knife>(Template("Knife", R"("comboAttacks": 2, "knifeSpawnPoint": "Muzzle",
        "knivesPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"}, "rightKnife": "R", "leftKnife": "L")",
                                     kKnife, R"(, {"name": "R"}, {"name": "L"})"));
    // A second of shooting puts projectiles to use before the weapons are disarmed, so the pools
    // are not merely in their freshly filled state.
    Seconds(1);
    // Handles are gathered before OnDisarm, while the pools and the knife fields still lead to the
    // objects. A handle reads null once its object is destroyed, where a raw pointer would dangle.
    std::vector<engine::Handle<engine::GameObject>> made;
    for (const auto& u : bow->bulletsPool.GetAllPoolUnits()) made.emplace_back(u->GetGameObject());
    for (const auto& u : knife->knivesPool.GetAllPoolUnits()) made.emplace_back(u->GetGameObject());
    made.emplace_back(knife->rightKnife->GetGameObject());
    made.emplace_back(knife->leftKnife->GetGameObject());
    // Keeps the loop below from passing on a nearly empty list: two of the six are the hand
    // knives, so at least four projectiles must have been made.
    ASSERT_GE(made.size(), 6u);
    bow->OnDisarm();
    knife->OnDisarm();
    rt.Frames(1);
    for (const auto& o : made) EXPECT_EQ(o.Get(), nullptr);
    EXPECT_EQ(bow->armedArrow.Get(), nullptr);
}

// ---- Staff ---------------------------------------------------------------------------------------

std::string StaffFields(bool meteor) {
    // The first literal is wrapped in std::string because the other operand is a plain char
    // pointer, and two of those cannot be added. The flag is written as a bare JSON word, not as a
    // quoted string.
    return std::string(R"("baseDamage": 10, "baseAttackCooldown": 1, "bulletSpawnPoint": "Muzzle", "muzzleFlashPS": "Muzzle/Flash",
        "bulletsPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"}, "chargeVFX": "Charge", "vfxDelay": 0.1, "meteorBullets": )") +
           (meteor ? "true" : "false");
}
// With playOnAwake off, the effect plays only when the staff starts it, which is what the charge
// test relies on.
constexpr const char* kCharge = R"(, {"name": "Charge", "components": [{"type": "Engine.ParticleSystem", "main": {"playOnAwake": false}}]})";

// Runs the same staff with and without meteorBullets. The orb should start 10 units above the
// muzzle in the first case and at the muzzle in the other, with x and z unchanged, and still reach
// the enemy.
TEST_F(RangedWeapons, AMeteorStaffDropsItsOrbFromHighAboveTheSpawnPointAndItHomesDown) {
    Enemy* enemy = SpawnEnemy({0, 0, 5});
    SortRegistry();
    for (bool meteor : {false, true}) {
        SCOPED_TRACE(meteor ? "meteor" : "straight");
        auto* staff = Arm<Staff>(Template("Staff", StaffFields(meteor), kOrb, kCharge));
        engine::Vector3 start;
        engine::Handle<Bullet> orb;
        // Keeps the first orb only and notes its position inside the event, before later frames
        // move it. The unit taken last from the pool is the one just fired.
        staff->OnAttacked.AddListener([&] {
            if (orb) return;
            orb = staff->bulletsPool.GetAllTakenUnits().back();
            start = orb->GetTransform()->Position();
        });
        // The first attack comes at most 1.05 s after the target is found, as the cooldown of 1 s
        // varies by 5 %.
        Seconds(1.1f);
        ASSERT_TRUE(orb);
        const engine::Vector3 muzzle = staff->bulletSpawnPoint->Position();
        EXPECT_NEAR(start.y, muzzle.y + (meteor ? 10 : 0), 1e-3f);
        EXPECT_NEAR(start.x, muzzle.x, 1e-3f);
        EXPECT_NEAR(start.z, muzzle.z, 1e-3f);
        Seconds(0.8f);
        EXPECT_TRUE(orb->madeContact) << "the orb reached its target";
        EXPECT_GT(Lost(enemy), 0);
        engine::World::Current()->Destroy(staff->GetGameObject());
        rt.Frames(1);
    }
}

// Fire is called directly so that each stop and restart of the effect can be timed without waiting
// for the weapon's own cooldown.
TEST_F(RangedWeapons, TheStaffsChargeEffectStopsAtEachShotDeadTargetIncludedAndReturnsOnlyWhileAggressive) {
    Enemy* enemy = SpawnEnemy({0, 0, 5});
    SortRegistry();
    auto* staff = Arm<Staff>(Template("Staff", StaffFields(false), kOrb, kCharge));
    engine::ParticleSystem* charge = staff->chargeVFX.Get();
    EXPECT_FALSE(charge->IsPlaying());
    rt.Frames(1);
    ASSERT_TRUE(staff->IsAggressive());
    EXPECT_TRUE(charge->IsPlaying()) << "charging from the moment it has a target";
    // A shot at a dead target sends nothing but still restarts the charge.
    HealthyTarget* dead = SpawnEnemy({3, 0, 3}, 1)->GetHealthyTarget();
    // Five damage against a health of 1 kills it before the shot, so Fire gets a target that is
    // already dead.
    dead->TakeDamage(5, true, false);
    int shots = 0;
    staff->OnAttacked.AddListener([&] { ++shots; });
    staff->Fire(dead);
    EXPECT_EQ(shots, 0);
    EXPECT_FALSE(charge->IsPlaying());
    // Just past the vfxDelay of 0.1 s, yet far short of the 1 s cooldown, so no ordinary attack
    // can stop the effect again in between.
    Seconds(0.12f);
    EXPECT_TRUE(charge->IsPlaying()) << "back after vfxDelay";
    // Passive: the charge stops and a pending restart is cancelled.
    staff->Fire(Health(enemy));
    // The Fire just before has left a restart pending 0.1 s ahead. Deactivating must both stop the
    // effect and drop that restart, so the check is repeated after 0.3 s.
    staff->Deactivate();
    EXPECT_FALSE(charge->IsPlaying());
    Seconds(0.3f);
    EXPECT_FALSE(charge->IsPlaying());
}

// ---- Knife and shuriken --------------------------------------------------------------------------

std::string KnifeTemplateFields(int combo) {
    // rightKnife and leftKnife name the objects in kHandKnives, so a template with these fields
    // needs those children too. A combo of 0 is passed on purpose by the bad data test.
    return R"("baseDamage": 10, "baseAttackCooldown": 0.5, "comboAttacks": )" + std::to_string(combo) +
           R"(, "knifeSpawnPoint": "Muzzle", "knivesPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"},
               "rightKnife": "R", "leftKnife": "L")";
}
constexpr const char* kHandKnives = R"(, {"name": "R"}, {"name": "L"})";

// The combo step advances before the throw, so a fresh weapon with three steps gives 1, 2, 0 and
// then 1 again. A spell without a target resets it.
TEST_F(RangedWeapons, ThrowingWeaponsCycleAttackIndexAndRestartTheComboAfterAPassivePause) {
    HeroModel();
    Enemy* enemy = SpawnEnemy({0, 0, 5});
    SortRegistry();
    auto knife = Template("Knife", KnifeTemplateFields(3), kKnife, kHandKnives);
    auto star = Template("Shuriken", R"("baseDamage": 10, "baseAttackCooldown": 0.5, "comboAttacks": 3,
        "shurikenSpawnPoint": "Muzzle", "shurikenPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"})", kStar);
    for (const std::string& path : {knife, star}) {
        // The template path decides which component type to fetch. Both branches are cast to
        // Weapon because a conditional expression needs one common type.
        Weapon* weapon = path == knife ? static_cast<Weapon*>(Arm<Knife>(path)) : static_cast<Weapon*>(Arm<Shuriken>(path));
        SCOPED_TRACE(weapon->TypeName());
        std::vector<int> steps;
        weapon->OnAttacked.AddListener([&] { steps.push_back(animator->GetInteger("Attack Index")); });
        while (steps.size() < 4) rt.Frames(1);
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 0, 1}));
        // Out of range for a while, then back: the combo starts again at step 1.
        enemy->GetTransform()->SetPosition({0, 0, 30});
        // The weapon goes by the distances measured at the last sort, so moving the enemy has no
        // effect on its range check until the registry is sorted again.
        SortRegistry();
        Seconds(0.3f);
        ASSERT_FALSE(weapon->IsAggressive());
        enemy->GetTransform()->SetPosition({0, 0, 5});
        SortRegistry();
        steps.clear();
        while (steps.empty()) rt.Frames(1);
        // The fourth throw was step 1, so a combo that simply carried on would give 2 here.
        EXPECT_EQ(steps.front(), 1);
        // The listener refers to steps, a local of this pass, so the weapon is removed while that
        // vector still exists.
        engine::World::Current()->Destroy(weapon->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(RangedWeapons, TheKnifeShowsAKnifeInEachHandOnTheThrowCluesAndHidesThemAtTheThrowAndWhenPassive) {
    HeroModel();
    Enemy* enemy = SpawnEnemy({0, 0, 5});
    SortRegistry();
    auto* knife = Arm<Knife>(Template("Knife", KnifeTemplateFields(2), kKnife, kHandKnives));
    rt.Frames(1);
    engine::GameObject* rightHand = engine::World::Current()->FindWithTag("RightHandSocket");
    EXPECT_EQ(knife->rightKnife->Parent(), rightHand->GetTransform()) << "moved under the tagged hand";
    EXPECT_NEAR((knife->rightKnife->Position() - rightHand->GetTransform()->Position()).Magnitude(), 0, 1e-4f);
    ASSERT_TRUE(knife->IsAggressive());
    // The cues are called by hand in place of the throw animation: Event1 shows the right knife
    // and Event2 the left.
    cues->Event1();
    EXPECT_TRUE(Shown(knife->rightKnife));
    cues->Event2();
    EXPECT_TRUE(Shown(knife->leftKnife));
    int throws = 0;
    knife->OnAttacked.AddListener([&] { ++throws; });
    while (throws == 0) rt.Frames(1);
    EXPECT_FALSE(Shown(knife->rightKnife));
    EXPECT_FALSE(Shown(knife->leftKnife));
    // Shows the right knife again so that turning passive has something to hide. The next throw is
    // at least 0.475 s away, so after 0.2 s only the lost target can have hidden it.
    cues->Event1();
    enemy->GetTransform()->SetPosition({0, 0, 30});
    SortRegistry();
    Seconds(0.2f);
    EXPECT_FALSE(Shown(knife->rightKnife)) << "hidden when passive";
    cues->Event2();
    EXPECT_FALSE(Shown(knife->leftKnife)) << "a cue while passive shows nothing";
}

TEST_F(RangedWeapons, TheShurikenThrowsFromTheHandOfEachComboStep) {
    HeroModel();
    Enemy* enemy = SpawnEnemy({0, 0, 5});
    SortRegistry();
    // The capture has to exist before Arm, since the short list is reported while the weapon
    // loads.
    engine::LogCapture log;
    auto* star = Arm<Shuriken>(Template("Shuriken", R"("baseDamage": 10, "baseAttackCooldown": 0.5, "comboAttacks": 3,
        "comboHandSocketsOrder": ["Left", "Right"], "shurikenSpawnPoint": "Muzzle",
        "shurikenPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"})", kStar));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << "a list shorter than the combo is reported at load";
    const engine::Vector3 right = engine::World::Current()->FindWithTag("RightHandSocket")->GetTransform()->Position();
    const engine::Vector3 left = engine::World::Current()->FindWithTag("LeftHandSocket")->GetTransform()->Position();
    std::vector<engine::Vector3> from;
    // Positions are taken inside the event, at the moment of the throw, because the shuriken
    // leaves the hand in the following frames.
    star->OnAttacked.AddListener([&] { from.push_back(star->shurikenPool.GetAllTakenUnits().back()->GetTransform()->Position()); });
    while (from.size() < 3) rt.Frames(1);
    // Steps 1, 2, 0: right (listed), right (no entry), left.
    const std::vector<engine::Vector3> expected = {right, right, left};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((from[i] - expected[i]).Magnitude(), 0, 1e-3f) << "throw " << i;
    (void)enemy;
}

// A combo of 0 is raised to 1 as the weapon loads, which leaves step 0 as the only one. The
// missing left hand keeps both knives on the weapon, not just the left one.
TEST_F(RangedWeapons, BadComboDataIsReportedAtLoadAndAMissingHandKeepsTheKnivesOnTheWeapon) {
    HeroModel(false);
    engine::LogCapture log;
    auto* knife = Arm<Knife>(Template("Knife", KnifeTemplateFields(0), kKnife, kHandKnives));
    EXPECT_EQ(knife->comboAttacks, 1);
    rt.Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "comboAttacks is 0"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no object tagged \"LeftHandSocket\""));
    EXPECT_EQ(knife->rightKnife->Parent(), knife->GetTransform()) << "both stay on the weapon";
    EXPECT_EQ(knife->leftKnife->Parent(), knife->GetTransform());
    // With one step the combo stays on step 0 and the weapon still throws.
    Enemy* enemy = SpawnEnemy({0, 0, 5});
    SortRegistry();
    Seconds(1.2f);
    EXPECT_GT(Lost(enemy), 0);
    EXPECT_EQ(animator->GetInteger("Attack Index"), 0);
}

// ---- Damage estimates ----------------------------------------------------------------------------

TEST_F(RangedWeapons, EveryPrimaryWeaponsDamageEstimateIsReadFromItsTemplateAlone) {
    const std::string pool = R"(, "bulletSpawnPoint": "Muzzle", "bulletsPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"})";
    struct Case {
        std::string name, path;
        float dps;  // hero damage 4
    };
    // A hit is worth 6 + 4 = 10, and a cooldown of 0.5 s doubles it to 20 a second. The crossbow's
    // 28 is (10 + 4) / 0.5, so its 40 % share counts once although the volley has three shots. The
    // staff gives (10 + 8) / 0.5 = 36, the knife (10 + 4) / 0.5 = 28, the shuriken and the wolves
    // (10 + 6) / 0.5 = 32. Extra targets add nothing for GunMultiTargets.
    const std::vector<Case> cases = {
        {"base", Template("Weapon", R"("baseDamage": 6, "baseAttackCooldown": 0.5)", kPlainShot), 10},
        {"gun", Template("Gun", R"("baseDamage": 6, "baseAttackCooldown": 0.5)" + pool, kPlainShot), 20},
        {"multi", Template("GunMultiTargets", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "shootingTargetsCount": 3)" + pool, kPlainShot), 20},
        {"crossbow", Template("Crossbow", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "shootingTargetsCount": 3, "secondaryDamagePercentage": 0.4)" + pool, kPlainShot), 28},
        {"crossbow 0", Template("Crossbow", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "shootingTargetsCount": 0)" + pool, kPlainShot), 20},
        // 10 + 2 x 40 % of 10
        {"staff", Template("Staff", R"("baseDamage": 6, "baseAttackCooldown": 0.5)" + pool, kOrb), 36},
        // 10 + half of (10 - 20 % of 10)
        {"knife", Template("Knife", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "knivesPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"})", kKnife), 28},
        // 10 + 30 % of 10 for each of two further targets
        {"shuriken", Template("Shuriken", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "shurikenPool": {"pool": ["Pool/Shot"], "poolHolder": "Pool"})", kStar), 32},
        // one hit's worth, whatever the cooldown
        {"boomerang", Template("Boomerang", R"("baseDamage": 6, "baseAttackCooldown": 0.5)", kPlainShot), 10},
        {"melee", Template("MeleeWeapon", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "comboAttacks": [{}])", kPlainShot), 10},
        // 10 + 2 x 30 % of 10
        {"wolves", Template("WolvesSpawner", R"("baseDamage": 6, "baseAttackCooldown": 0.5, "secondaryDamagePercentage": 0.3)", kPlainShot), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The estimate works on the loaded template, with the hero's damage of 4 as an argument,
        // and must not build a weapon to get it; the search after the loop checks that.
        EXPECT_NEAR(Weapon::GetTemplateDPS(engine::Resources::LoadTemplate(c.path), 4), c.dps, 1e-3f);
    }
    rt.Frames(1);
    EXPECT_EQ(engine::World::Current()->FindObjectOfType<Weapon>(true), nullptr) << "nothing was left built";
}

}  // namespace

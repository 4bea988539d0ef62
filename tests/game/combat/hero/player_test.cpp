/*
 * Plays one hero in a small level and checks weapon swaps, immunity, aiming, the end of the run
 * and the camera's lean. The fixture writes its templates first, then Open stores the held index
 * and builds the level, so a test calls Open before it uses the static helpers, which look the
 * hero up through LevelManager. Tests drive the hero by setting the index, damaging it or calling
 * the hub, then step frames and read the result. Frame counts assume 60 frames a second, so 5 * 60
 * stands for five seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/hero/PlayerCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "combat/weapons/Weapon.h"
#include "engine/anim/Animator.h"
#include "level/enemies/EnemiesTracker.h"
#include "tests/game/run/LevelFixture.h"

namespace {

// The hero of a level with three guns (base damage 1, 2 and 3, so each tells which it is), the
// held-weapon index as a saved number, an animator with the weapon parameters, and the registry.
class HeroInLevel : public gametest::LevelTest {
protected:
    // The enemy registry is reached through static calls and can outlive a level, so it is emptied
    // here and again in the destructor. Otherwise enemies registered by one test could still be
    // listed in the next.
    HeroInLevel() {
        EnemiesTracker::UnregisterAllLiveEnemy();
        rt.WriteResource("Test/HeldIndex.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
        rt.WriteResource("Test/HeroController.asset.json", R"({"type": "Engine.AnimatorController",
            "parameters": [{"name": "Holding Weapon", "type": "bool"}, {"name": "Aiming Weapon", "type": "bool"},
                           {"name": "Shoot", "type": "trigger"}, {"name": "Die", "type": "trigger"}],
            "clips": [{"name": "idle", "length": 1, "loop": true}],
            "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle"}]}]})");
        // Gun i gets base damage i + 1 and a pool with a single slow bullet. At speed 2 a shot
        // stays in the air long enough for the tests to swap weapons while it flies.
        for (int i = 0; i < 3; ++i)
            rt.WriteResource("Test/Gun" + std::to_string(i) + ".template.json", R"({"root": {"name": "Gun", "components": [
                {"type": "Gun", "baseDamage": )" + std::to_string(i + 1) + R"(, "baseAttackCooldown": 0.3,
                 "bulletsPool": {"pool": ["Bullets/Shot"], "poolHolder": "Bullets"}}],
                "children": [{"name": "Bullets", "children": [{"name": "Shot", "components": [
                  {"type": "Bullet", "speed": 2, "mesh": "Bullets/Shot/Body"}], "children": [{"name": "Body"}]}]}]}})");
        rt.WriteResource("Test/NotAWeapon.template.json", R"({"root": {"name": "Stick"}})");
        rt.WriteResource("Test/Enemy.template.json", R"({"root": {"name": "Enemy", "layer": 9, "components": [
            {"type": "Engine.SphereCollider", "radius": 0.5, "center": [0, 1, 0]},
            {"type": "HealthyTarget", "maxHealth": 1000, "flashOnDamage": false, "hasGotHitAnimation": false,
             "damageTarget": "DamagePoint"},
            {"type": "Enemy"}], "children": [{"name": "DamagePoint", "position": [0, 1, 0]}]}})");
    }
    ~HeroInLevel() override { EnemiesTracker::UnregisterAllLiveEnemy(); }

    // The index asset is rewritten before the level opens, so the hero's first frame already sees
    // savedIndex. The weapons text is pasted as it stands into a JSON array, so a caller passes
    // quoted, comma-separated template names.
    void Open(float savedIndex, const std::string& weapons = R"("Test/Gun0", "Test/Gun1", "Test/Gun2")") {
        rt.WriteResource("Test/HeldIndex.asset.json",
                         R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )" + std::to_string(savedIndex) + "}");
        OpenLevel(R"({"name": "Hero", "layer": 8, "components": [
            {"type": "Engine.Rigidbody", "freezeRotation": true, "useGravity": false},
            {"type": "NorvoKit.PlayerMotor"}, {"type": "Player", "animator": "Hero"},
            {"type": "CharacterAttacker", "animator": "Hero", "weaponHoldingPoint": "Hero/Hand", "heldWeaponIndexSF": "Test/HeldIndex",
             "baseCharacterDamage": 2.5, "weapons": [)" + weapons + R"(]},
            {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
            {"type": "Engine.Animator", "controller": "Test/HeroController"}],
            "children": [{"name": "Hand", "position": [0.4, 0, 0.3]}]},
            {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},)" +
                  std::string(gametest::kCameraRig) + "," + gametest::kHudCanvas + "," + HubObject());
    }
    static Player* Hero() { return LevelManager::Player(); }
    static CharacterAttacker* Holder() { return LevelManager::PlayerAttacker(); }
    static Weapon* Held() { return Holder() ? Holder()->GetHeldWeapon() : nullptr; }
    static NorvoKit::ScriptableFloat* Index() { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/HeldIndex"); }
    static engine::Animator* HeroAnimator() { return Hero()->GetComponent<engine::Animator>(); }
    // Which gun is held: its base damage less the hero's 2 (2.5 rounded half to even), minus 1.
    static int HeldGun() { return Held() ? Held()->GetBaseDamage() - 3 : -1; }
    // The 1000 repeats maxHealth of the Enemy template above; change both together or the damage
    // count is off.
    static int Lost(Enemy* e) { return 1000 - static_cast<int>(e->GetHealthyTarget()->GetCurHealth()); }
    // The enemy is made targetable by hand and the registry is sorted again from the hero's
    // position, so the weapon's next look can pick the newcomer. A test that moves an enemy later
    // has to sort again too.
    Enemy* SpawnEnemy(engine::Vector3 at) {
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Test/Enemy"), at, engine::Quaternion::Identity());
        Enemy* e = o->GetComponent<Enemy>();
        e->SetIsTargetable(true);
        EnemiesTracker::Sort(Hero()->GetTransform()->Position());
        return e;
    }
};

TEST_F(HeroInLevel, TheFirstFrameEquipsTheSavedWeaponWithTheHerosDamageInTheHand) {
    struct Case {
        float saved;
        int gun;  // -1: none
    };
    // A fraction is dropped, not rounded: 2.9 equips gun 2. Index 3 is one past the three-gun list
    // and -1 lies before it, so both leave the hand empty.
    for (Case c : {Case{1, 1}, Case{2.9f, 2}, Case{3, -1}, Case{-1, -1}}) {
        SCOPED_TRACE("saved index " + std::to_string(c.saved));
        Open(c.saved);
        EXPECT_EQ(HeldGun(), c.gun);
        // Held() is null in these cases, so the checks below would dereference nothing.
        if (c.gun < 0) continue;
        EXPECT_TRUE(Held()->IsActive());
        EXPECT_EQ(Held()->GetTransform()->Parent(), Hero()->GetTransform()->Find("Hand"));
        EXPECT_TRUE(HeroAnimator()->GetBool("Holding Weapon"));
    }
}

TEST_F(HeroInLevel, ChangingTheIndexSwapsForAFreshWeaponExceptWhileTheHeroIsDead) {
    Open(0);
    int equips = 0;
    // The listener is added after Open, so the weapon equipped on the first frame is not in the
    // count.
    Holder()->OnWeaponEquip.AddListener([&] { ++equips; });
    // A handle reads as null once its object is destroyed, which a raw pointer could not show.
    engine::Handle<Weapon> first(Held());

    Index()->Set(0);  // the same index again: a fresh instance all the same
    // Destruction takes effect as the frame runs, so the old weapon is checked only after one
    // step.
    rt.Frames(1);
    EXPECT_EQ(HeldGun(), 0);
    EXPECT_FALSE(first.Get()) << "the previous weapon is destroyed";
    EXPECT_EQ(equips, 1);

    Index()->Set(2);
    EXPECT_EQ(HeldGun(), 2);
    Index()->Set(7);  // out of the list: the hero keeps its weapon
    EXPECT_EQ(HeldGun(), 2);

    // 1000 damage is far above the hero's 100 health, so this one hit kills.
    LevelManager::PlayerHealthy()->TakeDamage(1000, false, false);
    Index()->Set(1);
    EXPECT_EQ(HeldGun(), 2) << "ignored while dead";
    EXPECT_FALSE(Held()->IsActive());
    LevelManager::PlayerHealthy()->Respawn();
    EXPECT_TRUE(Held()->IsActive());
    Index()->Set(0);
    EXPECT_EQ(HeldGun(), 0) << "the next change after the revive applies";

    // EquipNextWeapon climbs the list and stays on the last template.
    for (int expected : {1, 2, 2}) {
        Holder()->EquipNextWeapon();
        EXPECT_EQ(HeldGun(), expected);
    }
    // The six equips are Set(0), Set(2), the Set(0) after the revive and three EquipNextWeapon
    // calls. The last of those stays on gun 2 but still equips a fresh copy; Set(7) and the Set(1)
    // made while dead add nothing.
    EXPECT_EQ(equips, 6);
}

TEST_F(HeroInLevel, AnEmptySlotUnequipsAndATemplateWithoutAWeaponKeepsTheCurrentOne) {
    Open(0, R"("Test/Gun0", "", "Test/NotAWeapon")");
    ASSERT_EQ(HeldGun(), 0);
    // Index 2 is tried before index 1 because the check needs a weapon in the hand to keep; after
    // the unequip there would be none.
    Index()->Set(2);
    EXPECT_EQ(HeldGun(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no Weapon component"));
    Index()->Set(1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(HeroAnimator()->GetBool("Holding Weapon"));
}

TEST_F(HeroInLevel, ASwapDisarmsTheOldWeaponWhileAnUnequipLeavesItsShotsToFinishOnTheirOwn) {
    Open(0);
    Enemy* enemy = SpawnEnemy({0, 0, 6});
    // Half a second covers the 0.3 second cooldown, while a bullet at speed 2 needs about three
    // seconds to cross the 6 units to the enemy. The shot is therefore fired but has not landed.
    rt.Frames(30);  // found, one cooldown: a slow shot is on its way
    auto shotsInFlight = [] {
        int n = 0;
        // A waiting bullet sits under its gun's Bullets holder and a fired one has no parent, so
        // being alive and without a parent marks a shot in flight.
        for (Bullet* b : engine::World::Current()->FindObjectsOfType<Bullet>())
            n += b->IsAlive() && !b->GetTransform()->Parent() ? 1 : 0;
        return n;
    };
    ASSERT_GT(shotsInFlight(), 0);
    Index()->Set(1);
    rt.Frames(1);
    EXPECT_EQ(shotsInFlight(), 0) << "the swap destroys what the old gun fired";

    rt.Frames(30);
    ASSERT_GT(shotsInFlight(), 0);
    Holder()->UnequipWeapon();
    rt.Frames(1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_GT(shotsInFlight(), 0) << "not disarmed: its shots fly on";
    const int before = Lost(enemy);
    // About three seconds of flight fit well within these eight, which leaves time for the bullets
    // to linger and be destroyed. The final check finds no Bullet at all, so the pool of the
    // unequipped gun is gone as well.
    rt.Frames(8 * 60);  // they land, linger and leave the game without a pool to go back to
    EXPECT_GT(Lost(enemy), before);
    EXPECT_TRUE(engine::World::Current()->FindObjectsOfType<Bullet>().empty());
}

TEST_F(HeroInLevel, HoldingTheLevelOrDyingMakesTheHeroInactiveAndImmuneAndDeathFailsTheLevel) {
    Open(0);
    NorvoKit::Healthy* health = LevelManager::PlayerHealthy();
    Hub()->HoldLevel();
    EXPECT_FALSE(Hero()->IsActive());
    EXPECT_TRUE(health->IsImmune());
    EXPECT_FALSE(Held()->IsActive());
    Hub()->UnholdLevel();
    EXPECT_TRUE(Hero()->IsActive());
    EXPECT_FALSE(health->IsImmune());
    EXPECT_TRUE(Held()->IsActive());
    EXPECT_TRUE(Stick()->IsActive());

    int failed = 0;
    // The check runs inside the listener to pin the order: the hero turns inactive before
    // OnLevelFailed is raised. Testing it after TakeDamage returns would not tell which came
    // first.
    Hub()->OnLevelFailed.AddListener([&] {
        ++failed;
        EXPECT_FALSE(Hero()->IsActive()) << "inactive already while the level fails";
    });
    health->TakeDamage(1000, false, false);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Hub()->GetRunState(), RunState::Lost);
    EXPECT_FALSE(Held()->IsActive());
    EXPECT_FALSE(Stick()->IsActive());
    health->Respawn();
    EXPECT_TRUE(Hero()->IsActive());
    EXPECT_TRUE(Held()->IsActive());
}

TEST_F(HeroInLevel, AFinishedWaveGivesFiveSecondsOfImmunityThatTheNextWaveTakesAway) {
    Open(0);
    NorvoKit::Healthy* health = LevelManager::PlayerHealthy();
    Hero()->OnWaveCompleted(0);
    rt.Frames(1);
    EXPECT_TRUE(health->IsImmune());
    rt.Frames(60);
    Hero()->OnWaveStart(1);
    EXPECT_FALSE(health->IsImmune()) << "the next wave starts: no immunity left";

    rt.Frames(5 * 60);  // the first timer has run out (two timers under one id: the first to end releases it)
    Hero()->OnWaveCompleted(1);
    // At 240 of the 300 frames the immunity must still hold; the next 65 bring the total to 305,
    // just past its end.
    rt.Frames(4 * 60);
    EXPECT_TRUE(health->IsImmune());
    rt.Frames(60 + 5);
    EXPECT_FALSE(health->IsImmune());
}

TEST_F(HeroInLevel, TheHeroAimsAtItsTargetsDamagePointAndLooksWhereItGoesOnceTheTargetIsLost) {
    Open(0);
    Enemy* enemy = SpawnEnemy({3, 0, 3});
    rt.Frames(8);  // the weapon's next look at the registry
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    EXPECT_TRUE(HeroAnimator()->GetBool("Aiming Weapon"));
    EXPECT_EQ(motor->GetLookType(), NorvoKit::CharacterMotor::LookType::TargetPoint);
    EXPECT_EQ(motor->GetTargetLookPoint(), enemy->GetHealthyTarget()->GetDamageTarget());

    // The enemy goes from about 4 units away to about 42, out of the weapon's reach. The registry
    // is sorted again because the position was set directly.
    enemy->GetTransform()->SetPosition({30, 0, 30});
    EnemiesTracker::Sort(Hero()->GetTransform()->Position());
    rt.Frames(8);
    EXPECT_FALSE(HeroAnimator()->GetBool("Aiming Weapon"));
    EXPECT_EQ(motor->GetLookType(), NorvoKit::CharacterMotor::LookType::MovementDirection);
}

TEST_F(HeroInLevel, TheDeveloperOperationsWinDieAndKillEveryEnemyAsThePlayer) {
    Open(0);
    // The second enemy stands about 28 units away, so the kill is shown to reach beyond the hero's
    // surroundings.
    std::vector<Enemy*> enemies = {SpawnEnemy({2, 0, 2}), SpawnEnemy({20, 0, 20})};
    Hero()->KillLiveEnemies();
    for (Enemy* e : enemies) {
        EXPECT_TRUE(e->GetHealthyTarget()->IsDead());
        EXPECT_TRUE(e->GetHealthyTarget()->IsDeadByPlayer());
    }
    Hero()->Die();
    EXPECT_EQ(LevelManager::PlayerHealthy()->GetCurHealth(), 0) << "100 damage on a hero of 100";
    EXPECT_EQ(Hub()->GetRunState(), RunState::Lost);
    // The run is already Lost here, and Win still turns it to Won. The hero is revived first so
    // that it is alive when it wins.
    LevelManager::PlayerHealthy()->Respawn();
    Hero()->Win();
    EXPECT_EQ(Hub()->GetRunState(), RunState::Won);
}

}  // namespace

namespace {

TEST_F(HeroInLevel, ThePlayerCameraLeansTowardAnAnnouncedTargetByAtMostItsLookAhead) {
    Open(0);
    auto* cam = engine::World::Current()->Find("Camera")->AddComponent<PlayerCamera>();
    cam->dampingSmoothTime = 0.2f;
    // The camera takes its resting offset on its first frame, so start is read only after that
    // frame has run.
    rt.Frames(1);
    engine::VirtualCamera* vcam = cam->GetComponent<engine::VirtualCamera>();
    const engine::Vector3 start = vcam->followOffset;
    engine::GameObject* target = engine::GameObject::Create("Target");
    // The target is placed from the hero's own position, purely along x, so the lean must show in
    // x and leave z alone.
    target->GetTransform()->SetPosition(Hero()->GetTransform()->Position() + engine::Vector3{5, 0, 0});

    Holder()->OnSwitchTarget.Invoke(target);
    // Three seconds are fifteen times the 0.2 second smoothing time, enough for the offset to
    // settle within 0.02. The target is 5 units away but the shift ends at 1, which shows the
    // limit at work.
    rt.Frames(3 * 60);
    EXPECT_NEAR(vcam->followOffset.x - start.x, 1.0f, 0.02f) << "shifted by maxLookAhead toward the target";
    EXPECT_NEAR(vcam->followOffset.z, start.z, 0.02f);
    Holder()->OnSwitchTarget.Invoke(nullptr);
    rt.Frames(3 * 60);
    EXPECT_NEAR(vcam->followOffset.x, start.x, 0.02f) << "back to the offset of the first frame";
}

}  // namespace

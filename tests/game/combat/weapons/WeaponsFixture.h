#pragma once
// A bare arena for weapons and projectiles: the hero at the origin (published as the level hub
// would), the live-enemy registry, and enemies made from a small inline template: a sphere of
// radius 0.5 on layer 9 with its damage point 1 unit up. Projectiles and weapons are built from
// inline JSON too.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/weapons/Bullet.h"
#include "combat/weapons/Weapon.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/core/KitFixture.h"

namespace weapontest {

constexpr uint32_t kEnemyMask = 1u << 9;

constexpr const char* kArena = R"({"objects": [
  {"name": "Hero", "layer": 8, "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true, "useGravity": false}, {"type": "Engine.CapsuleCollider"},
    {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
    {"type": "NorvoKit.PlayerMotor", "movementSpeed": 6}]},
  {"name": "Registry", "components": [{"type": "EnemiesTracker"}]}
]})";

class WeaponsTest : public kittest::KitTest {
protected:
    void SetUp() override {
        gametest::ResetLevelHub();
        EnemiesTracker::UnregisterAllLiveEnemy();
        rt.WriteData("build.json", R"({"scenes": ["scenes/Arena.scene.json"]})");
        rt.WriteData("scenes/Arena.scene.json", ArenaJson());
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        engine::GameObject* heroObject = engine::World::Current()->Find("Hero");
        ASSERT_NE(heroObject, nullptr);
        hero = heroObject->GetComponent<HealthyTarget>();
        LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(hero);
        LevelManager::playerMotor = engine::Handle<NorvoKit::PlayerMotor>(heroObject->GetComponent<NorvoKit::PlayerMotor>());
        rt.Frames(1);
    }
    void TearDown() override {
        gametest::ResetLevelHub();
        EnemiesTracker::UnregisterAllLiveEnemy();
    }
    // The scene the hero stands in.
    virtual const char* ArenaJson() const { return kArena; }

    // A registered enemy standing at `at` (its damage point 1 unit above).
    Enemy* SpawnEnemy(engine::Vector3 at, int maxHealth = 1000) {
        const std::string path = "Test/Enemy" + std::to_string(maxHealth);
        if (written_.insert(path).second) {
            rt.WriteResource(path + ".template.json", R"({"root": {"name": "Enemy", "layer": 9, "components": [
                {"type": "Engine.SphereCollider", "radius": 0.5, "center": [0, 1, 0]},
                {"type": "HealthyTarget", "maxHealth": )" + std::to_string(maxHealth) + R"(, "flashOnDamage": false,
                 "hasGotHitAnimation": false, "damageTarget": "DamagePoint", "changeLayerOnDeath": false},
                {"type": "Enemy"}],
                "children": [{"name": "DamagePoint", "position": [0, 1, 0]}]}})");
        }
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), at, engine::Quaternion::Identity());
        Enemy* e = o ? o->GetComponent<Enemy>() : nullptr;
        if (e) e->SetIsTargetable(true);
        return e;
    }
    static HealthyTarget* Health(Enemy* e) { return e->GetHealthyTarget(); }
    static int Lost(Enemy* e) { return e->GetHealthyTarget()->GetMaxHealth() - static_cast<int>(e->GetHealthyTarget()->GetCurHealth()); }
    // Sorts the registry against the hero now (it also sorts by itself every 0.25 s).
    void SortRegistry() { EnemiesTracker::Sort(hero->GetTransform()->Position()); }

    // A projectile of `kind` with extra fields, made at `at` facing +z.
    template <class T = Bullet>
    T* MakeProjectile(const std::string& kind, const std::string& fields = "", engine::Vector3 at = {0, 1, 0}) {
        const std::string path = "Test/Shot" + std::to_string(++shots_);
        rt.WriteResource(path + ".template.json", R"({"root": {"name": "Shot", "components": [
            {"type": ")" + kind + R"(", "mesh": "Body")" + fields + R"(}], "children": [{"name": "Body"}]}})");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), at, engine::Quaternion::Identity());
        return o ? o->GetComponent<T>() : nullptr;
    }

    // A weapon template of `kind` (more fields as JSON members) holding a pool of plain projectiles,
    // instantiated under the hero.
    template <class T = Gun>
    T* MakeWeapon(const std::string& kind, const std::string& fields = "") {
        const std::string path = WriteWeapon(kind, fields);
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), hero->GetTransform());
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string WriteWeapon(const std::string& kind, const std::string& fields = "") {
        const std::string path = "Test/Weapon" + std::to_string(++weapons_);
        rt.WriteResource(path + ".template.json", R"({"root": {"name": "Weapon", "components": [
            {"type": ")" + kind + R"(", "bulletSpawnPoint": "Muzzle",
             "bulletsPool": {"pool": ["Bullets/Shot"], "poolHolder": "Bullets"})" + (fields.empty() ? "" : ", " + fields) + R"(}],
            "children": [{"name": "Muzzle", "position": [0, 1, 0]},
              {"name": "Bullets", "children": [{"name": "Shot", "components": [{"type": "Bullet", "mesh": "Bullets/Shot/Body"}],
                "children": [{"name": "Body"}]}]}]}})");
        return path;
    }
    // A saved number asset made in the test.
    NorvoKit::ScriptableFloat* Number(const std::string& name, float value) {
        rt.WriteResource("Test/" + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )" +
                                                             std::to_string(value) + "}");
        NorvoKit::ScriptableFloat* n = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/" + name);
        n->Set(value);
        return n;
    }
    void Seconds(float s) { rt.Frames(static_cast<int>(std::lround(s * 60))); }

    HealthyTarget* hero = nullptr;
    int shots_ = 0;
    int weapons_ = 0;
    std::set<std::string> written_;
};

}  // namespace weapontest

/*
 * Builds a fresh arena scene for each test, publishes its hero through the static LevelManager
 * fields and creates enemies from JSON written at run time. SetUp must finish first: it clears the
 * static state, loads the scene, then publishes the hero, after which Spawn can add enemies. Spawn
 * writes a template, loads it and instantiates it, and SpawnSmart goes through Spawn with a small
 * AI graph added. The level hub and the enemy registry outlive a scene, so they are cleared on the
 * way in and on the way out.
 */
#pragma once
// A small arena with a navigation floor and the hero (motor and health published as the level hub
// would), and enemies made from inline JSON templates after it.

#include <gtest/gtest.h>

#include <string>

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/SceneManager.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/core/KitFixture.h"

namespace enemytest {

// The floor reaches 20 units from the origin and the inner area 15. The ground box is 1 thick and
// centred at -0.5, so its top lies at height 0, level with the hero's start.
constexpr const char* kArena = R"({"objects": [
  {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
  {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Engine.BoxCollider", "size": [60, 1, 60]}]},
  {"name": "Hero", "layer": 8, "position": [0, 0, 0], "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true}, {"type": "Engine.CapsuleCollider"},
    {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
    {"type": "NorvoKit.PlayerMotor", "movementSpeed": 6}]},
  {"name": "Registry", "components": [{"type": "EnemiesTracker"}]}
]})";

class EnemiesTest : public kittest::KitTest {
protected:
    void SetUp() override {
        // Both resets come before the scene loads, so that neither handles nor live enemies from
        // an earlier test are seen by the new one.
        gametest::ResetLevelHub();
        EnemiesTracker::UnregisterAllLiveEnemy();
        // The build list has to be on disk before LoadBuildList reads it; the arena is its only
        // entry, hence index 0 below.
        rt.WriteData("build.json", R"({"scenes": ["scenes/Arena.scene.json"]})");
        rt.WriteData("scenes/Arena.scene.json", kArena);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        engine::GameObject* heroObject = engine::World::Current()->Find("Hero");
        ASSERT_NE(heroObject, nullptr);
        hero = heroObject->GetComponent<HealthyTarget>();
        heroMotor = heroObject->GetComponent<NorvoKit::PlayerMotor>();
        // Published by hand because this small scene has no level hub object to do it.
        LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(hero);
        LevelManager::playerMotor = engine::Handle<NorvoKit::PlayerMotor>(heroMotor);
        rt.Frames(2);
    }
    void TearDown() override {
        gametest::ResetLevelHub();
        EnemiesTracker::UnregisterAllLiveEnemy();
    }
    // An enemy at a position: `kind` is its enemy component's JSON, `extra` more components.
    template <class T = Enemy>
    T* Spawn(const std::string& kind, engine::Vector3 at, const std::string& extra = "", const std::string& children = "[]") {
        // A new number on each call gives each enemy its own template path, E1 and then E2, so
        // different JSON never shares a name.
        std::string path = "Enemies/E" + std::to_string(++count_);
        // The extra text must start with a comma when it isn't empty, while kind must not. The
        // extra components come before the enemy component, so an AI controller passed there is
        // already listed ahead of it.
        rt.WriteResource(path + ".template.json", R"({"root": {"name": "Enemy", "components": [
            {"type": "Engine.NavMeshAgent", "acceleration": 100}, {"type": "Engine.SphereCollider", "radius": 0.5},
            {"type": "Engine.Animator"},
            {"type": "HealthyTarget", "maxHealth": 30, "flashOnDamage": false, "hasGotHitAnimation": false},
            {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 4})" + extra + "," + kind + R"(],
            "children": )" + children + "}}");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), at, engine::Quaternion::Identity());
        // Null when nothing was instantiated or when the object has no component of type T.
        return o ? o->GetComponent<T>() : nullptr;
    }
    // A smart enemy whose AI has one state of one (never-ending) idle behaviour.
    SmartEnemy* SpawnSmart(engine::Vector3 at, const std::string& fields = "") {
        // The fields follow the animator member, so they need a leading comma too.
        return Spawn<SmartEnemy>(R"({"type": "SmartEnemy", "myAnimator": "")" + fields + "}", at,
                                 R"(, {"type": "NorvoKit.AI.AIController", "layers": [{"states": [
                                     {"Name": "Wait", "behavioursContainer": [{"behaviourType": "Idle"}]}]}]})");
    }
    // Far above the 30 health of the template, so one hit is enough.
    static void Kill(Enemy* e) { e->GetHealthyTarget()->TakeDamage(1000, true, false); }

    HealthyTarget* hero = nullptr;
    NorvoKit::PlayerMotor* heroMotor = nullptr;
    int count_ = 0;
};

}  // namespace enemytest

/*
 * Loads a scene that holds the hero, the telegraph pool and one bullet pool for each projectile
 * kind, and lets tests take projectiles from it by id. Unit and Pool produce matching pieces of
 * the scene's JSON: one makes the template object, the other the pool entry that points at it by
 * path. SetUp loads the scene, publishes the hero and only then fetches the static pool instance,
 * which Take and Free depend on. The remaining helpers read whether a unit, its mesh or a
 * telegraph is out.
 */
#pragma once
// A small arena for enemy projectiles: the navigation floor with its inner area, the hero on
// layer 8 at the origin (published as the level hub would), the telegraph pools, a global pool
// of puffs and the level's bullet pools with one template of each projectile kind.

#include <gtest/gtest.h>

#include <string>

#include "combat/health/HealthyTarget.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/projectiles/EnemyBullet.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/core/KitFixture.h"

namespace projectiletest {

// One pooled projectile template: `kind` with its extra fields, a body child named Mesh.
inline std::string Unit(const std::string& name, const std::string& kind, const std::string& fields = "") {
    // The mesh path is absolute from the scene root, so the unit has to be a child of the object
    // named Pools. Extra fields are added after the last member and need a leading comma.
    return R"({"name": ")" + name + R"(", "components": [{"type": ")" + kind + R"(", "mesh": "Pools/)" + name +
           R"(/Mesh", "speed": 10, "destroyAfter": 3)" + fields + R"(}], "children": [{"name": "Mesh"}]})";
}
// The id is what tests pass to Take, the name is that of the object under Pools; "orb" and "Orb",
// for example, must be paired here and in the Unit call.
inline std::string Pool(const std::string& id, const std::string& name) {
    return R"({"id": ")" + id + R"(", "pool": {"pool": ["Pools/)" + name + R"("], "poolHolder": "Pools"}})";
}

class ProjectilesTest : public kittest::KitTest {
protected:
    void SetUp() override {
        // The hub's fields are static, so what an earlier test left there has to go before this
        // scene is loaded.
        gametest::ResetLevelHub();
        // The hero's damage target sits 1 unit above its feet, so aiming at it and aiming at the
        // hero's own position are different things. The puff pool belongs to GlobalPools and the
        // projectiles to LocalBulletPools, so Take cannot hand out a puff.
        const std::string scene = R"({"objects": [
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
          {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]},
          {"name": "Hero", "layer": 8, "components": [{"type": "Engine.CapsuleCollider"},
            {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false, "damageTarget": "Hero/HitPoint"},
            {"type": "NorvoKit.PlayerMotor"}], "children": [{"name": "HitPoint", "position": [0, 1, 0]}]},
          {"name": "Telegraphs", "components": [{"type": "AttackIndicatorsHandler",
            "circularAttackIndicatorPool": {"pool": ["Telegraphs/Circle"], "poolHolder": "Telegraphs"}}],
           "children": [{"name": "Circle", "components": [{"type": "CircularAttackIndicator"}]}]},
          {"name": "Pools", "components": [
            {"type": "GlobalPools", "sceneObjectPool": {"poolHolders": [)" + Pool("puff", "Puff") + R"(]}},
            {"type": "LocalBulletPools", "bulletsPool": {"poolHolders": [)" +
                                  Pool("straight", "Straight") + "," + Pool("short", "Short") + "," + Pool("orb", "Orb") + "," +
                                  Pool("lob", "Lob") + "," + Pool("spike", "Spike") + R"(]}}],
           "children": [{"name": "Puff"},
             )" + Unit("Straight", "EnemyBullet") + "," +
                                  Unit("Short", "EnemyBullet", R"(, "distanceBased": true, "maxTravelSqrDistance": 16)") + "," +
                                  Unit("Orb", "EnemyTracingBullet", R"(, "onTimeUpVFX": "puff", "speed": 4)") + "," +
                                  Unit("Lob", "EnemyObliqueProjectile", R"(, "damageRadius": 1, "playerLayer": 0)") + "," +
                                  Unit("Spike", "EnemyCircularGroundProjectile") + R"(]}
        ]})";
        // Both files are written before the build list is read, and the scene is its only entry,
        // index 0.
        rt.WriteData("build.json", R"({"scenes": ["scenes/P.scene.json"]})");
        rt.WriteData("scenes/P.scene.json", scene);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        engine::GameObject* heroObject = engine::World::Current()->Find("Hero");
        ASSERT_NE(heroObject, nullptr);
        hero = heroObject->GetComponent<HealthyTarget>();
        LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(hero);
        LevelManager::playerMotor = heroObject->GetComponent<NorvoKit::PlayerMotor>();
        // The instance belongs to the scene just loaded, so it can't be fetched any earlier. A
        // null here ends the setup, as Take and Free use the pointer unchecked.
        pools = LocalBulletPools::Instance.Get();
        ASSERT_NE(pools, nullptr);
        rt.Frames(1);
    }
    void TearDown() override { gametest::ResetLevelHub(); }

    // A projectile of that pool id at `at` facing `forward`.
    template <class T = EnemyBullet>
    T* Take(const std::string& id, engine::Vector3 at, engine::Vector3 forward = {0, 0, 1}) {
        // Null means either that the pool gave no unit or that the unit is not a T. In the second
        // case it has already been taken and placed, so it no longer counts as free.
        Bullet* b = pools->RequestBulletUnit(id).Get();
        if (!b) return nullptr;
        // The forward vector needs some length, since the rotation is built from its direction.
        b->GetTransform()->SetPositionAndRotation(at, engine::Quaternion::LookRotation(forward));
        return dynamic_cast<T*>(b);
    }
    // Free units of a pool.
    size_t Free(const std::string& id) { return pools->GetBulletPool(id)->pool.size(); }
    // Looks at the mesh child alone, while Out looks at the unit's own object, so a projectile can
    // be out with its mesh hidden.
    static bool Shown(const Bullet* b) { return b->mesh.Get() && b->mesh.Get()->ActiveSelf(); }
    static bool Out(const engine::Component* c) { return c->GetGameObject()->ActiveSelf(); }
    AttackIndicatorsHandler* Telegraphs() const { return AttackIndicatorsHandler::Instance.Get(); }
    // True from the moment a circle leaves the pool until it is handed back, whatever it shows in
    // between.
    bool TelegraphOut() const { return !Telegraphs()->circularAttackIndicatorPool.takenUnits.empty(); }
    // Sets the transform directly, so the hero jumps there at once instead of walking.
    void MoveHero(engine::Vector3 to) const { hero->GetTransform()->SetPosition(to); }

    HealthyTarget* hero = nullptr;
    LocalBulletPools* pools = nullptr;
};

}  // namespace projectiletest

/*
 * Checks that bullets taken from a pool find their way back to it: by their own timer, when a
 * scene loads, or when released by hand. The fixture loads a first scene, creates the shared pools
 * from a template and keeps them across loads, so a test can change scene under them. Both kinds
 * of pools are reached through a static Instance, which has to be reset around the tests so that
 * none sees the pools of another. The last test builds a scene's own pools next to the shared
 * ones.
 */
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/game/BulletPools.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "tests/kit/core/KitFixture.h"

namespace {

// The shared bullet pools with one recorded pool of two shots, kept through scene loads.
class BulletPools : public kittest::KitTest {
protected:
    // The order matters: the old Instance is cleared before the new pools are created, and the
    // first scene is loaded before them, so that load cannot touch them. The survival mark comes
    // last and covers the loads the tests make.
    BulletPools() {
        GlobalBulletPools::Instance.Reset();
        // Both bullets are listed in the pool and sit under its holder. The size is fixed, so two
        // shots are all that can be out at once.
        rt.WriteResource("Pools.template.json", R"({"root": {"name": "Pools",
          "components": [{"type": "GlobalBulletPools", "bulletsPool": {"storeSpawnedInDictionary": true, "poolHolders": [
            {"id": "shots", "pool": {"pool": ["Shots/A", "Shots/B"], "poolHolder": "Shots", "flexibleSize": false}}]}}],
          "children": [{"name": "Shots", "children": [
            {"name": "A", "components": [{"type": "Bullet", "destroyAfter": 0.5}]},
            {"name": "B", "components": [{"type": "Bullet", "destroyAfter": 0.5}]}]}]}})");
        rt.WriteData("scenes/A.scene.json", R"({"objects": [{"name": "A"}]})");
        rt.WriteData("scenes/B.scene.json", R"({"objects": [{"name": "B"}]})");
        engine::SceneManager::SetBuildList(rt.DataDir().string(), {"scenes/A.scene.json", "scenes/B.scene.json"});
        engine::SceneManager::LoadSceneNow(0);
        pools = engine::Instantiate(engine::Resources::LoadTemplate("Pools"))->GetComponent<GlobalBulletPools>();
        rt.World().SurviveLoads(pools->GetGameObject());
    }
    ~BulletPools() override { GlobalBulletPools::Instance.Reset(); }
    GlobalBulletPools* pools = nullptr;
};

}  // namespace

TEST_F(BulletPools, AShotWithoutAPoolOfItsOwnGoesBackToTheSharedPoolsAtItsReturn) {
    ASSERT_EQ(GlobalBulletPools::Instance.Get(), pools);
    Bullet* shot = pools->RequestBulletUnit("shots").Get();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->GetGameObject()->ActiveSelf());
    shot->Initialize(5, nullptr, nullptr, true, true, false);  // no target: it returns by itself
    // Forty frames are about 0.67 s, past the bullet's destroyAfter of 0.5 s.
    rt.Frames(40);
    EXPECT_FALSE(shot->GetGameObject()->ActiveSelf());
    // Two entries mean that both bullets are free again, the one that was fired included.
    EXPECT_EQ(pools->GetBulletPool("shots")->pool.size(), 2u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(BulletPools, ASceneLoadGivesBackEveryShotAndUnknownIdsAreErrors) {
    // Both shots are taken, so the load has a fully used pool to give back.
    auto a = pools->RequestBulletUnit("shots");
    auto b = pools->RequestBulletUnit("shots");
    ASSERT_TRUE(a && b);
    // This load takes effect during the next frame, unlike LoadSceneNow in the fixture, so a frame
    // has to run before the checks.
    engine::SceneManager::LoadScene(1);
    rt.Frames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_TRUE(pools->GetBulletPool("shots")->GetAllTakenUnits().empty());
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());

    // An unknown id gives an empty result and an error in the log, while looking up its pool gives
    // just null.
    EXPECT_FALSE(pools->RequestBulletUnit("nope"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ID : nope can't be found!"));
    EXPECT_EQ(pools->GetBulletPool("nope"), nullptr);
    // The scene load already returned this shot, so a second release is refused and cannot put it
    // in the pool twice.
    EXPECT_FALSE(pools->ReleaseBulletUnit(a)) << "already back";
}

TEST_F(BulletPools, AScenesOwnBulletPoolsServeAndTakeBackByIdToo) {
    // The fixture resets only the shared pools, so this test clears the local Instance itself,
    // before and after.
    LocalBulletPools::Instance.Reset();
    rt.WriteResource("Local.template.json", R"({"root": {"name": "Local",
      "components": [{"type": "LocalBulletPools", "bulletsPool": {"poolHolders": [
        {"id": "level", "pool": {"pool": ["Shots/A"], "poolHolder": "Shots", "flexibleSize": false}}]}}],
      "children": [{"name": "Shots", "children": [{"name": "A", "components": [{"type": "Bullet"}]}]}]}})");
    auto* local = engine::Instantiate(engine::Resources::LoadTemplate("Local"))->GetComponent<LocalBulletPools>();
    ASSERT_EQ(LocalBulletPools::Instance.Get(), local);
    auto shot = local->RequestBulletUnit("level");
    ASSERT_TRUE(shot);
    EXPECT_FALSE(local->RequestBulletUnit("level")) << "a fixed pool of one";
    EXPECT_TRUE(local->ReleaseBulletUnit(shot));
    // The only bullet is back in the list, so the second release below must fail and be logged.
    EXPECT_EQ(local->GetBulletPool("level")->pool.size(), 1u);
    EXPECT_FALSE(local->ReleaseBulletUnit(shot));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "wasn't spawned before!"));
    LocalBulletPools::Instance.Reset();
}

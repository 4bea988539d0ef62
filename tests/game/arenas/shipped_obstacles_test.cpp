// The arenas' solid obstacles (rocks, pillars, towers on the obstacles' layer) carve the navigation
// mesh: a box the mesh does not know about is walked into by every route across it, enemies pinned
// on one side and the hero on the other, and the wave never ends.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavSurface.h"
#include "engine/physics/Collider.h"
#include "support/ShippedGame.h"

namespace {

constexpr int kObstaclesLayer = 10;

class ShippedObstacles : public testing::TestWithParam<int> {};

TEST_P(ShippedObstacles, EverySolidBoxOnTheObstaclesLayerCarvesTheMesh) {
    test::ShippedGame game;
    const std::string scene = "scenes/Level" + std::to_string(GetParam()) + ".scene.json";
    ASSERT_TRUE(game.Rt().Launch(scene));
    game.Frames(2);
    int obstacles = 0;
    for (engine::BoxCollider* box : game.Rt().GetWorld().FindObjectsOfType<engine::BoxCollider>()) {
        engine::GameObject* object = box->GetGameObject();
        if (object->Layer() != kObstaclesLayer || box->isTrigger) continue;
        ++obstacles;
        EXPECT_NE(object->GetComponent<engine::NavObstacle>(), nullptr) << object->Name() << " in " << scene;
    }
    EXPECT_GT(obstacles, 0) << "the rig's rocks and pillars stand in every arena";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedObstacles, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace

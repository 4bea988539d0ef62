/*
 * Opens a level, turns its main camera and checks that an object with the Billboard component
 * takes on the camera's forward direction, then keeps it once the camera is destroyed.
 */
#include "kit/core/game/Billboard.h"

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "tests/game/run/LevelFixture.h"

namespace {
using BillboardTest = gametest::LevelTest;
}  // namespace

TEST_F(BillboardTest, AWorldWidgetFacesTheWayTheLevelCameraLooksWhileThatCameraLives) {
    OpenStandardLevel();
    engine::Transform* cam = LevelManager::MainCamera()->GetTransform();
    cam->SetRotation(engine::Quaternion::Euler(60, 30, 0));
    rt.WriteResource("Label.template.json", R"({"root": {"name": "Label", "components": [{"type": "Billboard"}]}})");
    engine::GameObject* label = engine::Instantiate(engine::Resources::LoadTemplate("Label"));
    rt.Frames(2);
    // The camera's direction is copied by value, so it can still be compared after the camera is
    // gone.
    const engine::Vector3 f = label->GetTransform()->Forward(), c = cam->Forward();
    EXPECT_NEAR(engine::Vector3::Dot(f, c), 1, 1e-4f);

    // Without its camera the widget keeps its last facing.
    engine::World::Current()->Destroy(cam->GetGameObject());
    rt.Frames(2);
    EXPECT_NEAR(engine::Vector3::Dot(label->GetTransform()->Forward(), c), 1, 1e-4f);
}

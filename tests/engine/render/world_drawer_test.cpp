#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/present/Image.h"
#include "engine/present/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Presenter.h"
#include "engine/render/WorldDrawer.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// A camera straight above the origin looking down, and three shapes at known places.
const char* kScene = R"({"root": {"name": "Stage", "children": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 20, 0], "rotation": [90, 0, 0],
     "components": [{"type": "Engine.Camera", "orthographic": true, "orthographicSize": 10,
                     "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Hero", "position": [0, 0, 0],
     "components": [{"type": "Engine.ShapeRenderer", "shape": "Capsule", "radius": 1, "color": [1, 0, 0, 1]}]},
    {"name": "Crate", "position": [5, 0, 0],
     "components": [{"type": "Engine.ShapeRenderer", "shape": "Box", "size": [2, 1, 2], "color": [0, 1, 0, 1]}]},
    {"name": "Hidden", "position": [-5, 0, 0],
     "components": [{"type": "Engine.ShapeRenderer", "enabled": false, "radius": 1, "color": [0, 0, 1, 1]}]}
]}})";

}  // namespace

TEST(WorldDrawer, ShapesAppearWhereTheMainCameraSeesThem) {
    test::TestRuntime rt;
    LogCapture log;
    rt.WriteResource("Stage.template.json", kScene);
    ASSERT_NE(Instantiate(Resources::LoadTemplate("Stage")), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_NE(Camera::Main(), nullptr);

    std::string reason;
    auto presenter = Presenter::CreateOffscreen(200, 200, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    presenter->Draw(rt.World());
    // The presenter draws without a window; the same commands are read back from a renderer.
    DrawList list;
    EXPECT_EQ(DrawWorld(rt.World(), Camera::Main(), 200, 200, list), 2) << "the disabled shape is not drawn";
    auto renderer = Renderer::CreateOffscreen(200, 200, presenter->Sprites(), presenter->Fonts(), reason);
    ASSERT_NE(renderer, nullptr) << reason;
    renderer->Draw(list);
    Image img;
    ASSERT_TRUE(renderer->ReadPixels(img));
    // 20 units across 200 pixels: 10 pixels a unit, the origin at the centre.
    Rgba8 hero = img.At(100, 100);
    EXPECT_GT(hero.r, 200);
    EXPECT_LT(hero.g, 50);
    // World +x is screen right when looking straight down with no yaw.
    Rgba8 crate = img.At(150, 100);
    EXPECT_GT(crate.g, 200);
    Rgba8 hidden = img.At(50, 100);
    EXPECT_EQ(hidden.b, 0);
    Rgba8 background = img.At(10, 10);
    EXPECT_EQ(background.r + background.g + background.b, 0);
}

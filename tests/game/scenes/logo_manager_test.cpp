#include <string>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiImage.h"
#include "kit/scenes/game/LogoManager.h"
#include "tests/kit/core/KitFixture.h"

namespace {

class Logos : public kittest::KitTest {
protected:
    Logos() {
        rt.WriteData("build.json", R"({"scenes": ["scenes/Splash.scene.json", "scenes/Home.scene.json"]})");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": []})");
        engine::SceneManager::LoadBuildList(rt.DataDir().string());
    }
    LogoManager* Load(const std::string& fields) {
        rt.WriteData("scenes/Splash.scene.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
                {"name": "Second", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]},
            {"name": "Logos", "components": [{"type": "LogoManager", "secondLogoImage": "Canvas/Second", )" +
                                                         fields + "}]}]}");
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow(0));
        image = engine::World::Current()->Find("Canvas/Second")->GetComponent<engine::UiImage>();
        return engine::World::Current()->Find("Logos")->GetComponent<LogoManager>();
    }
    std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
    engine::UiImage* image = nullptr;
};

}  // namespace

// The second logo's opacity follows its curve over its length of game time, ends at the curve's
// value at 1, and then the next scene replaces the splash at once.
TEST_F(Logos, TheSecondLogoFadesThroughItsCurveThenSwitchesScenes) {
    LogoManager* logos = Load(R"("secondLogoLength": 1, "useSecondLogo": true, "loadNextScene": true,
        "logoAlphaCurve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}, {"time": 1, "value": 0.25}]})");
    logos->StartSecondLogo();
    EXPECT_NEAR(image->color.a, 0, 1e-4f);
    rt.Frames(30);
    EXPECT_NEAR(image->color.a, 1, 0.1f);
    EXPECT_EQ(image->color.r, 1);
    rt.Frames(29);
    EXPECT_EQ(Active(), "Splash");
    rt.Frames(3);
    EXPECT_EQ(Active(), "Home");
}

// Without the second logo the call switches scenes at once when asked to, and otherwise does nothing.
TEST_F(Logos, WithoutTheSecondLogoTheCallOnlySwitchesWhenAsked) {
    Load(R"("loadNextScene": false)")->StartSecondLogo();
    rt.Frames(5);
    EXPECT_EQ(Active(), "Splash");
    Load(R"("loadNextScene": true)")->StartSecondLogo();
    rt.Frames(1);
    EXPECT_EQ(Active(), "Home");
}

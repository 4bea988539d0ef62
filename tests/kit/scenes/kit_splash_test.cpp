#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/scenes/SplashScreen.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using namespace NorvoKit::SceneManagement;

namespace {

// A splash scene with the kit's splash, its bar and its percentage text, in front of a home scene.
class KitSplash : public kittest::KitTest {
protected:
    KitSplash() {
        NorvoSceneManager::Reset();
        ProgressManager::openedLevelNumber = -1;
        rt.WriteData("build.json", R"({"scenes": ["scenes/Splash.scene.json", "scenes/Home.scene.json", "scenes/Level1.scene.json"]})");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": []})");
        rt.WriteData("scenes/Level1.scene.json", R"({"objects": []})");
        rt.WriteResource("Base.template.json",
                         R"({"root": {"name": "Cut", "components": [{"type": "NorvoKit.SceneManagement.SceneTransition"}]}})");
        engine::SceneManager::LoadBuildList(rt.DataDir().string());
    }
    ~KitSplash() override {
        NorvoSceneManager::Reset();
        ProgressManager::settings = nullptr;
        ProgressManager::openedLevelNumber = -1;
    }

    // Loads the splash with `fields` on its splash component.
    NorvoKit::SplashScreen* Launch(const std::string& fields) {
        rt.WriteData("scenes/Splash.scene.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
                {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]},
                {"name": "Percent", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
            {"name": "Splash", "components": [{"type": "NorvoKit.SplashScreen",
                "loadingSlider": "Canvas/Bar", "loadingPercentTXT": "Canvas/Percent", )" +
                                                         fields + "}]}]}");
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow(0));
        splash = engine::World::Current()->Find("Splash")->GetComponent<NorvoKit::SplashScreen>();
        bar = engine::World::Current()->Find("Canvas/Bar")->GetComponent<engine::Slider>();
        percent = engine::World::Current()->Find("Canvas/Percent")->GetComponent<engine::Text>();
        return splash;
    }
    std::string Active() const { return engine::SceneManager::GetActiveScene().name; }

    NorvoKit::SplashScreen* splash = nullptr;
    engine::Slider* bar = nullptr;
    engine::Text* percent = nullptr;
};

}  // namespace

// The held load stops at 0.9, which the bar shows as full; at one bar unit a second the bar takes
// a second to fill, and the scene waits for it (and the delay after it) before it opens.
TEST_F(KitSplash, TheBarMapsTheHeldLoadAndTheSceneOpensOnlyOnceItIsFull) {
    Launch(R"("delayBeforeStartLoading": 0, "delayBeforeGoingToNextScene": 0.25, "barSpeed": 1)");
    int ready = 0;
    splash->OnReadyToOpen.AddListener([&] { ++ready; });
    rt.Frames(31);
    EXPECT_NEAR(bar->Value(), 0.5f, 0.02f);
    EXPECT_EQ(percent->text, "Loading..." + std::to_string(engine::Mathf::RoundToInt(bar->Value() * 100)) + "%");
    EXPECT_FALSE(splash->isLoaded);
    ASSERT_TRUE(splash->asyncOp);
    EXPECT_FLOAT_EQ(splash->asyncOp->progress, 0.9f) << "held at 0.9 while the bar runs";
    EXPECT_EQ(Active(), "Splash");
    rt.Frames(34);
    EXPECT_TRUE(splash->isLoaded);
    EXPECT_FLOAT_EQ(bar->Value(), 1);
    EXPECT_EQ(percent->text, "Loading...100%");
    EXPECT_EQ(ready, 0) << "the delay after the full bar comes first";
    rt.Frames(17);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(Active(), "Home") << "no transition registered: the scene activates at once";
}

// A bar speed of 0.001 or less shows the raw load progress, and the text has no blank between the
// prefix and the number.
TEST_F(KitSplash, ASpeedOfZeroShowsTheRawProgressWithThePrefix) {
    Launch(R"("delayBeforeStartLoading": 0.1, "barSpeed": 0)");
    rt.Frames(1);  // the splash starts before its first frame
    std::vector<std::string> texts{percent->text};
    for (int i = 0; i < 20; ++i) {
        rt.Frames(1);
        if (texts.back() != percent->text) texts.push_back(percent->text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading...0%", "Loading...100%"}));
}

// With loading on finish off nothing opens until OpenIfLoaded; then the transition covers the
// screen, the held scene activates and the same transition uncovers it.
TEST_F(KitSplash, OpenIfLoadedGoesThroughTheActiveTransition) {
    SceneTransition* t = NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Base"));
    ASSERT_NE(t, nullptr);
    std::vector<std::string> order;
    t->OnInStarted.AddListener([&] { order.push_back("in"); });
    t->OnOutStarted.AddListener([&] { order.push_back("out"); });
    Launch(R"("delayBeforeStartLoading": 0, "barSpeed": 0, "loadSceneOnFinish": false)");
    splash->OpenIfLoaded();
    EXPECT_TRUE(order.empty()) << "not loaded yet";
    rt.Frames(120);
    EXPECT_EQ(Active(), "Splash");
    splash->OpenIfLoaded();
    EXPECT_TRUE(splash->isOpening);
    EXPECT_EQ(order, (std::vector<std::string>{"in", "out"}));
    rt.Frames(2);
    EXPECT_EQ(Active(), "Home");
}

// A level held open by level progression is what the splash loads.
TEST_F(KitSplash, LoadsTheOpenedLevel) {
    rt.WriteResource("Norvo Settings/Progress Manager.asset.json",
                     R"({"type": "NorvoKit.ProgressManagerSettings", "Enabled": true, "Level1IndexInBuild": 2, "AutoLoadAtSplash": false})");
    NorvoSettings::Initialize();
    ProgressManager::Initialize();
    ProgressManager::openedLevelNumber = 1;
    Launch(R"("delayBeforeStartLoading": 0, "barSpeed": 0, "delayBeforeGoingToNextScene": 0, "loadSceneOnFinish": false)");
    rt.Frames(10);
    EXPECT_EQ(splash->sceneToLoad, 2);
    splash->OpenIfLoaded();
    rt.Frames(2);
    EXPECT_EQ(Active(), "Level1");
}

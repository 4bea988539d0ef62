#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "tests/kit/widgets/WidgetFixture.h"

namespace {

// The kit's demo scenes as authored in the game's data folder.
class KitDemoScenes : public WidgetFixture {
protected:
    KitDemoScenes() {
        const std::string data = ARENA_SOURCE_DATA_DIR;
        engine::Resources::SetRoot(data + "/resources");
        std::ifstream in(data + "/loc/en.json");
        std::stringstream text;
        text << in.rdbuf();
        rt.WriteData("loc/en.json", text.str());
        std::vector<std::string> paths;
        for (const char* name : kScenes) paths.push_back(std::string("scenes/") + name + ".scene.json");
        engine::SceneManager::SetBuildList(data, paths);
    }
    ~KitDemoScenes() override {
        engine::SceneManager::Reset();
        engine::Resources::SetRoot(rt.DataDir().string() + "/resources");
    }
    static constexpr const char* kScenes[] = {"KitLevelWinScreen", "KitLevelWonScreen", "KitLevelLoseScreen",
                                              "KitDemoLevelManager", "KitTMDemo", "KitCameraFollow"};
    template <class T>
    T* Find(const char* path) {
        engine::GameObject* o = engine::World::Current()->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
};

TEST_F(KitDemoScenes, EveryDemoLoadsAndRunsCleanly) {
    for (int i = 0; i < static_cast<int>(std::size(kScenes)); ++i) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(i)) << kScenes[i];
        rt.Frames(10);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << kScenes[i];
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << kScenes[i];
    }
}

TEST_F(KitDemoScenes, TheShowButtonOpensTheScreenWithLocalizedLabels) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(i));
        rt.Frames(1);
        EXPECT_EQ(Find<engine::Text>("Canvas/ShowScreen/Label")->text, "Show screen");
        auto* screen = Find<engine::UIElementGroup>("Canvas/Screen");
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->IsVisible()) << kScenes[i];
        // A tap on the kit button (the scripted press by path knows only the toolkit's buttons).
        engine::Canvas::UpdateAll();
        script.Tap(rt.Rt().FramesRun(), Find<engine::RectTransform>("Canvas/ShowScreen")->ScreenCenter());
        rt.Frames(3);
        EXPECT_TRUE(screen->IsVisible()) << kScenes[i];
        EXPECT_EQ(Find<engine::Text>("Canvas/Screen/Replay/Label")->text, "Replay");
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

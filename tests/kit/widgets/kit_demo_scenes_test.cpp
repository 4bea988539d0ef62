/*
 * Runs the kit's demo scenes as shipped, then walks through the developer menu. The fixture tests
 * load scenes by their index in kScenes, tap buttons at their screen positions through scripted
 * input, and check the widgets and the log. The menu test starts the whole game instead, scrolls
 * the list to each button, presses it, and compares the active scene with a table. Input is
 * scheduled for a frame number first and takes effect when frames are run, so each check follows a
 * run of frames.
 */
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/widgets/PagedScrollRect.h"
#include "kit/ui/widgets/TabGroup.h"
#include "tests/kit/widgets/WidgetFixture.h"
#include "support/ShippedGame.h"

namespace {

// The kit's demo scenes as authored in the game's data folder.
class KitDemoScenes : public WidgetFixture {
protected:
    // Reads resources straight from the source folder, while the localized strings are written
    // into the test's own data folder. The build list is filled in the order of kScenes, so an
    // index into that array is also the scene's build index.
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
    // The scene manager and the resource root are static and outlive the test, so both are put
    // back. This runs before the base fixture is destroyed, while rt can still give its data
    // folder.
    ~KitDemoScenes() override {
        engine::SceneManager::Reset();
        engine::Resources::SetRoot(rt.DataDir().string() + "/resources");
    }
    // The order matters: the tests take 0 to 2 as the scenes with a show button and 6 as the
    // widgets scene.
    static constexpr const char* kScenes[] = {"KitLevelWinScreen", "KitLevelWonScreen", "KitLevelLoseScreen",
                                              "KitDemoLevelManager", "KitTMDemo", "KitCameraFollow", "KitWidgets"};
    // Searches the world that is current at the call, so a pointer must be fetched again after
    // each scene load. A missing object is reported with its path and gives null; an object
    // without the component gives null with no report.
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
        // The canvases are laid out just before this, so the centre read here is where the button
        // really is. The tap is set for the next frame to run.
        script.Tap(rt.Rt().FramesRun(), Find<engine::RectTransform>("Canvas/ShowScreen")->ScreenCenter());
        rt.Frames(3);
        EXPECT_TRUE(screen->IsVisible()) << kScenes[i];
        EXPECT_EQ(Find<engine::Text>("Canvas/Screen/Replay/Label")->text, "Replay");
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(KitDemoScenes, WidgetsDemoTurnsPagesAndTabsFromItsButtons) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(6));
    rt.Frames(2);
    auto* paged = Find<QUtilities::PagedScrollRect>("Canvas/Pages");
    auto* tabs = Find<QUtilities::TabGroup>("Tabs");
    ASSERT_NE(paged, nullptr);
    ASSERT_NE(tabs, nullptr);
    engine::Canvas::UpdateAll();
    script.Tap(rt.Rt().FramesRun(), Find<engine::RectTransform>("Canvas/NextPage")->ScreenCenter());
    // Starts two frames after the first tap, so that the two touches do not fall on the same
    // frame. Both are queued before any frame runs.
    script.Tap(rt.Rt().FramesRun() + 2, Find<engine::RectTransform>("Canvas/Tab2")->ScreenCenter());
    // Long enough for both taps and for the page's scroll to come to rest; the scroll value is
    // then compared with a tolerance.
    rt.Frames(30);
    EXPECT_EQ(paged->curPageIndex, 1);
    EXPECT_NEAR(paged->scrollValue(), 0.25f, 0.01f);
    EXPECT_EQ(tabs->ActiveTabIndex, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

// The developer menu opens the home scene, each level and each kit demo scene from its button,
// as a player's tap would (scrolling the list to it); every demo comes back to the menu through
// its back button, and one through Escape.
TEST(DevMenu, EachButtonOpensItsSceneAndEveryDemoComesBack) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    engine::ScriptedInput& script = game.script;
    ASSERT_TRUE(rt.Launch("scenes/DevMenu.scene.json"));
    rt.RunFrames(2);
    // A buildIndex of -1 marks a scene outside the build list. The loop below also uses the sign:
    // scenes with an index of 0 or more are not checked for a way back to the menu.
    struct Entry {
        const char* button;
        const char* scene;
        int buildIndex;
    } entries[] = {
        {"Home", "Home", 1}, {"Level1", "Level1", 2}, {"Level2", "Level2", 3}, {"Level3", "Level3", 4},
        {"CombatSandbox", "CombatSandbox", -1}, {"EnemyAttacks", "EnemyAttacksDemo", -1}, {"DpsTest", "DpsTest", -1}, {"CharacterDemo", "CharacterDemo", -1}, {"Demo", "Demo", -1}, {"KitWidgets", "KitWidgets", -1}, {"TutorialDemo", "TutorialDemo", -1},
        {"KitLevelWinScreen", "KitLevelWinScreen", -1}, {"KitLevelWonScreen", "KitLevelWonScreen", -1},
        {"KitLevelLoseScreen", "KitLevelLoseScreen", -1}, {"KitDemoLevelManager", "KitDemoLevelManager", -1},
        {"KitTMDemo", "KitTMDemo", -1}, {"KitCameraFollow", "KitCameraFollow", -1},
        {"PetsDemo", "PetsDemo", -1}, {"ConsumablesDemo", "ConsumablesDemo", -1},
    };
    // Every button sits in the scrolling content, so none is drawn over another or left out of reach.
    engine::Transform* list = engine::World::Current()->Find("Canvas/List")->GetTransform();
    ASSERT_EQ(list->ChildCount(), 1u);
    std::vector<std::string> buttons, listed;
    engine::Transform* content = list->Find("Content");
    // The ad tools at the end of the list open no scene (their own test is with the ad service's).
    const std::vector<std::string> adTools = {"RewardedTest", "ShowAdBreak", "HideAdBreak", "ShowCrossPromo", "HideCrossPromo"};
    // Buttons are split into scene buttons and tools, and children without a Button are skipped.
    // Both lists keep the menu's order and are compared whole, so a button that is added, removed
    // or moved fails until the tables here match.
    std::vector<std::string> tools;
    for (size_t i = 0; i < content->ChildCount(); ++i)
        if (engine::GameObject* child = content->GetChild(i)->GetGameObject(); child->GetComponent<engine::Button>()) {
            const bool tool = std::find(adTools.begin(), adTools.end(), child->Name()) != adTools.end();
            (tool ? tools : buttons).push_back(child->Name());
        }
    for (const Entry& e : entries) listed.push_back(e.button);
    EXPECT_EQ(buttons, listed);
    EXPECT_EQ(tools, adTools);
    const auto active = [] { return engine::SceneManager::GetActiveScene(); };
    bool escapeTried = false;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.button);
        // After Home or a level the menu is loaded again by file. After a demo it is already
        // active, because the previous pass came back to it.
        if (active().name != "DevMenu") {
            ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow("scenes/DevMenu.scene.json"));
            rt.RunFrames(2);
        }
        // Drag the list until the button is inside its viewport.
        engine::World* world = engine::World::Current();
        auto* viewport = world->Find("Canvas/List")->GetComponent<engine::RectTransform>();
        auto* button = world->Find(std::string("Canvas/List/Content/") + e.button)->GetComponent<engine::RectTransform>();
        // The list carries on after the finger lifts, so a flick can leap over the view; each
        // flick back the other way is half as long.
        float flick = 300.0f;
        // Zero means no drag has been made yet, so the first push is never taken for a change of
        // direction.
        float lastPush = 0;
        for (int drags = 0; drags < 8; ++drags) {
            engine::Canvas::UpdateAll();
            // Read again on each pass, since the last drag moved the content.
            const float y = button->ScreenCenter().y;
            const engine::Rect view = viewport->ScreenRect();
            // The centre must be at least 40 pixels inside the view's top and bottom edges before
            // the button is pressed.
            if (y > view.y + 40 && y < view.y + view.height - 40) break;
            float push = y < view.y + 40 ? flick : -flick;  // up reveals what is below
            // A change of direction means the last flick went past the button. The push was
            // already computed from the old flick, so both are halved: overshooting each time
            // gives 300, then -150, then 75.
            if (lastPush != 0 && (push > 0) != (lastPush > 0)) {
                flick *= 0.5f;
                push *= 0.5f;
            }
            lastPush = push;
            // Starts half a push before the middle, so the drag is centred in the view: a push of
            // 300 runs from 150 below the middle to 150 above it.
            const engine::Vector2 from{270, view.y + view.height * 0.5f - push * 0.5f};
            script.Drag(rt.FramesRun(), from, {from.x, from.y + push}, 12);
            // Lets the drag end and the list slow down before its position is measured again.
            rt.RunFrames(60);
        }
        engine::ScheduleButtonPress(script, rt.FramesRun(), std::string("Canvas/List/Content/") + e.button, 1, 0);
        rt.RunFrames(4);
        EXPECT_EQ(active().name, e.scene);
        EXPECT_EQ(active().buildIndex, e.buildIndex);
        if (e.buildIndex >= 0) continue;
        // The first demo reached is left through Escape and the others through their back button,
        // so both ways are covered in one walk.
        if (!escapeTried) {
            script.PressKey(rt.FramesRun(), engine::Key::Escape);
            escapeTried = true;
        } else {
            engine::ScheduleButtonPress(script, rt.FramesRun(), "BackToDevMenu/Back", 1, 0);
        }
        rt.RunFrames(4);
        EXPECT_EQ(active().name, "DevMenu") << "back from " << e.scene;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

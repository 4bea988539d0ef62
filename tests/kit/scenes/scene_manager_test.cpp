/*
 * Checks how scene changes run with and without a registered transition, and how the loading
 * overlay follows its named loaders. The fixture builds three empty scenes and starts in Splash;
 * tests then register a transition made from a template, ask NorvoSceneManager for a scene and run
 * frames until the switch should have happened. The active transitions are static state, so the
 * manager is reset around each test. Frames last about 1/60 s, which is what the frame counts in
 * the timed tests rely on.
 */
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/scenes/ScreenOverlayLoading.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using namespace NorvoKit::SceneManagement;

namespace {

// The transition finds its group through the child name "Cover". Showing takes 0.5 s and hiding
// 0.25 s; the two differ so that a test can tell which one was read. The cover starts hidden, so
// covering the screen takes the full show time.
const char* kUiegTransition = R"({"root": {"name": "Fade", "components": [
    {"type": "UI.RectTransform"}, {"type": "NorvoKit.SceneManagement.SceneTransitionUIEG", "myUIEG": "Cover"}],
    "children": [{"name": "Cover", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.UIElement", "startVisible": false,
         "showAnimation": {"duration": 0.5}, "hideAnimation": {"duration": 0.25}},
        {"type": "UI.UIElementGroup", "startVisible": false}]}]}})";

class SceneChanges : public kittest::KitTest {
protected:
    SceneChanges() {
        // Resetting here as well as in the destructor keeps a transition registered by another
        // test from covering this one's scene changes.
        NorvoSceneManager::Reset();
        rt.WriteData("build.json", R"({"scenes": ["scenes/Splash.scene.json", "scenes/Home.scene.json", "scenes/Level1.scene.json"]})");
        for (const char* s : {"Splash", "Home", "Level1"})
            rt.WriteData(std::string("scenes/") + s + ".scene.json", R"({"objects": []})");
        engine::SceneManager::LoadBuildList(rt.DataDir().string());
        engine::SceneManager::LoadSceneNow(0);
        // Three templates for three cases: a transition that finishes at once, one that takes
        // time, and an object with no transition component, which registration must refuse.
        rt.WriteResource("Base.template.json",
                         R"({"root": {"name": "Cut", "components": [{"type": "NorvoKit.SceneManagement.SceneTransition"}]}})");
        rt.WriteResource("Fade.template.json", kUiegTransition);
        rt.WriteResource("Plain.template.json", R"({"root": {"name": "Plain"}})");
    }
    ~SceneChanges() override { NorvoSceneManager::Reset(); }
    std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
};

}  // namespace

TEST_F(SceneChanges, WithoutATransitionTheSwitchIsImmediate) {
    NorvoSceneManager::LoadScene(1);
    rt.Frames(1);  // the engine switches at the end of the frame it was asked in
    EXPECT_EQ(Active(), "Home");
    NorvoSceneManager::LoadScene("Level1");
    rt.Frames(1);
    EXPECT_EQ(Active(), "Level1");
}

TEST_F(SceneChanges, TheBaseTransitionRunsInSwitchAndOutInOneCall) {
    SceneTransition* t = NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Base"));
    ASSERT_NE(t, nullptr);
    std::vector<std::string> order;
    t->OnInStarted.AddListener([&] { order.push_back("in started"); });
    t->OnInFinished.AddListener([&] { order.push_back("in finished"); });
    t->OnOutStarted.AddListener([&] { order.push_back("out started"); });
    t->OnOutFinished.AddListener([&] { order.push_back("out finished"); });
    NorvoSceneManager::LoadScene(1);
    // All four steps have already run when LoadScene returns, with no frame in between. The engine
    // itself switches only at the end of the frame, so "out finished" comes before Home is active.
    EXPECT_EQ(order, (std::vector<std::string>{"in started", "in finished", "out started", "out finished"}));
    rt.Frames(1);
    EXPECT_EQ(Active(), "Home");
    EXPECT_EQ(NorvoSceneManager::GetActiveTransition(), t) << "the transition survives the switch";
}

TEST_F(SceneChanges, RegistrationOrderAndItsErrors) {
    EXPECT_EQ(NorvoSceneManager::RegisterSceneTransition(nullptr), nullptr);
    EXPECT_EQ(NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Plain")), nullptr);
    SceneTransition* first = NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Base"));
    SceneTransition* second = NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Fade"));
    // The transition registered last is the active one, and removing it hands the role back to the
    // one before.
    EXPECT_EQ(NorvoSceneManager::GetActiveTransition(), second);
    NorvoSceneManager::UnregisterSceneTransition(second);
    EXPECT_EQ(NorvoSceneManager::GetActiveTransition(), first);
    // With one transition left, 0 is the only valid index. -1 and 1 test both sides of that range,
    // and the count below shows that neither removed anything.
    NorvoSceneManager::UnregisterSceneTransition(-1);
    NorvoSceneManager::UnregisterSceneTransition(1);
    NorvoSceneManager::UnregisterSceneTransition(second);
    EXPECT_EQ(NorvoSceneManager::activeTransitions().size(), 1u);
    auto messages = Messages();
    auto has = [&](const std::string& text) {
        for (auto& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("The transition you're attempting to register is null."));
    EXPECT_TRUE(has("The transition game object you're attempting to register does not have a transition script attached to it."));
    // The second transition was at index 0 when it was removed, so the newest registration sits at
    // the front of the list.
    EXPECT_TRUE(has("Unregistered transitoin (index: 0)."));
    EXPECT_TRUE(has("The index of the transition you're trying to unregister (-1) isn't in the range of the active transitions list (count: 1)."));
    EXPECT_TRUE(has("The index of the transition you're trying to unregister (1) isn't in the range of the active transitions list (count: 1)."));
    EXPECT_TRUE(has("The transition you're trying to unregister isn't in the active transitions list."));
}

TEST_F(SceneChanges, TheUiGroupTransitionWaitsItsShowTimeAndTheLastCallWins) {
    // Registration returns the base type, and the cast is needed to reach the show and hide
    // durations.
    auto* t = dynamic_cast<SceneTransitionUIEG*>(NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Fade")));
    ASSERT_NE(t, nullptr);
    rt.Frames(1);
    EXPECT_FLOAT_EQ(t->showDuration, 0.5f);
    EXPECT_FLOAT_EQ(t->hideDuration, 0.25f);

    NorvoSceneManager::LoadScene(1);
    rt.Frames(20);
    // The first cover would finish after about 30 frames, but this call at frame 20 starts the
    // wait again. At frame 45 Splash is still active, which rules out the first request, and by
    // frame 55 the second has opened Level1.
    NorvoSceneManager::LoadScene(2);  // before the first cover has finished: only Level1 opens
    rt.Frames(25);
    EXPECT_EQ(Active(), "Splash");
    rt.Frames(10);
    EXPECT_EQ(Active(), "Level1");

    // Out while In waits: the scene asked for is never opened.
    NorvoSceneManager::LoadScene(1);
    rt.Frames(5);
    // Only 5 of about 30 frames of the cover have passed, so the request for Home is still
    // waiting. The 60 frames after it are twice the show time, enough for a request that was not
    // dropped to show up.
    t->Out(nullptr);
    rt.Frames(60);
    EXPECT_EQ(Active(), "Level1");
}

TEST_F(SceneChanges, AUiGroupTransitionStandsStillWhileTheGameIsPaused) {
    NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Fade"));
    TimeMachine::SetTimeScale("pauseMenu", 0);
    NorvoSceneManager::LoadScene(1);
    // About two seconds pass, four times the show time, so a wait on unscaled time would have
    // switched by now.
    rt.Frames(120);
    EXPECT_EQ(Active(), "Splash");
    TimeMachine::RemoveTimeScaleControl("pauseMenu");
    // The request outlives the pause: once the time scale is released, 40 frames cover the 0.5 s
    // wait and Home opens without being asked for again.
    rt.Frames(40);
    EXPECT_EQ(Active(), "Home");
}

TEST_F(SceneChanges, TheLoadingOverlayShowsWhileAnyLoaderIsHeld) {
    // The template has to exist before Initialize, which looks for it under this path. Both
    // animations last 0 s, so visibility can be checked right after each call without running
    // frames.
    rt.WriteResource("Utilities/ScreenOverlayLoading.template.json", R"({"root": {"name": "Overlay",
        "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.ScreenOverlayLoading"}],
        "children": [{"name": "UIEG", "components": [{"type": "UI.RectTransform"},
            {"type": "UI.UIElement", "startVisible": false, "showAnimation": {"duration": 0}, "hideAnimation": {"duration": 0}},
            {"type": "UI.UIElementGroup", "startVisible": false}]}]}})");
    ScreenOverlayLoading::Initialize();
    engine::UIElementGroup* group = ScreenOverlayLoading::myUIEG.Get();
    ASSERT_NE(group, nullptr);
    int shows = 0;
    group->OnShowStarted.AddListener([&] { ++shows; });
    ScreenOverlayLoading::SetLoader("shop", 5);
    ScreenOverlayLoading::SetLoader("ads", 1);
    // The second loader joins an overlay that is already showing, so the show is not started
    // again.
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(group->IsVisible());
    ScreenOverlayLoading::RemoveLoader("shop");
    // "ads" still holds the overlay. It hides only when the last loader is removed.
    EXPECT_TRUE(group->IsVisible());
    ScreenOverlayLoading::RemoveLoader("ads");
    EXPECT_FALSE(group->IsVisible());
    ScreenOverlayLoading::RemoveAllLoaders();
}

TEST_F(SceneChanges, AnOverlayWithoutItsGroupWarns) {
    rt.WriteResource("Utilities/ScreenOverlayLoading.template.json", R"({"root": {"name": "Overlay"}})");
    ScreenOverlayLoading::Initialize();
    EXPECT_EQ(ScreenOverlayLoading::myUIEG.Get(), nullptr);
    bool warned = false;
    for (auto& m : Messages()) warned |= m.find("needs a direct child named \"UIEG\"") != std::string::npos;
    EXPECT_TRUE(warned);
    // These calls run with no group to show or hide, so they must cope with the null reference
    // checked above.
    ScreenOverlayLoading::SetLoader("shop", 1);  // only the receiver changes
    ScreenOverlayLoading::RemoveAllLoaders();
}

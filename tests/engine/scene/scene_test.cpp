/*
 * Runs scene loads against a small build list written to a temporary runtime's data folder.
 * Immediate loads take effect within the call, while direct and background loads need rt.Frames to
 * move them on. The tests follow objects across a load through handles, which turn false once
 * their object is destroyed, and through a component that counts its OnDestroy calls. The fixture
 * also records each sceneLoaded event.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/scene/SceneManager.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {
// Shared by all tests in the process, so SetUp sets it back to zero.
int g_destroyed = 0;
class Marker : public Component {
public:
    void OnDestroy() override { ++g_destroyed; }
};
}  // namespace

// The scene JSON names the component by this string, so the two must match for Logo to get its
// Marker.
ENGINE_REGISTER(Marker) { type.Name("Tests.SceneMarker").Base<Component>(); }

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed = 0;
        // The third scene is listed, but no file is written for it, so index 2 is valid and still
        // fails to load.
        rt.WriteData("build.json", R"({"scenes": ["scenes/Splash.scene.json", "scenes/Home.scene.json", "scenes/Missing.scene.json"]})");
        rt.WriteData("scenes/Splash.scene.json", R"({"objects": [{"name": "Logo", "components": [{"type": "Tests.SceneMarker"}]}]})");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": [{"name": "Menu"}, {"name": "Play"}]})");
        ASSERT_TRUE(SceneManager::LoadBuildList(rt.DataDir().string()));
        // Recorded as name#index, such as "Home#1", so one comparison checks order, name and build
        // index.
        SceneManager::sceneLoaded.AddListener([this](Scene s) { loaded.push_back(s.name + "#" + std::to_string(s.buildIndex)); });
    }
    test::TestRuntime rt;
    std::vector<std::string> loaded;
};

TEST_F(Scenes, LoadingReplacesTheSceneButKeepsSurvivors) {
    Handle<GameObject> early(GameObject::Create("MadeBeforeAnyScene"));
    Handle<GameObject> earlySurvivor(GameObject::Create("KeptFromTheStart"));
    World::Current()->SurviveLoads(earlySurvivor.Get());
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    EXPECT_TRUE(early) << "objects made before the first scene join it";
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Splash");
    GameObject* keeper = GameObject::Create("Keeper");
    World::Current()->SurviveLoads(keeper);
    GameObject* child = GameObject::Create("KeeperChild");
    // The child is never marked itself: it survives the load because its parent does, and keeps
    // its path Keeper/KeeperChild.
    child->GetTransform()->SetParent(keeper->GetTransform());
    Handle<GameObject> logo(World::Current()->Find("Logo"));
    ASSERT_TRUE(logo);

    SceneManager::LoadScene("Home");
    EXPECT_TRUE(logo) << "a direct load happens at the end of the frame";
    rt.Frames(1);
    EXPECT_FALSE(logo);
    // Having joined Splash, this object goes with it, while the one marked before any scene
    // existed stays.
    EXPECT_FALSE(early);
    EXPECT_TRUE(earlySurvivor);
    // Only Logo carries a Marker, so replacing Splash gives exactly one call.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_NE(World::Current()->Find("Keeper/KeeperChild"), nullptr);
    EXPECT_NE(World::Current()->Find("Play"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Splash#0", "Home#1"}));
    EXPECT_EQ(SceneManager::ScenesLoaded(), 2);
}

TEST_F(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    auto load = SceneManager::LoadSceneAsync(1);
    ASSERT_NE(load, nullptr);
    load->allowSceneActivation = false;
    bool completed = false;
    load->completed.AddListener([&] { completed = true; });
    // More frames than this small scene needs, to show that the load waits at 0.9 with the old
    // scene still active.
    rt.Frames(5);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Splash");
    load->allowSceneActivation = true;
    rt.Frames(1);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");
}

TEST_F(Scenes, BackgroundLoadProgressCountsTheFileAndTheTemplatesItPlaces) {
    // Four templates (one nested in another, one placed twice): the file, then two a frame.
    rt.WriteResource("Rig/Hub.template.json", R"({"root": {"name": "Hub", "children": [{"template": "Rig/Camera"}]}})");
    rt.WriteResource("Rig/Camera.template.json", R"({"root": {"name": "Camera"}})");
    rt.WriteResource("Rig/Floor.template.json", R"({"root": {"name": "Floor"}})");
    rt.WriteResource("Rig/Hud.template.json", R"({"root": {"name": "Hud"}})");
    // Replaces the Home scene from SetUp before anything loads it. Rig/Floor is placed twice but
    // read once, and Rig/Camera is reached only through Rig/Hub.
    rt.WriteData("scenes/Home.scene.json", R"({"objects": [{"template": "Rig/Hub"}, {"template": "Rig/Floor"},
        {"name": "Ui", "children": [{"template": "Rig/Hud"}, {"template": "Rig/Floor", "name": "Floor2"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    auto load = SceneManager::LoadSceneAsync(1);
    load->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 5; ++i) {
        rt.Frames(1);
        progress.push_back(load->progress);
    }
    // Read: 1 of 4 steps (three templates known); two read, the nested camera found: 3 of 5; all 5.
    EXPECT_NEAR(progress[0], 0.9f * 1 / 4, 1e-6f);
    // Progress is 0.9 * read / known: 0.225 after the first frame, then 0.54. The known count
    // grows from 4 to 5 when Rig/Hub is read and its nested template turns up.
    EXPECT_NEAR(progress[1], 0.9f * 3 / 5, 1e-6f);
    EXPECT_EQ(progress[2], 0.9f) << "exactly: a waiting load compares against it";
    EXPECT_EQ(progress[4], 0.9f);
    load->allowSceneActivation = true;
    rt.Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");
    EXPECT_NE(World::Current()->Find("Hub/Camera"), nullptr);
    // The name given where the template is placed overrides the template's own name, Floor.
    EXPECT_NE(World::Current()->Find("Ui/Floor2"), nullptr);
}

TEST_F(Scenes, BadIndicesAndMissingFilesAreReported) {
    LogCapture log;
    SceneManager::LoadScene(7);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadScene: there is no scene with build index 7 (the build has 3)."));
    // An unknown name gives no load object at all, so callers must check for null before using the
    // result.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    // Unlike 7, index 2 is in the build list; this load fails later, when the file itself is
    // looked for.
    EXPECT_FALSE(SceneManager::LoadSceneNow(2));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missing.scene.json does not exist"));
}

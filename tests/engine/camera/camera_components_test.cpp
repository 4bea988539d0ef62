/*
 * Loads a small stage from a JSON template and checks where the main camera ends up after whole
 * frames have run. Virtual cameras compete by priority; the brain copies the position, rotation
 * and field of view of the winner to the main camera. Changes to the stage therefore show only
 * after the next call to Frames, which is why a frame separates each change from its check. The
 * tests cover switching, following, shake, damping against the time scale, and extensions that
 * change the list while it is being run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// The main camera with a brain, a wide overview camera, and a close follow camera on the hero
// that starts disabled.
const char* kStage = R"({"root": {"name": "Stage", "children": [
    {"name": "Main Camera", "tag": "MainCamera",
     "components": [{"type": "Engine.Camera", "fieldOfView": 60}, {"type": "Engine.CameraBrain"}]},
    {"name": "Hero", "position": [3, 0, 4]},
    {"name": "Overview", "position": [0, 30, -5], "rotation": [80, 0, 0],
     "components": [{"type": "Engine.VirtualCamera", "priority": 10, "fieldOfView": 50}]},
    {"name": "Close", "active": false,
     "components": [{"type": "Engine.VirtualCamera", "priority": 20, "follow": "Hero", "lookAt": "Hero",
                     "followOffset": [0, 8, -6], "damping": [0, 0, 0], "fieldOfView": 40}]}
]}})";

// Holds the loaded stage and pointers to the objects the tests move or switch. The log is a
// member, so it is capturing before SetUp loads the template and a test can check that loading was
// free of errors.
class CameraScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The template must be written before LoadTemplate can find it by name.
        rt.WriteResource("Stage.template.json", kStage);
        stage = Instantiate(Resources::LoadTemplate("Stage"));
        ASSERT_NE(stage, nullptr);
        mainCamera = stage->GetTransform()->Find("Main Camera")->GetGameObject();
        hero = stage->GetTransform()->Find("Hero");
        // Find also reaches the inactive child, which the tests need in order to activate it.
        close = stage->GetTransform()->Find("Close")->GetGameObject();
    }
    Vector3 MainPosition() const { return mainCamera->GetTransform()->Position(); }

    test::TestRuntime rt;
    LogCapture log;
    GameObject* stage = nullptr;
    GameObject* mainCamera = nullptr;
    Transform* hero = nullptr;
    GameObject* close = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(CameraScene, TheHigherPriorityCameraTakesOverTheMainCamera) {
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The brain places the main camera during a frame; before this the main camera still has its
    // own field of view of 60.
    rt.Frames(1);
    ExpectNear(MainPosition(), {0, 30, -5});
    EXPECT_FLOAT_EQ(mainCamera->GetComponent<Camera>()->fieldOfView, 50);
    auto* brain = mainCamera->GetComponent<CameraBrain>();
    EXPECT_EQ(brain->ActiveVirtualCamera(), stage->GetTransform()->Find("Overview")->GetGameObject()->GetComponent<VirtualCamera>());

    close->SetActive(true);
    rt.Frames(1);
    auto* vcam = close->GetComponent<VirtualCamera>();
    EXPECT_TRUE(vcam->IsLive());
    // The hero at (3, 0, 4) plus the offset (0, 8, -6) gives (3, 8, -2). Damping is zero, so the
    // camera is there after one frame.
    ExpectNear(MainPosition(), Vector3{3, 8, -2});
    EXPECT_FLOAT_EQ(mainCamera->GetComponent<Camera>()->fieldOfView, 40);
    // It looks at the hero: the hero is straight ahead of the main camera.
    Vector3 toHero = (hero->Position() - MainPosition()).Normalized();
    ExpectNear(mainCamera->GetTransform()->Forward(), toHero);

    // The follow target moves; the rigid camera keeps its offset.
    hero->SetPosition({-2, 0, 10});
    rt.Frames(1);
    // With the same offset, (-2, 0, 10) becomes (-2, 8, 4).
    ExpectNear(MainPosition(), Vector3{-2, 8, 4});

    // A fixed-height extension rewrites y after the body stage.
    auto* fixed = close->AddComponent<FixedHeightExtension>();
    fixed->height = 12;
    rt.Frames(1);
    ExpectNear(MainPosition(), Vector3{-2, 12, 4});
    // Disabling the component is enough to drop its effect; the follow height of 8 returns on the
    // next frame.
    fixed->SetEnabled(false);
    rt.Frames(1);
    ExpectNear(MainPosition(), Vector3{-2, 8, 4});

    // Disabling the live camera hands the main camera back to the overview.
    close->SetActive(false);
    rt.Frames(1);
    ExpectNear(MainPosition(), {0, 30, -5});
}

TEST_F(CameraScene, ShakeNoiseStaysWithinTheScaledAmplitude) {
    close->SetActive(true);
    auto* vcam = close->GetComponent<VirtualCamera>();
    NoiseProfile shake;
    // Each axis holds a list of waves, given as amplitude and frequency. Index 0 is x and index 1
    // is y; z gets none, so it must stay still.
    shake.position[0] = {{0.3f, 7}, {0.1f, 19}};
    shake.position[1] = {{0.2f, 11}};
    vcam->AddNoise(shake);
    // The first gain scales amplitude and the second frequency, so the second has no part in the
    // bounds below.
    vcam->SetNoiseGains(2, 1.5f);
    const Vector3 rest{3, 8, -2};
    // Waves on one axis can peak together, so their amplitudes add: 2 * (0.3 + 0.1) = 0.8 for x
    // and 2 * 0.2 = 0.4 for y. The small extra absorbs rounding.
    const float bound = 2 * (0.3f + 0.1f) + 1e-4f, boundY = 2 * 0.2f + 1e-4f;
    float largest = 0;
    for (int i = 0; i < 240; ++i) {
        rt.Frames(1);
        // The offset is in the camera's own frame: measure it there.
        Vector3 local = mainCamera->GetTransform()->InverseTransformDirection(MainPosition() - rest);
        EXPECT_LE(std::fabs(local.x), bound);
        EXPECT_LE(std::fabs(local.y), boundY);
        EXPECT_NEAR(local.z, 0, 1e-3f);
        // Staying within the bounds would also hold for a camera that never shakes, so the largest
        // offset is kept and checked after the loop.
        largest = std::max(largest, std::fabs(local.x));
    }
    EXPECT_GT(largest, 0.2f) << "the shake does move the camera";

    // An amplitude gain of 0 silences the noise without removing it, and no offset is left over
    // from earlier frames.
    vcam->SetNoiseGains(0, 1);
    rt.Frames(1);
    ExpectNear(MainPosition(), rest);
}

TEST_F(CameraScene, TheBrainCanIgnoreTheTimeScale) {
    close->SetActive(true);
    auto* vcam = close->GetComponent<VirtualCamera>();
    vcam->damping = {0.5f, 0.5f, 0.5f};
    // This frame puts the camera at its place by the hero, x = 3, before time stops. Without it
    // the check for no movement would have no known start.
    rt.Frames(1);
    Time::SetTimeScale(0);
    hero->SetPosition({13, 0, 4});
    rt.Frames(30);
    EXPECT_NEAR(MainPosition().x, 3, 1e-3f) << "paused: the damped camera does not move on game time";

    // The time scale is still 0 here, so the movement that follows can come only from real time.
    mainCamera->GetComponent<CameraBrain>()->ignoreTimeScale = true;
    rt.Frames(60);
    EXPECT_NEAR(MainPosition().x, 13, 0.05f) << "on real time it settles on the hero";
    // The time scale is global, so it is put back for the tests that run after this one.
    Time::SetTimeScale(1);
}

TEST_F(CameraScene, ANoiseSettingsAssetGivesACameraItsShakeFromTheStart) {
    // The asset is written before the template that names it is loaded, so the reference resolves
    // without a warning.
    rt.WriteResource("Shakes/Hit.asset.json", R"({"type": "Engine.NoiseSettings",
        "profile": {"position": {"x": [{"amplitude": 0.25, "frequency": 9}]}}})");
    rt.WriteResource("Shaky.template.json", R"({"root": {"name": "Shaky", "position": [0, 5, 0],
        "components": [{"type": "Engine.VirtualCamera", "priority": 50, "noise": "Shakes/Hit"}]}})");
    GameObject* shaky = Instantiate(Resources::LoadTemplate("Shaky"));
    ASSERT_NE(shaky, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    auto* vcam = shaky->GetComponent<VirtualCamera>();
    EXPECT_TRUE(vcam->HasNoise());
    float largest = 0;
    for (int i = 0; i < 60; ++i) {
        rt.Frames(1);
        // The camera sits at x = 0 without rotation, so the x of the main camera is the shake
        // itself. The gains are untouched and the bound is the plain amplitude of 0.25. Priority
        // 50 beats the overview's 10.
        float dx = std::fabs(MainPosition().x);
        EXPECT_LE(dx, 0.25f + 1e-4f);
        largest = std::max(largest, dx);
    }
    EXPECT_GT(largest, 0.05f);

    // A clone of the asset keeps the profile.
    auto copy = Resources::Load<NoiseSettings>("Shakes/Hit")->CloneAs<NoiseSettings>();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->profile.position[0].size(), 1u);
    EXPECT_FLOAT_EQ(copy->profile.position[0][0].frequency, 9);
}

TEST_F(CameraScene, AnExtensionMayRemoveItselfAndAddAnotherWhileTheStagesRun) {
    close->SetActive(true);
    auto* vcam = close->GetComponent<VirtualCamera>();
    std::vector<std::string> ran;
    int once = 0;
    // A big capture: the function is held on the heap, so running it after its removal would read
    // freed memory.
    const std::string tag(64, 'x');
    // The id is known only once AddExtension returns, so the lambda captures it by reference and
    // reads it later, when a frame runs the stages.
    once = vcam->AddExtension([&, tag](CameraStage stage, CameraState& state, float) {
        // Extensions are called for several stages in a frame; keeping to one makes each entry in
        // the list stand for one frame.
        if (stage != CameraStage::Body) return;
        ran.push_back("once" + tag.substr(0, 0));
        // The lines after this still read captures of the running lambda, so the camera must keep
        // the function alive until the call returns.
        vcam->RemoveExtension(once);
        state.position.y = 20;  // still its own call: it finishes after removing itself
        // The inner lambda refers to the test's own list, which outlives both frames, and not to
        // anything owned by the removed one.
        vcam->AddExtension([&](CameraStage s, CameraState&, float) {
            if (s == CameraStage::Body) ran.push_back("later");
        });
    });
    rt.Frames(1);
    EXPECT_EQ(ran, std::vector<std::string>{"once"}) << "an extension added during the stage waits for the next one";
    EXPECT_NEAR(MainPosition().y, 20, 1e-3f);
    rt.Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"once", "later"}));
    // With the first extension gone nothing sets y to 20, so the follow offset's 8 is back.
    EXPECT_NEAR(MainPosition().y, 8, 1e-3f);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "combat/health/Healthbar.h"
#include "combat/health/HealthyTarget.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Presenter.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"

// The shipped level and the combat sandbox, played headless as a player would. Set
// ARENA_SCREENSHOT_DIR to keep the pictures.

namespace {

std::string ShotDir(const test::TempDir& fallback) {
    const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
    return dir ? dir : fallback.Path().string();
}

}  // namespace

TEST(ShippedLevel, TheSplashOpensLevelOneWhereTheStickMovesTheHeroUnderAFollowingCamera) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1") << "a fresh install goes from the splash to level 1";
    rt.RunFrames(60);
    ASSERT_NE(LevelManager::Instance.Get(), nullptr);
    ASSERT_NE(LevelManager::PlayerMotor(), nullptr);
    ASSERT_NE(LevelManager::CameraShaker(), nullptr);
    EXPECT_TRUE(LevelManager::IsFirstRound());
    EXPECT_EQ(LevelManager::Instance->GetRunState(), RunState::Active);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // A finger drags up the screen and holds: the hero walks away from the camera.
    engine::Transform* hero = LevelManager::PlayerMotor()->GetTransform();
    const engine::Vector3 start = hero->Position();
    game.script.Drag(rt.FramesRun() + 1, {270, 300}, {270, 420}, 20);  // origin bottom-left
    game.script.Tap(rt.FramesRun() + 21, {270, 420}, 40);
    rt.RunFrames(70);
    const engine::Vector3 moved = hero->Position();
    EXPECT_GT(moved.z - start.z, 1.5f) << "up on the stick is away from the camera";
    EXPECT_LT(std::abs(moved.x - start.x), 0.5f);

    // The camera follows the hero at the rig's offset and height.
    rt.RunFrames(90);
    const engine::Vector3 cam = LevelManager::MainCamera()->GetTransform()->Position();
    EXPECT_NEAR(cam.x, hero->Position().x, 0.3f);
    EXPECT_NEAR(cam.z, hero->Position().z - 10, 0.5f);
    EXPECT_NEAR(cam.y, 20, 1e-3f);

    LevelManager::CameraShaker()->ShakeCam(0.5f);
    auto* vcam = LevelManager::CameraShaker()->GetComponent<engine::VirtualCamera>();
    EXPECT_GT(vcam->AmplitudeGain(), 0);
    rt.RunFrames(40);
    EXPECT_EQ(vcam->AmplitudeGain(), 0);

    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    presenter->Draw(rt.GetWorld());
    test::TempDir shots;
    std::string error;
    EXPECT_TRUE(presenter->SaveScreenshot(ShotDir(shots) + "/level1.png", error)) << error;
}

TEST(ShippedSandbox, TheButtonsHitHealAndShakeTheDummiesWithBarsAndNumbers) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch("scenes/CombatSandbox.scene.json");
    rt.RunFrames(5);
    engine::World& world = rt.GetWorld();
    auto* grunt = world.Find("Grunt")->GetComponent<HealthyTarget>();
    auto* brute = world.Find("Brute")->GetComponent<HealthyTarget>();
    ASSERT_TRUE(grunt && brute);

    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "Canvas/HitButton", 1);
    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 10, "Canvas/CritButton", 1);
    rt.RunFrames(16);
    EXPECT_EQ(grunt->GetCurHealth(), 60 - 12 - 30);
    EXPECT_EQ(brute->GetCurHealth(), 200 - 7 - 25) << "the brute's defense of 5";
    EXPECT_TRUE(grunt->healthbar->IsShown());
    EXPECT_NEAR(grunt->healthbar->bar->fillAmount, 18.0f / 60.0f, 1e-4f);
    int numbers = 0;
    for (engine::WorldText* t : world.FindObjectsOfType<engine::WorldText>())
        if (t->GetGameObject()->ActiveInHierarchy() && !t->text.empty()) ++numbers;
    EXPECT_GE(numbers, 6) << "a number per dummy per hit";

    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    presenter->Draw(world);
    test::TempDir shots;
    std::string error;
    EXPECT_TRUE(presenter->SaveScreenshot(ShotDir(shots) + "/sandbox.png", error)) << error;

    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "Canvas/KillButton", 1);
    rt.RunFrames(5);
    EXPECT_TRUE(grunt->IsDead());
    EXPECT_TRUE(brute->IsDead());
    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "Canvas/ReviveButton", 1);
    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 5, "Canvas/ShakeButton", 1);
    rt.RunFrames(8);
    EXPECT_FALSE(grunt->IsDead());
    EXPECT_EQ(grunt->GetCurHealth(), 60);
    EXPECT_GT(world.Find("Sandbox Camera")->GetComponent<engine::VirtualCamera>()->AmplitudeGain(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The arena ends where its floor is drawn: a hero walked into the edge, or shoved there, stays on
// the floor instead of stepping off into the void (where it fell for good, out of every enemy's and
// its weapon's reach, and the run could never end).
TEST(ShippedLevel, TheArenasWallsKeepTheHeroOnItsFloor) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    ASSERT_TRUE(test::RunUntil(rt, [] { return test::ActiveScene() == "Level1" && LevelManager::PlayerHealthy(); }, 20 * 60));
    rt.RunFrames(30);
    LevelManager::PlayerHealthy()->SetImmune("wallsTest", false);
    engine::Transform* hero = LevelManager::PlayerMotor()->GetTransform();
    hero->SetPosition({10, hero->Position().y, 8});  // a lane with no obstacle up to the north edge
    // Up on the stick (away from the camera, +z), held for 15 s: past the north edge at that speed.
    game.script.Drag(rt.FramesRun() + 1, {270, 300}, {270, 420}, 15 * 60);
    float farthest = hero->Position().z;
    for (int i = 0; i < 15 * 60; ++i) {
        rt.RunFrames(1);
        farthest = std::max(farthest, hero->Position().z);
    }
    EXPECT_GT(farthest, 16.0f) << "the hero walked up to the edge";
    EXPECT_LE(farthest, 18.0f) << "and not past the floor drawn";
    EXPECT_NEAR(hero->Position().y, 1.0f, 0.1f) << "standing on the floor";
}

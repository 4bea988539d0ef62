// The developer menu's weapon crate demo: the hero walks into the crate's reach, holding E (a
// developer build) opens the lid and its sparkle plays on the lid's lift; walking away closes it.

#include <gtest/gtest.h>

#include "combat/motors/CharacterMotor.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"

namespace {

// Moves the hero by setting its position and scripts the E key, then compares the hinge's rotation
// with the one recorded before any key press. The press made from the starting place is the
// control: it shows that the later opening depends on the reach. The steps build on each other,
// since leaving can only be seen to close a lid that was open.
TEST(WeaponCrateDemo, HoldingEInTheCratesReachOpensItAndLeavingClosesIt) {
    if (!engine::Application::IsDebugBuild()) GTEST_SKIP() << "the E key acts in developer builds only";
    test::ShippedGame game;
    engine::LogCapture log;
    ASSERT_TRUE(game.Rt().Launch("scenes/WeaponCrateDemo.scene.json"));
    game.Frames(30);
    NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor();
    ASSERT_NE(hero, nullptr) << "the rig builds the hero";
    engine::GameObject* crate = engine::World::Current()->Find("WeaponCrate");
    ASSERT_NE(crate, nullptr);
    engine::Transform* hinge = crate->GetTransform()->Find("Hinge");
    auto* sparkle = crate->GetTransform()->Find("Sparkle")->GetGameObject()->GetComponent<engine::ParticleSystem>();
    const auto closed = hinge->LocalRotation();

    game.script.PressKey(game.Rt().FramesRun(), engine::Key::E, 30);
    game.Frames(30);
    EXPECT_EQ(hinge->LocalRotation(), closed) << "out of reach, E does nothing";

    hero->GetTransform()->SetPosition(crate->GetTransform()->Position() + engine::Vector3(0.8f, 0, 0));
    game.Frames(5);
    // The key is held for exactly the frames that run, so the lid is read at the end of the hold.
    game.script.PressKey(game.Rt().FramesRun(), engine::Key::E, 40);
    game.Frames(40);
    EXPECT_NE(hinge->LocalRotation(), closed) << "the lid is open";
    EXPECT_GT(sparkle->ParticleCount(), 0) << "the lid's lift plays the sparkle";

    hero->GetTransform()->SetPosition(crate->GetTransform()->Position() + engine::Vector3(0, 0, -8));
    // The comparison below is exact, so the lid needs these frames to come fully back.
    game.Frames(30);
    EXPECT_EQ(hinge->LocalRotation(), closed) << "leaving the reach closes it";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

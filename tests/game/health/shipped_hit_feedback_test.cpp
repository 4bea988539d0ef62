/*
 * Runs the shipped game up to Level1 with a hero chosen through PlayerPrefs, then checks the
 * numbers on his animator before hurting him. One frame after 20 damage it looks for the blood
 * panel, the camera shake, the haptics line in the log and the hit sound. The log is cleared just
 * before the hit, so the haptics line and the error count cover the hit alone.
 */
#include <gtest/gtest.h>

#include "combat/health/PlayerHitReactor.h"
#include "combat/motors/RigidCharacterMotorAnimator.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/audio/SFXPlayer.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"

// The shipped hero in Level1 with the Ninja selected: its animator sees the numbers the hero
// builder gave it (the builder runs first), and a hit on it gives every kind of feedback.
TEST(ShippedHitFeedback, TheSelectedHerosAnimatorAndHitFeedbackInLevel1) {
    engine::LogCapture log;
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    // Stored before Launch, so the choice is already there when the hero is built.
    engine::PlayerPrefs::SetFloat("Heroes_SelectedCharacter_VALUE", 3);
    rt.Launch();
    // Gives up after 20 * 60 = 1200 frames; the assert below turns that timeout into a failure.
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(30);
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    ASSERT_TRUE(motor);
    auto* animator = motor->GetGameObject()->GetComponentInChildren<NorvoKit::RigidCharacterMotorAnimator>();
    ASSERT_TRUE(animator);
    EXPECT_FLOAT_EQ(animator->movementSpeed, 7) << "the Ninja's speed, not the template's";
    EXPECT_FLOAT_EQ(animator->originalMovementSpeedMultiplier, 1.2f) << "the Ninja rig's animation factor";
    EXPECT_FLOAT_EQ(animator->GetAnimator()->GetFloat("MovementSpeedMultiplier"), 1.2f);

    auto* reactor = motor->GetComponent<PlayerHitReactor>();
    ASSERT_TRUE(reactor);
    log.Clear();
    LevelManager::PlayerHealthy()->TakeDamage(20, false, false);
    rt.RunFrames(1);
    EXPECT_TRUE(reactor->bloodUIE->IsVisible());
    EXPECT_TRUE(LevelManager::CameraShaker()->IsShaking());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Verbose, "Haptics: emphasis amplitude 0.60 frequency 0.61"));
    EXPECT_GE(reactor->hitSFXID, 0);
    EXPECT_TRUE(NorvoKit::SFXPlayer::IsPlaying(reactor->hitSFXID)) << "the Ninja cries";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

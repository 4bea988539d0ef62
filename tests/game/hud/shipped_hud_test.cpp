// The run's interface in the shipped game: arena 1 played headless with its wave HUD, the pause
// button opening the pause menu over the level, the quit dialog asked from it and the run quit;
// ARENA_SCREENSHOT_DIR keeps the pictures of the HUD, the menu and the dialog.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "level/hud/PauseMenu.h"
#include "level/hud/PositionIndicators.h"
#include "level/hud/WaveDisplay.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;

void Shot(engine::Runtime& rt, const test::TempDir& dir, const char* name) {
    std::string reason, error;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    presenter->Draw(rt.GetWorld());
    const char* keep = std::getenv("ARENA_SCREENSHOT_DIR");
    EXPECT_TRUE(presenter->SaveScreenshot(std::string(keep ? keep : dir.Path().string()) + "/" + name, error)) << error;
}

}  // namespace

TEST(ShippedHud, ArenaOneShowsItsWavesAndThePauseMenuQuitsTheRun) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    test::TempDir shots;
    rt.Launch();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    WavesHandler* waves = WavesHandler::Instance.Get();
    ASSERT_NE(waves, nullptr);
    if (NorvoKit::Healthy* hero = LevelManager::PlayerHealthy()) hero->SetImmune("scriptedRun", false);

    // The wave display follows the authored waves: label, count out of ten, the battle loop playing.
    engine::GameObject* hud = rt.GetWorld().Find("WaveHud");
    ASSERT_NE(hud, nullptr);
    auto* progress = hud->GetComponent<WavesProgressUI>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->enemiesHandler.Get(), waves);
    ASSERT_TRUE(RunUntil(rt, [&] { return progress->waveNumTxt->text == "Wave 1"; }, 10 * 60));
    EXPECT_EQ(progress->progressTxt->text, "1<size=70%>/10</size>");
    EXPECT_NE(NorvoKit::MusicPlayer::mainTrackAudioSource.Get(), nullptr) << "the arena's battle loop";
    rt.RunFrames(60);
    Shot(rt, shots, "hud_wave_level.png");

    // A boss's mark, far to the east of the hero: its circle bubble stands at the right edge.
    auto* indicators = rt.GetWorld().FindObjectOfType<PositionIndicatiorManager>();
    ASSERT_NE(indicators, nullptr);
    engine::GameObject* far = rt.GetWorld().CreateObject("FarTarget");
    far->GetTransform()->SetPosition(LevelManager::PlayerMotor()->GetTransform()->Position() + engine::Vector3{40, 0, 0});
    indicators->ActivateIndicator(far->InstanceId(), "RedSkull", "Boss", far->GetTransform(),
                                  PositionIndicatiorManager::PositionIndicatorType::Circle);
    rt.RunFrames(30);
    PositionIndicatorBubble* bubble = indicators->indicatorsCircleDic.at(far->InstanceId()).Get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->uie->IsVisible());
    EXPECT_NEAR(bubble->rectTransform->ScreenRect().x + bubble->rectTransform->ScreenRect().width, 540, 2);
    Shot(rt, shots, "indicator.png");
    indicators->DeactivateIndicator(far->InstanceId());

    // The pause button opens the menu: game time stops.
    engine::GameObject* pauseButton = rt.GetWorld().Find("LevelRig/Gamplay_Canvas/RunHud/PauseButton");
    ASSERT_NE(pauseButton, nullptr);
    pauseButton->GetComponent<NorvoKit::UI::QButton>()->Press();
    PauseMenu* menu = PauseMenuController::GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsOpened());
    rt.RunFrames(30);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Shot(rt, shots, "pause_menu.png");

    // Quit asks first; the dialog shows over the menu.
    menu->QuitLevel();
    rt.RunFrames(30);
    InfoPopup* popup = InfoPopup::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->uieg->IsVisible());
    Shot(rt, shots, "quit_dialog.png");
    popup->confirmBtn->Press();
    EXPECT_EQ(LevelManager::Instance->GetRunState(), RunState::Quit);
    EXPECT_FALSE(menu->IsOpened());
    EXPECT_TRUE(RunUntil(rt, [] { return engine::Time::TimeScale() == 1 || engine::SceneManager::GetActiveScene().name != "Level1"; },
                         10 * 60));
}

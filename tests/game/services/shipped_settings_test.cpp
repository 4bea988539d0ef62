// The settings popup in the shipped game: opened from the level's pause menu (over it, both
// pauses held) and from the home screen, its switches acting on the running game, and the language
// list switching the game to French and back; in developer builds the developer options (the ad
// test button's loading cover, the update check). ARENA_SCREENSHOT_DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/loc/GameLocalization.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UiResources.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/QButton.h"
#include "engine/core/Application.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "level/hud/PauseMenu.h"
#include "level/run/LevelManager.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/settings/DeveloperOptionsPopup.h"
#include "services/settings/LanguageSelectPopup.h"
#include "services/settings/SettingsPopup.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;

void Shot(engine::Runtime& rt, const test::TempDir& dir, const char* name) {
    std::string reason, error;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
    presenter->Draw(rt.GetWorld());
    const char* keep = std::getenv("ARENA_SCREENSHOT_DIR");
    EXPECT_TRUE(presenter->SaveScreenshot(std::string(keep ? keep : dir.Path().string()) + "/" + name, error)) << error;
}

void Press(engine::Runtime& rt, const std::string& path) {
    engine::GameObject* o = rt.GetWorld().Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* button = o->GetComponent<NorvoKit::UI::QButton>();
    ASSERT_NE(button, nullptr) << path;
    button->Press();
}

std::string TextAt(engine::Runtime& rt, const std::string& path) {
    engine::GameObject* o = rt.GetWorld().Find(path);
    engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none at " + path + ">";
}

}  // namespace

TEST(ShippedSettings, ThePopupOpensFromThePauseMenuAndTheHomeAndSwitchesTheLanguage) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    test::TempDir shots;
    rt.Launch();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    rt.RunFrames(30);
    SettingsPopup* popup = SettingsPopupController::Get();
    ASSERT_NE(popup, nullptr) << "made after the first scene and kept";

    // Over the pause menu: both requests hold game time; closing the popup leaves the menu's.
    Press(rt, "LevelRig/Gamplay_Canvas/RunHud/PauseButton");
    rt.RunFrames(30);
    Press(rt, "PauseMenu/Window/Settings");
    rt.RunFrames(30);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(TextAt(rt, "SettingsPopup/Window/Language/Change/Current"), "English");
    Shot(rt, shots, "settings_popup.png");

    // Music off silences the running music at once.
    Press(rt, "SettingsPopup/Window/Music/Switch");
    EXPECT_TRUE(NorvoKit::MusicPlayer::IsMuted());
    Press(rt, "SettingsPopup/Window/Music/Switch");
    EXPECT_FALSE(NorvoKit::MusicPlayer::IsMuted());

    // The list, then French.
    Press(rt, "SettingsPopup/Window/Language/Change");
    rt.RunFrames(30);
    auto* list = popup->GetGameObject()->GetComponentInChildren<LanguageSelectPopup>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->myUIEG->IsVisible());
    Shot(rt, shots, "settings_languages.png");
    Press(rt, "SettingsPopup/LanguageList/Window/Content/fr");
    rt.RunFrames(30);
    EXPECT_EQ(engine::GameLocalization::Current()->SelectedLocale(), "fr");
    EXPECT_EQ(TextAt(rt, "SettingsPopup/Window/Title"), "Paramètres");
    EXPECT_EQ(TextAt(rt, "SettingsPopup/Window/Language/Change/Current"), "français");
    Shot(rt, shots, "settings_popup_fr.png");
    Press(rt, "SettingsPopup/Window/Language/Change");
    rt.RunFrames(30);
    Press(rt, "SettingsPopup/LanguageList/Window/Content/en");
    rt.RunFrames(30);
    EXPECT_EQ(TextAt(rt, "SettingsPopup/Window/Title"), "Settings");

    Press(rt, "SettingsPopup/Window/Close");
    rt.RunFrames(30);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "the pause menu still holds the game";
    PauseMenuController::Close();
    rt.RunFrames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // From the home screen.
    LevelManager::Instance->QuitLevel();
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
    NorvoKit::ProgressManager::GoToHome();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Home"; }, 10 * 60));
    rt.RunFrames(30);
    Press(rt, "Settings/SettingsButton");
    rt.RunFrames(30);
    EXPECT_TRUE(popup->IsOpen());
    Shot(rt, shots, "settings_home.png");
    if (!engine::Application::IsDebugBuild()) {
        Press(rt, "SettingsPopup/Window/Close");
        rt.RunFrames(30);
        EXPECT_FALSE(popup->IsOpen());
        return;
    }

    // Developer builds: the popup's developer button opens the home's developer options, whose
    // update check (against the HTTP stand-in's store reply) offers the newer version.
    Press(rt, "SettingsPopup/Window/DeveloperOptions");
    rt.RunFrames(30);
    EXPECT_FALSE(popup->IsOpen());
    auto* options = rt.GetWorld().FindObjectOfType<DeveloperOptionsPopup>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsOpen());
    Shot(rt, shots, "developer_options.png");
    // The ad test button is covered while a rewarded ad is being requested.
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    engine::GameObject* cover = rt.GetWorld().Find("DeveloperOptions/Window/AdTest/Loading");
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->GetComponent<engine::UIElement>()->IsVisible());
    ads->AttemptingToDisplayRV(true);
    rt.RunFrames(10);
    EXPECT_TRUE(cover->GetComponent<engine::UIElement>()->IsVisible());
    Shot(rt, shots, "developer_options_ad_loading.png");
    ads->AttemptingToDisplayRV(false);
    EXPECT_FALSE(cover->GetComponent<engine::UIElement>()->IsVisible());
    Press(rt, "DeveloperOptions/Window/UpdateCheck");
    ASSERT_TRUE(RunUntil(rt, [] { return InfoPopup::Instance() && InfoPopup::Instance()->uieg->IsVisible(); }, 5 * 60));
    rt.RunFrames(30);
    EXPECT_EQ(InfoPopup::Instance()->title->text, "Update available");
    Shot(rt, shots, "update_popup.png");
    InfoPopup::Instance()->cancelBtn->Press();
    rt.RunFrames(30);
    Press(rt, "DeveloperOptions/Window/Close");
    rt.RunFrames(30);
    EXPECT_FALSE(options->IsOpen());
}

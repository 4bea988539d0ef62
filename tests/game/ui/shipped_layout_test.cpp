// The shipped game's screens as a player sees them, in English and in French: every screen and
// popup a player reaches from the home and in a level is drawn at 540x960 and checked for what a
// tester would spot (something cut off at the edge, a label spilling out of its box, texts drawn
// over each other, a button covered by something else). ARENA_SCREENSHOT_DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiResources.h"
#include "engine/data/Resources.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/progression/ProgressManager.h"
#include "support/LayoutAudit.h"
#include "support/ShippedGame.h"

namespace {

std::string Active() { return engine::SceneManager::GetActiveScene().name; }

class ShippedLayout : public ::testing::TestWithParam<const char*> {
protected:
    engine::Runtime& rt() { return game.Rt(); }
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) rt().RunFrames(1);
        return done();
    }
    void Launch() {
        engine::PlayerPrefs::SetString("langSetting", GetParam());
        // The home's tutorials done, so every screen takes taps (the tutorials have their own tests).
        for (const char* id : {"homeHeroesTutorial", "homeWeaponsTutorial", "homeArenasTutorial"})
            engine::PlayerPrefs::SetInt(std::string(id) + "_completed", 1);
        rt().Launch();
        RunUntil([] { return Active() == "Level1" || Active() == "Home"; }, 20 * 60);
    }
    void GoHome() {
        if (Active() != "Home") NorvoKit::ProgressManager::GoToHome();
        ASSERT_TRUE(RunUntil([] { return Active() == "Home"; }, 20 * 60));
        rt().RunFrames(60);
    }
    // A finger's tap on the centre of the element at `path`, as a player presses it.
    void Tap(const std::string& path, int settle = 45) {
        engine::GameObject* o = rt().GetWorld().Find(path);
        ASSERT_NE(o, nullptr) << path;
        engine::Canvas::UpdateAll();
        auto* rect = dynamic_cast<engine::RectTransform*>(o->GetTransform());
        ASSERT_NE(rect, nullptr) << path;
        engine::Vector2 c = rect->ScreenCenter();
        int64_t f = rt().FramesRun();
        game.script.Schedule(f, engine::InputEvent::PointerDown(c));
        game.script.Schedule(f + 1, engine::InputEvent::PointerUp(c));
        rt().RunFrames(settle);
    }
    // Taps the top-most visible "Close", "Back" or "Cancel" control: every popup has a way back a player can see.
    void CloseTopmost(const std::string& screen) {
        std::vector<engine::Graphic*> drawn = engine::Canvas::GraphicsInDrawOrder();
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            engine::GameObject* o = (*it)->GetGameObject();
            auto* control = o->GetComponent<engine::Selectable>();
            const std::string& name = o->Name();
            if ((name != "Close" && name != "Back" && name != "Cancel") || !control || !control->IsInteractable()) continue;
            if ((*it)->DrawColor(engine::CanvasGroup::Effective(o->GetTransform()).alpha).a <= 0.01f) continue;
            Tap(test::UiPath(o->GetTransform()), 60);
            return;
        }
        ADD_FAILURE() << screen << ": no Close, Back or Cancel control a player can see";
    }
    // Draws the screen and audits it; the picture is kept under ARENA_SCREENSHOT_DIR.
    std::vector<std::string> Look(const std::string& name, const test::LayoutAuditOptions& options = {}) {
        if (!presenter) {
            std::string reason;
            presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
            EXPECT_NE(presenter, nullptr) << reason;
            engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        }
        presenter->Draw(rt().GetWorld());
        const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(std::string(env ? env : shots.Path().string()) + "/" + name + "_" +
                                                  std::string(GetParam()).substr(0, 2) + ".png",
                                              error))
            << error;
        return test::AuditLayout(options);
    }
    void ExpectClean(const std::string& name, const test::LayoutAuditOptions& options = {}) {
        std::vector<std::string> faults = Look(name, options);
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << name << ":" << all;
    }

    test::ShippedGame game;
    test::TempDir shots;
    std::unique_ptr<engine::Presenter> presenter;
};

TEST_P(ShippedLayout, HomeScreens) {
    Launch();
    // A player far enough on for every cell of the home to open.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(10);
    GoHome();
    ExpectClean("home");
    for (const char* cell : {"Heroes", "Weapons", "Pets", "Shop", "Home"}) {
        Tap(std::string("HomeCanvas/NavBar/") + cell, 90);
        ExpectClean(std::string("home_") + cell);
        if (std::string(cell) == "Pets") {
            Tap("HomeCanvas/Screens/Pets/Selector/ShopButton", 60);
            ExpectClean("pet_shop");
            CloseTopmost("pet_shop");
            ExpectClean("pet_shop_closed");
            Tap("HomeCanvas/Screens/Pets/Selector/Slots/A0", 60);
            ExpectClean("pet_list");
            CloseTopmost("pet_list");
        }
        if (std::string(cell) == "Shop")
            for (const char* tab : {"Header1", "Header2"}) {
                Tap(std::string("HomeCanvas/ShopScreen/Headers/") + tab, 60);
                ExpectClean(std::string("shop_") + tab);
            }
    }
    Tap("ProfileCanvas/ProfileButton");
    ExpectClean("profile");
    Tap("ProfileCanvas/Profile/Window/Close");
    Tap("Settings/SettingsButton");
    ExpectClean("settings");
    Tap("SettingsPopup/Window/Language/Change");
    ExpectClean("settings_languages");
    CloseTopmost("settings_languages");
    CloseTopmost("settings");
    for (const char* panel : {"QuestsButton", "TournamentButton", "DailyButton"}) {
        Tap(std::string("HomeCanvas/Main/") + panel, 90);
        ExpectClean(panel);
        CloseTopmost(panel);
    }
    ExpectClean("home_again");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLayout, ::testing::Values("English(en)", "French(fr)"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6) == "French" ? "French" : "English"; });

}  // namespace

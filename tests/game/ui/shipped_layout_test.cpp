// The shipped game's screens as a player sees them, in English and in French: every screen and
// popup a player reaches from the home and in a level is drawn at 540x960 and checked for what a
// tester would spot (something cut off at the edge, a label spilling out of its box, texts drawn
// over each other, a button covered by something else). ARENA_SCREENSHOT_DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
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
#include "combat/health/Healthy.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/AwardSlot.h"
#include "rewards/awards/AwardsSelector.h"
#include "combat/health/HealthyTarget.h"
#include "level/enemies/Enemy.h"
#include "rewards/drops/RVLootCollection.h"
#include "rewards/drops/TreasureChestSpawner.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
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
        for (const char* id : {"homeHeroesTutorial", "homeWeaponsTutorial", "homePetsTutorial", "homeArenasTutorial"})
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

// The first arena from a fresh install: the run's display, the pause menu with its settings, the
// card menu of a level-up, and the revive offer and end screen of a lost run.
TEST_P(ShippedLayout, LevelScreens) {
    Launch();
    // The home comes first once an earlier run in this process has opened levels.
    if (Active() == "Home") NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(RunUntil([] { return Active() == "Level1" && LevelManager::PlayerHealthy(); }, 20 * 60));
    rt().RunFrames(120);
    ExpectClean("level_hud");

    Tap("LevelRig/Gamplay_Canvas/RunHud/PauseButton");
    ExpectClean("pause");
    Tap("PauseMenu/Window/Settings");
    ExpectClean("pause_settings");
    CloseTopmost("pause_settings");
    Tap("PauseMenu/Window/Resume");

    // Enough skulls for the next level: the card menu.
    auto* link = engine::Resources::Load<ScriptableFloatsEquationLink>("Run/InLevelLink");
    NorvoKit::ScriptableFloat* exp = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/InLevelExp");
    exp->Add(static_cast<float>(link->GetRequiredExp()) - exp->GetValue());
    auto* cards = rt().GetWorld().FindObjectOfType<AwardsSelector>();
    ASSERT_NE(cards, nullptr);
    ASSERT_TRUE(RunUntil([&] {
        AwardSlot* slot = cards->awardSlots.empty() ? nullptr : cards->awardSlots.back().Get();
        return slot && slot->GetUIElement()->GetState() == engine::UIElement::State::Shown;
    }, 10 * 60));
    ExpectClean("cards");
    Tap(test::UiPath(cards->awardSlots.front()->GetTransform()), 120);

    // The hero falls: the revive offer, declined, then the end of the run.
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    ASSERT_NE(hero, nullptr);
    hero->RemoveImmunity("scriptedRun");
    hero->TakeDamage(100000000, false, false);
    auto* end = rt().GetWorld().FindObjectOfType<LevelEndScreenNew>();
    ASSERT_NE(end, nullptr);
    engine::Transform* noThanks = end->GetTransform()->Find("EndScreenCanvas/Screen/NoThanks/Button");
    ASSERT_NE(noThanks, nullptr);
    // The decline shows a moment after the offer.
    ASSERT_TRUE(RunUntil([&] { return noThanks->GetGameObject()->GetComponent<engine::Selectable>()->IsInteractable(); }, 20 * 60));
    rt().RunFrames(30);
    ExpectClean("revive");
    Tap(test::UiPath(noThanks), 240);
    ExpectClean("end_screen");
}

// The screens stack in one agreed order (a popup opened from another draws over it; the currency
// bars and the info popup over everything): each screen's canvas keeps its sorting order.
TEST(ShippedLayoutData, ScreensSortInTheirAgreedOrder) {
    struct Case {
        const char* file;
        const char* canvas;  // the canvas object's path inside the file
        int order;
    };
    const Case cases[] = {
        {"resources/Level/Offers.template.json", "Offers/OffersCanvas", 12},
        {"resources/Level/SecondaryWeapons.template.json", "SecondaryWeapons/SecondaryWeaponsCanvas", 12},
        {"resources/Level/Awards.template.json", "Awards/AwardsCanvas", 25},
        {"resources/Level/Perks.template.json", "Perks/PerksCanvas", 27},
        {"resources/Live/Tournament.template.json", "Tournament/Canvas", 30},
        {"resources/Quests/QuestSystem.template.json", "QuestSystem", 35},
        {"resources/Level/Chests.template.json", "Chests/ChestCanvas", 36},
        {"resources/Level/EndScreen.template.json", "EndScreen/EndScreenCanvas", 38},
        {"resources/Level/OlderEndScreen.template.json", "OlderEndScreen/OlderCanvas", 38},
        {"resources/Level/Awards.template.json", "Awards/AwardsCanvas/ExpUnlock", 39},
        {"resources/Screens/PauseMenu.template.json", "PauseMenu", 40},
        {"resources/Live/DailyRewarder.template.json", "DailyRewarder/Canvas", 42},
        {"scenes/Home.scene.json", "ProfileCanvas", 44},
        {"resources/Screens/SettingsPopup.template.json", "SettingsPopup", 45},
        {"resources/Screens/DeveloperOptions.template.json", "DeveloperOptions", 46},
        {"resources/Meta/CurrencyBars.template.json", "CurrencyBars", 48},
        {"resources/Widgets/InfoPopup.template.json", "InfoPopup", 50},
        // The home's developer reward buttons sit under every popup.
        {"resources/Meta/RewardsScreen.template.json", "RewardsScreen/DeveloperButtons", 29},
    };
    for (const Case& c : cases) {
        std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + c.file);
        ASSERT_TRUE(in) << c.file;
        nlohmann::json file = nlohmann::json::parse(in);
        // Walk the path by child names from the file's root (a template) or its top objects (a scene).
        std::vector<const nlohmann::json*> level;
        if (file.contains("root")) level.push_back(&file["root"]);
        else for (const auto& o : file["objects"]) level.push_back(&o);
        auto canvasOf = [](const nlohmann::json& object) -> const nlohmann::json* {
            if (!object.contains("components")) return nullptr;
            for (const auto& component : object["components"])
                if (component.value("type", "") == "UI.Canvas") return &component;
            return nullptr;
        };
        const nlohmann::json* node = nullptr;
        bool underCanvas = false;  // an object above it has a canvas of its own
        const std::string path = c.canvas;
        for (size_t start = 0; start <= path.size();) {
            if (node && canvasOf(*node)) underCanvas = true;
            size_t end = path.find('/', start);
            std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            node = nullptr;
            for (const nlohmann::json* o : level)
                if (o->value("name", "") == name) node = o;
            ASSERT_NE(node, nullptr) << c.file << ": no " << path;
            level.clear();
            if (node->contains("children"))
                for (const auto& child : (*node)["children"]) level.push_back(&child);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const nlohmann::json* canvas = canvasOf(*node);
        ASSERT_NE(canvas, nullptr) << c.file << ": " << path << " has no canvas";
        EXPECT_EQ(canvas->value("sortingOrder", 0), c.order) << c.file << ": " << path;
        // Inside another canvas, a canvas keeps an order of its own only when it overrides.
        if (underCanvas) {
            EXPECT_TRUE(canvas->value("overrideSorting", false)) << c.file << ": " << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLayout, ::testing::Values("English(en)", "French(fr)"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6) == "French" ? "French" : "English"; });

}  // namespace

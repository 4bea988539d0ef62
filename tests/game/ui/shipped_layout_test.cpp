// The shipped game's screens as a player sees them, in English and in French: every screen and
// popup a player reaches from the home and in a level is drawn at 540x960 and checked for what a
// tester would spot (something cut off at the edge, a label spilling out of its box, texts drawn
// over each other, a button covered by something else). ARENA_SCREENSHOT_DIR keeps the pictures.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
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
#include "game/ui/LayoutTour.h"

namespace {

class ShippedLayout : public test::LayoutTour {};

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

// The home's second-level popups: the developer options, a hero the player cannot afford, the
// quests' other tabs and the tournament's prizes.
TEST_P(ShippedLayout, HomePopups) {
    Launch();
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(10);
    GoHome();
    Tap("Settings/SettingsButton");
    if (engine::Application::IsDebugBuild()) {
        TapVisible("DeveloperOptions");
        ExpectClean("developer_options");
        CloseTopmost("developer_options");
    } else {
        CloseTopmost("settings");
    }

    Tap("HomeCanvas/NavBar/Heroes", 90);
    Tap("HomeCanvas/Screens/Heroes/Row/Slot1/Box/Buy");
    ExpectClean("not_enough_medals");
    CloseTopmost("not_enough_medals");
    Tap("HomeCanvas/Screens/Heroes/Row/Slot3");
    ExpectClean("gem_hero");
    Tap("HomeCanvas/NavBar/Home", 90);

    Tap("HomeCanvas/Main/QuestsButton", 90);
    for (const char* tab : {"Achievements", "Trials"}) {
        Tap(std::string("QuestSystem/Screen/Window/Tabs/") + tab);
        ExpectClean(std::string("quests_") + tab);
    }
    CloseTopmost("quests");
    Tap("HomeCanvas/Main/TournamentButton", 90);
    TapVisible("Prizes1");
    ExpectClean("tournament_prizes");
    CloseTopmost("tournament_prizes");
    CloseTopmost("tournament");
    ExpectClean("home_after_popups");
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

// The first arena's offers and a won run: the treasure chest's screen, the collect-all button over
// the fight, and the end screen of a cleared arena with its way home.
TEST_P(ShippedLayout, ChestOffersAndAWonRun) {
    Launch();
    if (Active() == "Home") NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(RunUntil([] { return Active() == "Level1" && LevelManager::PlayerHealthy(); }, 20 * 60));
    LevelManager::PlayerHealthy()->SetImmune("layoutTour", false);

    // A chest: the next spawn carries it; its death throws it; it opens on its screen.
    TreasureChestSpawner* chests = TreasureChestSpawner::Instance.Get();
    ASSERT_NE(chests, nullptr);
    // The spawner sets its first wait as the run starts: cut it short until a spawn carries the chest.
    ASSERT_TRUE(RunUntil([&] {
        chests->remainingCooldown = 0;
        return static_cast<bool>(chests->targetEnemy);
    }, 30 * 60));
    chests->targetEnemy->GetHealthyTarget()->TakeDamage(100000, true, false);
    rt().RunFrames(60);
    chests->CollectChest();
    ASSERT_TRUE(RunUntil([&] { return chests->itemsUIEG->IsVisible(); }, 5 * 60));
    rt().RunFrames(60);
    ExpectClean("chest");
    chests->CloseChestUI();
    rt().RunFrames(30);

    // The collect-all offer's button over the fight.
    RVLootCollection* offer = rt().GetWorld().FindObjectOfType<RVLootCollection>();
    ASSERT_NE(offer, nullptr);
    offer->minLootOnGround = 1;
    offer->hidingLootCount = 0;
    offer->cooldownTimer = 0;
    ASSERT_TRUE(RunUntil([&] { return offer->GetBtnUIE()->IsVisible(); }, 30 * 60));
    rt().RunFrames(30);
    ExpectClean("collect_all");

    LevelManager::Instance->CompleteLevel();
    auto* end = rt().GetWorld().FindObjectOfType<LevelEndScreenNew>();
    ASSERT_NE(end, nullptr);
    engine::Transform* next = end->GetTransform()->Find("EndScreenCanvas/Screen/Continue/Button");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(RunUntil([&] { return next->GetGameObject()->ActiveInHierarchy() &&
                                      next->GetGameObject()->GetComponent<engine::Selectable>()->IsInteractable(); }, 30 * 60));
    rt().RunFrames(60);
    ExpectClean("end_won");
    std::vector<std::string> covered =
        UnderOutsideView("PlatformOverlay/CrossPromo/Panel", test::UiPath(end->GetTransform()) + "/EndScreenCanvas/Screen");
    EXPECT_TRUE(covered.empty()) << "the cross-promotion view covers " << covered.front();
    Tap(test::UiPath(next), 30);
    EXPECT_TRUE(RunUntil([] { return Active() == "Home"; }, 20 * 60)) << "the end screen's Continue leads home";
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

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLayout, test::TourLanguages(), test::TourLanguageName);

}  // namespace

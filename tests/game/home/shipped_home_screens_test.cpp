// The shipped home headless: the arena selector on an unlocked, the next and a locked arena, the
// next arena unlocked with keys, and arena 1 played from the home through the end screen and back.
// Set ARENA_SCREENSHOT_DIR to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiResources.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "level/run/LevelManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/tutorial/TutorialCycle.h"
#include "meta/home/CharacterSelectionScreen.h"
#include "meta/home/HomeScreen.h"
#include "meta/home/SecondaryWeaponsUpgradeScreen.h"
#include "meta/items/ItemUpgrader.h"
#include "meta/items/Currency.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;
std::string Active() { return engine::SceneManager::GetActiveScene().name; }

class ShippedHomeScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::LaunchToHome(rt()));
        home = rt().GetWorld().FindObjectOfType<HomeScreen>();
        chain = rt().GetWorld().FindObjectOfType<NorvoKit::HighlighterCellChain>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(chain, nullptr);
    }
    engine::Runtime& rt() { return game.Rt(); }
    engine::GameObject* Find(const std::string& path) { return rt().GetWorld().Find(path); }
    template <class T>
    T* At(const std::string& path) {
        engine::GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Shown(const std::string& path) {
        auto* e = At<engine::UIElement>(path);
        return e && e->IsVisible();
    }
    static Currency* C(const std::string& name) { return engine::Resources::Load<Currency>("Currencies/" + name); }
    // Draws the screen as the window would; ARENA_SCREENSHOT_DIR keeps the picture.
    void Shot(const std::string& name) {
        if (!presenter) {
            std::string reason;
            presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
            ASSERT_NE(presenter, nullptr) << reason;
            engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        }
        presenter->Draw(rt().GetWorld());
        const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
        const std::string dir = env ? env : shots.Path().string();
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(dir + "/" + name + ".png", error)) << error;
    }
    // Re-opens the home with the latest unlocked level at `latest`.
    void ReopenHome(int latest) {
        NorvoKit::ProgressManager::LatestLevelNumber(latest);
        NorvoKit::ProgressManager::GoToHome();
        // The home loads again through the transition: wait for the new selector.
        engine::Handle<HomeScreen> old(home);
        ASSERT_TRUE(RunUntil(rt(), [&] {
            HomeScreen* h = rt().GetWorld().FindObjectOfType<HomeScreen>();
            return !old.Get() && h && Active() == "Home";
        }, 20 * 60));
        rt().RunFrames(5);
        home = rt().GetWorld().FindObjectOfType<HomeScreen>();
        chain = rt().GetWorld().FindObjectOfType<NorvoKit::HighlighterCellChain>();
        ASSERT_NE(home, nullptr);
    }

    // No tutorial under way and no keys (saved numbers outlive a runtime when the tests share a
    // process), so the visit's tutorial is the one the test sets up.
    void FreshTutorials() {
        C("ArenaKeys")->Set(0);
        for (const char* id : {"homeHeroesTutorial", "homeWeaponsTutorial", "homeArenasTutorial"})
            for (const char* suffix : {"_step", "_saved_step_state", "_completed"})
                engine::PlayerPrefs::DeleteKey(std::string(id) + suffix);
    }

    test::ShippedGame game;
    test::TempDir shots;
    std::unique_ptr<engine::Presenter> presenter;
    HomeScreen* home = nullptr;
    NorvoKit::HighlighterCellChain* chain = nullptr;
};

// Every arena has its entry, its diorama and its Play button; the keys rise arena by arena.
TEST_F(ShippedHomeScreens, EveryArenaIsListedWithItsDioramaAndRisingKeys) {
    ASSERT_EQ(home->levelsData.size(), 6u);
    EXPECT_EQ(home->levelsCount, 6);
    EXPECT_EQ(home->degreeBetweenLevels, -60);
    float keys = -1;
    for (const LevelsData& arena : home->levelsData) {
        EXPECT_NE(arena.environmentHolder.Get(), nullptr);
        EXPECT_NE(arena.playBTNUIE.Get(), nullptr);
        EXPECT_NE(arena.particles.Get(), nullptr);
        EXPECT_EQ(arena.requirement.GetFloat(), C("ArenaKeys"));
        EXPECT_GT(arena.requirement.amount, keys);
        keys = arena.requirement.amount;
        EXPECT_NE(arena.name(), arena.Name.key) << "named in the tables";
    }
}

TEST_F(ShippedHomeScreens, UnlockedNextAndLockedArenasShowTheirControlsAndKeysUnlockTheNext) {
    engine::LogCapture log;
    ReopenHome(1);
    C("ArenaKeys")->Set(1);
    home->SelectLevel(0, true);
    rt().RunFrames(40);
    EXPECT_TRUE(Shown("HomeCanvas/Main/PlayButtons/Arena1/Play"));
    EXPECT_FALSE(Shown("HomeCanvas/Main/Unlock"));
    Shot("arena_unlocked");

    home->SelectNextLevel();
    rt().RunFrames(80);
    EXPECT_TRUE(Shown("HomeCanvas/Main/Unlock"));
    EXPECT_TRUE(Shown("HomeCanvas/Main/LockBadge"));
    EXPECT_FALSE(Shown("HomeCanvas/Main/PlayButtons/Arena2/Play"));
    EXPECT_TRUE(Shown("CurrencyBars/ArenaKeysBar/Panel")) << "the key bar is up for the next arena";
    Shot("arena_next");

    home->SelectNextLevel();
    rt().RunFrames(80);
    EXPECT_TRUE(Shown("HomeCanvas/Main/ArenaLocked"));
    EXPECT_FALSE(Shown("HomeCanvas/Main/Unlock"));
    Shot("arena_locked");

    // The next arena, paid with keys from the Unlock button.
    home->SelectPreviousLevel();
    rt().RunFrames(80);
    At<engine::Button>("HomeCanvas/Main/Unlock")->Press();
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 1) << "two keys needed, one held";
    C("ArenaKeys")->Set(5);
    At<engine::Button>("HomeCanvas/Main/Unlock")->Press();
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 2);
    EXPECT_EQ(C("ArenaKeys")->GetValue(), 3);
    rt().RunFrames(30);
    EXPECT_TRUE(Shown("HomeCanvas/Main/PlayButtons/Arena2/Play"));
    Shot("arena_unlocked_celebration");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A save with hero medals for the second hero: the hero tutorial starts at the home's entry and
// its first step ends when the hero cell opens; the hero is bought with medals; the next visit
// starts no hero tutorial.
TEST_F(ShippedHomeScreens, TheHeroTutorialLeadsToTheHeroScreenWhereMedalsBuyTheSecondHero) {
    engine::LogCapture log;
    FreshTutorials();
    C("HeroMedals")->Set(200);
    ReopenHome(1);
    auto* cycle = At<QCasualGameKit::TutorialCycle>("Tutorials/Heroes");
    ASSERT_NE(cycle, nullptr);
    rt().RunFrames(30);
    EXPECT_EQ(cycle->curStepIndex, 0) << "the hero tutorial runs";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("levelEndHeroesTutorial_completed", 0), 1);
    Shot("tutorial_step");
    ASSERT_FALSE(cycle->steps.empty());
    EXPECT_NE(cycle->steps[0].CompletionEvent.Target.Get(), nullptr) << "bound to the hero cell";

    chain->CellAction(0);
    rt().RunFrames(40);
    EXPECT_EQ(cycle->curStepIndex, 1) << "opening the hero cell ends the first step";
    auto* screen = At<CharacterSelectionScreen>("HomeCanvas/Screens/Heroes");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Shown("CurrencyBars/HeroMedalsBar/Panel"));
    EXPECT_TRUE(Shown("CurrencyBars/HeroShardsBar/Panel"));
    EXPECT_EQ(screen->characterSlots[1]->GetSlotStat(), CharacterSlot::State::Unlocked);
    At<engine::Button>("HomeCanvas/Screens/Heroes/Row/Slot1")->Press();
    rt().RunFrames(40);
    EXPECT_EQ(cycle->curStepIndex, 2) << "the tap on the hero ends the second step";
    EXPECT_TRUE(Find("HomeCanvas/Screens/Heroes/Purchase") != nullptr) << "the purchase buttons for the hero not owned";
    Shot("hero_screen");
    At<engine::Button>("HomeCanvas/Screens/Heroes/Purchase/Medals")->Press();
    auto* roster = engine::Resources::Load<PlayableCharactersContainer>("Hero/Roster");
    EXPECT_TRUE(roster->GetCharacter(1)->IsUnlocked());
    EXPECT_EQ(C("HeroMedals")->GetValue(), 50);
    EXPECT_EQ(roster->GetSelectedCharacterIndex(), 1);
    rt().RunFrames(30);
    EXPECT_TRUE(cycle->IsCompleted());
    Shot("hero_bought");

    chain->CellAction(2);
    ReopenHome(1);
    rt().RunFrames(30);
    EXPECT_LT(At<QCasualGameKit::TutorialCycle>("Tutorials/Heroes")->curStepIndex, 0) << "once only";
    roster->GetCharacter(1)->SetUnlockedState(false);
    roster->SetSelectedCharacterIndex(0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A popup of the hero screen belongs to it: one left open when the navigation bar goes to another
// screen is closed, and does not come back when the player returns to the heroes (every press goes
// through the event system, as a player's).
TEST_F(ShippedHomeScreens, AHeroScreenPopupLeftOpenClosesWhenTheNavigationBarLeavesTheScreen) {
    engine::LogCapture log;
    FreshTutorials();
    C("HeroMedals")->Set(0);
    ReopenHome(1);
    const auto press = [&](const std::string& path) {
        engine::ScheduleButtonPress(game.script, rt().FramesRun() + 1, path, 2);
        rt().RunFrames(40);
    };
    press("HomeCanvas/NavBar/Heroes");
    press("HomeCanvas/Screens/Heroes/Row/Slot1");
    press("HomeCanvas/Screens/Heroes/Purchase/Medals");
    ASSERT_TRUE(At<engine::UIElementGroup>("HomeCanvas/Screens/Heroes/NotEnoughMedals")->IsVisible()) << "short of medals";
    press("HomeCanvas/NavBar/Home");
    EXPECT_FALSE(At<engine::UIElementGroup>("HomeCanvas/Screens/Heroes/NotEnoughMedals")->IsVisible());
    press("HomeCanvas/NavBar/Heroes");
    EXPECT_TRUE(At<engine::UIElementGroup>("HomeCanvas/Screens/Heroes")->IsVisible());
    EXPECT_FALSE(At<engine::UIElementGroup>("HomeCanvas/Screens/Heroes/NotEnoughMedals")->IsVisible()) << "not back with the screen";
    Shot("hero_screen_after_popup_left");
    chain->CellAction(2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The player at level 3: the first secondary weapon is open, its tutorial gives a press's worth of
// scrap and the weapon is upgraded; the arrows reach a locked weapon that names its level.
TEST_F(ShippedHomeScreens, TheWeaponScreenUpgradesTheFirstWeaponWithTheTutorialsScrap) {
    engine::LogCapture log;
    FreshTutorials();
    C("HeroMedals")->Set(0);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(3);
    ReopenHome(1);
    rt().RunFrames(10);
    auto* cycle = At<QCasualGameKit::TutorialCycle>("Tutorials/Weapons");
    EXPECT_EQ(cycle->curStepIndex, 0) << "the weapon tutorial runs";
    chain->CellAction(1);
    rt().RunFrames(80);
    auto* screen = At<SecondaryWeaponsUpgradeScreen>("HomeCanvas/Screens/Weapons");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->selectedWeaponIndex, 0);
    EXPECT_TRUE(Shown("CurrencyBars/ScrapBar/Panel"));
    auto* weapon = engine::Resources::Load<SecondaryWeaponData>("Secondary/FanBlades/FanBlades");
    ASSERT_TRUE(weapon->IsUnlocked()) << "open at player level 2";
    auto* upgrader = At<ItemUpgrader>("HomeCanvas/Screens/Weapons/Panel/Unlocked");
    EXPECT_EQ(cycle->curStepIndex, 1) << "the weapon cell opened";
    EXPECT_GT(C("Scrap")->GetValue(), 0) << "the tutorial's gift";
    EXPECT_GE(C("Scrap")->GetValue(), upgrader->upgradeCost) << "the tutorial's gift pays one press";
    EXPECT_GT(upgrader->upgradeCost, 0);
    Shot("weapon_screen");
    const float before = weapon->EvolutionPointsSF()->GetValue() + 100 * weapon->EvolutionLevelSF()->GetValue();
    At<engine::Button>("HomeCanvas/Screens/Weapons/Panel/Unlocked/Buttons/Upgrade")->Press();
    EXPECT_GT(weapon->EvolutionPointsSF()->GetValue() + 100 * weapon->EvolutionLevelSF()->GetValue(), before) << "upgraded";
    rt().RunFrames(20);
    EXPECT_TRUE(cycle->IsCompleted());

    // The arrows only show; a tap on the last slot shows its unlock level.
    const int last = static_cast<int>(screen->secondaryWeaponsSlots.size()) - 1;
    ASSERT_GE(last, 3);
    for (int i = 0; i < last + 2; ++i) screen->DisplayNextWeapon();
    EXPECT_EQ(screen->selectedWeaponIndex, last);
    screen->DisplayPreviousWeapon();
    screen->secondaryWeaponsSlots[last]->SelectWeapon();
    rt().RunFrames(30);
    ASSERT_TRUE(Find("HomeCanvas/Screens/Weapons/Panel/Locked") != nullptr) << "the last weapon is locked at level 3";
    const int level = engine::Resources::Load<SecondaryWeaponsContainer>("Secondary/Roster")->GetWeapon(last)->GetUnlockLevel();
    EXPECT_NE(At<engine::Text>("HomeCanvas/Screens/Weapons/Panel/Locked/Line")->text.find(std::to_string(level)), std::string::npos);
    Shot("weapon_locked");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The weapons cell opens at the level of the roster's first weapon, so the screen never opens
// on nothing but locked weapons.
TEST_F(ShippedHomeScreens, TheWeaponsCellOpensWithTheFirstWeapon) {
    auto* roster = engine::Resources::Load<SecondaryWeaponsContainer>("Secondary/Roster");
    ASSERT_GT(roster->GetWeaponCount(), 0);
    auto* cell = At<NorvoKit::ChainCell>("HomeCanvas/NavBar/Weapons");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->unlockLvl.Get(), engine::Resources::Load<NorvoKit::ScriptableFloat>("Meta/Unlocks/SecondaryWeaponsCell"));
    EXPECT_EQ(cell->TargetPlayerLvl(), roster->GetWeapon(0)->GetUnlockLevel());
}

TEST_F(ShippedHomeScreens, TheProfileListsThePlayersTotals) {
    C("Gems")->Set(1500);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/TotalMonstersKilled")->Set(12345678);
    At<engine::Button>("ProfileCanvas/ProfileButton")->Press();
    rt().RunFrames(30);
    EXPECT_TRUE(Shown("ProfileCanvas/Profile"));
    EXPECT_EQ(At<engine::Text>("ProfileCanvas/Profile/Window/Rows/Gems/Value")->text, "1.5K");
    EXPECT_EQ(At<engine::Text>("ProfileCanvas/Profile/Window/Rows/Kills/Value")->text, "12.34M");
    Shot("profile");
    At<engine::Button>("ProfileCanvas/Profile/Window/Close")->Press();
    rt().RunFrames(30);
    EXPECT_FALSE(Shown("ProfileCanvas/Profile"));
}

}  // namespace

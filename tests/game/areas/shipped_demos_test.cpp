// The two developer demos as shipped: the older consumables demo adds coins with a burst up to
// the cap and refuses a spend it cannot pay; the pets demo buys a pet, adds experience and hatches
// eggs into the owned list. Both draw without errors and lead back to the developer menu.
// Set ARENA_SCREENSHOT_DIR to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiResources.h"
#include "meta/areas/Consumables.h"
#include "meta/pets/PetInventoryHandler.h"
#include "support/ShippedGame.h"

namespace {

// Launches the real demo scenes, presses their buttons by path and checks the resulting amounts,
// pets and panels, with a picture at chosen moments. Launch must come first, since Press and Shot
// work on the world then running. The log is captured throughout and each test ends by requiring
// that no error was reported, drawing included.
class ShippedDemos : public ::testing::Test {
protected:
    void Shot(const std::string& name) {
        // The offscreen presenter and the sprites are set up at the first picture and kept for
        // later ones. A failed ASSERT leaves only this helper, not the test that called it.
        if (!presenter) {
            std::string reason;
            presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
            ASSERT_NE(presenter, nullptr) << reason;
            engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        }
        const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
        const std::string dir = env ? env : shots.Path().string();
        presenter->Draw(game.Rt().GetWorld());
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(dir + "/" + name + ".png", error)) << error;
    }
    void Press(const std::string& path) {
        engine::GameObject* o = engine::World::Current()->Find(path);
        ASSERT_NE(o, nullptr) << path;
        // Calls the button directly, so no pointer position or frame is needed and several presses
        // can land in the same frame.
        o->GetComponent<engine::Button>()->Press();
    }
    test::ShippedGame game;
    engine::LogCapture log;
    test::TempDir shots;
    // Declared last and therefore destroyed first, while the game it draws still exists.
    std::unique_ptr<engine::Presenter> presenter;
};

TEST_F(ShippedDemos, TheOlderConsumablesDemoAddsUpToTheCapAndRefusesAShortSpend) {
    ASSERT_TRUE(game.Rt().Launch("scenes/ConsumablesDemo.scene.json"));
    game.Frames(5);
    auto* m = QCasualGameKit::ConsumablesManager::Instance.Get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetConsumableUnits("coins"), 50);
    Press("Canvas/AddCoins");
    // Long enough for the burst to be under way and too short for it to finish: the stored amount
    // is already 50 + 100 = 150 while icons are still out.
    game.Frames(20);
    Shot("consumables_demo_burst");
    EXPECT_EQ(m->GetConsumableUnits("coins"), 150);
    EXPECT_GT(m->Find("coins")->AnimationUnitsPool.GetAllTakenUnits().size(), 0u);
    // 150 + 5 * 100 would be 650, so the cap of 500 is what counts.
    for (int i = 0; i < 5; ++i) Press("Canvas/AddCoins");
    game.Frames(120);
    EXPECT_EQ(m->GetConsumableUnits("coins"), 500) << "capped";
    EXPECT_EQ(m->Find("coins")->Bar->AmountTXT()->text, "500");
    // Each spend costs 150: 500, 350, 200, 50. The fourth finds only 50 and opens the panel,
    // without logging an error.
    for (int i = 0; i < 4; ++i) Press("Canvas/DeductCoins");
    game.Frames(30);
    EXPECT_EQ(m->GetConsumableUnits("coins"), 50) << "three spends paid, the fourth refused";
    EXPECT_TRUE(m->defaultOutOfUnitsUIEG->IsVisible());
    Shot("consumables_demo_refused");
    EXPECT_NE(engine::World::Current()->Find("BackToDevMenu/Back"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedDemos, ThePetsDemoBuysAPetAddsExperienceAndHatchesEggs) {
    ASSERT_TRUE(game.Rt().Launch("scenes/PetsDemo.scene.json"));
    game.Frames(5);
    auto* inventory = engine::World::Current()->FindObjectOfType<PetInventoryHandler>();
    ASSERT_NE(inventory, nullptr);
    EXPECT_TRUE(inventory->UnlockedPets().empty());
    Press("Canvas/BuyGoldie");
    auto* goldie = engine::Resources::Load<PetData>("Pets/Goldie/Goldie");
    EXPECT_TRUE(goldie->IsUnlocked());
    ASSERT_EQ(inventory->UnlockedPets().size(), 1u);
    for (int i = 0; i < 25; ++i) Press("Canvas/AddExp");
    EXPECT_EQ(goldie->EvolutionLevelSF()->GetValue(), 2) << "21 points reach level 2";
    // A fixed seed makes the eight hatches give the same pets on every run.
    engine::Random::InitState(11);
    for (int i = 0; i < 8; ++i) Press("Canvas/HatchRare");
    // Hatched pets may land in either list, so the sum is checked; more than 1 means something was
    // added besides the pet bought above.
    EXPECT_GT(inventory->UnlockedPets().size() + inventory->getInventory()->GetInventoryItems().size(), 1u);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PetsDemo_Count"), static_cast<int>(inventory->getInventory()->GetInventoryItems().size()));
    game.Frames(5);
    Shot("pets_demo");
    EXPECT_NE(engine::World::Current()->Find("BackToDevMenu/Back"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

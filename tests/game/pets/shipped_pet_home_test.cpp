// The shipped home's pets: once the pets cell opens (player level 5) the selector shows the equip
// slots; with no pet a tap sends the player to the shop; the first pet is affordable there, is
// bought, stands on its spot and fills the open slot; it then joins a run and fetches loot. Set
// ARENA_SCREENSHOT_DIR to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiResources.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/pets/Pet.h"
#include "meta/pets/PetMenuSpawner.h"
#include "meta/pets/PetScreen.h"
#include "meta/pets/PetSelector.h"
#include "support/ShippedGame.h"

namespace {

class ShippedPetHome : public ::testing::Test {
protected:
    static int roster_slot(PetSelector* s) { return s->activePetSlots.empty() ? -9 : s->activePetSlots[0]->GetActivePetIndex(); }
    void Shot(const std::string& name) {
        const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
        if (!presenter) {
            std::string reason;
            presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
            ASSERT_NE(presenter, nullptr) << reason;
            engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        }
        presenter->Draw(game.Rt().GetWorld());
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot((env ? std::string(env) : shots.Path().string()) + "/" + name + ".png", error)) << error;
    }
    static NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }
    test::ShippedGame game;
    engine::LogCapture log;
    test::TempDir shots;
    std::unique_ptr<engine::Presenter> presenter;
};

TEST_F(ShippedPetHome, TheFirstPetIsBoughtEquippedShownAtHomeAndFetchesInARun) {
    Number("Player/Player Level")->Set(5);
    ASSERT_TRUE(game.Rt().Launch("scenes/Home.scene.json"));
    game.Frames(30);
    auto* chain = engine::World::Current()->FindObjectOfType<NorvoKit::HighlighterCellChain>();
    auto* selector = engine::World::Current()->FindObjectOfType<PetSelector>();
    auto* shop = engine::World::Current()->FindObjectOfType<PetScreen>();
    auto* spawner = engine::World::Current()->FindObjectOfType<PetMenuSpawner>();
    ASSERT_TRUE(chain && selector && shop && spawner);
    ASSERT_FALSE(chain->GetCell(3)->IsLocked()) << "the pets cell opens at player level 5";
    chain->CellAction(3);
    game.Frames(30);
    EXPECT_TRUE(selector->screenUIEG->IsVisible());
    Shot("pets_selector_empty");

    // No pet yet: a tap on the open slot explains and opens the shop.
    selector->activePetUISlots[0]->SelectSlot();
    game.Frames(30);
    EXPECT_TRUE(shop->screenUIEG->IsVisible());
    if (InfoPopup* popup = InfoPopup::Instance()) popup->uieg->Hide();
    game.Frames(30);
    PetData* first = shop->Pet(0);
    Number("Currencies/Gems")->Set(first->GetPrice().amount);
    shop->UpdateStates();
    Shot("pet_shop");
    EXPECT_TRUE(shop->purchaseBtn->GetGameObject()->ActiveSelf());
    shop->purchaseBtn->Press();
    game.Frames(10);
    EXPECT_TRUE(first->IsUnlocked());
    EXPECT_EQ(Number("Currencies/Gems")->GetValue(), 0);
    EXPECT_TRUE(shop->selectedBtn->ActiveSelf());
    EXPECT_EQ(roster_slot(selector), 0) << "the bought pet fills the open slot";
    EXPECT_NE(spawner->Model(0), nullptr);
    EXPECT_TRUE(spawner->Model(0)->ActiveInHierarchy());

    // Back to the selector: the pet in its slot, the list popup with the pet chosen.
    engine::World::Current()->Find("HomeCanvas/Screens/Pets/Shop/Back")->GetComponent<engine::Button>()->Press();
    game.Frames(30);
    EXPECT_FALSE(shop->screenUIEG->IsVisible());
    EXPECT_TRUE(selector->screenUIEG->IsVisible());
    EXPECT_EQ(selector->activePetUISlots[0]->petImage->sprite, first->GetItemData()->GetItemIcon());
    selector->SelectActivePetSlot(0);
    game.Frames(30);
    Shot("pets_selector_list");
    EXPECT_TRUE(selector->petsSelectorUIEG->IsVisible());
    selector->Done();
    game.Frames(30);
    EXPECT_EQ(roster_slot(selector), 0);

    // In a run the pet joins and fetches.
    engine::SceneManager::LoadScene(2);
    game.Frames(10);
    EXPECT_NE(engine::World::Current()->FindObjectOfType<PetLootCollector>(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

// The shipped home's pets: once the pets cell opens (player level 5) the selector shows the equip
// slots; with no pet a tap sends the player to the shop; the first pet is affordable there, is
// bought, stands on its spot and fills the open slot; it then joins a run and fetches loot. Set
// ARENA_SCREENSHOT_DIR to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiResources.h"
#include "engine/anim/Animator.h"
#include "kit/tutorial/TutorialCycle.h"
#include "meta/home/HomeScreen.h"
#include "meta/home/HomeScreenCharacter.h"
#include "meta/pets/HomePetMoves.h"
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
    // A tap on the button at `path` through the event system (blocked by whatever covers it), then
    // `frames` frames.
    void Press(const std::string& path, int frames = 60) {
        engine::ScheduleButtonPress(game.script, game.Rt().FramesRun() + 1, path, 2);
        game.Frames(frames);
    }
    static QCasualGameKit::TutorialCycle* Cycle(const std::string& path) {
        engine::GameObject* o = engine::World::Current()->Find(path);
        return o ? o->GetComponent<QCasualGameKit::TutorialCycle>() : nullptr;
    }
    static NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }
    // A save that reaches player level 5 (its weapon tutorial done on an earlier visit): the home
    // opens on the pets tutorial, whose steps are each pressed through the dark backdrop as a
    // player would: the pets cell, the shop, Buy, back to the slots, the slot holding the new pet,
    // whose tap opens the pets' list.
    void WalkThePetsTutorialToTheList() {
        Number("Player/Player Level")->Set(5);
        engine::PlayerPrefs::SetInt("homeWeaponsTutorial_completed", 1);
        ASSERT_TRUE(game.Rt().Launch("scenes/Home.scene.json"));
        game.Frames(2);
        cycle = Cycle("Tutorials/Pets");
        ASSERT_NE(cycle, nullptr);
        // A step is pressed once it shows (its hand and highlight come after its input blocker).
        int shown = -1;
        cycle->OnStepExecuted.AddListener([&shown](int step) { shown = step; });
        const auto untilShown = [&](int step) {
            for (int i = 0; i < 300 && shown != step; ++i) game.Frames(1);
            return shown == step;
        };
        ASSERT_TRUE(untilShown(0)) << "the pets tutorial runs";
        EXPECT_LT(Cycle("Tutorials/Heroes")->curStepIndex, 0);
        EXPECT_LT(Cycle("Tutorials/Arenas")->curStepIndex, 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("levelEndPetsTutorial_completed", 0), 1) << "not offered again at a level's end";
        shop = engine::World::Current()->FindObjectOfType<PetScreen>();
        selector = engine::World::Current()->FindObjectOfType<PetSelector>();
        ASSERT_TRUE(shop && selector);
        PetData* first = shop->Pet(0);
        Number("Currencies/Gems")->Set(first->GetPrice().amount);
        game.Frames(20);
        Shot("pets_tutorial_cell");

        const struct {
            std::string press;
            int stepAfter;
        } walk[] = {{"HomeCanvas/NavBar/Pets", 1}, {kPets + "/Selector/ShopButton", 2}, {kPets + "/Shop/Panel/Buy", 3}, {kPets + "/Shop/Back", 4}};
        for (const auto& w : walk) {
            Press(w.press, 2);
            EXPECT_TRUE(untilShown(w.stepAfter)) << "after pressing " << w.press;
            if (w.stepAfter == 3) {
                EXPECT_TRUE(first->IsUnlocked()) << "the tutorial's Buy bought the first pet";
                EXPECT_EQ(Number("Currencies/Gems")->GetValue(), 0);
            }
        }
        EXPECT_TRUE(selector->screenUIEG->IsVisible());
        EXPECT_EQ(selector->activePetSlots[0]->GetActivePetIndex(), 0) << "the new pet fills the open slot";
        game.Frames(20);
        Shot("pets_tutorial_slot");
        // The tutorial's lifted slot settles back under the list a moment after the press.
        Press(kPets + "/Selector/Slots/A0", 30);
        EXPECT_TRUE(cycle->IsCompleted());
        EXPECT_TRUE(selector->petsSelectorUIEG->IsVisible()) << "the slot's tap opened the list";
    }
    inline static const std::string kPets = "HomeCanvas/Screens/Pets";
    QCasualGameKit::TutorialCycle* cycle = nullptr;
    PetScreen* shop = nullptr;
    PetSelector* selector = nullptr;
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

// The pets tutorial walked through to its end, then the list is answered with Done; the next
// visit starts no pets tutorial.
TEST_F(ShippedPetHome, APlayerReachingThePetsCellIsWalkedThroughTheFirstPetOnce) {
    WalkThePetsTutorialToTheList();
    if (HasFatalFailure()) return;
    Shot("pets_tutorial_list");
    Press(kPets + "/List/Panel/Done");
    EXPECT_FALSE(selector->petsSelectorUIEG->IsVisible());
    EXPECT_EQ(selector->activePetSlots[0]->GetActivePetIndex(), 0);

    engine::SceneManager::LoadScene(1);
    game.Frames(40);
    QCasualGameKit::TutorialCycle* again = Cycle("Tutorials/Pets");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, cycle);
    EXPECT_LT(again->curStepIndex, 0) << "once only";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The list the tutorial's last step opens belongs to the pets screen: leaving the screen through
// the navigation bar closes it as Cancel does (the pet stays in its slot), and the arena selector
// the player comes back to takes the presses again (the list used to stay over it and take every
// one of them).
TEST_F(ShippedPetHome, TheListTheTutorialOpensClosesWhenTheNavigationBarLeavesThePetsScreen) {
    WalkThePetsTutorialToTheList();
    if (HasFatalFailure()) return;
    auto* home = engine::World::Current()->FindObjectOfType<HomeScreen>();
    ASSERT_NE(home, nullptr);
    Press("HomeCanvas/NavBar/Home", 30);
    EXPECT_FALSE(selector->screenUIEG->IsVisible());
    EXPECT_FALSE(selector->petsSelectorUIEG->IsVisible()) << "the list went with its screen";
    EXPECT_EQ(selector->activePetSlots[0]->GetActivePetIndex(), 0) << "closed as Cancel: the slot keeps its pet";
    EXPECT_TRUE(home->homeUIEG->IsVisible());
    Shot("pets_tutorial_home_after");

    const int before = home->curLevelIndex;
    Press("HomeCanvas/Main/Next", 60);
    EXPECT_EQ(home->curLevelIndex, before + 1) << "the selector's Next takes the press";
    Press("HomeCanvas/Main/Previous", 60);
    EXPECT_EQ(home->curLevelIndex, before);

    // Back on the pets screen the list is closed until a slot is tapped again.
    Press("HomeCanvas/NavBar/Pets", 30);
    EXPECT_TRUE(selector->screenUIEG->IsVisible());
    EXPECT_FALSE(selector->petsSelectorUIEG->IsVisible());
    Press(kPets + "/Selector/Slots/A0", 30);
    EXPECT_TRUE(selector->petsSelectorUIEG->IsVisible());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Every shipped home model flourishes in the home: a hop lifts its body and a turn rotates it,
// each back at rest when its clip ends; being shown pops it from small, and a pop cut into a hop
// still settles on the resting pose.
TEST_F(ShippedPetHome, EveryHomeModelHopsTurnsAndPopsAndComesBackToRest) {
    ASSERT_TRUE(game.Rt().Launch("scenes/Home.scene.json"));
    game.Frames(5);
    log.Clear();
    for (const auto& h : engine::Resources::Load<PetsContainer>("Pets/Roster")->GetPets()) {
        SCOPED_TRACE(h->Name());
        engine::GameObject* model = engine::Instantiate(h->GetPetSelectionGO());
        ASSERT_NE(model, nullptr);
        auto* home = model->GetComponent<HomeScreenPet>();
        auto* moves = model->GetComponent<HomePetMoves>();
        ASSERT_TRUE(home && moves && home->animator.Get());
        EXPECT_EQ(home->specialMovesCount, 2) << "a hop and a turn";
        engine::Transform* body = moves->body.Get();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body, model->GetTransform());
        game.Frames(2);
        home->nextSpecialMoveTime = 1e9f;  // the test plays the flourishes itself
        const engine::Vector3 rest = body->LocalPosition();
        const auto flourish = [&](int index) {
            home->animator->SetInteger("SpecialMoveIndex", index);
            home->animator->SetTrigger("SpecialMove");
            game.Frames(15);
        };
        flourish(0);
        EXPECT_GT(body->LocalPosition().y, rest.y + 0.1f) << "mid-hop";
        game.Frames(40);
        EXPECT_NEAR(body->LocalPosition().y, rest.y, 1e-4f);
        flourish(1);
        EXPECT_LT(std::abs(body->LocalRotation().w), 0.99f) << "mid-turn";
        game.Frames(60);
        EXPECT_NEAR(std::abs(body->LocalRotation().w), 1.0f, 1e-4f);
        home->PlaySpawnAnimation();
        game.Frames(3);
        EXPECT_LT(body->LocalScale().x, 0.9f) << "the pop starts small";
        game.Frames(40);
        EXPECT_NEAR(body->LocalScale().x, 1.0f, 1e-4f);
        flourish(0);
        home->PlaySpawnAnimation();
        game.Frames(60);
        EXPECT_NEAR(body->LocalPosition().y, rest.y, 1e-4f) << "the pop took over from the hop";
        EXPECT_NEAR(body->LocalScale().x, 1.0f, 1e-4f);
        engine::World::Current()->Destroy(model);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "every clip event finds its move";
}

}  // namespace

// The shipped home headless: the navigation bar's cells and its lock note, a bundle bought after
// confirming, a test batch queued and claimed on the rewards screen.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "kit/ui/widgets/QButton.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/items/Currency.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "meta/presentation/NoteSystem.h"
#include "meta/presentation/RewardsScreen.h"
#include "meta/shop/Shop.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;

// Each test boots the shipped game to its home in SetUp, then acts on live scene objects and reads
// back their visibility, text, size and currency values. Player input is replaced by direct calls:
// CellAction for a navigation cell, Press for a button, PurchaseItem for an offer. Screens and
// flights answer over several frames, so frames are run between an action and the checks that
// depend on an animation. Currencies are assets loaded by name, so a value set by a test is the
// one the screens work with.
class ShippedHomeEconomy : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests may use chain
        // without checking it again.
        ASSERT_TRUE(test::LaunchToHome(rt()));
        chain = rt().GetWorld().FindObjectOfType<NorvoKit::HighlighterCellChain>();
        ASSERT_NE(chain, nullptr);
    }
    engine::Runtime& rt() { return game.Rt(); }
    engine::GameObject* Find(const std::string& path) { return rt().GetWorld().Find(path); }
    template <class T>
    T* At(const std::string& path) {
        // A missing object is recorded with its path and gives null. ASSERT cannot be used in a
        // function that returns a value, so a caller that needs to stop has to assert on the
        // result itself.
        engine::GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    static Currency* C(const std::string& name) { return engine::Resources::Load<Currency>("Currencies/" + name); }
    // googletest constructs a new fixture for each test, so no test starts from the home another
    // one left behind. The chain pointer leads into this game's world and must not outlive it.
    test::ShippedGame game;
    NorvoKit::HighlighterCellChain* chain = nullptr;
};

TEST_F(ShippedHomeEconomy, TheNavigationBarOpensTheHomeLocksTheWeaponsAndOpensTheShop) {
    EXPECT_EQ(chain->lastHighlightedCellIndex, 2) << "the home cell";
    ASSERT_EQ(chain->cells.size(), 5u);
    EXPECT_FLOAT_EQ(chain->cellNormalWidth, 108);
    rt().RunFrames(60);  // past the elastic growth
    engine::Canvas::UpdateAll();  // the layout the next draw would apply
    // The margin keeps a tiny difference from passing: with Shop at the normal 108, Home would
    // have to be wider than 118.
    EXPECT_GT(At<engine::RectTransform>("HomeCanvas/NavBar/Home")->Width(), At<engine::RectTransform>("HomeCanvas/NavBar/Shop")->Width() + 10);
    EXPECT_GT(At<engine::RectTransform>("HomeCanvas/NavBar/Home")->Height(), 115) << "the highlighted cell stands taller";

    // The level is forced to 1 so that the lock applies whatever level the launch left.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(1);
    At<NorvoKit::UI::QButton>("HomeCanvas/NavBar/Weapons");  // the cell exists
    // A refused cell must leave the highlight where it was, on cell 2, and say why in a note.
    chain->CellAction(1);
    EXPECT_EQ(chain->lastHighlightedCellIndex, 2) << "locked below level 2";
    ASSERT_NE(NoteSystem::Instance.Get(), nullptr);
    EXPECT_TRUE(NoteSystem::Instance->IsShowing());
    EXPECT_EQ(NoteSystem::Instance->noteTxt->text, "Reach player level 2");

    chain->CellAction(4);
    rt().RunFrames(30);
    EXPECT_TRUE(At<engine::UIElementGroup>("HomeCanvas/ShopScreen")->IsVisible());
    // The shop holds the shard and scrap bars, in the first two placements.
    EXPECT_TRUE(At<engine::UIElement>("CurrencyBars/HeroShardsBar/Panel")->IsVisible());
    EXPECT_TRUE(At<engine::UIElement>("CurrencyBars/ScrapBar/Panel")->IsVisible());
    // The bars are compared with the placement objects rather than with fixed numbers, so the
    // layout can be moved without touching this test. Only the height on the screen is checked.
    EXPECT_FLOAT_EQ(At<engine::RectTransform>("CurrencyBars/HeroShardsBar")->anchoredPosition.y,
                    At<engine::RectTransform>("CurrencyBars/Placement0")->anchoredPosition.y);
    EXPECT_FLOAT_EQ(At<engine::RectTransform>("CurrencyBars/ScrapBar")->anchoredPosition.y,
                    At<engine::RectTransform>("CurrencyBars/Placement1")->anchoredPosition.y);
    EXPECT_FALSE(At<engine::UIElementGroup>("HomeCanvas/Main")->IsVisible());
}

TEST_F(ShippedHomeEconomy, ABundleIsBoughtAfterConfirmingItsGemPrice) {
    chain->CellAction(4);
    rt().RunFrames(30);
    At<Shop>("HomeCanvas/ShopScreen")->OpenTab(2);
    // Both balances are fixed so the outcome is exact: 25 gems less the price of 10 leave 15, and
    // the coins go from 0 to 250.
    C("Gems")->Set(25);
    C("Coins")->Set(0);
    auto* bundle = At<ShopItem>("HomeCanvas/ShopScreen/Pages/Page2/Bundle0");
    ASSERT_NE(bundle, nullptr);
    bundle->PurchaseItem();
    rt().RunFrames(20);
    EXPECT_EQ(At<engine::Text>("InfoPopup/Window/Description")->text, "Buy this bundle for <sprite=\"Gem\" index=0> 10?");
    // No frame runs between the press and the two balance checks: the values change within the
    // press, while the bar's label catches up later.
    At<NorvoKit::UI::QButton>("InfoPopup/Window/Confirm")->Press();
    EXPECT_FLOAT_EQ(C("Gems")->GetValue(), 15);
    EXPECT_FLOAT_EQ(C("Coins")->GetValue(), 250);
    rt().RunFrames(240);
    EXPECT_EQ(At<engine::Text>("CurrencyBars/CoinsBar/Panel/Amount")->text, "250") << "counted up by the flight";
}

TEST_F(ShippedHomeEconomy, ATestBatchIsQueuedShownAndClaimed) {
    RewardsScreen* screen = RewardsScreen::Instance.Get();
    ASSERT_NE(screen, nullptr);
    // The starting balance is not set here, so the reward is checked as a difference from it.
    const float coins = C("Coins")->GetValue();
    screen->RegisterNewBatch_TEST();
    screen->ShowScreen_TEST();
    rt().RunFrames(30);
    EXPECT_TRUE(At<engine::UIElementGroup>("RewardsScreen")->IsVisible());
    At<NorvoKit::UI::QButton>("RewardsScreen/Window/Claim")->Press();
    // The coins are credited by the press itself, before the screen has closed.
    EXPECT_FLOAT_EQ(C("Coins")->GetValue(), coins + 250);
    // The first claim closes the screen, which then comes back without another call because a
    // second batch is waiting. Both waits are bounded, so a screen that never changes fails the
    // test instead of hanging it.
    ASSERT_TRUE(RunUntil(rt(), [&] { return !At<engine::UIElementGroup>("RewardsScreen")->IsVisible(); }, 600));
    ASSERT_TRUE(RunUntil(rt(), [&] { return At<engine::UIElementGroup>("RewardsScreen")->IsVisible(); }, 120)) << "the second batch";
    rt().RunFrames(30);  // its show animation
    At<NorvoKit::UI::QButton>("RewardsScreen/Window/Claim")->Press();
    EXPECT_TRUE(screen->IsClaiming());
    // The queue is checked only once the claim has ended, since claiming goes on after the press.
    ASSERT_TRUE(RunUntil(rt(), [&] { return !screen->IsClaiming(); }, 600));
    EXPECT_TRUE(screen->rewardsBatches.empty());
}

}  // namespace


#include <cstdlib>

#include "engine/present/Image.h"
#include "engine/render/Presenter.h"
#include "engine/ui/UiResources.h"

namespace {

// The home's screens drawn as the window draws them, one picture per state: the home with its
// bars and navigation bar, the lock note, each shop tab, the confirmation, the rewards screen and
// a flight. Set ARENA_SCREENSHOT_DIR to keep the pictures.
TEST_F(ShippedHomeEconomy, EveryScreenDrawsWithoutErrors) {
    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
    // The capture is created after the launch and the sprite loading, so the error count at the
    // end is about the screens visited below.
    engine::LogCapture log;
    test::TempDir shots;
    const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
    // Without the variable the pictures go to the temporary directory, so saving is exercised in
    // either case.
    const std::string dir = env ? env : shots.Path().string();
    auto shot = [&](const std::string& name) {
        presenter->Draw(rt().GetWorld());
        std::string error;
        // A picture that cannot be saved is a non-fatal failure, so the remaining screens are
        // still drawn.
        EXPECT_TRUE(presenter->SaveScreenshot(dir + "/" + name + ".png", error)) << error;
    };
    // Level 1 keeps cell 3 locked for the note's picture, and 35 gems cover the bundle bought
    // further down.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(1);
    C("Coins")->Set(1250);
    C("Gems")->Set(35);
    rt().RunFrames(30);
    shot("home");
    chain->CellAction(3);
    rt().RunFrames(20);
    shot("home_lock_note");
    chain->CellAction(0);
    rt().RunFrames(40);
    shot("home_heroes");
    chain->CellAction(4);
    // The loop ends on tab 2, the page that holds the bundle bought next, so its order matters.
    for (int tab = 0; tab < 3; ++tab) {
        At<Shop>("HomeCanvas/ShopScreen")->OpenTab(tab);
        rt().RunFrames(40);
        shot("shop_tab" + std::to_string(tab));
    }
    At<ShopItem>("HomeCanvas/ShopScreen/Pages/Page2/Bundle0")->PurchaseItem();
    rt().RunFrames(40);
    shot("shop_confirmation");
    At<NorvoKit::UI::QButton>("InfoPopup/Window/Confirm")->Press();
    // Few enough frames to draw the flight under way; the 200 after the picture give it time to
    // finish before the home is opened again.
    rt().RunFrames(50);
    shot("shop_flight");
    rt().RunFrames(200);
    chain->CellAction(2);
    RewardsScreen* screen = RewardsScreen::Instance.Get();
    screen->RegisterNewBatch_TEST();
    screen->ShowScreen_TEST();
    rt().RunFrames(40);
    shot("rewards_screen");
    At<NorvoKit::UI::QButton>("RewardsScreen/Window/Claim")->Press();
    rt().RunFrames(55);
    shot("rewards_flight");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

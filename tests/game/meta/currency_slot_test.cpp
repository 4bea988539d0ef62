// Currencies (deductions with their second counter, the item data they show) and the item slot
// (quantity, side icon, background, the info bubble's taps).

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "kit/ui/widgets/InfoBubble.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "meta/items/ItemSlot.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

// Checks currencies as saved numbers that carry item data, and the slot that shows such an item on
// screen. Currency tests make their own resources through the fixture, change the number with
// Deduct or Add, and read back the value, its counter and the saved key. Slot tests give the slot
// an item or explicit values, read its texts and sprites, then tap it to open an info bubble taken
// from the global pools. The slot and its bubble share one state, the clicked mark, which both a
// second tap and the bubble's closing clear. The last test uses the shipped player and currency
// resources instead of made ones.
class CurrencyTest : public MetaFixture {};

// One deduction and the numbers expected after it; each case starts with 30 in the currency and
// 100 in the counter.
struct DeductCase {
    const char* what;
    bool allowNegative;
    bool withCounter;
    float amount;
    bool paid;
    float currencyAfter;
    float counterAfter;
};

TEST_F(CurrencyTest, DeductionsTakeFromTheSecondCounterOnlyWhenTheCurrencyPays) {
    // Spending exactly the 30 held is allowed and leaves 0. Spending 40 is refused, with both
    // numbers untouched, unless negative values are allowed: then the currency goes to -10 and the
    // counter to 60.
    const DeductCase cases[] = {
        {"an affordable spend", false, true, 10, true, 20, 90},
        {"the whole purse", false, true, 30, true, 0, 70},
        {"a spend the purse cannot cover changes neither number", false, true, 40, false, 30, 100},
        {"a debt allowed by the currency", true, true, 40, true, -10, 60},
        {"no counter", false, false, 10, true, 20, 100},
    };
    int n = 0;
    for (const DeductCase& c : cases) {
        // Each case gets its own resource names, so no value, saved number or listener of the case
        // before reaches it.
        const std::string id = std::to_string(n++);
        NorvoKit::ScriptableFloat* counter = Number("Counter" + id, 100);
        // The first part ends in a comma, so something must follow it. Without a counter an id is
        // written in its place, which keeps the JSON valid.
        Currency* coins = MakeCurrency("Coins" + id, 30,
                                       std::string(c.allowNegative ? R"("allowNegativeValues": true, )" : "") +
                                           (c.withCounter ? R"("remainingSF": "Test/Counter)" + id + "\"" : R"("id": "C)" + id + "\""));
        ASSERT_NE(coins, nullptr) << c.what;
        int counterChanges = 0;
        // Added after the counter was set to 100, so the count holds just what Deduct causes: one
        // change for a paid case with a counter, none for the others.
        counter->OnChange.AddListener([&](bool) { ++counterChanges; });
        EXPECT_EQ(coins->Deduct(c.amount), c.paid) << c.what;
        EXPECT_FLOAT_EQ(coins->GetValue(), c.currencyAfter) << c.what;
        EXPECT_FLOAT_EQ(counter->GetValue(), c.counterAfter) << c.what;
        EXPECT_EQ(counterChanges, c.withCounter && c.paid ? 1 : 0) << c.what;
    }
}

TEST_F(CurrencyTest, ACurrencyKeepsItsSavedNumberKeyAndShowsItsItemData) {
    Currency* gems = MakeCurrency("Gems", 0, R"("id": "Gems")", "Gems");
    ASSERT_NE(gems, nullptr);
    // The number is in the preferences right after Add, with no save call. The key is the id
    // followed by _VALUE, and the default of -1 would show a missing key.
    gems->Add(12);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Gems_VALUE", -1), 12) << "the loot's key stays";
    ASSERT_NE(gems->GetItemData(), nullptr);
    EXPECT_EQ(gems->GetItemData()->GetItemName(), "Gems");
    EXPECT_EQ(gems->GetItemData()->GetItemIcon(), "GemsIcon");
}

// Sets up the shipped slot on a canvas and, in a group of its own, the pools that the slot's
// bubble comes from.
class ItemSlotTest : public MetaFixture {
protected:
    // The template has to be in the data folder before the canvas that uses it is built, and the
    // pools are there before the slot's first frame.
    ItemSlotTest() {
        CopyGameData("resources/Meta/ItemSlot.template.json");
        pools = BubblePools();
        ui = Build(Canvas(R"([{"template": "Meta/ItemSlot", "name": "Slot"}])"));
        rt.Frames(1);
        slot = At<ItemSlot>(ui, "Slot");
    }
    std::string Quantity() { return At<engine::Text>(ui, "Slot/Quantity")->text; }
    // Also finds the icon while it is switched off, which the tests need to check that it is
    // hidden.
    engine::GameObject* Side() { return ui->GetTransform()->Find("Slot/SideIcon")->GetGameObject(); }
    engine::GameObject* pools = nullptr;
    engine::GameObject* ui = nullptr;
    ItemSlot* slot = nullptr;
};

}  // namespace

TEST_F(ItemSlotTest, ItShowsTheItemItsQuantityAndItsSideIcon) {
    Currency* shards = MakeCurrency("Shards", 0, "", "Hero Shards");
    // The item supplies the name, description, icon and background; the quantity and the side icon
    // are given with the call.
    slot->InitializeSlot(shards->GetItemData(), 3, "Lock");
    EXPECT_EQ(Quantity(), "3");
    EXPECT_EQ(At<engine::UiImage>(ui, "Slot/Icon")->sprite, "ShardsIcon");
    EXPECT_EQ(At<engine::UiImage>(ui, "Slot/Background")->sprite, "ShardsBg");
    EXPECT_TRUE(Side()->ActiveSelf());
    EXPECT_EQ(At<engine::UiImage>(ui, "Slot/SideIcon")->sprite, "Lock");
    EXPECT_EQ(slot->itemNameTxt, "Hero Shards");
    EXPECT_EQ(slot->itemDescriptionTxt, "About Shards");

    // The slot is used again with no side icon given, so the one from the call before must be
    // hidden and not left over.
    slot->InitializeSlot(shards->GetItemData(), 0);
    EXPECT_EQ(Quantity(), "") << "no quantity shown for 0";
    EXPECT_FALSE(Side()->ActiveSelf());
    // A negative quantity shows nothing, just as 0 does.
    slot->InitializeSlot(shards->GetItemData(), -4);
    EXPECT_EQ(Quantity(), "");

    // Explicit values: the background stays unless one is given.
    slot->InitializeSlot("Chest", "Holds loot", "ChestIcon", "", 12, "");
    // An empty background keeps the one the slot had before, here the shards' one. A slot that is
    // used again can therefore show an earlier item's background unless a new one is given.
    EXPECT_EQ(At<engine::UiImage>(ui, "Slot/Background")->sprite, "ShardsBg");
    EXPECT_EQ(Quantity(), "12");
    slot->InitializeSlot("Chest", "Holds loot", "ChestIcon", "GoldBg", 1, "Star");
    EXPECT_EQ(At<engine::UiImage>(ui, "Slot/Background")->sprite, "GoldBg");
    EXPECT_TRUE(Side()->ActiveSelf());
}

TEST_F(ItemSlotTest, ATapOpensTheBubbleASecondOnlyForgetsItAndTheBubbleClosingClearsTheMark) {
    Currency* gems = MakeCurrency("Gems", 0, "", "Gems");
    slot->InitializeSlot(gems->GetItemData(), 5);
    // The press goes through the button, so its link to the slot is tested as well; the later taps
    // call ShowInfo directly.
    At<engine::Button>(ui, "Slot")->Press();
    EXPECT_TRUE(slot->isClicked);
    // The bubble lives under the pools and not under the slot, and it is filled and active right
    // after the press, without a frame in between.
    auto* bubble = At<InfoBubble>(pools, "InfoBubbles/ItemInfoBubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->GetGameObject()->ActiveSelf());
    EXPECT_EQ(bubble->itemNameTxt->text, "Gems");
    EXPECT_EQ(bubble->itemDescriptionTxt->text, "About Gems");

    slot->ShowInfo();
    EXPECT_FALSE(slot->isClicked) << "the second tap only clears the mark";
    // Leaves the slot marked again, so that the mark going away at the end can be put down to the
    // bubble closing.
    slot->ShowInfo();
    EXPECT_TRUE(slot->isClicked) << "the third opens a new bubble";

    // A touch anywhere closes the bubble, which clears the slot's mark.
    script.Tap(rt.Rt().FramesRun(), {10, 10});
    // The 40 frames, 0.67 s, leave time for the tap to be handled and the bubble to close.
    rt.Frames(40);
    EXPECT_FALSE(slot->isClicked);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The shipped player level: kills turned into experience raise it through playerLvlLink, and
// every shipped currency is a Currency with a readable name.
TEST_F(CurrencyTest, TheShippedPlayerLinkLevelsThePlayerAndEveryCurrencyShowsItself) {
    // All three files are copied before the link is loaded, since the link gives access to both
    // the experience and the level.
    for (const char* f : {"Player Experience", "Player Level", "playerLvlLink"})
        CopyGameData(std::string("resources/Player/") + f + ".asset.json");
    auto* link = engine::Resources::Load<ScriptableFloatsEquationLink>("Player/playerLvlLink");
    ASSERT_NE(link, nullptr);
    NorvoKit::ScriptableFloat* level = link->GetLevelScriptableFloat();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Name(), "Player Level") << "the lock texts show this name";
    EXPECT_FLOAT_EQ(level->GetValue(), 1);
    // The amount is asked of the link and not written here, so the test still holds when the
    // shipped curve changes.
    const int need = link->GetRequiredExp();
    EXPECT_GT(need, 0);
    // Adding exactly the required experience is enough to go from level 1 to level 2.
    link->GetExperienceScriptableFloat()->Add(static_cast<float>(need));
    EXPECT_FLOAT_EQ(level->GetValue(), 2);

    for (const char* name : {"Coins", "Gems", "HeroMedals", "HeroShards", "Scrap", "ArenaKeys"}) {
        // A currency and its item data are two files under the same name; both must be in place
        // before the currency is loaded.
        CopyGameData(std::string("resources/Currencies/") + name + ".asset.json");
        CopyGameData(std::string("resources/Items/Currencies/") + name + ".asset.json");
        auto* c = engine::Resources::Load<Currency>(std::string("Currencies/") + name);
        ASSERT_NE(c, nullptr) << name;
        // The storage id must equal the file name, because saved amounts are found by it; a
        // changed id would leave a player's saved amount unread.
        EXPECT_EQ(c->StorageId(), name) << "the loot's saved key stays";
        ASSERT_NE(c->GetItemData(), nullptr) << name;
        EXPECT_FALSE(c->GetItemData()->GetItemIcon().empty()) << name;
    }
}

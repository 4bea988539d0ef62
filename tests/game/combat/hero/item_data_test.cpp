/*
 * Loads one item asset from inline JSON and checks that its getters give the plain texts first,
 * then the French table's text for a field once that field has a table and key.
 */
#include <gtest/gtest.h>

#include "combat/hero/ItemData.h"
#include "engine/data/Resources.h"
#include "engine/loc/Localization.h"
#include "support/TestRuntime.h"

// An item asset shows its plain texts until localized references are set, then the tables' texts.
TEST(ItemData, LoadsAndPrefersLocalizedTexts) {
    test::TestRuntime rt;
    rt.WriteResource("Items/Coin.asset.json", R"({"type": "ItemData", "itemIcon": "Coin", "itemName": "Coin",
        "itemDescription": "Spend it at home", "rarity": "Rare", "isLevelBased": true, "level": 3})");
    auto* coin = engine::Resources::Load<ItemData>("Items/Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->GetItemName(), "Coin");
    EXPECT_EQ(coin->GetItemDescription(), "Spend it at home");
    EXPECT_EQ(coin->GetRarity(), Rarity::Rare);
    EXPECT_EQ(coin->GetItemIcon(), "Coin");
    EXPECT_TRUE(coin->IsLevelBased());
    EXPECT_EQ(coin->GetLevel(), 3);

    engine::Localization loc;
    ASSERT_TRUE(loc.LoadLocale("fr", R"({"Loot": {"Coin": "Pièce", "CoinInfo": "À dépenser"}})"));
    loc.SelectLocale("fr");
    NorvoKit::LocalizedString::SetSource(&loc);
    coin->itemNameLoc = {"Loot", "Coin"};
    EXPECT_EQ(coin->GetItemName(), "Pièce");
    EXPECT_EQ(coin->GetItemDescription(), "Spend it at home") << "the description has no reference yet";
    coin->itemDescriptionLoc = {"Loot", "CoinInfo"};
    EXPECT_EQ(coin->GetItemDescription(), "À dépenser");
    // The source is a static pointer to the local loc, so it is cleared before loc goes out of
    // scope. Without this, a later test that reads a localized text would follow a dangling
    // pointer.
    NorvoKit::LocalizedString::SetSource(nullptr);
}

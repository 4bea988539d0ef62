/*
 * Checks the loot data on its own, with a bare runtime and no scene, pools or units. Layers
 * written as JSON are loaded and rolled into a list of picked items, and each item then gives its
 * amount when asked; a kind applies its change to a saved number. Rolls draw from the engine's
 * random generator, which is seeded for each test, and saved numbers live in the player
 * preferences, which are cleared before and after.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/ScriptableFloat.h"
#include "rewards/loot/LootLayersData.h"
#include "support/TestRuntime.h"

namespace {

class LootKinds : public ::testing::Test {
protected:
    LootKinds() {
        engine::PlayerPrefs::DeleteAll();
        // A fixed seed makes the rolls the same on each run, so the statistical checks cannot fail
        // now and then.
        engine::Random::InitState(11);
        rt.WriteResource("Run/Coins.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
        // The amount is 5, so that adding and setting give clearly different results.
        rt.WriteResource("Loot Data/Coin.asset.json",
                         R"({"type": "LootData", "poolID": "coin", "autoCollectOnLevelCompletion": true,
                             "floatChange": {"type": "Run/Coins", "amount": 5}})");
    }
    // Saved numbers outlast the runtime, so they are removed before another test can read them.
    ~LootKinds() override { engine::PlayerPrefs::DeleteAll(); }
    // Writes the layers under a new path each time and loads them; the runtime's resources keep
    // the object, so the caller does not delete it.
    LootLayersData* Layers(const std::string& layersJson) {
        rt.WriteResource("Drops/L" + std::to_string(++count_) + ".asset.json",
                         R"({"type": "LootLayersData", "layers": )" + layersJson + "}");
        return engine::Resources::Load<LootLayersData>("Drops/L" + std::to_string(count_));
    }
    test::TestRuntime rt;
    int count_ = 0;
};

}  // namespace

TEST_F(LootKinds, CollectingAUnitAddsOrSetsItsSavedNumber) {
    auto* coin = engine::Resources::Load<LootData>("Loot Data/Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->PoolID(), "coin");
    EXPECT_TRUE(coin->AutoCollectOnLevelCompletion());
    EXPECT_TRUE(coin->SpawnFromGlobalPool());
    auto* coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Coins");
    coins->Set(2);
    // Two additions of 5 to the starting 2 give 12. After the switch to Set, one more unit leaves
    // 5, not 17.
    coin->ApplyChange();
    coin->ApplyChange();
    EXPECT_EQ(coins->GetValue(), 12);
    coin->changeMethod = LootData::ValueChangeMethod::Set;
    coin->ApplyChange();
    EXPECT_EQ(coins->GetValue(), 5);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("Coins_VALUE"), 5) << "saved numbers write on every change";
}

TEST_F(LootKinds, LuckLevelsRoundHalfToEven) {
    struct Case {
        float value;
        // 2.5 goes down to 2 and 3.5 up to 4, each to its even neighbour; rounding halves up would
        // give 3 for the first.
        int level;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {2.6f, 3}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(LootLayersData::LuckLevel(c.value), c.level) << c.value;
}

TEST_F(LootKinds, LuckAffectedLayersYieldFromTheirStartingLevelByTheEquation) {
    // The equation gives 1 here, so a layer that yields nothing can only have been stopped by its
    // starting level.
    auto* data = Layers(R"([{"IsAffectedByLuck": true, "StartingLuckLevel": 3, "Probability": 1,
        "LuckProbabilityEquation": {"startValue": 1},
        "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 1, "Max": 1}}]}])");
    ASSERT_NE(data, nullptr);
    const auto& layer = *data->GetLayer(0);
    EXPECT_EQ(layer.GetProbability(2), 0.0f) << "below the starting level, whatever the equation gives";
    EXPECT_EQ(layer.GetProbability(3), 1.0f);
    std::vector<const LootItem*> picked;
    for (int i = 0; i < 50; ++i) {
        // 2.4 rounds to level 2, below the start of 3; 2.6 rounds to level 3. The list must also
        // come back empty after the previous pass left an item in it.
        data->Roll(2.4f, picked);
        EXPECT_TRUE(picked.empty());
        data->Roll(2.6f, picked);
        EXPECT_EQ(picked.size(), 1u);
    }
}

TEST_F(LootKinds, EachCertainLayerYieldsOneItemAndEmptyLayersNothing) {
    auto* data = Layers(R"([
        {"Probability": 1, "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 1, "Max": 1}},
                                     {"lootData": "Loot Data/Coin", "amount": {"Min": 2, "Max": 2}}]},
        {"Probability": 1, "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 3, "Max": 3}}]},
        {"Probability": 1, "Items": []},
        {"Probability": 1, "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 4, "Max": 4}}]}])");
    // Starts with a stale entry, so the size of 3 also proves that Roll clears the list instead of
    // appending.
    std::vector<const LootItem*> picked = {nullptr};
    std::set<int> firstLayerValues;
    // With two equally likely items, 40 rolls all but rule out seeing just one of them.
    for (int i = 0; i < 40; ++i) {
        data->Roll(0, picked);
        ASSERT_EQ(picked.size(), 3u);
        firstLayerValues.insert(picked[0]->GetValue());
        EXPECT_EQ(picked[1]->GetValue(), 3);
        // The empty third layer leaves no gap: the fourth layer's item moves up to index 2.
        EXPECT_EQ(picked[2]->GetValue(), 4);
    }
    EXPECT_EQ(firstLayerValues, (std::set<int>{1, 2})) << "either item of the layer, chosen uniformly";
    // The layers are numbered 0 to 3, and an index off either end gives null.
    EXPECT_EQ(data->GetLayer(4), nullptr);
    EXPECT_EQ(data->GetLayer(-1), nullptr);
}

TEST_F(LootKinds, ItemAmountsAreRoundedDraws) {
    LootItem item;
    // Draws below 0.5 round to 0 and those above to 1, so a fractional range yields both.
    item.amount = {0.4f, 0.6f};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(item.GetValue());
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    item.amount = {2.5f, 2.5f};
    EXPECT_EQ(item.GetValue(), 2) << "a half goes to the even neighbour";
}

TEST_F(LootKinds, AnItemDropsNothingWhileItsConditionsFail) {
    auto* data = Layers(R"([{"Probability": 1, "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 3, "Max": 3},
        "conditionsHandler": {"containers": [{"checkOperator": "AND", "conditions": [
          {"floatChange": {"type": "Run/Coins", "amount": 10}, "operation": "GreaterThanOrEqual"}]}]}}]}])");
    ASSERT_NE(data, nullptr);
    const LootItem& item = data->GetLayer(0)->Items[0];
    auto* coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Coins");
    // The condition is tested on each call, not when the layers load: the same item gives 0 at 9
    // coins and its full 3 at 10.
    coins->Set(9);
    EXPECT_EQ(item.GetValue(), 0);
    coins->Set(10);
    EXPECT_EQ(item.GetValue(), 3);
}

TEST_F(LootKinds, HalfChanceLayersYieldAboutHalfTheTime) {
    auto* data = Layers(R"([{"Probability": 0.5, "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 1, "Max": 1}}]}])");
    std::vector<const LootItem*> picked;
    int yields = 0;
    for (int i = 0; i < 2000; ++i) {
        data->Roll(0, picked);
        yields += static_cast<int>(picked.size());
    }
    // The standard deviation of 2000 even draws is about 22, so 120 is more than five of them.
    EXPECT_NEAR(yields, 1000, 120);
}

// The upgrade panel and its stats display: the cost of a press and its prediction (units held,
// progress, one-click mode, the cap), gem prices with halves, the button labels, refusals and the
// shop cell, the payment, switching items, unlocking; the rows' predictions and their data guards.

#include "combat/hero/PlayableCharacter.h"
#include "engine/core/GameObject.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "engine/text/Format.h"
#include "meta/items/CharacterPropertyViewer.h"
#include "meta/items/ItemUpgrader.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

// Builds an upgrade panel with its stats rows, two buttons and a navigation bar around one item,
// and drives the panel by its methods. SetUpgradableItem binds an item, PredictUpgradeLevel puts
// the cost and the resulting level of the next press into the panel, and the two upgrade methods
// pay that cost in shards or in gems. State only writes the item's and the shards' values, so a
// test that needs a fresh price binds the item or predicts after it. Results are read from the
// panel, from the currencies and from the texts in the scene.
class UpgraderTest : public MetaFixture {
protected:
    UpgraderTest() {
        rt.WriteData("loc/en.json", R"({"Meta": {"Max": "Maximum level reached", "Short": "You don't have enough"},
            "KitWidgets": {"Ok": "OK", "Cancel": "Cancel"}})");
        // The last argument is the name a player reads in a refusal, as in "You don't have enough
        // Hero Shards."
        shards = MakeCurrency("Shards", 60, "", "Hero Shards");
        gems = MakeCurrency("Gems", 10, "", "Gems");
        // Made before the interface; the tests bind it themselves, so each can set the item's
        // state first.
        item = MakeItem("Sword", "");
        CopyGameData("resources/Widgets/InfoPopup.template.json");
        CopyGameData("resources/Audio/Click.asset.json");
        popupRoot = engine::Instantiate(engine::Resources::LoadTemplate("Widgets/InfoPopup"));
        // There are two stats rows although the item has one property, so one row is left over and
        // has to be hidden. Both buttons sit under Buttons, which the panel uses as their
        // container to show or hide them together.
        ui = Build(Canvas(R"([
          {"name": "Stats", "components": [{"type": "UI.RectTransform"}, {"type": "ItemStatsDisplayer", "levelTxt": "Stats/Level",
            "levelMaxGO": "Stats/Max", "itemNameTxt": "Stats/Name", "itemPropertyViewers": ["Stats/Row0", "Stats/Row1"]}],
           "children": [{"name": "Level", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                        {"name": "Name", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                        {"name": "Max", "components": [{"type": "UI.RectTransform"}]},
                        )" + Row("Row0") + "," + Row("Row1") + R"(]},
          {"name": "Buttons", "components": [{"type": "UI.RectTransform"}], "children": [
            {"name": "Upgrade", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "UI.Button"}],
             "children": [{"name": "Label", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
            {"name": "Gems", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "UI.Button"}],
             "children": [{"name": "Label", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]}]},
          {"name": "Nav", "components": [{"type": "UI.RectTransform"}, {"type": "UI.HorizontalLayoutGroup"}, {"type": "NorvoKit.HighlighterCellChain"}]},
          {"name": "Panel", "components": [{"type": "ItemUpgrader", "shardSF": "Test/Shards", "shardItemData": "Test/ShardsItem",
            "gemsSF": "Test/Gems", "gemsItemData": "Test/GemsItem", "itemStatsDisplayer": "Stats", "navigationBar": "Nav",
            "upgradeBtnContainer": "Buttons", "pointsToAddTxt": "Buttons/Upgrade/Label", "UpgradeBtn": "Buttons/Upgrade",
            "iconSpriteName": "HeroShard", "gemsCostTxt": "Buttons/Gems/Label", "upgradeWithGemsBtn": "Buttons/Gems",
            "gemIconSpriteName": "Gem", "maxReachedMessage": {"table": "Meta", "key": "Max"},
            "insufficiencyMessage": {"table": "Meta", "key": "Short"}}]}])"));
        upgrader = At<ItemUpgrader>(ui, "Panel");
    }
    // A row names itself as its holder, so hiding the holder hides the whole row. Predicted is
    // both the text and the object switched on and off, so without a prediction no empty text
    // stays behind.
    static std::string Row(const std::string& n) {
        return R"({"name": ")" + n + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "ItemPropertyViewer", "holder": "Stats/)" + n +
               R"(", "propertyCurrValueTxt": "Stats/)" + n + R"(/Value", "propertyPredictedValueTxt": "Stats/)" + n +
               R"(/Predicted", "PredictionDataGO": "Stats/)" + n + R"(/Predicted"}],
            "children": [{"name": "Value", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                         {"name": "Predicted", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]})";
    }
    // An item whose every level needs 100 points, with a Damage property of 10 + 2 per level and
    // a level cap; `extra` adds fields (a type other than the plain item, say).
    UpgradableItemData* MakeItem(const std::string& name, const std::string& extra, int cap = 5,
                                 const std::string& type = "UpgradableItemData") {
        // Level, points and damage are separate number assets named after the item, so two items
        // made with different names do not share progress. Level starts at 1, the others at 0.
        Number(name + "Level", 1, R"("defaultValue": 1)");
        Number(name + "Exp", 0);
        Number(name + "Damage", 0);
        // A start value of 100 with a coefficient of 0 keeps the need at 100 points for every
        // level, which makes a share of a level easy to work out.
        rt.WriteResource("Test/" + name + "Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": "Test/)" + name +
                                                                 R"(Level", "experience": "Test/)" + name + R"(Exp",
            "linkingEquation": {"startValue": 100, "coefficient": 0}})");
        // Every item shares this one property asset. Each call writes the same text again, so a
        // second item does not change the first.
        rt.WriteResource("Test/Damage.asset.json", R"({"type": "UpgradableItemPropertyData", "displayName": "Damage", "propertyPostfix": " dmg"})");
        rt.WriteResource("Test/" + name + "Item.asset.json", R"({"type": "ItemData", "itemName": ")" + name + "\"}");
        // The damage grows in a straight line from level 1: 10 there, 12 at level 2 and 18 at
        // level 5. `extra` is placed right after the last field, so it must bring its own leading
        // comma.
        rt.WriteResource("Test/" + name + ".asset.json", R"({"type": ")" + type + R"(", "itemData": "Test/)" + name + R"(Item", "levelCap": )" +
                                                             std::to_string(cap) + R"(, "pointsToLevelEquationLink": "Test/)" + name + R"(Link",
            "upgradableProperties": [{"PropertyData": "Test/Damage", "PropertySF": "Test/)" + name + R"(Damage",
              "propertyEquation": {"startValue": 10, "direction": "Increasing", "coefficient": 2, "power": 1}}])" + extra + "}");
        // Loaded last, when the files it refers to have been written. The result has the base type
        // even if another type was asked for; a caller that wants a PlayableCharacter has to cast
        // it.
        return engine::Resources::Load<UpgradableItemData>("Test/" + name);
    }
    // `held` is the amount of shards; the gems keep their value. Nothing here calls the panel.
    void State(float level, float exp, float held) {
        item->EvolutionLevelSF()->Set(level);
        item->EvolutionPointsSF()->Set(exp);
        shards->Set(held);
    }
    std::string Text(const std::string& path) { return At<engine::Text>(ui, path)->text; }
    std::string PopupText() { return At<engine::Text>(popupRoot, "Window/Description")->text; }
    Currency *shards = nullptr, *gems = nullptr;
    UpgradableItemData* item = nullptr;
    engine::GameObject* ui = nullptr;
    engine::GameObject* popupRoot = nullptr;
    ItemUpgrader* upgrader = nullptr;
};

// One row of the price table: the mode and state before a press, then the expected cost in points
// and the level it would reach.
struct CostCase {
    const char* what;
    bool oneClick;
    float level, exp, held;
    int cost, predicted;
};

TEST_F(UpgraderTest, APressBuysAShareOfTheLevelWithinTheLevelTheCurrencyAndTheCap) {
    // A normal press takes the smallest of a fifth of the level (20), what is missing to the next
    // level and what is held: at 95 points only 5 are missing, so 5. One-click mode takes all that
    // is missing and ignores what is held, so 2 shards still give a cost of 5. With nothing to
    // buy, the predicted level is 0 and not the current one.
    const CostCase cases[] = {
        {"a fifth of the next level", false, 1, 0, 60, 20, 1},
        {"what is held when short", false, 1, 0, 15, 15, 1},
        {"nothing held", false, 1, 0, 0, 0, 0},
        {"the rest of the level", false, 1, 95, 60, 5, 2},
        {"one click: the rest whatever is held", true, 1, 95, 2, 5, 2},
        {"one click from the start of a level", true, 2, 0, 500, 100, 3},
        {"a press reaching the cap buys what is missing to it", false, 4, 90, 60, 10, 5},
        {"at the cap nothing", false, 5, 0, 60, 0, 0},
    };
    upgrader->SetUpgradableItem(item);
    for (const CostCase& c : cases) {
        // The mode is an input of the prediction, so it is set before PredictUpgradeLevel, as the
        // state is.
        upgrader->oneClickLevelUp = c.oneClick;
        State(c.level, c.exp, c.held);
        upgrader->PredictUpgradeLevel();
        EXPECT_EQ(upgrader->upgradeCost, c.cost) << c.what;
        EXPECT_EQ(upgrader->predictedLevel, c.predicted) << c.what;
        // The buttons follow the cost, not what the player can pay: in the one-click case with 2
        // shards held and a cost of 5 they stay enabled, and the refusal comes on the press.
        EXPECT_EQ(At<engine::Button>(ui, "Buttons/Upgrade")->interactable, c.cost > 0) << c.what;
        EXPECT_EQ(At<engine::Button>(ui, "Buttons/Gems")->interactable, c.cost > 0) << c.what;
    }
}

// `rate` is the number of points one gem buys, so the price in gems is the cost divided by it.
struct GemCase {
    float rate;
    int cost, gems;
};

TEST_F(UpgraderTest, GemPricesRoundHalvesToEven) {
    // The first four are no halves and go to the nearest: 7 / 5 = 1.4 gives 1 and 13 / 5 = 2.6
    // gives 3. The last three are halves and go to the even neighbour: 2.5 gives 2, 3.5 gives 4
    // and 1.5 gives 2. Rounding halves up would turn the 2.5 into 3.
    const GemCase cases[] = {{5, 10, 2}, {5, 7, 1}, {5, 13, 3}, {5, 12, 2}, {2, 5, 2}, {2, 7, 4}, {2, 3, 2}};
    for (const GemCase& c : cases) {
        upgrader->gemToShardAmount = c.rate;
        // The cost is written straight into the panel and no item is bound, since GemPrice needs
        // only the cost and the rate.
        upgrader->upgradeCost = c.cost;
        EXPECT_EQ(upgrader->GemPrice(), c.gems) << c.cost << " at " << c.rate;
    }
}

TEST_F(UpgraderTest, APaymentAddsThePointsThenPaysAndPricesTheNextPress) {
    // Set before the item is bound, so the first price is already worked out from this state.
    State(1, 0, 60);
    upgrader->SetUpgradableItem(item);
    EXPECT_EQ(Text("Buttons/Upgrade/Label"), "<size=125%><sprite=\"HeroShard\" index=0></size> 20");
    // The same 20 points at 5 per gem.
    EXPECT_EQ(Text("Buttons/Gems/Label"), "<size=125%><sprite=\"Gem\" index=0></size> 4");
    EXPECT_EQ(Text("Stats/Row0/Value"), "10 dmg");
    std::vector<std::string> order;
    // The listeners are added after binding, so they record the press alone and nothing from the
    // setup.
    item->EvolutionPointsSF()->OnChange.AddListener([&](bool) { order.push_back("points"); });
    shards->OnChange.AddListener([&](bool) { order.push_back("shards"); });
    upgrader->UpgradeItem();
    // The points arrive before the shards are taken, so anything that listens to the shards
    // already sees the item's new points.
    EXPECT_EQ(order, (std::vector<std::string>{"points", "shards"}));
    EXPECT_FLOAT_EQ(item->EvolutionPointsSF()->GetValue(), 20);
    EXPECT_FLOAT_EQ(shards->GetValue(), 40);
    // Priced again within the press: 80 points are missing and 40 shards are held, so a fifth of
    // the level, 20, is still the smallest.
    EXPECT_EQ(upgrader->upgradeCost, 20);

    // Gems buy the same points.
    upgrader->UpgradeItemWithGems();
    EXPECT_FLOAT_EQ(item->EvolutionPointsSF()->GetValue(), 40);
    EXPECT_FLOAT_EQ(gems->GetValue(), 6);
    EXPECT_FLOAT_EQ(shards->GetValue(), 40);

    // Three more presses level the item up: its row shows the new damage.
    State(1, 95, 40);
    upgrader->PredictUpgradeLevel();
    EXPECT_TRUE(ui->GetTransform()->Find("Stats/Row0/Predicted")->GetGameObject()->ActiveSelf()) << "12 is on offer";
    // The prediction is shown without the " dmg" that the current value carries.
    EXPECT_EQ(Text("Stats/Row0/Predicted"), "12");
    // The 5 missing points complete the 100, so this press raises the level to 2 and the texts
    // follow within the call.
    upgrader->UpgradeItem();
    EXPECT_FLOAT_EQ(item->EvolutionLevelSF()->GetValue(), 2);
    EXPECT_EQ(Text("Stats/Level"), "2");
    EXPECT_EQ(Text("Stats/Row0/Value"), "12 dmg");
}

TEST_F(UpgraderTest, RefusalsPayNothingAndAGemShortagePointsToTheShop) {
    // One-click mode keeps the cost at the full 100. A normal press would lower itself to 20,
    // which 30 shards can pay, and no refusal would come.
    upgrader->oneClickLevelUp = true;
    State(1, 0, 30);
    upgrader->SetUpgradableItem(item);
    upgrader->UpgradeItem();
    EXPECT_EQ(PopupText(), "You don't have enough Hero Shards.");
    EXPECT_FLOAT_EQ(shards->GetValue(), 30);
    EXPECT_FLOAT_EQ(item->EvolutionPointsSF()->GetValue(), 0);

    // The popup from the first refusal is not closed in between, so this also shows that a new
    // message takes its place.
    upgrader->UpgradeItemWithGems();  // 100 points = 20 gems, 10 held
    EXPECT_EQ(PopupText(), "You don't have enough Gems.");
    EXPECT_FLOAT_EQ(gems->GetValue(), 10);
    // The panel only leaves a request on the bar, the index of the cell to open; the bar's
    // highlight is not checked here.
    EXPECT_EQ(At<NorvoKit::HighlighterCellChain>(ui, "Nav")->defaultOverrideCellIndex, 4) << "the shop cell is asked for";

    // At the cap the reason given is the cap, although the shards have not changed since the
    // shortage. This message stands alone, with no currency name added.
    State(5, 0, 30);
    upgrader->UpgradeItem();
    EXPECT_EQ(PopupText(), "Maximum level reached");
    EXPECT_FLOAT_EQ(shards->GetValue(), 30);
    // The buttons are hidden by the prediction, so one is run for the new state before looking at
    // them.
    upgrader->PredictUpgradeLevel();
    EXPECT_FALSE(ui->GetTransform()->Find("Buttons")->GetGameObject()->ActiveSelf()) << "no buttons at the cap";
}

TEST_F(UpgraderTest, ALockedItemOffersNothingUntilItUnlocksAndSwitchingItemsStopsFollowingTheOld) {
    // Despite its name, the asset is used as the hero's unlocked value, so 0 means that the hero
    // is still locked.
    Number("Locked", 0);
    // The cast gives null if the asset was not loaded as a PlayableCharacter, and the assertion
    // below stops the test there.
    auto* hero = dynamic_cast<PlayableCharacter*>(MakeItem("Hero", R"(, "unlockedSF": "Test/Locked")", 5, "PlayableCharacter"));
    ASSERT_NE(hero, nullptr);
    // With 60 shards in hand, a cost of 0 can only come from the lock and not from an empty
    // balance.
    shards->Set(60);
    upgrader->SetUpgradableItem(hero);
    EXPECT_EQ(upgrader->upgradeCost, 0);
    EXPECT_FALSE(ui->GetTransform()->Find("Buttons")->GetGameObject()->ActiveSelf());
    // The panel follows the hero's unlocking: the container appears without a call to the panel.
    // The cost is not part of that reaction and stays at 0 until it is calculated.
    hero->SetUnlockedState(true);
    EXPECT_TRUE(ui->GetTransform()->Find("Buttons")->GetGameObject()->ActiveSelf());
    EXPECT_EQ(upgrader->upgradeCost, 0) << "until the screen prices it again";
    upgrader->CalculateUpgradeCost();
    EXPECT_EQ(upgrader->upgradeCost, 20);

    // Binding the second item replaces the first in the panel and in the stats display without an
    // unbinding call.
    upgrader->SetUpgradableItem(item);
    EXPECT_EQ(Text("Stats/Name"), "Sword");
    EXPECT_EQ(upgrader->upgradableItemData.Get(), item);
}

TEST_F(UpgraderTest, RowsBeyondTheItemsPropertiesHideAndTooFewRowsAreReported) {
    upgrader->SetUpgradableItem(item);
    EXPECT_TRUE(ui->GetTransform()->Find("Stats/Row0")->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(ui->GetTransform()->Find("Stats/Row1")->GetGameObject()->ActiveSelf());
    auto* row = At<ItemPropertyViewer>(ui, "Stats/Row0");
    // The row shows 10 at level 1, so a prediction of 10 offers no gain and its object is switched
    // off.
    row->ShowPredictionData(10);
    EXPECT_FALSE(ui->GetTransform()->Find("Stats/Row0/Predicted")->GetGameObject()->ActiveSelf()) << "the same value";
    engine::SetDeviceCulture({",", " "});
    row->ShowPredictionData(12.5f);
    EXPECT_EQ(Text("Stats/Row0/Predicted"), "12,5") << "no unit, the device's decimal comma";
    // The culture is global, so it is put back before other texts are formatted.
    engine::ResetDeviceCultureFromLocale();

    auto* stats = At<ItemStatsDisplayer>(ui, "Stats");
    // With no rows left and one property to show, the display has to report the mismatch and go
    // on; there is no row to write to.
    stats->itemPropertyViewers.resize(0);
    stats->SetItemProperties(item);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has 1 properties but the panel shows 0"));
    log.Clear();
}

}  // namespace

namespace {

// A hero row: damage shown per second over the first and fourth weapons, bars against the caps.
class HeroRowTest : public UpgraderTest {};

TEST_F(HeroRowTest, DamageShowsTheMeanOfTheFirstAndFourthWeaponsAndBarsFollowTheCaps) {
    // Weapons 0 to 2 have a base damage of 5 and weapon 3 has 15. The different fourth value shows
    // which weapons are counted: with the first alone the result would not be 20.
    for (int i = 0; i < 4; ++i)
        rt.WriteResource("Test/W" + std::to_string(i) + ".template.json",
                         R"({"root": {"name": "W", "components": [{"type": "Weapon", "baseDamage": )" + std::to_string(i == 3 ? 15 : 5) + "}]}}");
    // The hero is unlocked from the start, so the lock plays no part in what the row shows.
    Number("HeroUnlocked", 1);
    // The full length of the bars: damage per second is divided by 40 to give a slider value
    // between 0 and 1.
    Number("DamageCap", 40);
    auto* hero = dynamic_cast<PlayableCharacter*>(MakeItem("Hero", R"(, "unlockedSF": "Test/HeroUnlocked",
        "weaponTemplates": ["Test/W0", "Test/W1", "Test/W2", "Test/W3"])", 5, "PlayableCharacter"));
    ASSERT_NE(hero, nullptr);
    // The row has three sliders: Bar for the current value, Cap for what the hero reaches at the
    // top level and Next for the prediction.
    engine::GameObject* row = Build(Canvas(R"([{"name": "Caps", "components": [{"type": "CharacterPropertiesCap",
        "propertyCaps": [{"progressCapSF": "Test/DamageCap", "propertyData": "Test/Damage"}]}]},
      {"name": "Row", "components": [{"type": "UI.RectTransform"}, {"type": "CharacterPropertyViewer", "propertiesCap": "Caps",
        "propertyCurrValueTxt": "Row/Value", "propertyPredictedValueTxt": "Row/Predicted", "PredictionDataGO": "Row/Predicted",
        "propertyProgressBar": "Row/Bar", "capSlider": "Row/Cap", "predictedPropertyProgressBar": "Row/Next"}],
       "children": [{"name": "Value", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                    {"name": "Predicted", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                    {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]},
                    {"name": "Cap", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]},
                    {"name": "Next", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]}]}])"));
    rt.Frames(1);  // the caps are read at the first frame
    auto* viewer = At<CharacterPropertyViewer>(row, "Row");
    viewer->SetItemProperty(hero->GetUpgradableProperties()[0], hero);  // base damage 10 at level 1
    // (10 + 5 + 10 + 15) / 2 = 20 per second; at the top level (5) the base is 18: (23 + 33) / 2 = 28.
    EXPECT_EQ(At<engine::Text>(row, "Row/Value")->text, "20");
    // 20 of 40 is 0.5, and the top level's 28 of 40 is 0.7.
    EXPECT_FLOAT_EQ(At<engine::Slider>(row, "Row/Bar")->Value(), 0.5f);
    EXPECT_FLOAT_EQ(At<engine::Slider>(row, "Row/Cap")->Value(), 0.7f);
    // The argument is the predicted base damage, not the number shown: with 12 the weapons give
    // (17 + 27) / 2 = 22, and 22 of 40 is 0.55.
    viewer->ShowPredictionData(12);
    EXPECT_EQ(At<engine::Text>(row, "Row/Predicted")->text, "22");
    EXPECT_FLOAT_EQ(At<engine::Slider>(row, "Row/Next")->Value(), 0.55f);
    // The log holds no error up to here, so the single one counted below comes from the missing
    // cap.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // A property without a display cap: one error naming hero and property, empty bars.
    auto* caps = At<CharacterPropertiesCap>(row, "Caps");
    // Empties the table the caps were read into, which leaves the damage property without an
    // entry.
    caps->propertyCapDictionary.clear();
    viewer->RefreshData();
    // The second refresh meets the same gap and must stay silent; a row refreshed often would
    // otherwise fill the log.
    viewer->RefreshData();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Test/Hero property Damage has no display cap"));
    // Without a cap there is nothing to divide by, so the bar goes back to 0 instead of keeping
    // its former 0.5.
    EXPECT_FLOAT_EQ(At<engine::Slider>(row, "Row/Bar")->Value(), 0);
    log.Clear();
}

}  // namespace

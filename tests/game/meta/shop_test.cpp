// The currency shop: tabs, the bars it holds in the home and in a level, the shortage popup,
// the confirmation with its price, and the order of a purchase.

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "kit/ui/widgets/QButton.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "meta/shop/Shop.h"
#include "tests/game/meta/MetaFixture.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace {

// The shop's objects under a canvas; `p` is the path prefix of references ("" in a template
// rooted at the canvas, "Canvas/" in a scene).
std::string ShopObjects(const std::string& p) {
    // Gives three sibling objects without enclosing brackets, ready to be joined by commas into
    // the shop's children. The tab and its header start hidden, so a visible tab can only come
    // from a call that opened it.
    auto tab = [&](int i) {
        const std::string n = std::to_string(i);
        return R"({"name": "Tab)" + n + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false}]},
          {"name": "Header)" + n + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false}]},
          {"name": "Title)" + n + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]})";
    };
    // The record the shop reads for tab i, pointing at the objects made by the lambda above, so
    // the names in both must stay equal. The icon ids are plain text, which lets a test read the
    // state straight from the title: "[off]Scrap" or "[on]Scrap".
    auto tabRecord = [&](int i) {
        const std::string n = std::to_string(i);
        return R"({"tabUIE": ")" + p + "Shop/Tab" + n + R"(", "tabHeaderUIE": ")" + p + "Shop/Header" + n + R"(",
          "tabTitle": {"table": "Meta", "key": "Tab)" + n + R"("}, "tabTitleText": ")" + p + "Shop/Title" + n + R"(",
          "acativeTabSpriteIconId": "[on]", "inacativeTabSpriteIconId": "[off]"})";
    };
    // The currency name serves twice: "Gems" gives the object BarGems and binds it to the asset
    // Test/Gems. The shop names the same asset, which is how a bar and the currency the shop asks
    // for can be matched.
    auto bar = [&](const std::string& c) {
        return R"({"name": "Bar)" + c + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"},
          {"type": "ScriptableFloatUIText", "isStatic": false, "scriptableFloat": "Test/)" + c + R"("}]})";
    };
    // The bundle costs 100 gems and gives 50 shards and 12.5 scrap; the fraction is there to show
    // the decimal separator in a label. There are three placements for three bars, just enough for
    // a shop that holds them all. References to objects carry the prefix, while references to
    // assets, such as Test/Gems, do not.
    return R"({"name": "Shop", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false},
        {"type": "UI.UIElementGroup", "startVisible": false, "elements": [")" + p + R"(Shop"]},
        {"type": "Shop", "shopUIEG": ")" + p + R"(Shop", "gemSF": "Test/Gems", "heroShardSF": "Test/Shards", "scrapSF": "Test/Scrap",
         "shopTabs": [)" + tabRecord(0) + "," + tabRecord(1) + "," + tabRecord(2) + R"(]}],
       "children": [)" + tab(0) + "," + tab(1) + "," + tab(2) + R"(,
        {"name": "Bundle", "components": [{"type": "UI.RectTransform"}, {"type": "ShopItem", "itemId": "shards_small",
          "confirmPurchase": true, "price": {"type": "Test/Gems", "amount": 100}, "priceSpriteName": "Gem", "priceText": ")" + p + R"(Shop/Bundle/Price",
          "rewards": [{"reward": {"type": "Test/Shards", "amount": 50}, "rewardAmountText": ")" + p + R"(Shop/Bundle/Amount0"},
                      {"reward": {"type": "Test/Scrap", "amount": 12.5}, "rewardAmountText": ")" + p + R"(Shop/Bundle/Amount1"}],
          "insufficientText": {"table": "Meta", "key": "NotEnough"}, "insufficientCurrency": {"table": "Meta", "key": "Gems"},
          "confirmationMessage": {"table": "Meta", "key": "Confirm"}}],
         "children": [{"name": "Price", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                      {"name": "Amount0", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                      {"name": "Amount1", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]}]},
      )" + bar("Gems") + "," + bar("Shards") + "," + bar("Scrap") + R"(,
      {"name": "P0", "components": [{"type": "UI.RectTransform"}]}, {"name": "P1", "components": [{"type": "UI.RectTransform"}]},
      {"name": "P2", "components": [{"type": "UI.RectTransform"}]},
      {"name": "Bars", "components": [{"type": "DynamicCurrencyBarFetcher", "placements": [")" + p + "P0\", \"" + p + "P1\", \"" + p + R"(P2"],
        "dynamicBars": [{"bar": ")" + p + "BarGems\", \"barUIE\": \"" + p + R"(BarGems"}, {"bar": ")" + p + "BarShards\", \"barUIE\": \"" + p +
           R"(BarShards"}, {"bar": ")" + p + "BarScrap\", \"barUIE\": \"" + p + R"(BarScrap"}]}]})";
}

// {Price} is filled in with the icon and the amount. The shortage text is put together from two
// entries: "You don't have enough" and "Gems" become "You don't have enough Gems."
const char* kStrings = R"({"Meta": {"Tab0": "Shards", "Tab1": "Scrap", "Tab2": "Gems", "NotEnough": "You don't have enough",
    "Gems": "Gems", "Confirm": "Buy for {Price}?"}, "Common": {"Ok": "OK", "Cancel": "Cancel"}})";

// Builds the shop as the home has it, with no level loaded, next to an information popup made from
// the shipped template. The constructor writes strings, currencies and popup data before it builds
// the objects that refer to them.
class ShopTest : public MetaFixture {
protected:
    ShopTest() {
        rt.WriteData("loc/en.json", kStrings);
        // One gem less than the bundle's price of 100, so a purchase falls short unless the test
        // raises the balance.
        gems = MakeCurrency("Gems", 99);
        shards = MakeCurrency("Shards", 0);
        scrap = MakeCurrency("Scrap", 0);
        CopyGameData("resources/Widgets/InfoPopup.template.json");
        CopyGameData("resources/Audio/Click.asset.json");
        ui = Build(Canvas("[" + ShopObjects("") + "]"));
        // The popup is a separate root outside the canvas, so its parts are looked up from
        // popupRoot and not from ui.
        popupRoot = engine::Instantiate(engine::Resources::LoadTemplate("Widgets/InfoPopup"));
        // A first frame runs before any component is taken, so the tests start from objects that
        // have been updated once.
        rt.Frames(1);
        shop = At<Shop>(ui, "Shop");
        item = At<ShopItem>(ui, "Shop/Bundle");
    }
    // Looks at the tab's content element only; the header and the title are not part of the
    // answer.
    bool TabOpen(int i) { return At<engine::UIElement>(ui, "Shop/Tab" + std::to_string(i))->IsVisible(); }
    std::string PopupText() { return At<engine::Text>(popupRoot, "Window/Description")->text; }
    bool PopupShown() { return popupRoot->GetComponent<InfoPopup>()->uieg->IsVisible(); }
    void PressConfirm() { At<NorvoKit::UI::QButton>(popupRoot, "Window/Confirm")->Press(); }
    Currency *gems = nullptr, *shards = nullptr, *scrap = nullptr;
    engine::GameObject* ui = nullptr;
    engine::GameObject* popupRoot = nullptr;
    Shop* shop = nullptr;
    ShopItem* item = nullptr;
};

TEST_F(ShopTest, OneTabIsOpenAtATimeAndABadIndexIsReported) {
    // The inactive icon is on the title before any tab has been opened, so the titles do not wait
    // for the first OpenTab.
    EXPECT_EQ(At<engine::Text>(ui, "Shop/Title1")->text, "[off]Scrap");
    shop->OpenTab(1);
    // Tabs are shown and hidden over time; the frames let that finish before visibility is read.
    rt.Frames(30);
    EXPECT_FALSE(TabOpen(0));
    EXPECT_TRUE(TabOpen(1));
    EXPECT_FALSE(TabOpen(2));
    EXPECT_EQ(At<engine::Text>(ui, "Shop/Title1")->text, "[on]Scrap");
    EXPECT_EQ(shop->activeTabIndex, 1);
    shop->OpenTab(1);
    EXPECT_TRUE(TabOpen(1)) << "opening it again changes nothing";

    // The two nearest indices outside the three tabs: 3 is just past the last, -1 just before the
    // first. Either one must leave tab 1 open and still recorded as active.
    for (int bad : {3, -1}) {
        shop->OpenTab(bad);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tabIndex out of range, make sure of the tabs length in Shop"));
        // Cleared on each pass, or the message for 3 would also satisfy the check for -1.
        log.Clear();
        EXPECT_TRUE(TabOpen(1));
        EXPECT_EQ(shop->activeTabIndex, 1);
    }
    shop->CloseOpenedTab();
    rt.Frames(30);
    EXPECT_FALSE(TabOpen(1));
}

TEST_F(ShopTest, InTheHomeTheShopHoldsTheShardAndScrapBarsButNotTheGems) {
    auto* bars = DynamicCurrencyBarFetcher::Instance.Get();
    // The bars are taken within Show and given back within Hide, so no frame is needed before the
    // checks.
    shop->shopUIEG->Show(false);
    EXPECT_TRUE(bars->IsBarHeld(shards));
    EXPECT_TRUE(bars->IsBarHeld(scrap));
    // The shop's data names the gem currency too, so leaving its bar alone is a decision made
    // outside levels, not a missing reference.
    EXPECT_FALSE(bars->IsBarHeld(gems));
    shop->shopUIEG->Hide(false);
    EXPECT_FALSE(bars->IsBarHeld(shards));
    EXPECT_FALSE(bars->IsBarHeld(scrap));
    // The slots have to be given back as well as the bars, so that the next screen to hold bars
    // finds the placements free.
    EXPECT_EQ(bars->occupiedSlots, 0);
}

TEST_F(ShopTest, LabelsShowThePriceIconAndAmounts) {
    // The label enlarges its icon with a size tag; the price in the confirmation message has the
    // same icon without one.
    EXPECT_EQ(At<engine::Text>(ui, "Shop/Bundle/Price")->text, "<size=125%><sprite=\"Gem\" index=0></size> 100");
    EXPECT_EQ(At<engine::Text>(ui, "Shop/Bundle/Amount0")->text, "50");
    EXPECT_EQ(At<engine::Text>(ui, "Shop/Bundle/Amount1")->text, "12.5");
    engine::SetDeviceCulture({",", " "});
    // The labels are written in Awake, so it is run again to have them formatted under the new
    // culture.
    item->Awake();
    EXPECT_EQ(At<engine::Text>(ui, "Shop/Bundle/Amount1")->text, "12,5") << "the device's decimal comma";
    // The culture is set globally, not on this fixture; left in place, it would put decimal commas
    // into the labels of later tests.
    engine::ResetDeviceCultureFromLocale();
}

TEST_F(ShopTest, AShortageShowsThePopupAndPaysNothing) {
    item->PurchaseItem();
    // A shortage replaces the confirmation: the popup is up right after the call and nothing has
    // been paid or granted.
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), "You don't have enough Gems.");
    EXPECT_FLOAT_EQ(gems->GetValue(), 99);
    EXPECT_FLOAT_EQ(shards->GetValue(), 0);
}

TEST_F(ShopTest, AConfirmedPurchasePaysThenGrantsEveryRewardHidden) {
    // Enough for the price of 100, with 50 left over to check the payment against.
    gems->Set(150);
    std::vector<std::string> order;
    // Each listener notes its currency and whether the change was flagged hidden, so one list
    // shows both the order and the kind of the events.
    gems->OnChange.AddListener([&](bool hidden) { order.push_back(std::string("gems") + (hidden ? " hidden" : "")); });
    shards->OnChange.AddListener([&](bool hidden) { order.push_back(std::string("shards") + (hidden ? " hidden" : "")); });
    scrap->OnChange.AddListener([&](bool hidden) { order.push_back(std::string("scrap") + (hidden ? " hidden" : "")); });
    item->PurchaseItem();
    EXPECT_EQ(PopupText(), "Buy for <sprite=\"Gem\" index=0> 100?");
    // PurchaseItem only asks. Payment and rewards both wait for the press on Confirm.
    EXPECT_TRUE(order.empty()) << "nothing before the answer";
    // Gives the popup time to finish appearing before its button is pressed.
    rt.Frames(30);
    PressConfirm();
    EXPECT_FLOAT_EQ(gems->GetValue(), 50);
    EXPECT_FLOAT_EQ(shards->GetValue(), 50);
    EXPECT_FLOAT_EQ(scrap->GetValue(), 12.5f);
    // No flights in this scene: the bars are told to show the new values at once.
    EXPECT_EQ(order, (std::vector<std::string>{"gems", "shards hidden", "shards", "scrap hidden", "scrap"}));
}

// Inside a level the shop also holds the gem bar.
class ShopInLevelTest : public kittest::ProgressionTest {};

// Runs on the progression fixture, because the shop decides by whether the current scene is a
// level, and only a game launched with level data can answer yes.
TEST_F(ShopInLevelTest, InsideALevelTheShopAlsoHoldsTheGemBar) {
    rt.WriteData("loc/en.json", kStrings);
    for (const char* c : {"Gems", "Shards", "Scrap"}) rt.WriteResource(std::string("Test/") + c + ".asset.json", R"({"type": "Currency"})");
    Build(4);
    // Written before Launch so that the level is loaded with the shop in it. Here the canvas is an
    // object of the scene and not the root of a template, so the references start with "Canvas/".
    rt.WriteData("scenes/Level1.scene.json", R"({"objects": [{"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [)" + ShopObjects("Canvas/") + "]}]}");
    Launch(R"("Level1IndexInBuild": 2)");
    NorvoKit::ProgressManager::LoadLevel(1);
    // Frames for the level to load; the shop is looked up only after them.
    rt.Frames(3);
    // A precondition for the rest: outside a level the shop would hold two bars, and the checks
    // below would fail for the wrong reason.
    ASSERT_TRUE(NorvoKit::ProgressManager::IsCurrentSceneALevel());
    Shop* shop = rt.World().FindObjectOfType<Shop>();
    ASSERT_NE(shop, nullptr);
    auto* gems = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Gems");
    auto* bars = DynamicCurrencyBarFetcher::Instance.Get();
    shop->shopUIEG->Show(false);
    EXPECT_TRUE(bars->IsBarHeld(gems));
    // Gems, shards and scrap together fill all three placements.
    EXPECT_EQ(bars->occupiedSlots, 3);
    shop->shopUIEG->Hide(false);
    EXPECT_FALSE(bars->IsBarHeld(gems));
    EXPECT_EQ(bars->occupiedSlots, 0);
}

}  // namespace

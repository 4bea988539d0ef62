#pragma once
// The currency shop: a tabbed screen of bundles, reachable from the home's navigation bar (the
// cell the upgrade and hero screens send a player short of gems to) and openable inside a level.
// Each bundle (ShopItem) costs an amount of one in-game currency and grants amounts of others,
// which then fly to their bars; nothing is sold for money or for an advertisement. While the
// shop is shown it holds the hero-shard and scrap bars, and the gem bar inside a level (the
// home's gem bar is always up).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/FloatChange.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"

class Shop : public engine::Component {
public:
    struct ShopTab {
        engine::Handle<engine::UIElement> tabUIE;
        engine::Handle<engine::UIElement> tabHeaderUIE;
        NorvoKit::LocalizedString tabTitle;
        engine::Handle<engine::Text> tabTitleText;
        std::string acativeTabSpriteIconId;
        std::string inacativeTabSpriteIconId;
        engine::Color tabTitleTextActiveColor = engine::Color::White();
        engine::Color tabTitleTextInactiveColor{0.7f, 0.7f, 0.7f, 1};
        bool tabOpened = false;

        // Closed, with its closed title and colour.
        void InitializeTab();
        // Opens or closes it; nothing when it already is so.
        void SetTab(bool active);
    };

    // The bars' controller id.
    static constexpr const char* kControllerId = "Shop";

    engine::Handle<engine::UIElementGroup> shopUIEG;
    engine::Handle<NorvoKit::ScriptableFloat> gemSF;
    engine::Handle<NorvoKit::ScriptableFloat> heroShardSF;
    engine::Handle<NorvoKit::ScriptableFloat> scrapSF;
    std::vector<ShopTab> shopTabs;
    int activeTabIndex = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OpenTab(int tabIndex);
    void CloseOpenedTab();
    // The shop's group showed or hid.
    void OnShopShown();
    void OnShopHidden();

private:
    engine::ListenerId shownListener_ = 0, hiddenListener_ = 0;
    bool holdingBars_ = false;
    bool heldGems_ = false;
};

// One bundle: its price, what it grants, and the buy button's action.
class ShopItem : public engine::Component {
public:
    struct RewardItem {
        FloatChange reward;
        engine::Handle<engine::Text> rewardAmountText;
    };

    bool confirmPurchase = false;
    std::string itemId;
    FloatChange price;
    std::string priceSpriteName;
    engine::Handle<engine::Text> priceText;
    std::vector<RewardItem> rewards;
    NorvoKit::LocalizedString insufficientText;
    NorvoKit::LocalizedString insufficientCurrency;
    NorvoKit::LocalizedString confirmationMessage;  // takes the argument "Price"

    void Awake() override;
    // The buy button: refuses when short, asks first when the bundle wants it, else buys.
    void PurchaseItem();
    // Pays, grants every reward (hidden, then flown to its bar) and reports the purchase.
    void Purchase();
    // The price text the confirmation shows.
    std::string ConfirmationPriceText() const;
};

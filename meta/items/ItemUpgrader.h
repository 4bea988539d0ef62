#pragma once
// ItemUpgrader: the upgrade panel behind the upgrade buttons of the hero and secondary-weapon
// screens. One press buys experience points with the screen's upgrade currency (hero shards,
// scrap), one point a unit, or the same points with gems at a fixed rate; the panel works out
// what a press buys (a share of the next level's need, never past the level, never more than the
// currency held), predicts the level it reaches, shows both on the stats display, pays and adds
// the points. A player short of gems is pointed to the shop's cell of the navigation bar.

#include <string>

#include "combat/hero/UpgradableItemData.h"
#include "engine/core/Component.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "kit/core/LocalizedString.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/items/ItemStatsDisplayer.h"

class ItemUpgrader : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> shardSF;
    engine::Handle<ItemData> shardItemData;
    engine::Handle<NorvoKit::ScriptableFloat> gemsSF;
    engine::Handle<ItemData> gemsItemData;
    float gemToShardAmount = 5;
    engine::Handle<ItemStatsDisplayer> itemStatsDisplayer;
    bool oneClickLevelUp = false;
    float upgradeCostPercentage = 0.2f;
    engine::Handle<NorvoKit::HighlighterCellChain> navigationBar;
    int navigationBarShopIndex = 4;
    engine::Handle<engine::GameObject> upgradeBtnContainer;
    engine::Handle<engine::Text> pointsToAddTxt;
    engine::Handle<engine::Button> UpgradeBtn;
    std::string iconSpriteName;
    engine::Handle<engine::Text> gemsCostTxt;
    engine::Handle<engine::Button> upgradeWithGemsBtn;  // optional
    std::string gemIconSpriteName;
    engine::Handle<NorvoKit::ScaleToScaleMotion> shardPurchaseSTSMotion;
    engine::Handle<NorvoKit::ScaleToScaleMotion> gemsPurchaseSTSMotion;
    bool enableVFXOnLevelUP = false;
    engine::Handle<engine::ParticleSystem> levelUpVFX;
    NorvoKit::LocalizedString maxReachedMessage;
    NorvoKit::LocalizedString insufficiencyMessage;
    engine::Handle<UpgradableItemData> upgradableItemData;
    bool isUnlocked = false;
    int upgradeCost = 0;
    int predictedLevel = 0;

    ~ItemUpgrader() override;
    // An item set in the scene is shown from the first frame.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetUpgradableItem(UpgradableItemData* item);
    void CalculateUpgradeCost();
    void PredictUpgradeLevel();
    void UpgradeItem();
    void UpgradeItemWithGems();
    void RefreshUpgradeBtnState();
    void RefreshPredictedUpgradeUI();
    // The gem price of the current press: the cost over the rate, to the nearest whole gem.
    int GemPrice() const;

private:
    void OnItemLevelUp();
    void OnItemUnlocked(UpgradableItemData* item);
    void StopListening();
    void ShowPopup(const std::string& message);
    void AfterPayment(const std::string& currencyName);
    float Held(const engine::Handle<NorvoKit::ScriptableFloat>& sf) const;
    engine::ListenerId upgradeClick_ = 0, gemsClick_ = 0;
    engine::Handle<ScriptableFloatsEquationLink> listenedLink_;
    engine::ListenerId levelUpListener_ = 0;
    engine::Handle<UpgradableItemData> listenedUnlock_;
    engine::ListenerId unlockListener_ = 0;
};

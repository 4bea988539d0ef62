#pragma once
// The stats viewers of the hero and weapon screens. ItemPropertyViewer is one row: a property's
// icon, name, current value with its unit and, while an upgrade is on offer, the value the press
// would reach. ItemStatsDisplayer shows an upgradable item's name, description, level (with the
// max marker at the cap) and one row per property; the upgrade panel drives the predictions.

#include <string>
#include <vector>

#include "combat/hero/UpgradableItemData.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class ItemPropertyViewer : public engine::Component {
public:
    engine::Handle<engine::GameObject> holder;
    engine::Handle<engine::Text> propertyNameTxt;  // optional
    engine::Handle<engine::UiImage> propertyIcon;
    engine::Handle<engine::Text> propertyCurrValueTxt;
    engine::Handle<engine::Text> propertyPredictedValueTxt;
    engine::Handle<engine::GameObject> PredictionDataGO;
    UpgradableProperty itemProperty;

    // Copies the property, shows its icon and name, then the current value.
    virtual void SetItemProperty(const UpgradableProperty& property, UpgradableItemData* item);
    // Hides the prediction and writes the current value with its unit.
    virtual void RefreshData();
    // Shows the predicted value (without the unit), or hides the prediction when it is the same.
    virtual void ShowPredictionData(float predictedValue);
    void SetPredictionDataVisibility(bool visible);
    void SetHolderVisibility(bool visible);
    float CurrentValue() const;
};

class ItemStatsDisplayer : public engine::Component {
public:
    engine::Handle<engine::Text> itemNameTxt;         // optional
    engine::Handle<engine::Text> itemDescriptionTxt;  // optional
    engine::Handle<engine::UiImage> levelExpBar;
    engine::Handle<engine::UiImage> predictedLevelExpBar;
    engine::Handle<engine::Text> levelTxt;
    engine::Handle<engine::Text> predictedLevelTxt;
    engine::Handle<engine::GameObject> levelPredictedGO;
    engine::Handle<engine::GameObject> levelMaxGO;
    std::vector<engine::Handle<ItemPropertyViewer>> itemPropertyViewers;

    void DisplayItemInfo(UpgradableItemData* item);
    // One row per property, in order; rows past the last property are hidden. Reports an item
    // with more properties than rows, naming the item.
    void SetItemProperties(UpgradableItemData* item);
    void RefreshItemPropertiesUI(UpgradableItemData* item);
    void RefreshLevelTxt(UpgradableItemData* item);
    void RefreshItemPropertiesPredicationUI(UpgradableItemData* item, int predictedLevel);
    void RefreshLevelPredicationUI(UpgradableItemData* item, int predictedLevel, int pointsToAdd);
};

/*
 * Writes an upgradable item's texts, level and properties into the panel's widgets, and overlays
 * predicted values on the rows. DisplayItemInfo does the full fill, after which the refresh
 * methods update parts of it without binding the rows again. Rows and properties are paired by
 * index alone, so row i reads property i throughout. A plain refresh hides a row's prediction, so
 * predictions have to be applied after it. Widgets that are not set are skipped.
 */
#include "meta/items/ItemStatsDisplayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "meta/items/NumberText.h"

// The copy kept in itemProperty is what CurrentValue, RefreshData and ShowPredictionData read
// later, so a row must be bound here before it can show a real value. Missing property data hides
// the icon and empties the name.
void ItemPropertyViewer::SetItemProperty(const UpgradableProperty& property, UpgradableItemData*) {
    itemProperty = property;
    const UpgradableItemPropertyData* data = itemProperty.PropertyData.Get();
    if (engine::UiImage* icon = propertyIcon.Get()) {
        const bool has = data && !data->PropertyIcon().empty();
        if (has) icon->sprite = data->PropertyIcon();
        icon->GetGameObject()->SetActive(has);
    }
    if (engine::Text* name = propertyNameTxt.Get()) name->SetText(data ? data->DisplayNameLoc() : std::string());
    RefreshData();
}

float ItemPropertyViewer::CurrentValue() const {
    NorvoKit::ScriptableFloat* sf = itemProperty.PropertySF.Get();
    // A property without a value object reads as 0, so the row shows 0 and not a stale number.
    return sf ? sf->GetValue() : 0;
}

void ItemPropertyViewer::RefreshData() {
    // Hidden first, so a row just bound to another property does not keep the prediction of the
    // one before.
    SetPredictionDataVisibility(false);
    const UpgradableItemPropertyData* data = itemProperty.PropertyData.Get();
    if (engine::Text* t = propertyCurrValueTxt.Get())
        t->SetText(items::NumberText(CurrentValue()) + (data ? data->PropertyPostfix() : std::string()));
}

void ItemPropertyViewer::ShowPredictionData(float predictedValue) {
    // The comparison is exact: with a current value of 12, a predicted 12 hides the part, while
    // 12.5 writes the text and shows it.
    if (predictedValue == CurrentValue()) {
        SetPredictionDataVisibility(false);
        return;
    }
    if (engine::Text* t = propertyPredictedValueTxt.Get()) t->SetText(items::NumberText(predictedValue));
    SetPredictionDataVisibility(true);
}

void ItemPropertyViewer::SetPredictionDataVisibility(bool visible) {
    if (engine::GameObject* go = PredictionDataGO.Get()) go->SetActive(visible);
}

void ItemPropertyViewer::SetHolderVisibility(bool visible) {
    if (engine::GameObject* go = holder.Get()) go->SetActive(visible);
}

void ItemStatsDisplayer::DisplayItemInfo(UpgradableItemData* item) {
    if (!item) return;
    ItemData* data = item->GetItemData();
    if (engine::Text* t = itemNameTxt.Get()) t->SetText(data ? data->GetItemName() : std::string());
    if (engine::Text* t = itemDescriptionTxt.Get()) t->SetText(data ? data->GetItemDescription() : std::string());
    SetItemProperties(item);
    RefreshItemPropertiesUI(item);
    RefreshLevelTxt(item);
}

void ItemStatsDisplayer::SetItemProperties(UpgradableItemData* item) {
    if (!item) return;
    const auto& props = item->GetUpgradableProperties();
    if (props.size() > itemPropertyViewers.size())
        engine::Log::Error("ItemStatsDisplayer: " + item->Describe() + " has " + std::to_string(props.size()) +
                               " properties but the panel shows " + std::to_string(itemPropertyViewers.size()) + "; the rest are not shown.",
                           GetGameObject());
    // Runs over the rows and not the properties, so rows left from a longer item are hidden. With
    // 3 properties and 5 rows, rows 0 to 2 are bound and rows 3 and 4 are hidden. An unset row is
    // skipped together with its property; later pairs do not shift.
    for (size_t i = 0; i < itemPropertyViewers.size(); ++i) {
        ItemPropertyViewer* v = itemPropertyViewers[i].Get();
        if (!v) continue;
        if (i < props.size()) {
            v->SetHolderVisibility(true);
            v->SetItemProperty(props[i], item);
        } else {
            v->SetHolderVisibility(false);
        }
    }
}

void ItemStatsDisplayer::RefreshItemPropertiesUI(UpgradableItemData* item) {
    if (!item) return;
    // The smaller of the two counts keeps both lists in range; an item with more properties than
    // rows was already reported when the rows were bound.
    const size_t n = std::min(item->GetUpgradableProperties().size(), itemPropertyViewers.size());
    for (size_t i = 0; i < n; ++i)
        if (ItemPropertyViewer* v = itemPropertyViewers[i].Get()) v->RefreshData();
}

void ItemStatsDisplayer::RefreshLevelTxt(UpgradableItemData* item) {
    if (!item) return;
    NorvoKit::ScriptableFloat* level = item->EvolutionLevelSF();
    if (engine::Text* t = levelTxt.Get()) t->SetText(items::NumberText(level ? level->GetValue() : 0));
    // Sets the marker from the item's real state, which also undoes whatever
    // RefreshLevelPredicationUI left there.
    if (engine::GameObject* go = levelMaxGO.Get()) go->SetActive(item->IsReachedMaxLevel());
}

// Asks the item for each property's value at the predicted level and lets the row decide whether
// it differs enough to show. Nothing is stored in the item.
void ItemStatsDisplayer::RefreshItemPropertiesPredicationUI(UpgradableItemData* item, int predictedLevel) {
    if (!item) return;
    const size_t n = std::min(item->GetUpgradableProperties().size(), itemPropertyViewers.size());
    for (size_t i = 0; i < n; ++i)
        if (ItemPropertyViewer* v = itemPropertyViewers[i].Get())
            v->ShowPredictionData(item->GetPropertyValueAtLevel(static_cast<int>(i), static_cast<float>(predictedLevel)));
}

void ItemStatsDisplayer::RefreshLevelPredicationUI(UpgradableItemData* item, int predictedLevel, int pointsToAdd) {
    // With no points on offer there is no prediction, so the marker stays as RefreshLevelTxt set
    // it, which matters for an item already at its maximum.
    if (!item || pointsToAdd <= 0) return;
    // A cap of -1 stands for no cap and never shows the marker here. The test is strict: with a
    // cap of 10, a prediction of 11 shows it and a prediction of 10 hides it.
    if (engine::GameObject* go = levelMaxGO.Get()) go->SetActive(item->LevelCap() != -1 && predictedLevel > item->LevelCap());
}

// itemProperty is not registered; SetItemProperty fills it at run time.
ENGINE_REGISTER(ItemPropertyViewer) {
    using T = ItemPropertyViewer;
    type.Name("ItemPropertyViewer")
        .Base<engine::Component>()
        .Field("holder", &T::holder, "the whole row")
        .Field("propertyNameTxt", &T::propertyNameTxt, "optional name text")
        .Field("propertyIcon", &T::propertyIcon, "the property's icon")
        .Field("propertyCurrValueTxt", &T::propertyCurrValueTxt, "the current value")
        .Field("propertyPredictedValueTxt", &T::propertyPredictedValueTxt, "the predicted value")
        .Field("PredictionDataGO", &T::PredictionDataGO, "the prediction part");
}

ENGINE_REGISTER(ItemStatsDisplayer) {
    using T = ItemStatsDisplayer;
    type.Name("ItemStatsDisplayer")
        .Base<engine::Component>()
        .Field("itemNameTxt", &T::itemNameTxt, "optional name text")
        .Field("itemDescriptionTxt", &T::itemDescriptionTxt, "optional description text")
        .Field("levelExpBar", &T::levelExpBar, "not driven here")
        .Field("predictedLevelExpBar", &T::predictedLevelExpBar, "not driven here")
        .Field("levelTxt", &T::levelTxt, "the level")
        .Field("predictedLevelTxt", &T::predictedLevelTxt, "not driven here")
        .Field("levelPredictedGO", &T::levelPredictedGO, "not driven here")
        .Field("levelMaxGO", &T::levelMaxGO, "shown at the level cap")
        .Field("itemPropertyViewers", &T::itemPropertyViewers, "one row per property");
}

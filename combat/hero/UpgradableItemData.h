#pragma once
// The upgradable item model shared by heroes, secondary weapons and pets. An item's progress is a
// level and an experience total held in saved numbers and tied together by an equation link; an
// optional level cap stops it. Each levelled number of the item (a "property": Damage, Health,
// Movement Speed, Cooldown...) follows an equation of (level - 1) and is kept in a saved number
// of its own, so game code reads it as a saved number looked up by the property's display name.
// Progress lives only in those saved numbers; the item assets are authored and shared, never copied.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/hero/ItemData.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "kit/core/Equation.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/ScriptableFloatsEquationLink.h"

// One kind of levelled number. Its display name is its key: items register and look up their
// property values under this exact text.
class UpgradableItemPropertyData : public engine::Asset {
public:
    std::string displayName;
    NorvoKit::LocalizedString displayNameString;  // the name shown to the player
    std::string propertyIcon;                     // sprite name, may be empty
    std::string propertyPostfix;                  // unit text shown after the value

    const std::string& DisplayName() const { return displayName; }
    // The localized name, or the key itself when no localized reference is set.
    std::string DisplayNameLoc() const;
    const std::string& PropertyPostfix() const { return propertyPostfix; }
    const std::string& PropertyIcon() const { return propertyIcon; }
};

// One levelled number of an item: which property it is, the saved number that holds its current
// value, where its stat bar starts in the home screens and its equation of (level - 1). The
// equation is optional in data only so that a record without one can be reported and skipped.
struct UpgradableProperty {
    engine::Handle<UpgradableItemPropertyData> PropertyData;
    engine::Handle<NorvoKit::ScriptableFloat> PropertySF;
    float VisualCut = 0;
    std::optional<Equation> propertyEquation;
};

class UpgradableItemData;
using UpgradableItemEvent = engine::Event<UpgradableItemData*>;

class UpgradableItemData : public engine::Asset {
public:
    engine::Handle<ItemData> itemData;
    int levelCap = -1;  // -1: no cap
    engine::Handle<ScriptableFloatsEquationLink> pointsToLevelEquationLink;
    std::vector<UpgradableProperty> upgradableProperties;
    // Property saved numbers by display name, filled when the item is enabled.
    std::unordered_map<std::string, engine::Handle<NorvoKit::ScriptableFloat>> upgradablePropertiesDic;
    UpgradableItemEvent OnLeveledUp;  // after every experience addition that was not refused
    UpgradableItemEvent OnUnlocked;   // raised by the kinds that can be locked
    int expPoints_Test = 0;

    ~UpgradableItemData() override;
    // Listens to the link's level-ups, registers the properties by name (reporting designer
    // errors with the asset's and the property's names) and writes their values for the level.
    void OnEnable() override;
    // Stops listening; the property map is kept.
    void OnDisable() override;

    int LevelCap() const { return levelCap; }
    NorvoKit::ScriptableFloat* EvolutionLevelSF() const;
    NorvoKit::ScriptableFloat* EvolutionPointsSF() const;
    ScriptableFloatsEquationLink* PointsToLevelEquationLink() const { return pointsToLevelEquationLink.Get(); }

    // Adds experience; nothing at the cap, and only what is still missing to the cap near it.
    void AddEvolutionPoints(float pointsAmount);
    // Sets every property to its equation at (level - 1); nothing when the level is above the cap.
    void RefreshPropertiesValue();
    // False without a cap; else whether the level is at or above it.
    bool IsReachedMaxLevel() const;
    // The property at `index` (its place in upgradableProperties) evaluated at `level` - 1, to
    // preview a predicted level; 0 with an error for an index outside the list or a property
    // without an equation.
    float GetPropertyValueAtLevel(int index, float level) const;
    // The saved number registered under that display name, or null.
    NorvoKit::ScriptableFloat* GetUpgradableProperty(const std::string& propertyName) const;
    ItemData* GetItemData() const { return itemData.Get(); }
    const std::vector<UpgradableProperty>& GetUpgradableProperties() const { return upgradableProperties; }
    // Whether the player owns the item; always true here, the lockable kinds override it.
    virtual bool IsUnlocked() const { return true; }
    // The link's level-up: the properties follow the new level.
    void OnLevelUp();

    // Developer operations.
    void AddExpPoints_Test() { AddEvolutionPoints(static_cast<float>(expPoints_Test)); }
    // Logs the experience needed for levels 0 to 3.
    void PrintLevels();

    // A name for messages: the asset's path, or its name when it has none.
    std::string Describe() const;

private:
    void StopListening();
    engine::Handle<ScriptableFloatsEquationLink> listenedLink_;
    engine::ListenerId levelUpListener_ = 0;
};

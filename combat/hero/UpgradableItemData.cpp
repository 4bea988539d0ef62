/*
 * Keeps an item's saved property numbers in step with its level. AddEvolutionPoints adds
 * experience, the equation link reports level-ups, and RefreshPropertiesValue then recomputes each
 * accepted property from its equation. OnEnable has to run first: it subscribes to the link and
 * builds the name table that both the refresh and the lookups by name depend on. Faulty records
 * are logged and skipped one by one, so a single bad property does not stop the others.
 */
#include "combat/hero/UpgradableItemData.h"

#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"

// Without a localized string the property's key doubles as the visible text.
std::string UpgradableItemPropertyData::DisplayNameLoc() const {
    return displayNameString.IsEmpty() ? displayName : displayNameString.GetLocalizedString();
}

// The link can outlive this item, so the subscription must go before the object does.
UpgradableItemData::~UpgradableItemData() { StopListening(); }

std::string UpgradableItemData::Describe() const { return Path().empty() ? Name() : Path(); }

void UpgradableItemData::OnEnable() {
    // Dropping any earlier subscription first means enabling twice still leaves one listener, and
    // one refresh per level-up.
    StopListening();
    if (ScriptableFloatsEquationLink* link = pointsToLevelEquationLink.Get()) {
        // The link in use is stored apart from the public field, so the listener is removed from
        // the right link even if the field is reassigned later.
        listenedLink_ = pointsToLevelEquationLink;
        levelUpListener_ = link->OnLevelUp.AddListener(this, &UpgradableItemData::OnLevelUp);
    }
    // Built afresh on every enable, so enabling again does not see its own names as repeats.
    upgradablePropertiesDic.clear();
    for (size_t i = 0; i < upgradableProperties.size(); ++i) {
        const UpgradableProperty& p = upgradableProperties[i];
        UpgradableItemPropertyData* data = p.PropertyData.Get();
        const std::string where = Describe() + ": upgradableProperties[" + std::to_string(i) + "]";
        if (!data) {
            engine::Log::Error(where + " has no property data; the property is skipped", this);
            continue;
        }
        const std::string named = where + " (\"" + data->displayName + "\")";
        if (!p.PropertySF) {
            engine::Log::Error(named + " has no saved number; the property is skipped", this);
            continue;
        }
        if (!p.propertyEquation) {
            engine::Log::Error(named + " has no equation; the property is skipped", this);
            continue;
        }
        // emplace refuses a key that is already present: of two records named "Damage", the first
        // keeps the entry, and GetUpgradableProperty returns the first one's number.
        if (!upgradablePropertiesDic.emplace(data->displayName, p.PropertySF).second)
            engine::Log::Error(named + " repeats a display name; the first property of that name is kept", this);
    }
    // The refresh comes after the loop because it writes only properties found in the finished
    // table.
    RefreshPropertiesValue();
}

void UpgradableItemData::OnDisable() { StopListening(); }

// Called from enabling, disabling and destruction; resetting the handle makes repeated calls do
// nothing.
void UpgradableItemData::StopListening() {
    if (ScriptableFloatsEquationLink* link = listenedLink_.Get()) link->OnLevelUp.RemoveListener(levelUpListener_);
    listenedLink_.Reset();
    levelUpListener_ = 0;
}

NorvoKit::ScriptableFloat* UpgradableItemData::EvolutionLevelSF() const {
    ScriptableFloatsEquationLink* link = pointsToLevelEquationLink.Get();
    return link ? link->GetLevelScriptableFloat() : nullptr;
}

NorvoKit::ScriptableFloat* UpgradableItemData::EvolutionPointsSF() const {
    ScriptableFloatsEquationLink* link = pointsToLevelEquationLink.Get();
    return link ? link->GetExperienceScriptableFloat() : nullptr;
}

void UpgradableItemData::RefreshPropertiesValue() {
    NorvoKit::ScriptableFloat* levelSF = EvolutionLevelSF();
    if (!levelSF) return;
    const float level = levelSF->GetValue();
    // A level above the cap leaves the saved values untouched instead of clamping them: with a cap
    // of 10, level 10 is still written and level 11 is not. A cap of -1 turns the check off.
    if (levelCap != -1 && level > static_cast<float>(levelCap)) return;
    // Only the properties that passed the checks at enable are written: a record whose first
    // name was taken by another keeps its saved number untouched.
    for (const UpgradableProperty& p : upgradableProperties) {
        UpgradableItemPropertyData* data = p.PropertyData.Get();
        NorvoKit::ScriptableFloat* sf = p.PropertySF.Get();
        if (!data || !sf || !p.propertyEquation) continue;
        auto it = upgradablePropertiesDic.find(data->displayName);
        if (it == upgradablePropertiesDic.end() || it->second != p.PropertySF) continue;
        // Equations count from zero while levels count from one, so level 1 reads ValueAt(0) and
        // level 10 reads ValueAt(9).
        sf->Set(p.propertyEquation->ValueAt(level - 1), false);
    }
}

// An item without a cap, or without a level number, never counts as finished.
bool UpgradableItemData::IsReachedMaxLevel() const {
    if (levelCap == -1) return false;
    NorvoKit::ScriptableFloat* levelSF = EvolutionLevelSF();
    return levelSF && levelSF->GetValue() >= static_cast<float>(levelCap);
}

// Adds experience only, never the level itself; levels and property values follow through the
// link. The cap limits what is added, and an item already at its cap takes nothing and raises no
// event.
void UpgradableItemData::AddEvolutionPoints(float pointsAmount) {
    ScriptableFloatsEquationLink* link = pointsToLevelEquationLink.Get();
    NorvoKit::ScriptableFloat* exp = EvolutionPointsSF();
    if (!link || !exp || !EvolutionLevelSF()) {
        engine::Log::Error(Describe() + ": the item has no level link with a level and an experience number; " +
                               "no experience is added",
                           this);
        return;
    }
    if (IsReachedMaxLevel()) return;
    // An award that would reach or pass the cap is replaced by the amount the link requires to get
    // there, so the surplus is dropped. With a cap of 10, predictions of 10 and of 12 are both
    // replaced, while one of 9 adds the award in full.
    if (levelCap != -1 && link->PredictLevel(exp->GetValue() + pointsAmount) >= levelCap)
        pointsAmount = static_cast<float>(link->GetRequiredExpTo(levelCap));
    exp->Add(pointsAmount, false);
    // Raised after every accepted addition, even one that gains no level, so listeners that care
    // about levels must compare them. It follows the addition so that they read the new
    // experience.
    OnLeveledUp.Invoke(this);
}

// Computes a value for any level without writing it or checking the cap, which suits previews. The
// index counts all records in upgradableProperties, including those OnEnable skipped; a bad index
// or a missing equation is logged and gives 0.
float UpgradableItemData::GetPropertyValueAtLevel(int index, float level) const {
    if (index < 0 || index >= static_cast<int>(upgradableProperties.size())) {
        engine::Log::Error(Describe() + ": no property at index " + std::to_string(index), this);
        return 0;
    }
    const UpgradableProperty& p = upgradableProperties[static_cast<size_t>(index)];
    if (!p.propertyEquation) {
        engine::Log::Error(Describe() + ": the property at index " + std::to_string(index) + " has no equation", this);
        return 0;
    }
    return p.propertyEquation->ValueAt(level - 1);
}

// The name is the exact displayName key, not the localized text. Null covers unknown names,
// records rejected at enable and an item not yet enabled.
NorvoKit::ScriptableFloat* UpgradableItemData::GetUpgradableProperty(const std::string& propertyName) const {
    auto it = upgradablePropertiesDic.find(propertyName);
    return it == upgradablePropertiesDic.end() ? nullptr : it->second.Get();
}

void UpgradableItemData::OnLevelUp() { RefreshPropertiesValue(); }

void UpgradableItemData::PrintLevels() {
    ScriptableFloatsEquationLink* link = pointsToLevelEquationLink.Get();
    if (!link) return;
    for (int level = 0; level <= 3; ++level)
        engine::Log::Info("Level : " + std::to_string(level) + engine::Format(" , XP : {0}", link->GetRequiredExpAt(level)));
}

// displayName is the lookup key, so changing it breaks code that asks for the property by the old
// name; wording for players belongs in displayNameString.
ENGINE_REGISTER(UpgradableItemPropertyData) {
    using T = UpgradableItemPropertyData;
    type.Name("UpgradableItemPropertyData")
        .Base<engine::Asset>()
        .Field("displayName", &T::displayName, "the property's key (\"Damage\", \"Health\"...)")
        .Field("displayNameString", &T::displayNameString, "the name shown to the player")
        .Field("propertyIcon", &T::propertyIcon, "sprite name of the icon beside the value")
        .Field("propertyPostfix", &T::propertyPostfix, "unit text after the value");
}

// It has no base type because it is a plain record stored inside an item's list, not an asset of
// its own.
ENGINE_REGISTER(UpgradableProperty) {
    using T = UpgradableProperty;
    type.Name("UpgradableProperty")
        .Field("PropertyData", &T::PropertyData, "which property this is")
        .Field("PropertySF", &T::PropertySF, "the saved number holding the current value")
        .Field("VisualCut", &T::VisualCut, "lower end of the property's stat bar")
        .Field("propertyEquation", &T::propertyEquation, "the value as a function of (level - 1)");
}

ENGINE_REGISTER(UpgradableItemData) {
    using T = UpgradableItemData;
    type.Name("UpgradableItemData")
        .Base<engine::Asset>()
        .Field("itemData", &T::itemData, "name, icon, rarity")
        .Field("levelCap", &T::levelCap, "highest level; -1 for no cap")
        .Field("pointsToLevelEquationLink", &T::pointsToLevelEquationLink, "level, experience and the experience curve")
        .Field("upgradableProperties", &T::upgradableProperties, "the levelled numbers, in display order")
        .Event("OnLeveledUp", &T::OnLeveledUp)
        .Event("OnUnlocked", &T::OnUnlocked)
        .Field("expPoints_Test", &T::expPoints_Test, "amount AddExpPoints_Test adds")
        .Method("AddExpPoints_Test", &T::AddExpPoints_Test)
        .Method("PrintLevels", &T::PrintLevels)
        .Method("RefreshPropertiesValue", &T::RefreshPropertiesValue);
}

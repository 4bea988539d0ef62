/*
 * Keeps a roster of secondary weapons sorted by unlock level and mirrors its state into shared
 * number assets. The manager's Awake has the roster sort itself and recount; its OnEnable
 * subscribes to the weapons' events, after which the two handlers adjust the numbers step by step
 * instead of recounting everything. A load of the home scene leads to the pass that enables cards
 * by player level. That pass and the index lookups read the sorted copy, which is empty until
 * Initialize has run, whereas Enable walks the authored list.
 */
#include "secondary/framework/SecondaryWeaponData.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"

using engine::Mathf;
using NorvoKit::ScriptableFloat;

namespace {

// A missing weapon or a missing level number reads as level 0, so callers need no check of their
// own. A fractional level is cut, not rounded: 3.9 counts as 3.
int LevelOf(const UpgradableItemData* weapon) {
    ScriptableFloat* level = weapon ? weapon->EvolutionLevelSF() : nullptr;
    return level ? Mathf::Truncate(level->GetValue()) : 0;
}

}  // namespace

ScriptableFloat* SecondaryWeaponData::Stat(const engine::Handle<ScriptableFloat>& explicitSF, const char* property) const {
    // The handle is tested by resolving it, so one that yields null falls through to the levelled
    // property.
    if (ScriptableFloat* sf = explicitSF.Get()) return sf;
    return GetUpgradableProperty(property);
}

// The weapon holds no unlocked flag of its own, so the saved counters are a copy of what the cards
// say and have to be kept in step by the container.
bool SecondaryWeaponData::IsUnlocked() const {
    const AwardUnlocker* card = unlockedAward.Get();
    return card && card->IsUnlockedOrEnabled();
}

bool SecondaryWeaponsContainer::SortedSecondaryWeapon::operator<(const SortedSecondaryWeapon& other) const {
    const SecondaryWeaponData* a = Weapon.Get();
    const SecondaryWeaponData* b = other.Weapon.Get();
    // Two missing weapons compare false both ways and so count as equal, which keeps this the
    // strict weak ordering that std::stable_sort requires.
    if (!a || !b) return a && !b;  // a missing weapon sorts after every present one
    return a->unlockedAtLevel < b->unlockedAtLevel;
}

// The listeners capture this container by pointer, so they have to be removed before it goes away.
SecondaryWeaponsContainer::~SecondaryWeaponsContainer() { Disable(); }

void SecondaryWeaponsContainer::Initialize() {
    // A repeat call leaves the sorted roster and the counters as they stand.
    if (isInitialized) return;
    isInitialized = true;

    sortedWeaponsList.clear();
    sortedWeaponsContainer.clear();
    // Entries whose weapon is missing are kept, so they count towards GetWeaponCount, and every
    // walk over the roster has to test the resolved pointer.
    for (const auto& w : weapons) sortedWeaponsList.push_back({w});
    // Weapons sharing an unlock level keep their authored order.
    std::stable_sort(sortedWeaponsList.begin(), sortedWeaponsList.end());
    for (const auto& entry : sortedWeaponsList) sortedWeaponsContainer.push_back(entry.Weapon);

    const int size = GetWeaponCount();
    if (ScriptableFloat* max = maxWeaponsSF.Get(); max && Mathf::Truncate(max->GetValue()) != size)
        max->Set(static_cast<float>(size), false);

    ScriptableFloat* unlockedSF = unlockedWeaponsSF.Get();
    ScriptableFloat* lockedSF = lockedWeaponsSF.Get();
    // The cards are counted unless the saved unlocked number already equals the roster size. With
    // five weapons, a saved 3 and four unlocked cards, the counters become 4 and 1. With a saved 5
    // the cards are not read and the locked number is set to 0. A missing weapon adds to neither
    // count.
    if (!unlockedSF || Mathf::Truncate(unlockedSF->GetValue()) != size) {
        int unlocked = 0, locked = 0;
        for (const auto& w : sortedWeaponsContainer)
            if (SecondaryWeaponData* weapon = w.Get()) (weapon->IsUnlocked() ? unlocked : locked) += 1;
        if (unlockedSF) unlockedSF->Set(static_cast<float>(unlocked), false);
        if (lockedSF) lockedSF->Set(static_cast<float>(locked), false);
    } else if (lockedSF) {
        lockedSF->Set(0, false);
    }

    // Both checks walk the sorted roster, so they have to come after it is filled.
    CheckUnlockedWeaponsMaxLevel();
    CheckRemainingLevelUps();

    // Experience still to earn to bring every weapon, owned or not, to its cap.
    float scrap = 0;
    for (const auto& w : sortedWeaponsContainer) {
        SecondaryWeaponData* weapon = w.Get();
        ScriptableFloatsEquationLink* link = weapon ? weapon->PointsToLevelEquationLink() : nullptr;
        if (!link) continue;
        // A weapon at level 3 with a cap of 10 asks for levels 4 to 10. Rounding up is done per
        // weapon, before adding: 10.2 and 5.5 give 11 + 6 = 17, where rounding the sum would give
        // 16.
        scrap += std::ceil(link->GetAccumulatedValue(LevelOf(weapon) + 1, weapon->LevelCap()));
    }
    if (ScriptableFloat* sf = remainingScrapSF.Get()) sf->Set(scrap, false);
}

void SecondaryWeaponsContainer::CheckUnlockedWeaponsMaxLevel() {
    // Starts from 1, so a roster with nothing unlocked reports 1; a single unlocked weapon below
    // its cap settles it at 0 and ends the walk.
    float allAtCap = 1;
    for (const auto& w : sortedWeaponsContainer)
        if (SecondaryWeaponData* weapon = w.Get(); weapon && weapon->IsUnlocked() && !weapon->IsReachedMaxLevel()) {
            allAtCap = 0;
            break;
        }
    if (ScriptableFloat* sf = allUnlockedWeaponsReachedMaxLvlSF.Get()) sf->Set(allAtCap, false);
}

void SecondaryWeaponsContainer::CheckRemainingLevelUps() {
    // Unlocked weapons at levels 3 and 8 with caps of 10 give 7 + 2 = 9; locked ones add nothing
    // until their card is enabled.
    int remaining = 0;
    for (const auto& w : sortedWeaponsContainer)
        if (SecondaryWeaponData* weapon = w.Get(); weapon && weapon->IsUnlocked())
            remaining += weapon->LevelCap() - LevelOf(weapon);
    if (ScriptableFloat* sf = remainingLevelUpsForUnlockedWeaponsSF.Get()) sf->Set(static_cast<float>(remaining), false);
}

void SecondaryWeaponsContainer::Enable() {
    // A non-empty listener list marks the container as subscribed; without this test a second call
    // would register every handler twice and each event would move the counters by two.
    if (IsListening()) return;
    for (const auto& w : weapons) {
        SecondaryWeaponData* weapon = w.Get();
        if (!weapon) continue;
        Listening l;
        // A weapon without a card is still followed for level-ups; its record keeps an empty card
        // handle, which Disable passes over.
        if (AwardUnlocker* card = weapon->GetUnlockerAward()) {
            l.card = engine::Handle<AwardUnlocker>(card);
            l.enabled = card->OnEnabled.AddListener([this](Award* award) { OnWeaponEnabled(award); });
        }
        l.weapon = w;
        l.leveled = weapon->OnLeveledUp.AddListener([this](UpgradableItemData* item) { OnWeaponLeveledUp(item); });
        listeners_.push_back(l);
    }
}

void SecondaryWeaponsContainer::Disable() {
    for (auto& l : listeners_) {
        // Card and weapon are resolved again here, because either may have gone since Enable; its
        // listener is then simply skipped.
        if (AwardUnlocker* card = l.card.Get()) card->OnEnabled.RemoveListener(l.enabled);
        if (SecondaryWeaponData* weapon = l.weapon.Get()) weapon->OnLeveledUp.RemoveListener(l.leveled);
    }
    // Emptying the list is what lets a later Enable subscribe again.
    listeners_.clear();
}

void SecondaryWeaponsContainer::OnWeaponEnabled(Award* award) {
    (void)award;
    // One weapon moves from locked to unlocked, so both numbers shift by one without a recount,
    // and this happens before the quest trigger is raised.
    if (ScriptableFloat* sf = lockedWeaponsSF.Get()) sf->Deduct(1, false);
    if (ScriptableFloat* sf = unlockedWeaponsSF.Get()) sf->Add(1, false);
    if (NorvoKit::Quests::EventTrigger* et = unlockWeaponET.Get()) et->TriggerEvent();
    // A recount is needed here because the new weapon brings its whole distance to the cap into
    // the sum: one at level 1 with a cap of 10 adds 9.
    CheckRemainingLevelUps();
}

void SecondaryWeaponsContainer::OnWeaponLeveledUp(UpgradableItemData* itemData) {
    (void)itemData;
    // The flag needs a fresh walk, since one weapon reaching its cap says nothing about the
    // others.
    CheckUnlockedWeaponsMaxLevel();
    // One level gained takes one step off the sum, so 9 becomes 8 without visiting the roster.
    if (ScriptableFloat* sf = remainingLevelUpsForUnlockedWeaponsSF.Get()) sf->Deduct(1, false);
    if (NorvoKit::Quests::EventTrigger* et = levelUpWeaponET.Get()) et->TriggerEvent();
}

void SecondaryWeaponsContainer::UnlockBasedOnLevel(ScriptableFloat* playerLevelSF) {
    // Without a level number the player counts as level 0, which only weapons with an unlock level
    // of 0 or less can meet.
    const int playerLevel = playerLevelSF ? Mathf::Truncate(playerLevelSF->GetValue()) : 0;
    for (const auto& w : sortedWeaponsContainer) {
        SecondaryWeaponData* weapon = w.Get();
        // At player level 4, locked weapons with unlock levels 2 and 4 go on to have their cards
        // enabled and one at 6 is passed over. Weapons already unlocked are skipped, so their
        // cards are not enabled again.
        if (!weapon || weapon->IsUnlocked() || weapon->unlockedAtLevel > playerLevel) continue;
        if (AwardUnlocker* card = weapon->GetUnlockerAward()) card->SetEnabled(true);
    }
}

SecondaryWeaponData* SecondaryWeaponsContainer::GetWeapon(int weaponIndex) const {
    // An index inside the range can still give null, when the entry's weapon is missing.
    if (weaponIndex < 0 || weaponIndex >= GetWeaponCount()) return nullptr;
    return sortedWeaponsContainer[static_cast<size_t>(weaponIndex)].Get();
}

// A null argument gives -1 instead of matching an entry whose weapon is missing.
int SecondaryWeaponsContainer::GetWeaponIndex(const SecondaryWeaponData* weapon) const {
    for (size_t i = 0; i < sortedWeaponsContainer.size(); ++i)
        if (weapon && sortedWeaponsContainer[i].Get() == weapon) return static_cast<int>(i);
    return -1;
}

void SecondaryWeaponsManager::Awake() {
    if (SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get()) roster->Initialize();
}

void SecondaryWeaponsManager::OnEnable() {
    if (SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get()) roster->Enable();
    // The id is kept because the callback holds this component's pointer and OnDisable has to
    // remove it.
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener([this](engine::Scene scene) { OnSceneLoaded(scene); });
}

void SecondaryWeaponsManager::OnDisable() {
    if (SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get()) roster->Disable();
    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

void SecondaryWeaponsManager::OnSceneLoaded(engine::Scene scene) {
    // The callback runs for every scene load, so the others are filtered out here.
    if (scene.buildIndex != kHomeBuildIndex) return;
    if (SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get()) roster->UnlockBasedOnLevel(playerLevelSF.Get());
}

ENGINE_REGISTER(SecondaryWeaponData) {
    using T = SecondaryWeaponData;
    type.Name("SecondaryWeaponData")
        .Base<UpgradableItemData>()
        .Field("unlockedAtLevel", &T::unlockedAtLevel, "the player level from which the weapon's card is enabled")
        .Field("unlockedAward", &T::unlockedAward, "the weapon's card; its unlocked-or-enabled state is the weapon's")
        .Field("weaponSelectionGO", &T::weaponSelectionGO, "the model the home screen shows")
        .Field("baseDamageSF", &T::baseDamageSF, "optional: takes the place of the \"Damage\" property")
        .Field("baseDurationSF", &T::baseDurationSF, "optional: takes the place of the \"Duration\" property")
        .Field("baseCooldownSF", &T::baseCooldownSF, "optional: takes the place of the \"Cooldown\" property")
        .Field("baseSizeSF", &T::baseSizeSF, "optional: takes the place of the \"Size\" property");
}

// The sorted lists are not registered as fields: Initialize derives them from the authored
// weapons.
ENGINE_REGISTER(SecondaryWeaponsContainer) {
    using T = SecondaryWeaponsContainer;
    type.Name("SecondaryWeaponsContainer")
        .Base<engine::Asset>()
        .Field("unlockedWeaponsSF", &T::unlockedWeaponsSF, "number of unlocked weapons")
        .Field("lockedWeaponsSF", &T::lockedWeaponsSF, "number of locked weapons")
        .Field("maxWeaponsSF", &T::maxWeaponsSF, "roster size")
        .Field("allUnlockedWeaponsReachedMaxLvlSF", &T::allUnlockedWeaponsReachedMaxLvlSF,
               "1 when every unlocked weapon is at its cap")
        .Field("remainingLevelUpsForUnlockedWeaponsSF", &T::remainingLevelUpsForUnlockedWeaponsSF,
               "level-ups left to the caps of the unlocked weapons")
        .Field("remainingScrapSF", &T::remainingScrapSF, "experience left to the caps of every weapon")
        .Field("unlockWeaponET", &T::unlockWeaponET, "quest event raised when a weapon unlocks")
        .Field("levelUpWeaponET", &T::levelUpWeaponET, "quest event raised when a weapon levels up")
        .Field("weapons", &T::weapons, "the roster, in any order")
        .Method("Initialize", &T::Initialize)
        .Method("CheckRemainingLevelUps", &T::CheckRemainingLevelUps)
        .Method("CheckUnlockedWeaponsMaxLevel", &T::CheckUnlockedWeaponsMaxLevel);
}

// The scene listener's id is run-time state, set and cleared by OnEnable and OnDisable, and so is
// not a field here.
ENGINE_REGISTER(SecondaryWeaponsManager) {
    using T = SecondaryWeaponsManager;
    type.Name("SecondaryWeaponsManager")
        .Base<engine::Component>()
        .Field("secondaryWeaponsContainer", &T::secondaryWeaponsContainer, "the roster")
        .Field("playerLevelSF", &T::playerLevelSF, "the player's level");
}

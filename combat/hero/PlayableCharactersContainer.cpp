/*
 * Keeps the roster's totals in shared numbers and raises quest events as heroes are unlocked or
 * gain levels. Initialize computes the numbers from scratch; between Enable and Disable, the
 * listeners on each hero then adjust the counts and refresh the level totals. Levels gained are
 * measured against knownLevels_, so RememberLevels must record a starting point before level-ups
 * are heard. PlayableCharactersManager ties these steps to its component's life, and
 * CharacterPropertiesCap is a separate lookup from a property to the number holding its cap.
 */
#include "combat/hero/PlayableCharactersContainer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"

using engine::Mathf;
using NorvoKit::ScriptableFloat;

// Without this, the heroes would keep listeners that point at a destroyed roster.
PlayableCharactersContainer::~PlayableCharactersContainer() { Disable(); }

// The fraction is cut off, so 3.9 counts as level 3. A missing hero or level number counts as
// level 0.
int PlayableCharactersContainer::LevelOf(const PlayableCharacter* hero) {
    ScriptableFloat* level = hero ? hero->EvolutionLevelSF() : nullptr;
    return level ? Mathf::Truncate(level->GetValue()) : 0;
}

void PlayableCharactersContainer::Initialize() {
    const int size = static_cast<int>(characters.size());
    // The size counts empty slots too, unlike the unlocked and locked totals below, which skip
    // them. The number is written only when it differs.
    if (ScriptableFloat* max = maxCharactersSF.Get(); max && Mathf::Truncate(max->GetValue()) != size)
        max->Set(static_cast<float>(size), false);

    int unlocked = 0, locked = 0;
    for (const auto& h : characters)
        if (PlayableCharacter* hero = h.Get()) (hero->IsUnlocked() ? unlocked : locked) += 1;
    if (ScriptableFloat* sf = unlockedCharactersSF.Get()) sf->Set(static_cast<float>(unlocked), false);
    if (ScriptableFloat* sf = lockedCharactersSF.Get()) sf->Set(static_cast<float>(locked), false);

    // Both checks read the heroes directly rather than the totals just written, so they can also
    // be called alone by the listeners.
    CheckUnlockedCharactersMaxLevel();
    CheckRemainingLevelUps();

    // Hero shards still needed to bring every hero, owned or not, from its level to its cap.
    float shards = 0;
    for (const auto& h : characters) {
        PlayableCharacter* hero = h.Get();
        ScriptableFloatsEquationLink* link = hero ? hero->PointsToLevelEquationLink() : nullptr;
        if (!link || hero->LevelCap() == -1) continue;
        const int level = LevelOf(hero);
        if (level >= hero->LevelCap()) continue;
        // The sum starts at the next level, as the current one is already reached: at level 3 with
        // a cap of 5 it covers levels 4 and 5. Rounding up is done per hero, so needs of 10.2 and
        // 5.5 add 11 and 6, giving 17 rather than 16.
        shards += std::ceil(link->GetAccumulatedValue(level + 1, hero->LevelCap()));
    }
    if (ScriptableFloat* sf = remainingHeroShardsSF.Get()) sf->Set(shards, false);

    // Hero medals to buy the locked heroes; the first hero of the roster is never for sale.
    float medals = 0;
    for (size_t i = 1; i < characters.size(); ++i)
        if (PlayableCharacter* hero = characters[i].Get(); hero && !hero->IsUnlocked())
            medals += std::ceil(hero->GetHeroMedalsPrice().GetChangeAmount(false));
    if (ScriptableFloat* sf = remainingHeroMedalsSF.Get()) sf->Set(medals, false);

    RememberLevels();
}

// Clearing first drops heroes that have left the roster. The key is the instance id, so reordering
// the list does not mix up levels.
void PlayableCharactersContainer::RememberLevels() {
    knownLevels_.clear();
    for (const auto& h : characters)
        if (PlayableCharacter* hero = h.Get()) knownLevels_[hero->InstanceId()] = LevelOf(hero);
}

void PlayableCharactersContainer::Enable() {
    // Dropping earlier listeners first makes a repeated Enable harmless; otherwise one unlock
    // would be counted twice.
    Disable();
    // Levels may have changed while nobody listened. Taking them afresh keeps those gains from
    // being reported as quest events at the next level-up.
    RememberLevels();
    for (const auto& h : characters) {
        PlayableCharacter* hero = h.Get();
        if (!hero) continue;
        Listening l;
        // The hero's handle is stored with both listener ids, so Disable removes them from the
        // right hero even if the characters list has changed since.
        l.hero = h;
        l.unlocked = hero->OnUnlocked.AddListener(this, &PlayableCharactersContainer::OnCharacterUnlocked);
        l.leveled = hero->OnLeveledUp.AddListener(this, &PlayableCharactersContainer::OnCharacterLeveledUp);
        listening_.push_back(l);
    }
}

void PlayableCharactersContainer::Disable() {
    for (const Listening& l : listening_)
        if (PlayableCharacter* hero = l.hero.Get()) {
            hero->OnUnlocked.RemoveListener(l.unlocked);
            hero->OnLeveledUp.RemoveListener(l.leveled);
        }
    listening_.clear();
}

// Null stands for both an index outside the roster and an empty slot, so callers need a single
// test.
PlayableCharacter* PlayableCharactersContainer::GetCharacter(int characterIndex) const {
    if (characterIndex < 0 || characterIndex >= static_cast<int>(characters.size())) return nullptr;
    return characters[static_cast<size_t>(characterIndex)].Get();
}

PlayableCharacter* PlayableCharactersContainer::GetSelectedCharacter() const {
    ScriptableFloat* sf = selectedCharacterSF.Get();
    return sf ? GetCharacter(Mathf::RoundHalfEven(sf->GetValue())) : nullptr;
}

int PlayableCharactersContainer::GetSelectedCharacterIndex() const {
    ScriptableFloat* sf = selectedCharacterSF.Get();
    return sf ? Mathf::Truncate(sf->GetValue()) : 0;
}

void PlayableCharactersContainer::SetSelectedCharacterIndex(int index) {
    if (ScriptableFloat* sf = selectedCharacterSF.Get()) sf->Set(static_cast<float>(index), false);
}

// The comparison is by pointer, and the first match wins if a hero is listed twice. Null is turned
// away at the start because it would otherwise match an empty slot.
int PlayableCharactersContainer::GetCharacterIndex(const PlayableCharacter* character) const {
    if (!character) return -1;
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i].Get() == character) return static_cast<int>(i);
    return -1;
}

int PlayableCharactersContainer::RemainingLevelUps() const {
    int remaining = 0;
    for (const auto& h : characters) {
        PlayableCharacter* hero = h.Get();
        // An uncapped hero has no end to level toward: it adds nothing rather than a negative.
        if (!hero || !hero->IsUnlocked() || hero->LevelCap() == -1) continue;
        // A level above the cap adds 0: level 7 with a cap of 5 would otherwise take 2 away from
        // the other heroes' total.
        remaining += std::max(0, hero->LevelCap() - LevelOf(hero));
    }
    return remaining;
}

void PlayableCharactersContainer::CheckRemainingLevelUps() {
    if (ScriptableFloat* sf = remainingLevelUpsForUnlockedCharactersSF.Get())
        sf->Set(static_cast<float>(RemainingLevelUps()), false);
}

// One unlocked hero below its cap is enough to give 0. Locked heroes are passed over, so a roster
// with none unlocked gives 1.
void PlayableCharactersContainer::CheckUnlockedCharactersMaxLevel() {
    bool all = true;
    for (const auto& h : characters)
        if (PlayableCharacter* hero = h.Get(); hero && hero->IsUnlocked() && !hero->IsReachedMaxLevel()) all = false;
    if (ScriptableFloat* sf = allUnlockedCharactersReachedMaxLvlSF.Get()) sf->Set(all ? 1.0f : 0.0f, false);
}

// The two counts move by one instead of being recounted. That stays right because a hero raises
// OnUnlocked only when it goes from locked to unlocked.
void PlayableCharactersContainer::OnCharacterUnlocked(UpgradableItemData*) {
    if (ScriptableFloat* sf = lockedCharactersSF.Get()) sf->Deduct(1, false);
    if (ScriptableFloat* sf = unlockedCharactersSF.Get()) sf->Add(1, false);
    if (NorvoKit::Quests::EventTrigger* et = unlockCharacterET.Get()) et->TriggerEvent();
    CheckRemainingLevelUps();
    // A newly owned hero below its cap means not every owned hero is at its cap any more.
    CheckUnlockedCharactersMaxLevel();
}

void PlayableCharactersContainer::OnCharacterLeveledUp(UpgradableItemData* itemData) {
    // These totals are refreshed before the cast, so they are updated whatever kind of item raised
    // the event.
    CheckUnlockedCharactersMaxLevel();
    CheckRemainingLevelUps();
    auto* hero = dynamic_cast<PlayableCharacter*>(itemData);
    if (!hero) return;
    const int level = LevelOf(hero);
    // A hero without a remembered level is stored now and counts as having gained nothing, since
    // there is no earlier level to compare with.
    auto [it, fresh] = knownLevels_.try_emplace(hero->InstanceId(), level);
    const int gained = fresh ? 0 : level - it->second;
    // Stored before the events go out, so a further level-up set off by one of them is measured
    // from the new level and not counted twice.
    it->second = level;
    // One event goes out per level: a jump from 3 to 5 triggers two. If the level fell, the gain
    // is negative and the loop does not run.
    if (NorvoKit::Quests::EventTrigger* et = levelUpCharacterET.Get())
        for (int i = 0; i < gained; ++i) et->TriggerEvent();
}

// The totals are computed here once, while listening follows the component being enabled and
// disabled, so switching it off and on does not recompute them.
void PlayableCharactersManager::Awake() {
    if (PlayableCharactersContainer* roster = charactersContainer.Get()) roster->Initialize();
    else engine::Log::Error("PlayableCharactersManager has no hero roster", this);
}

void PlayableCharactersManager::OnEnable() {
    if (PlayableCharactersContainer* roster = charactersContainer.Get()) roster->Enable();
}

void PlayableCharactersManager::OnDisable() {
    if (PlayableCharactersContainer* roster = charactersContainer.Get()) roster->Disable();
}

void CharacterPropertiesCap::Start() {
    // try_emplace keeps an existing entry, which is why the first cap listed for a property wins.
    // Entries without a property are skipped.
    for (const PropertyCap& cap : propertyCaps)
        if (UpgradableItemPropertyData* property = cap.propertyData.Get())
            propertyCapDictionary.try_emplace(property->InstanceId(), cap.progressCapSF);
}

// Null means that no cap is listed for the property or that its number is absent. Before Start has
// filled the dictionary, every lookup gives null.
ScriptableFloat* CharacterPropertiesCap::GetPropertyCap(const UpgradableItemPropertyData* propertyData) const {
    if (!propertyData) return nullptr;
    auto it = propertyCapDictionary.find(propertyData->InstanceId());
    return it == propertyCapDictionary.end() ? nullptr : it->second.Get();
}

ENGINE_REGISTER(PlayableCharactersContainer) {
    using T = PlayableCharactersContainer;
    type.Name("PlayableCharactersContainer")
        .Base<engine::Asset>()
        .Field("characters", &T::characters, "the roster in its fixed order; the index is the hero's identity")
        .Field("unlockCharacterET", &T::unlockCharacterET, "quest event raised when a hero is unlocked")
        .Field("levelUpCharacterET", &T::levelUpCharacterET, "quest event raised once per hero level gained")
        .Field("selectedCharacterSF", &T::selectedCharacterSF, "index of the selected hero")
        .Field("unlockedCharactersSF", &T::unlockedCharactersSF, "number of unlocked heroes")
        .Field("lockedCharactersSF", &T::lockedCharactersSF, "number of locked heroes")
        .Field("maxCharactersSF", &T::maxCharactersSF, "roster size")
        .Field("allUnlockedCharactersReachedMaxLvlSF", &T::allUnlockedCharactersReachedMaxLvlSF,
               "1 when every unlocked hero is at its cap")
        .Field("remainingLevelUpsForUnlockedCharactersSF", &T::remainingLevelUpsForUnlockedCharactersSF,
               "level-ups left for the unlocked heroes")
        .Field("remainingHeroShardsSF", &T::remainingHeroShardsSF, "hero shards still needed to cap every hero")
        .Field("remainingHeroMedalsSF", &T::remainingHeroMedalsSF, "hero medals needed to buy the locked heroes")
        .Method("Initialize", &T::Initialize);
}

ENGINE_REGISTER(PlayableCharactersManager) {
    type.Name("PlayableCharactersManager")
        .Base<engine::Component>()
        .Field("charactersContainer", &PlayableCharactersManager::charactersContainer, "the hero roster");
}

ENGINE_REGISTER(PropertyCap) {
    type.Name("PropertyCap")
        .Field("progressCapSF", &PropertyCap::progressCapSF, "the saved number holding the cap")
        .Field("propertyData", &PropertyCap::propertyData, "the property it caps");
}

ENGINE_REGISTER(CharacterPropertiesCap) {
    type.Name("CharacterPropertiesCap")
        .Base<engine::Component>()
        .Field("propertyCaps", &CharacterPropertiesCap::propertyCaps, "stat-bar caps by property; the first entry wins");
}

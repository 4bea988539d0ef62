#pragma once
// PlayableCharactersContainer: the hero roster. It holds the heroes in their fixed order (a
// hero's index is its identity in saved data), remembers the selected one, and keeps summary
// counters in saved numbers that quests and the home screens read: heroes unlocked and locked,
// whether every unlocked hero is at its cap, and the level-ups, hero shards and hero medals still
// to go. PlayableCharactersManager brings the counters up to date when its scene starts and keeps
// them in step with unlocks and level-ups while it is enabled.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "combat/hero/PlayableCharacter.h"
#include "engine/core/Component.h"
#include "live/quests/EventTrigger.h"

class PlayableCharactersContainer : public engine::Asset {
public:
    std::vector<engine::Handle<PlayableCharacter>> characters;
    engine::Handle<NorvoKit::Quests::EventTrigger> unlockCharacterET;
    engine::Handle<NorvoKit::Quests::EventTrigger> levelUpCharacterET;
    engine::Handle<NorvoKit::ScriptableFloat> selectedCharacterSF;
    engine::Handle<NorvoKit::ScriptableFloat> unlockedCharactersSF;
    engine::Handle<NorvoKit::ScriptableFloat> lockedCharactersSF;
    engine::Handle<NorvoKit::ScriptableFloat> maxCharactersSF;
    engine::Handle<NorvoKit::ScriptableFloat> allUnlockedCharactersReachedMaxLvlSF;
    engine::Handle<NorvoKit::ScriptableFloat> remainingLevelUpsForUnlockedCharactersSF;
    engine::Handle<NorvoKit::ScriptableFloat> remainingHeroShardsSF;
    engine::Handle<NorvoKit::ScriptableFloat> remainingHeroMedalsSF;

    ~PlayableCharactersContainer() override;

    // Sets every summary counter from the heroes' saved numbers.
    void Initialize();
    // Starts following every hero's unlocks and level-ups.
    void Enable();
    void Disable();

    const std::vector<engine::Handle<PlayableCharacter>>& GetAllPlayableCharacters() const { return characters; }
    // The hero at that index; null outside the roster.
    PlayableCharacter* GetCharacter(int characterIndex) const;
    // The hero at the selected index taken to the nearest integer; null outside the roster.
    PlayableCharacter* GetSelectedCharacter() const;
    // The selected index, truncated toward zero (0 without a selection number).
    int GetSelectedCharacterIndex() const;
    void SetSelectedCharacterIndex(int index);
    // The hero's place in the roster; -1 when absent.
    int GetCharacterIndex(const PlayableCharacter* character) const;

    // Level-ups left over the unlocked heroes: their cap minus their level; a hero without a cap
    // has no level-ups to count.
    void CheckRemainingLevelUps();
    // 1 when no unlocked hero is below its cap.
    void CheckUnlockedCharactersMaxLevel();

    void OnCharacterUnlocked(UpgradableItemData* itemData);
    // Re-checks the counters and raises the level-up trigger once per level the hero gained
    // since last seen (an addition without a level-up raises nothing; one that jumps three
    // levels raises it three times).
    void OnCharacterLeveledUp(UpgradableItemData* itemData);

private:
    struct Listening {
        engine::Handle<PlayableCharacter> hero;
        engine::ListenerId unlocked = 0;
        engine::ListenerId leveled = 0;
    };
    int RemainingLevelUps() const;
    void RememberLevels();
    static int LevelOf(const PlayableCharacter* hero);
    std::vector<Listening> listening_;
    // Each hero's whole level when last seen, by instance id.
    std::unordered_map<int64_t, int> knownLevels_;
};

// Initialises the roster when its scene starts and follows unlocks and level-ups while enabled.
class PlayableCharactersManager : public engine::Component {
public:
    engine::Handle<PlayableCharactersContainer> charactersContainer;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// One stat-bar cap of the home screens: the saved number holding the cap and the property it caps.
struct PropertyCap {
    engine::Handle<NorvoKit::ScriptableFloat> progressCapSF;
    engine::Handle<UpgradableItemPropertyData> propertyData;
};

// Maps hero properties to the caps of their stat bars, for the home screens. Filled at the first
// frame; a property listed twice keeps its first cap.
class CharacterPropertiesCap : public engine::Component {
public:
    std::vector<PropertyCap> propertyCaps;
    std::unordered_map<int64_t, engine::Handle<NorvoKit::ScriptableFloat>> propertyCapDictionary;  // by the property asset's instance id

    void Start() override;
    // The cap registered for that property; null when it is not listed.
    NorvoKit::ScriptableFloat* GetPropertyCap(const UpgradableItemPropertyData* propertyData) const;
};

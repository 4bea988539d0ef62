#pragma once
// SecondaryWeaponData: one secondary weapon as an upgradable item (level, experience and the
// levelled properties "Damage", "Duration", "Cooldown" and "Size"), the player level from which
// its card is enabled, the card itself (an AwardUnlocker that stands for the weapon in level-up
// offers) and its home-screen model. A weapon is unlocked for the meta game once its card is
// unlocked or enabled, as saved by the card. A stat may come from an explicit saved number
// instead of the levelled property; the explicit number wins.
//
// SecondaryWeaponsContainer: the roster. It serves the weapons sorted by unlock level (weapons
// sharing a level keep their authored order), keeps saved counters about them (unlocked, locked,
// roster size, all at cap, level-ups and experience left) and raises the quest triggers on a
// weapon's unlock and level-up. SecondaryWeaponsManager sits in the process-lived global managers:
// it initialises the roster once and, on every load of the home scene, enables the cards of the
// locked weapons the player's level has reached.

#include <string>
#include <utility>
#include <vector>

#include "combat/hero/UpgradableItemData.h"
#include "engine/core/Component.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "live/quests/EventTrigger.h"
#include "rewards/awards/Award.h"

class SecondaryWeaponData : public UpgradableItemData {
public:
    static constexpr const char* kDamage = "Damage";
    static constexpr const char* kDuration = "Duration";
    static constexpr const char* kCooldown = "Cooldown";
    static constexpr const char* kSize = "Size";

    int unlockedAtLevel = 0;
    engine::Handle<AwardUnlocker> unlockedAward;
    engine::Handle<engine::Template> weaponSelectionGO;
    engine::Handle<NorvoKit::ScriptableFloat> baseDamageSF;
    engine::Handle<NorvoKit::ScriptableFloat> baseDurationSF;
    engine::Handle<NorvoKit::ScriptableFloat> baseCooldownSF;
    engine::Handle<NorvoKit::ScriptableFloat> baseSizeSF;

    // Each stat: its explicit number when set, else the levelled property of that name; null
    // when the weapon has neither.
    NorvoKit::ScriptableFloat* GetDamage() const { return Stat(baseDamageSF, kDamage); }
    NorvoKit::ScriptableFloat* GetDuration() const { return Stat(baseDurationSF, kDuration); }
    NorvoKit::ScriptableFloat* GetCoolDown() const { return Stat(baseCooldownSF, kCooldown); }
    NorvoKit::ScriptableFloat* GetSize() const { return Stat(baseSizeSF, kSize); }
    // The stat's value, 0 when the weapon has no such number.
    static float ValueOf(NorvoKit::ScriptableFloat* stat) { return stat ? stat->GetValue() : 0.0f; }

    int GetUnlockLevel() const { return unlockedAtLevel; }
    engine::Template* GetWeaponSelectionGO() const { return weaponSelectionGO.Get(); }
    AwardUnlocker* GetUnlockerAward() const { return unlockedAward.Get(); }
    // The card is unlocked or enabled (read from the preferences store at each call); false
    // without a card.
    bool IsUnlocked() const override;

private:
    NorvoKit::ScriptableFloat* Stat(const engine::Handle<NorvoKit::ScriptableFloat>& explicitSF,
                                    const char* property) const;
};

class SecondaryWeaponsContainer : public engine::Asset {
public:
    // A roster entry as the sort sees it: ordered by the weapon's unlock level, a missing weapon
    // after every present one.
    struct SortedSecondaryWeapon {
        engine::Handle<SecondaryWeaponData> Weapon;
        bool operator<(const SortedSecondaryWeapon& other) const;
    };

    engine::Handle<NorvoKit::ScriptableFloat> unlockedWeaponsSF;
    engine::Handle<NorvoKit::ScriptableFloat> lockedWeaponsSF;
    engine::Handle<NorvoKit::ScriptableFloat> maxWeaponsSF;
    engine::Handle<NorvoKit::ScriptableFloat> allUnlockedWeaponsReachedMaxLvlSF;
    engine::Handle<NorvoKit::ScriptableFloat> remainingLevelUpsForUnlockedWeaponsSF;
    engine::Handle<NorvoKit::ScriptableFloat> remainingScrapSF;
    engine::Handle<NorvoKit::Quests::EventTrigger> unlockWeaponET;
    engine::Handle<NorvoKit::Quests::EventTrigger> levelUpWeaponET;
    std::vector<engine::Handle<SecondaryWeaponData>> weapons;

    // Run time, for the life of the process.
    std::vector<SortedSecondaryWeapon> sortedWeaponsList;
    std::vector<engine::Handle<SecondaryWeaponData>> sortedWeaponsContainer;
    bool isInitialized = false;

    ~SecondaryWeaponsContainer() override;

    // Once per process: sorts the roster and brings every counter up to date.
    void Initialize();
    // Starts (stops) following each weapon's card enabling and level-ups; a second Enable adds
    // nothing.
    void Enable();
    void Disable();
    // Enables, in roster order, the card of every locked weapon whose unlock level the player's
    // level (truncated) has reached.
    void UnlockBasedOnLevel(NorvoKit::ScriptableFloat* playerLevelSF);

    int GetWeaponCount() const { return static_cast<int>(sortedWeaponsContainer.size()); }
    const std::vector<engine::Handle<SecondaryWeaponData>>& GetAllWeapons() const { return sortedWeaponsContainer; }
    // The weapon at that index of the sorted roster; null outside it.
    SecondaryWeaponData* GetWeapon(int weaponIndex) const;
    // Its index in the sorted roster; -1 when absent.
    int GetWeaponIndex(const SecondaryWeaponData* weapon) const;

    // Level-ups left to the caps of the unlocked weapons (a weapon without a cap adds a negative
    // amount, as its cap is -1).
    void CheckRemainingLevelUps();
    // 1 when no unlocked weapon is below its cap, else 0.
    void CheckUnlockedWeaponsMaxLevel();

    void OnWeaponEnabled(Award* award);
    void OnWeaponLeveledUp(UpgradableItemData* itemData);

    bool IsListening() const { return !listeners_.empty(); }

private:
    struct Listening {
        engine::Handle<AwardUnlocker> card;
        engine::ListenerId enabled = 0;
        engine::Handle<SecondaryWeaponData> weapon;
        engine::ListenerId leveled = 0;
    };
    std::vector<Listening> listeners_;
};

class SecondaryWeaponsManager : public engine::Component {
public:
    // The home scene's build index.
    static constexpr int kHomeBuildIndex = 1;

    engine::Handle<SecondaryWeaponsContainer> secondaryWeaponsContainer;
    engine::Handle<NorvoKit::ScriptableFloat> playerLevelSF;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnSceneLoaded(engine::Scene scene);

private:
    engine::ListenerId sceneListener_ = 0;
};

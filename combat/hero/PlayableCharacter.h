#pragma once
// PlayableCharacter: one hero of the roster, an upgradable item with what a hero needs besides:
// its model rig (built into the level's player object), its animation set, intro and selection
// models, prices in hero medals and gems, the unlocked flag, its primary weapon templates and
// weapon pickups, and its hit and death sounds. Its levelled numbers are the properties
// "Damage", "Movement Speed" and "Health".

#include <string>
#include <vector>

#include "combat/hero/UpgradableItemData.h"
#include "engine/anim/AnimatorAssets.h"
#include "engine/anim/TimelinePlayer.h"
#include "engine/data/Resources.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/FloatChange.h"
#include "rewards/loot/LootData.h"


class PlayableCharacter : public UpgradableItemData {
public:
    static constexpr const char* kDamage = "Damage";
    static constexpr const char* kMovementSpeed = "Movement Speed";
    static constexpr const char* kHealth = "Health";

    engine::Handle<engine::Template> playableRig;
    engine::Handle<engine::Template> introGO;
    engine::Handle<engine::Template> characterSelectionGO;
    std::string avatar;  // the rig name the animator maps the model to
    engine::Handle<engine::RuntimeAnimatorController> runtimeAnimatorController;
    engine::Handle<engine::TimelineData> introTimeline;
    engine::Handle<NorvoKit::ScriptableFloat> unlockedSF;  // 1 unlocked, 0 locked
    FloatChange heroMedalsPrice;
    FloatChange gemsPrice;
    std::vector<engine::Handle<engine::Template>> weaponTemplates;
    std::vector<engine::Handle<LootData>> weaponsLoot;
    std::vector<NorvoKit::SFXClip> hitSFX;
    NorvoKit::SFXClip deathSFX;

    // The unlocked number, taken to the nearest integer, is above 0.
    bool IsUnlocked() const override;
    // Sets the unlocked number to 1 or 0. OnUnlocked is raised when a locked hero becomes
    // unlocked, and only then: unlocking an owned hero again changes nothing, so the roster's
    // counters never count one hero twice.
    void SetUnlockedState(bool unlocked);
    void Unlock() { SetUnlockedState(true); }

    NorvoKit::ScriptableFloat* GetDamage() const { return GetUpgradableProperty(kDamage); }
    NorvoKit::ScriptableFloat* GetMovementSpeed() const { return GetUpgradableProperty(kMovementSpeed); }
    NorvoKit::ScriptableFloat* GetHealth() const { return GetUpgradableProperty(kHealth); }
    // The item's name; empty without item data.
    std::string GetName() const;
    // The item's icon (sprite name); empty without item data.
    std::string GetPortrait() const;
    // One of hitSFX drawn from the game's random source; null when there is none.
    const NorvoKit::SFXClip* GetRandomHitSFX() const;
    // The weapon pickup at that index; null with an error outside the list.
    LootData* GetWeaponLoot(int index) const;

    const NorvoKit::SFXClip& GetDeathSFX() const { return deathSFX; }
    const std::vector<engine::Handle<engine::Template>>& GetWeaponTemplates() const { return weaponTemplates; }
    engine::Template* GetPlayableRig() const { return playableRig.Get(); }
    engine::Template* GetIntroGO() const { return introGO.Get(); }
    engine::TimelineData* GetIntroTimeLine() const { return introTimeline.Get(); }
    engine::Template* GetCharacterSelectionGO() const { return characterSelectionGO.Get(); }
    const std::string& GetAvatar() const { return avatar; }
    engine::RuntimeAnimatorController* GetRuntimeAnimatorController() const { return runtimeAnimatorController.Get(); }
    const FloatChange& GetHeroMedalsPrice() const { return heroMedalsPrice; }
    const FloatChange& GetGemsPrice() const { return gemsPrice; }
    NorvoKit::ScriptableFloat* GetUnlockedSF() const { return unlockedSF.Get(); }
};

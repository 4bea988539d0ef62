/*
 * Answers questions about one hero from its designer data and its unlocked number. The unlocked
 * state lives only in that number: IsUnlocked reads it, and SetUnlockedState writes it and
 * announces the change from locked to unlocked. The lookups return null or an empty string when
 * the data is absent.
 */
#include "combat/hero/PlayableCharacter.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"

bool PlayableCharacter::IsUnlocked() const {
    NorvoKit::ScriptableFloat* sf = unlockedSF.Get();
    // A hero without the number counts as locked. Halves go to the even neighbour, so 0.5 becomes
    // 0 and is locked, while 0.6 becomes 1 and is unlocked.
    return sf && engine::Mathf::RoundHalfEven(sf->GetValue()) > 0;
}

void PlayableCharacter::SetUnlockedState(bool unlocked) {
    NorvoKit::ScriptableFloat* sf = unlockedSF.Get();
    if (!sf) {
        engine::Log::Error(Describe() + ": the hero has no unlocked number; its state is not changed", this);
        return;
    }
    // Read before the write, because IsUnlocked looks at the same number that Set changes; read
    // afterwards it would already be true and OnUnlocked would never be raised.
    const bool wasUnlocked = IsUnlocked();
    sf->Set(unlocked ? 1.0f : 0.0f, false);
    if (unlocked && !wasUnlocked) OnUnlocked.Invoke(this);
}

std::string PlayableCharacter::GetName() const {
    ItemData* data = GetItemData();
    return data ? data->GetItemName() : std::string();
}

std::string PlayableCharacter::GetPortrait() const {
    ItemData* data = GetItemData();
    return data ? data->GetItemIcon() : std::string();
}

const NorvoKit::SFXClip* PlayableCharacter::GetRandomHitSFX() const {
    if (hitSFX.empty()) return nullptr;
    // The upper bound is the list's size, so the index relies on Range leaving that bound out. The
    // returned pointer points into hitSFX and is good only until that list is changed.
    return &hitSFX[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(hitSFX.size())))];
}

// With 3 pickups, indices 0 to 2 are accepted, and -1 or 3 logs the error. An empty slot inside
// the list gives null without one.
LootData* PlayableCharacter::GetWeaponLoot(int index) const {
    if (index < 0 || index >= static_cast<int>(weaponsLoot.size())) {
        engine::Log::Error(Describe() + ": no weapon pickup at index " + std::to_string(index), this);
        return nullptr;
    }
    return weaponsLoot[static_cast<size_t>(index)].Get();
}

ENGINE_REGISTER(PlayableCharacter) {
    using T = PlayableCharacter;
    type.Name("PlayableCharacter")
        .Base<UpgradableItemData>()
        .Field("playableRig", &T::playableRig, "the hero's model and rig, built into the player object")
        .Field("introGO", &T::introGO, "the intro scene shown when the hero is newly unlocked")
        .Field("characterSelectionGO", &T::characterSelectionGO, "the hero as the selection screen shows it")
        .Field("avatar", &T::avatar, "the rig's avatar name")
        .Field("runtimeAnimatorController", &T::runtimeAnimatorController, "the hero's animation set")
        .Field("introTimeline", &T::introTimeline, "the intro cut-scene; its duration is how long the intro shows")
        .Field("unlockedSF", &T::unlockedSF, "1 when the hero is unlocked, 0 when locked")
        .Field("heroMedalsPrice", &T::heroMedalsPrice, "price in hero medals")
        .Field("gemsPrice", &T::gemsPrice, "price in gems")
        .Field("weaponTemplates", &T::weaponTemplates, "the hero's primary weapons, by index")
        .Field("weaponsLoot", &T::weaponsLoot, "the weapon pickups levels drop for this hero")
        .Field("hitSFX", &T::hitSFX, "hit sounds, one drawn per hit")
        .Field("deathSFX", &T::deathSFX, "death sound")
        .Method("Unlock", &T::Unlock);
}

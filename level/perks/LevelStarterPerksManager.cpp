/*
 * Decides at scene start whether an offer is made and draws its cards. Awake reads the used flag
 * and prepares the cards, Start checks the unlock and then picks, and a listener reads the result
 * through GetPickedPerks. The used and unlocked flags are kept in PlayerPrefs with a copy in
 * memory, and the methods that change them write both.
 */
#include "level/perks/LevelStarterPerksManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/QHelper.h"

int LevelStarterPerksManager::SelectedHeroIndex() const {
    NorvoKit::ScriptableFloat* hero = currPlayableCharacterSF.Get();
    return hero ? engine::Mathf::Truncate(hero->GetValue()) : 0;
}

void LevelStarterPerksManager::Awake() {
    // Left at 0, the limit would stop the last loop of PickPerks before its first card, and no
    // offer would appear.
    if (maxPerksToPick < 1) {
        engine::Log::Error("LevelStarterPerksManager: maxPerksToPick is " + std::to_string(maxPerksToPick) +
                               "; an offer shows at least one card, so 1 is used",
                           this);
        maxPerksToPick = 1;
    }
    isUsed = engine::PlayerPrefs::GetInt(kUsedKey, 0) == 1;
    // A used offer needs no cards, so none are initialised; Start returns on the same flag.
    if (isUsed) return;
    const PerksContainer* container = perks.Get();
    if (!container) return;
    const int hero = SelectedHeroIndex();
    for (const PerksContainer::PerkData& perk : container->GetPerksData())
        if (Award* award = perk.GetAward(); award && perk.Matches(hero)) award->Init(nullptr);
}

void LevelStarterPerksManager::Start() {
    if (isUsed) return;
    isUnlocked = engine::PlayerPrefs::GetInt(kUnlockedKey, 0) == 1;
    if (!isUnlocked) {
        NorvoKit::ScriptableFloat* exp = expSF.Get();
        // With 100 required, 99.5 stays locked and 100 passes. A stored unlock skips this test, so
        // experience that drops later does not lock the feature again.
        if (!exp || exp->GetValue() < static_cast<float>(minRequiredExpToUnlock)) return;
    }
    Unlock();
    PickPerks();
}

void LevelStarterPerksManager::PickPerks() {
    availablePerks.clear();
    pickedPerks.clear();
    if (const PerksContainer* container = perks.Get()) {
        const int hero = SelectedHeroIndex();
        for (const PerksContainer::PerkData& perk : container->GetPerksData())
            if (Award* award = perk.GetAward(); award && perk.Matches(hero)) availablePerks.push_back(award);
    }
    // Shuffling has to come before the priority pass, or it would undo that order. From A, B*, C,
    // D* (* is high priority) the pass gives B*, A, C, D* and then D*, B*, A, C.
    NorvoKit::QHelper::ShuffleList(availablePerks);
    // Each high-priority card met moves to the front, so the last one met leads.
    for (size_t i = 0; i < availablePerks.size(); ++i)
        if (availablePerks[i]->HasHighPriority()) std::rotate(availablePerks.begin(), availablePerks.begin() + i, availablePerks.begin() + i + 1);
    // Disabled cards take no place: with a limit of 2 and D disabled, that order yields B and A.
    for (Award* award : availablePerks) {
        if (static_cast<int>(pickedPerks.size()) >= maxPerksToPick) break;
        if (award->IsEnabled()) pickedPerks.push_back(award);
    }
    if (!pickedPerks.empty()) OnPerksPicked.Invoke();
}

void LevelStarterPerksManager::Unlock() {
    isUnlocked = true;
    engine::PlayerPrefs::SetInt(kUnlockedKey, 1);
}

void LevelStarterPerksManager::MarkAsUsed() {
    isUsed = true;
    engine::PlayerPrefs::SetInt(kUsedKey, 1);
}

// The unlock flag is left alone, so the next run's offer needs no experience test.
void LevelStarterPerksManager::OnDataReset() {
    isUsed = false;
    engine::PlayerPrefs::SetInt(kUsedKey, 0);
}

ENGINE_REGISTER(LevelStarterPerksManager) {
    using M = LevelStarterPerksManager;
    type.Name("LevelStarterPerksManager")
        .Base<ResettableComponent>()
        .Field("currPlayableCharacterSF", &M::currPlayableCharacterSF, "index of the selected hero")
        .Field("perks", &M::perks, "the perks that may be offered")
        .Field("expSF", &M::expSF, "the player's experience")
        .Field("minRequiredExpToUnlock", &M::minRequiredExpToUnlock, "experience needed before the first offer")
        .Field("maxPerksToPick", &M::maxPerksToPick, "cards per offer, at least 1 (no more than the window's slots)")
        .Event("OnPerksPicked", &M::OnPerksPicked)
        .Method("PickPerks", &M::PickPerks)
        .Method("Unlock", &M::Unlock)
        .Method("MarkAsUsed", &M::MarkAsUsed);
}

#pragma once
// LevelStarterPerksManager: whether this level start offers perks, and which. Once the player's
// experience has reached minRequiredExpToUnlock the feature is unlocked for good
// ("Lvl_Starter_berks_Unlocked"); from then on every run opens with an offer of up to
// maxPerksToPick enabled cards that match the selected hero, high-priority cards first. The offer
// comes once per run: "Level_Perks_Used" remembers it was used, so a level reloaded in the middle
// of a run offers nothing, and the run's data reset clears it. The window itself is the
// LevelStarterBerksSelector on the same object, which listens to OnPerksPicked.

#include <vector>

#include "engine/core/Event.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"
#include "level/perks/PerksContainer.h"

class LevelStarterPerksManager : public ResettableComponent {
public:
    static constexpr const char* kUsedKey = "Level_Perks_Used";
    static constexpr const char* kUnlockedKey = "Lvl_Starter_berks_Unlocked";

    engine::Handle<NorvoKit::ScriptableFloat> currPlayableCharacterSF;
    engine::Handle<PerksContainer> perks;
    engine::Handle<NorvoKit::ScriptableFloat> expSF;
    int minRequiredExpToUnlock = 0;
    int maxPerksToPick = 0;

    // Raised when an offer picked at least one card.
    engine::Event<> OnPerksPicked;

    bool isUsed = false;
    std::vector<Award*> availablePerks;  // cards are assets: they outlive the scene
    std::vector<Award*> pickedPerks;
    bool isUnlocked = false;

    void Awake() override;
    void Start() override;

    // Fills pickedPerks: the matching cards shuffled, high priority to the front, then the first
    // maxPerksToPick enabled ones; raises OnPerksPicked when any.
    void PickPerks();
    // Unlocks the feature for good.
    void Unlock();
    // The offer of this run is used (taken or skipped).
    void MarkAsUsed();
    const std::vector<Award*>& GetPickedPerks() const { return pickedPerks; }
    // The run is over: the next level start may offer again.
    void OnDataReset() override;

    // The selected hero's roster index (the saved number truncated).
    int SelectedHeroIndex() const;
};

#pragma once
// PerksContainer: the list of perks a level may offer at its start. Each perk is an upgrade card
// (an Award) and the hero it belongs to (-1 for every hero). Resetting the container resets the
// saved state (charges, unlocking) of every listed card, so a perk taken in one run can be offered
// again in the next.

#include <vector>

#include "kit/core/ResettableAsset.h"
#include "rewards/awards/Award.h"

class PerksContainer : public NorvoKit::ResettableAsset {
public:
    struct PerkData {
        engine::Handle<Award> award;
        int targetCharacterIndex = -1;  // -1: every playable hero

        Award* GetAward() const { return award.Get(); }
        int GetTargetCharacterIndex() const { return targetCharacterIndex; }
        // Whether the perk belongs to the hero of that roster index.
        bool Matches(int heroIndex) const { return targetCharacterIndex == -1 || targetCharacterIndex == heroIndex; }
    };

    std::vector<PerkData> perks;

    const std::vector<PerkData>& GetPerksData() const { return perks; }
    // Every listed card resets its own saved data.
    void OnDataReset() override;
};

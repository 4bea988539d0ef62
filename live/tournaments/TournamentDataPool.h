#pragma once
// The tournament pool and one tournament built from it.
//
// A tournament is a race to a kill target within a time limit against generated opponents, with
// prizes for the top placements. The designer authors how it grows with the player's tournament
// difficulty level once, in the pool (a component the tournament handler references): equations
// of the level for the kill target, for the duration in hours and for every prize of every
// placement, plus the icon of each prize currency. TournamentData is one tournament with fixed
// numbers at one level.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "kit/core/Equation.h"
#include "kit/core/ScriptableFloat.h"

class TournamentDataPool : public engine::Component {
public:
    // The icon of one prize currency: the inline icon text prize lines show and its sprite.
    struct PrizeIcons {
        std::string Icon;
        std::string IconSprite;
        engine::Handle<NorvoKit::ScriptableFloat> scriptableFloat;
    };
    // One prize: the saved number that receives it and its amount as a function of the level.
    struct PrizeData {
        engine::Handle<NorvoKit::ScriptableFloat> Target;
        ::Equation Equation;
    };
    // The prizes of one placement.
    struct PrizeList {
        std::vector<PrizeData> Prizes;
    };

    std::vector<PrizeIcons> Icons;
    ::Equation KillCount;
    ::Equation DurationInHours;
    // Element 0 for the 1st place, 1 for the 2nd...; placements beyond the list win nothing.
    std::vector<PrizeList> PlacementPrizes;
    // Icon text by prize currency, built when the pool is enabled.
    std::map<const NorvoKit::ScriptableFloat*, std::string> sfIconLookup;

    // Builds the icon lookup; a second entry for one currency is skipped with an error.
    void OnEnable() override;

    // The icon text of that currency; empty, with an error, when it has no entry.
    std::string GetIconRef(const NorvoKit::ScriptableFloat* sf) const;
    // The sprite of the first icon entry of that currency; empty when none.
    std::string GetIcon(const NorvoKit::ScriptableFloat* sf) const;
};

// One tournament: its kill target, its duration and the prize lists per placement.
class TournamentData {
public:
    class Prize {
    public:
        std::string IconRef;
        std::string IconSprite;
        engine::Handle<NorvoKit::ScriptableFloat> Target;
        float Value = 0;

        Prize() = default;
        Prize(std::string icon, std::string sprite, NorvoKit::ScriptableFloat* targetSF, float val);
        // Adds the value to the target hidden, then flies it to the target's bar.
        void Reward() const;
    };

    int targetKills = 0;
    float duration = 0;  // seconds
    std::vector<std::vector<Prize>> prizes;

    TournamentData() = default;
    // The tournament of `pool` at difficulty level `lvl`.
    TournamentData(const TournamentDataPool& pool, int lvl);

    int GetTargetKills() const { return targetKills; }
    float GetDuration() const { return duration; }
    const std::vector<std::vector<Prize>>& GetPrizes() const { return prizes; }
    // The prizes of placement `rank` (1 = first); null below 1 or beyond the lists.
    const std::vector<Prize>* GetPrizesForRank(int rank) const;
    // Grants every prize of that placement in list order; nothing outside the lists.
    void RewardPrizesForRank(int rank) const;
};

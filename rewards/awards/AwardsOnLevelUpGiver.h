#pragma once
// AwardsOnLevelUpGiver: turns the run's level-ups into card offers. Each rise of the in-level
// level number asks the awards manager for an offer; levels gained at once, or while the menu is
// open, wait in levelsQueue and each close of the menu opens the next. After each close the hero
// is briefly immune (only while enemies are alive) so the game does not resume into a hit.

#include "engine/core/Component.h"
#include "kit/core/ScriptableFloat.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/awards/AwardsSelector.h"

class AwardsOnLevelUpGiver : public engine::Component {
public:
    static constexpr const char* kImmunityId = "levelUpAward";

    engine::Handle<AwardsManager> awardsManager;
    engine::Handle<AwardsSelector> selector;
    engine::Handle<NorvoKit::ScriptableFloat> level;
    int awardsCount = 4;
    float immunityDuration = 1.5f;
    int levelsQueue = 0;

    void OnEnable() override;
    void OnDisable() override;

    // Bound to the level number's add event: `addition` levels gained at once.
    void DisplayAwards(int addition);
    void OnAwardsShown() {}
    void OnAwardsHidden();
    int GetLevelsQueue() const { return levelsQueue; }

private:
    engine::ListenerId levelListener_ = 0, shownListener_ = 0, hiddenListener_ = 0;
};

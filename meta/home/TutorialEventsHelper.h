#pragma once
// TutorialEventsHelper: on each home visit, decides whether one guided tutorial starts now, in a
// fixed priority: buying the second hero, upgrading the first secondary weapon, the pets, then
// unlocking the second arena. It only checks each tutorial's precondition and fires its trigger
// event (the scene wires it to the tutorial's cycle); at most one tutorial starts per visit, and
// any cycle that runs during the visit, however it started, ends the checking. The checks wait
// for the daily reward screen to close when it is up at entry. A tutorial step can give scrap
// through AddScrap.

#include <string>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tutorial/TutorialCycle.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "secondary/framework/SecondaryWeaponData.h"

class HomeScreen;

class TutorialEventsHelper : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> playerLvl;  // kept for designers; not read
    engine::Handle<NorvoKit::ScriptableFloat> scrap;
    engine::Handle<QCasualGameKit::TutorialCycle> heroesCycle;
    engine::Handle<engine::UIElementGroup> heroesUIEG;  // not read
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    std::string heroesLevelEndCycleId;
    engine::Event<> heroesTutorialTrigger;
    engine::Handle<QCasualGameKit::TutorialCycle> weaponsCycle;
    engine::Handle<engine::UIElementGroup> weaponsUIEG;  // not read
    engine::Handle<NorvoKit::ChainCell> secWeaponsTab;
    engine::Handle<SecondaryWeaponsContainer> weaponsContainer;
    std::string weaponsLevelEndCycleId;
    engine::Event<> weaponsTutorialTrigger;
    engine::Handle<QCasualGameKit::TutorialCycle> petsCycle;
    engine::Handle<engine::UIElementGroup> petsUIEG;  // not read
    engine::Handle<NorvoKit::ChainCell> petsTab;
    std::string petsLevelEndCycleId;
    engine::Event<> petsTutorialTrigger;
    engine::Handle<QCasualGameKit::TutorialCycle> arenasCycle;
    engine::Handle<HomeScreen> homeScreen;
    engine::Event<> arenasTutorialTrigger;
    // The daily reward screen (the daily rewarder's, found at the first frame when unset): while
    // it is up at entry, the checks wait for it to close.
    engine::Handle<engine::UIElementGroup> dailyRewarderUIEG;

    // Run-time state: a tutorial has started during this visit.
    bool tutorialTriggered = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void CheckByPriority();
    void CheckSecondHeroUnlockableTrigger();
    void CheckSecWeaponsUnlocked();
    void CheckPetsUnlocked();
    void CheckArenasUnlocked();
    // Adds scrap (shown) and flies it to the scrap bar.
    void AddScrap(float amount);

private:
    // True when the check may run: its cycle is set and not completed, and no tutorial ran yet.
    bool MayCheck(const engine::Handle<QCasualGameKit::TutorialCycle>& cycle) const;
    void Trigger(engine::Event<>& trigger, const std::string& levelEndCycleId);
    void OnAnyCycleExecuted() { tutorialTriggered = true; }
    void OnDailyRewardsHidden();

    struct Heard {
        engine::Handle<QCasualGameKit::TutorialCycle> cycle;
        engine::ListenerId id = 0;
    };
    Heard heard_[4];
    engine::ListenerId dailyHiddenListener_ = 0;
};

/*
 * Joins four tutorial cycles through one shared flag, tutorialTriggered, which MayCheck reads and
 * which a fired trigger, a cycle's OnExecuted event or a half-done saved step sets. Awake
 * subscribes to the cycles, then Start looks at the saved steps and either runs the checks or
 * leaves them waiting on the daily reward panel's hidden event. A check whose condition fails
 * leaves the flag alone, so the turn passes to the next one. The flag is not cleared here, so it
 * holds for the component's lifetime.
 */
#include "meta/home/TutorialEventsHelper.h"

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "live/daily/DailyRewarder.h"
#include "meta/home/HomeScreen.h"
#include "meta/presentation/ConsumableAnimationHandler.h"

// Each listener id is stored beside the cycle it was added to, so OnDestroy removes it from that
// same cycle even if the public field has been changed since. An unset cycle leaves its entry
// empty.
void TutorialEventsHelper::Awake() {
    const engine::Handle<QCasualGameKit::TutorialCycle>* cycles[] = {&heroesCycle, &weaponsCycle, &petsCycle, &arenasCycle};
    for (int i = 0; i < 4; ++i)
        if (QCasualGameKit::TutorialCycle* cycle = cycles[i]->Get())
            heard_[i] = {*cycles[i], cycle->OnExecuted.AddListener(this, &TutorialEventsHelper::OnAnyCycleExecuted)};
}

void TutorialEventsHelper::OnDestroy() {
    for (Heard& h : heard_)
        if (QCasualGameKit::TutorialCycle* cycle = h.cycle.Get()) cycle->OnExecuted.RemoveListener(h.id);
    // The panel can outlive this component, so a wait still pending must not stay subscribed to
    // it.
    if (engine::UIElementGroup* daily = dailyRewarderUIEG.Get()) daily->OnHidden.RemoveListener(dailyHiddenListener_);
}

// The saved steps are read before any check, and also when the panel is up, so a resuming tutorial
// already blocks the checks whenever they run. A saved step of a completed cycle does not count.
void TutorialEventsHelper::Start() {
    // A tutorial left half done on an earlier visit resumes by itself at its saved step (its
    // cycle may start after this component): it is this visit's tutorial.
    for (const Heard& h : heard_)
        if (const QCasualGameKit::TutorialCycle* cycle = h.cycle.Get())
            if (!cycle->IsCompleted() && engine::PlayerPrefs::HasKey(cycle->StepKey())) tutorialTriggered = true;
    // The daily reward screen lives with the process-lived daily rewarder.
    if (!dailyRewarderUIEG)
        if (DailyRewarder* rewarder = DailyRewarder::Instance.Get()) dailyRewarderUIEG = rewarder->GetUIEG();
    engine::UIElementGroup* daily = dailyRewarderUIEG.Get();
    if (daily && daily->IsVisible()) {
        dailyHiddenListener_ = daily->OnHidden.AddListener(this, &TutorialEventsHelper::OnDailyRewardsHidden);
        return;
    }
    CheckByPriority();
}

// Unsubscribes first, so that closing the panel again later in the visit does not repeat the
// checks. If a cycle ran during the wait, the flag is set and all four checks skip.
void TutorialEventsHelper::OnDailyRewardsHidden() {
    if (engine::UIElementGroup* daily = dailyRewarderUIEG.Get()) daily->OnHidden.RemoveListener(dailyHiddenListener_);
    dailyHiddenListener_ = 0;
    CheckByPriority();
}

// The call order is the priority. If the second hero is affordable and the pets tab is open, the
// hero check sets the flag and the pets check then stops at MayCheck; with the hero cycle
// completed, the turn goes on down the list.
void TutorialEventsHelper::CheckByPriority() {
    CheckSecondHeroUnlockableTrigger();
    CheckSecWeaponsUnlocked();
    CheckPetsUnlocked();
    CheckArenasUnlocked();
}

bool TutorialEventsHelper::MayCheck(const engine::Handle<QCasualGameKit::TutorialCycle>& cycle) const {
    // A cycle not placed (yet) has nothing to start: its check skips.
    const QCasualGameKit::TutorialCycle* c = cycle.Get();
    return c && !tutorialTriggered && !c->IsCompleted();
}

// The flag is set before the event fires, so a listener that runs the checks again from inside it
// cannot start a second tutorial.
void TutorialEventsHelper::Trigger(engine::Event<>& trigger, const std::string& levelEndCycleId) {
    tutorialTriggered = true;
    trigger.Invoke();
    // The same tutorial is not offered again at the end of a level.
    if (!levelEndCycleId.empty()) engine::PlayerPrefs::SetInt(levelEndCycleId + "_completed", 1);
}

void TutorialEventsHelper::CheckSecondHeroUnlockableTrigger() {
    if (!MayCheck(heroesCycle)) return;
    const PlayableCharactersContainer* roster = charactersContainer.Get();
    // Characters are counted from zero, so 1 is the second hero. An already unlocked one leaves
    // nothing to teach.
    const PlayableCharacter* second = roster ? roster->GetCharacter(1) : nullptr;
    if (second && !second->IsUnlocked() && second->GetHeroMedalsPrice().IsAffordable())
        Trigger(heroesTutorialTrigger, heroesLevelEndCycleId);
}

void TutorialEventsHelper::CheckSecWeaponsUnlocked() {
    if (!MayCheck(weaponsCycle)) return;
    const SecondaryWeaponsContainer* roster = weaponsContainer.Get();
    const SecondaryWeaponData* first = roster ? roster->GetWeapon(0) : nullptr;
    NorvoKit::ScriptableFloat* level = first ? first->EvolutionLevelSF() : nullptr;
    // The level is held as a float and rounded before the test: 1.2 counts as 1 and goes on, 2
    // means the weapon was already upgraded and ends the check.
    if (!level || engine::Mathf::RoundToInt(level->GetValue()) > 1) return;
    const NorvoKit::ChainCell* tab = secWeaponsTab.Get();
    if (tab && !tab->IsLocked()) Trigger(weaponsTutorialTrigger, weaponsLevelEndCycleId);
}

void TutorialEventsHelper::CheckPetsUnlocked() {
    if (!MayCheck(petsCycle)) return;
    const NorvoKit::ChainCell* tab = petsTab.Get();
    if (tab && !tab->IsLocked()) Trigger(petsTutorialTrigger, petsLevelEndCycleId);
}

void TutorialEventsHelper::CheckArenasUnlocked() {
    if (!MayCheck(arenasCycle)) return;
    const HomeScreen* home = homeScreen.Get();
    // The empty id passed here means no end-of-level tutorial is marked as completed.
    if (home && home->IsLevelRequirementFulfilled(2)) Trigger(arenasTutorialTrigger, {});
}

// The amount is credited before the flight starts, so the scrap counts even when there is no
// animation handler.
void TutorialEventsHelper::AddScrap(float amount) {
    NorvoKit::ScriptableFloat* currency = scrap.Get();
    if (!currency) return;
    currency->Add(amount, false);
    if (ConsumableAnimationHandler* flights = ConsumableAnimationHandler::Instance.Get()) flights->Play(currency, amount);
}

ENGINE_REGISTER(TutorialEventsHelper) {
    using T = TutorialEventsHelper;
    type.Name("TutorialEventsHelper")
        .Base<engine::Component>()
        .Field("playerLvl", &T::playerLvl, "not read")
        .Field("scrap", &T::scrap, "the scrap currency AddScrap gives")
        .Field("heroesCycle", &T::heroesCycle, "the hero tutorial")
        .Field("heroesUIEG", &T::heroesUIEG, "not read")
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("heroesLevelEndCycleId", &T::heroesLevelEndCycleId, "the end-of-level hero tutorial this one replaces")
        .Event("heroesTutorialTrigger", &T::heroesTutorialTrigger)
        .Field("weaponsCycle", &T::weaponsCycle, "the secondary-weapon tutorial")
        .Field("weaponsUIEG", &T::weaponsUIEG, "not read")
        .Field("secWeaponsTab", &T::secWeaponsTab, "the secondary-weapon cell of the navigation bar")
        .Field("weaponsContainer", &T::weaponsContainer, "the secondary-weapon roster")
        .Field("weaponsLevelEndCycleId", &T::weaponsLevelEndCycleId, "the end-of-level weapon tutorial this one replaces")
        .Event("weaponsTutorialTrigger", &T::weaponsTutorialTrigger)
        .Field("petsCycle", &T::petsCycle, "the pet tutorial")
        .Field("petsUIEG", &T::petsUIEG, "not read")
        .Field("petsTab", &T::petsTab, "the pet cell of the navigation bar")
        .Field("petsLevelEndCycleId", &T::petsLevelEndCycleId, "the end-of-level pet tutorial this one replaces")
        .Event("petsTutorialTrigger", &T::petsTutorialTrigger)
        .Field("arenasCycle", &T::arenasCycle, "the arena tutorial")
        .Field("homeScreen", &T::homeScreen, "the arena selector")
        .Event("arenasTutorialTrigger", &T::arenasTutorialTrigger)
        .Field("dailyRewarderUIEG", &T::dailyRewarderUIEG, "the daily reward screen; the checks wait while it is up")
        .Method("CheckByPriority", &T::CheckByPriority)
        .Method("AddScrap", &T::AddScrap);
}

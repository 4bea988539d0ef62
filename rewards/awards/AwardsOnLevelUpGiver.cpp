/*
 * Pays out one card offer for each level gained, with levelsQueue as the only memory between
 * offers. An addition reported while the menu is closed draws at once and queues the rest; one
 * reported while it is open is queued whole. The menu's OnHide then drives the queue, one level
 * per close, until it reaches zero. Listener ids double as bound flags, so OnEnable never binds
 * twice.
 */
#include "rewards/awards/AwardsOnLevelUpGiver.h"

#include "engine/data/Registry.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"

void AwardsOnLevelUpGiver::OnEnable() {
    if (NorvoKit::ScriptableFloat* number = level.Get(); number && !levelListener_)
        levelListener_ = number->OnAdd.AddListener(this, &AwardsOnLevelUpGiver::DisplayAwards);
    if (AwardsSelector* menu = selector.Get()) {
        if (!shownListener_) shownListener_ = menu->OnShow.AddListener(this, &AwardsOnLevelUpGiver::OnAwardsShown);
        if (!hiddenListener_) hiddenListener_ = menu->OnHide.AddListener(this, &AwardsOnLevelUpGiver::OnAwardsHidden);
    }
}

void AwardsOnLevelUpGiver::OnDisable() {
    if (NorvoKit::ScriptableFloat* number = level.Get(); number && levelListener_) number->OnAdd.RemoveListener(levelListener_);
    if (AwardsSelector* menu = selector.Get()) {
        if (shownListener_) menu->OnShow.RemoveListener(shownListener_);
        if (hiddenListener_) menu->OnHide.RemoveListener(hiddenListener_);
    }
    // Zeroed ids let the next OnEnable bind again.
    levelListener_ = shownListener_ = hiddenListener_ = 0;
}

void AwardsOnLevelUpGiver::DisplayAwards(int addition) {
    // The level is held only as a run ends (won, lost, quit, the timed completion): the loot the
    // level's end gathers may still level the run up, but a card picked then would never play.
    if (LevelManager::Instance.Get() && LevelManager::IsLevelOnHold()) return;
    AwardsSelector* menu = selector.Get();
    if (menu && menu->IsVisible()) {
        levelsQueue += addition;
        return;
    }
    if (AwardsManager* manager = awardsManager.Get()) manager->DisplayRandomAwards(awardsCount);
    // The draw above covers one level, so a gain of 3 with the menu closed draws now and queues 2,
    // while a gain of 1 queues nothing.
    if (addition >= 2) levelsQueue += addition - 1;
}

void AwardsOnLevelUpGiver::OnAwardsHidden() {
    if (levelsQueue > 0) {
        // The selector clears its visible flag before raising OnHide, so the cards drawn here open
        // the menu again instead of being dropped.
        --levelsQueue;
        if (AwardsManager* manager = awardsManager.Get()) manager->DisplayRandomAwards(awardsCount);
    }
    // Checked on every close, including one that has just led to the next queued offer.
    if (EnemiesTracker::Instance.Get() && !EnemiesTracker::SpawnedUnits().empty())
        if (NorvoKit::Healthy* health = LevelManager::PlayerHealthy())
            health->SetImmuneForDuration(kImmunityId, immunityDuration, true);
}

ENGINE_REGISTER(AwardsOnLevelUpGiver) {
    using G = AwardsOnLevelUpGiver;
    type.Name("AwardsOnLevelUpGiver")
        .Base<engine::Component>()
        .Field("awardsManager", &G::awardsManager)
        .Field("selector", &G::selector)
        .Field("level", &G::level, "the run's in-level level number")
        .Field("awardsCount", &G::awardsCount, "cards per offer")
        .Field("immunityDuration", &G::immunityDuration, "seconds of immunity after each close while enemies live")
        .Field("levelsQueue", &G::levelsQueue, "level-ups still owed an offer")
        .Method("DisplayAwards", &G::DisplayAwards);
}

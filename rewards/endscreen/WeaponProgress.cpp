/*
 * Works out which secondary weapon comes next and how far the player's total experience has moved
 * towards it. FindNextWeapon supplies the weapon and the lastXP that SetUpWeaponBar needs.
 * EnableReachedWeapons changes what FindNextWeapon returns, so a caller that wants the bar to run
 * to a weapon unlocked now must look it up first. The bar's starting point lives in the player
 * prefs and is overwritten by each set-up, so a second set-up in one showing would lose the
 * progress to animate.
 */
#include "rewards/endscreen/WeaponProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"

namespace endscreen {

namespace {
void Prepare(SecondaryWeaponsContainer* roster) {
    if (roster && !roster->isInitialized) roster->Initialize();
}
bool CardEnabled(const SecondaryWeaponData* weapon) {
    const AwardUnlocker* card = weapon ? weapon->GetUnlockerAward() : nullptr;
    return card && card->IsUnlockedOrEnabled();
}
// The whole part decides: a level value of 3.9 counts as 3. A missing link or value gives 0.
int PlayerLevel(const ScriptableFloatsEquationLink* link) {
    NorvoKit::ScriptableFloat* level = link ? link->GetLevelScriptableFloat() : nullptr;
    return level ? engine::Mathf::Truncate(level->GetValue()) : 0;
}
}  // namespace

SecondaryWeaponData* FindNextWeapon(SecondaryWeaponsContainer* roster, const ScriptableFloatsEquationLink* link,
                                    int& lastXP) {
    lastXP = 0;
    Prepare(roster);
    if (!roster) return nullptr;
    for (const auto& handle : roster->GetAllWeapons()) {
        SecondaryWeaponData* weapon = handle.Get();
        // A weapon without a card is passed over; CardEnabled would report it as not enabled, and
        // the search would stop at it every time.
        if (!weapon || !weapon->GetUnlockerAward()) continue;
        if (!CardEnabled(weapon)) return weapon;
        // Overwritten for each enabled weapon, so it ends up holding the last one before the
        // result.
        if (link) lastXP = link->GetTotalRequiredExpTo(1, weapon->GetUnlockLevel());
    }
    return nullptr;
}

std::vector<engine::Handle<Award>> EnableReachedWeapons(SecondaryWeaponsContainer* roster,
                                                         const ScriptableFloatsEquationLink* link, int limit) {
    std::vector<engine::Handle<Award>> enabled;
    Prepare(roster);
    if (!roster || limit == 0) return enabled;
    const int level = PlayerLevel(link);
    for (const auto& handle : roster->GetAllWeapons()) {
        SecondaryWeaponData* weapon = handle.Get();
        if (!weapon) continue;
        // Stopping here relies on the roster being in unlock order: with levels 2, 5 and 9, a
        // player at level 6 ends the walk at the third weapon.
        if (level < weapon->GetUnlockLevel()) break;
        AwardUnlocker* card = weapon->GetUnlockerAward();
        // Cards enabled earlier are neither returned nor counted towards the limit.
        if (!card || card->IsUnlockedOrEnabled()) continue;
        card->SetEnabled(true);
        enabled.emplace_back(card);
        if (limit > 0 && static_cast<int>(enabled.size()) >= limit) break;
    }
    return enabled;
}

SecondaryWeaponData* WeaponOfAward(SecondaryWeaponsContainer* roster, const Award* award) {
    Prepare(roster);
    if (!roster || !award) return nullptr;
    for (const auto& handle : roster->GetAllWeapons())
        if (SecondaryWeaponData* weapon = handle.Get(); weapon && weapon->GetUnlockerAward() == award) return weapon;
    return nullptr;
}

float WeaponBar::FractionOf(float experience) const {
    const int span = nextXP - lastXP;
    if (span == 0) return 1.0f;
    // From 100 to 300, an experience of 150 gives 0.25. The result is not clamped.
    return (experience - static_cast<float>(lastXP)) / static_cast<float>(span);
}

WeaponBar SetUpWeaponBar(const ScriptableFloatsEquationLink* link, const SecondaryWeaponData* next, int lastXP,
                         bool nearestPercent) {
    WeaponBar bar;
    bar.lastXP = lastXP;
    NorvoKit::ScriptableFloat* experience = link ? link->GetExperienceScriptableFloat() : nullptr;
    // Adds the experience within the current level to the sum needed to reach that level: 30 on
    // top of 200 gives 230.
    const float total = (experience ? experience->GetValue() : 0.0f) +
                        static_cast<float>(link ? link->GetTotalRequiredExpTo(1, PlayerLevel(link)) : 0);
    int targetExp = engine::Mathf::RoundHalfEven(total);
    bar.nextXP = link && next ? link->GetTotalRequiredExpTo(1, next->GetUnlockLevel()) : 0;
    // The old start must be read before the new total replaces it under the same key.
    int start = engine::PlayerPrefs::GetInt(kWeaponStartExpKey, 0);
    engine::PlayerPrefs::SetInt(kWeaponStartExpKey, targetExp);
    // Clamped only after saving, so surplus is kept: a total of 350 with the next weapon at 300
    // ends this bar at 300 but stores 350 for the next set-up.
    targetExp = std::min(targetExp, bar.nextXP);
    // Progress made before the last unlocked weapon lies outside this bar, so the start is raised
    // to its lower end.
    start = std::max(start, lastXP);
    bar.start = start;
    bar.targetExp = targetExp;
    bar.diff = targetExp - start;
    bar.startFraction = bar.FractionOf(static_cast<float>(start));
    bar.targetFraction = bar.FractionOf(static_cast<float>(targetExp));
    bar.diffFraction = bar.targetFraction - bar.startFraction;
    auto percent = [nearestPercent](float fraction) {
        const float p = fraction * 100.0f;
        // A fraction of 0.666 gives 66 when floored and 67 when taken to the nearest.
        return nearestPercent ? engine::Mathf::RoundHalfEven(p) : static_cast<int>(std::floor(p));
    };
    bar.startPercent = percent(bar.startFraction);
    bar.endPercent = percent(bar.targetFraction);
    return bar;
}

std::string WeaponPercentText(int percent) { return std::to_string(percent) + "<size=75%>%</size>"; }

}  // namespace endscreen

#pragma once
// What both end screens share about the next secondary weapon: which weapon comes next (the first
// of the roster, in unlock order, whose card is not enabled yet), enabling the cards of the weapons
// the player's level has reached, and the set-up of the bar of the player's total experience
// between the last unlocked weapon's unlock level and the next one's.
//
// The bar starts from what the last end screen showed ("END_SCREEN_UPGRADE_STARTEXP", written at
// each set-up before the target is clamped to the next weapon). A bar whose span is zero (two
// weapons unlocking at the same level, or a first weapon unlocking at level 1) shows full.

#include <string>
#include <vector>

#include "kit/core/ScriptableFloatsEquationLink.h"
#include "rewards/awards/Award.h"
#include "secondary/framework/SecondaryWeaponData.h"

namespace endscreen {

inline constexpr const char* kWeaponStartExpKey = "END_SCREEN_UPGRADE_STARTEXP";

// The next weapon, or null when every card is enabled; lastXP becomes the total experience to the
// unlock level of the last enabled weapon before it (0 when none).
SecondaryWeaponData* FindNextWeapon(SecondaryWeaponsContainer* roster, const ScriptableFloatsEquationLink* link,
                                    int& lastXP);
// Walking the roster while the player's level (its whole part) reaches the weapon's unlock level,
// enables each weapon's card that is not enabled yet, at most `limit` of them (below 0: no limit);
// returns the cards enabled.
std::vector<engine::Handle<Award>> EnableReachedWeapons(SecondaryWeaponsContainer* roster,
                                                         const ScriptableFloatsEquationLink* link, int limit);
// The weapon whose unlocking card is `award`; null when none.
SecondaryWeaponData* WeaponOfAward(SecondaryWeaponsContainer* roster, const Award* award);

struct WeaponBar {
    int lastXP = 0;       // total experience at the last unlocked weapon
    int nextXP = 0;       // total experience at the next weapon
    int start = 0;        // where the bar starts
    int targetExp = 0;    // where it ends, at most nextXP
    int diff = 0;         // targetExp - start
    float startFraction = 0, targetFraction = 0, diffFraction = 0;
    int startPercent = 0, endPercent = 0;

    // The bar's fraction of an experience total; 1 when the span is zero.
    float FractionOf(float experience) const;
};

// Sets the bar up for `next` (saving the player's total experience under kWeaponStartExpKey);
// percentages are floored, or taken to the nearest (half to even) with `nearestPercent`.
WeaponBar SetUpWeaponBar(const ScriptableFloatsEquationLink* link, const SecondaryWeaponData* next, int lastXP,
                         bool nearestPercent);
// The bar's percentage text: the number, then a smaller "%".
std::string WeaponPercentText(int percent);

}  // namespace endscreen

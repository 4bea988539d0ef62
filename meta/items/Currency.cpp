/*
 * Takes a spend from the saved number and its optional linked counter, behind one check that can
 * refuse both.
 */
#include "meta/items/Currency.h"

#include "engine/data/Registry.h"

// Spending exactly the balance passes: 10 from 10 leaves 0, while 11 would leave -1 and is
// refused.
bool Currency::Deduct(float value, bool hidden) {
    // The refusal rule of the saved number itself: below zero without negatives allowed.
    if (!allowNegativeValues && GetValue() - value < 0) return false;
    if (NorvoKit::ScriptableFloat* remaining = remainingSF.Get()) remaining->Deduct(value, false);
    return NorvoKit::ScriptableFloat::Deduct(value, hidden);
}

ENGINE_REGISTER(Currency) {
    type.Name("Currency")
        .Base<NorvoKit::ScriptableFloat>()
        .Field("itemData", &Currency::itemData, "icon, slot background, name and description shown for the currency")
        .Field("remainingSF", &Currency::remainingSF, "optional second counter every deduction also takes from");
}

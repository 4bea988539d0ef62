#pragma once
// FloatChange: an amount of one saved number, fixed or computed from an equation frozen per
// offer; the unit of prices, rewards and requirements. There is no deduct: a caller pays with
// GetFloat()->Deduct(GetChangeAmount(false), hidden).

#include <string>

#include "kit/core/Equation.h"

struct FloatChange {
    engine::Handle<NorvoKit::ScriptableFloat> type;
    float amount = 0;
    // Take the amount from equationSF instead of amount.
    bool linkToEquationSF = false;
    EquationScripatableFloat equationSF;

    // These four forward to equationSF when linked, and do nothing otherwise.
    void InitializeEquationSF(const std::string& controllerID);
    void SaveEquationSFValue();
    void LoadEquationSFValue();
    void ClearSavedEquationSFValue();

    // The amount: the equation's (frozen unless ignoreSavedValue) when linked, else `amount`.
    float GetChangeAmount(bool ignoreSavedValue) const;
    // Adds the amount to the saved number.
    void Add(bool hidden);
    // True when the saved number holds at least the absolute amount.
    bool IsAffordable() const;

    NorvoKit::ScriptableFloat* GetFloat() const { return type.Get(); }
    void SetFloat(NorvoKit::ScriptableFloat* sf) { type = sf; }
    void SetScriptableFloat(NorvoKit::ScriptableFloat* sf) { type = sf; }
    void SetAmount(float a) { amount = a; }
};

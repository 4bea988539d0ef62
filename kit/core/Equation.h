#pragma once
// Equation: the power curve behind levelled stats, prices, experience curves and prizes:
// value(x) = start + direction x coefficient x x^power, optionally limited (a ceiling when
// increasing, a floor when decreasing). Start and limit may be read live from saved numbers.
// EquationScripatableFloat evaluates an equation at a saved number's value and can freeze the
// result per controller in the preferences, so an offer keeps the amount it was first made with.

#include <string>

#include "engine/core/Object.h"
#include "kit/core/ScriptableFloat.h"

struct Equation {
    enum class Directions { None = 0, Increasing = 1, Decreasing = -1 };

    float startValue = 0;
    engine::Handle<NorvoKit::ScriptableFloat> startValueSF;  // replaces startValue when set
    Directions direction = Directions::None;
    float coefficient = 0;
    float power = 1;
    bool isLimited = false;
    float limitValue = 0;
    engine::Handle<NorvoKit::ScriptableFloat> limitValueSF;  // replaces limitValue when set

    // The curve at x, limited when isLimited (no limit applies with direction None).
    float ValueAt(float x) const;
    float GetStartValue() const;
    float GetLimitValue() const;
    // Sum of ValueAt over the integers startVal..endVal inclusive; 0 when startVal > endVal.
    float GetAccumulatedValue(int startVal, int endVal) const;
};

struct EquationScripatableFloat {
    // The saved number whose value is the equation's x.
    engine::Handle<NorvoKit::ScriptableFloat> type;
    Equation equation;
    // The frozen value, as last saved or loaded.
    float loadedValue = 0;
    // Preferences key of the frozen value, set by Initialize.
    std::string prefsKeyID;

    // Keys the frozen value by controller: "<controllerID>_<the saved number's storage id>".
    void Initialize(const std::string& controllerID);
    // The frozen value when one is stored (unless ignoreSavedValue), else the live equation value.
    float GetValue(bool ignoreSavedValue) const;
    // Freezes the live value once; does nothing while a frozen value exists.
    void Save();
    // Reads the frozen value from the store.
    void Load();
    // Forgets the frozen value so the next Save freezes a fresh one.
    void ClearSavedData();
};

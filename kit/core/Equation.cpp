/*
 * Evaluates a power curve, sums it over whole steps, and lets a result be frozen in the
 * preferences. Start and limit are looked up on every evaluation, so a change in a linked saved
 * number shows at once in live values but not in a frozen one. For the frozen part the order is
 * Initialize, which builds the key, then Load, then GetValue or Save.
 */
#include "kit/core/Equation.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"

float Equation::GetStartValue() const { return startValueSF ? startValueSF->GetValue() : startValue; }

float Equation::GetLimitValue() const { return limitValueSF ? limitValueSF->GetValue() : limitValue; }

float Equation::ValueAt(float x) const {
    // The enum's number serves as the sign, and None gives 0, which leaves only the start value.
    // Start 10, coefficient 2, power 2 and x = 3 give 2 x 9 + 10 = 28 when increasing and -18 + 10
    // = -8 when decreasing; a limit of 25 cuts the first to 25, a limit of 0 raises the second to
    // 0.
    float v = coefficient * static_cast<float>(static_cast<int>(direction)) * std::pow(x, power) + GetStartValue();
    if (isLimited) {
        if (direction == Directions::Increasing) v = std::min(v, GetLimitValue());
        else if (direction == Directions::Decreasing) v = std::max(v, GetLimitValue());
    }
    return v;
}

float Equation::GetAccumulatedValue(int startVal, int endVal) const {
    float sum = 0;
    for (int x = startVal; x <= endVal; ++x) {
        // The limit applies to each term, not to the sum. Start 10, coefficient 2, power 1,
        // increasing, over 1 to 3 gives 12 + 14 + 16 = 42.
        sum += ValueAt(static_cast<float>(x));
        if (x == endVal) break;  // endVal may be the largest int
    }
    return sum;
}

void EquationScripatableFloat::Initialize(const std::string& controllerID) {
    // Keyed by the storage id, not the bare id field: two saved numbers with empty ids must not
    // share one frozen value.
    prefsKeyID = controllerID + "_" + (type ? type->StorageId() : std::string());
}

float EquationScripatableFloat::GetValue(bool ignoreSavedValue) const {
    // The key only tells that a frozen value exists; the number comes from loadedValue. After a
    // restart Load must therefore run first, or this returns the initial 0.
    if (!ignoreSavedValue && engine::PlayerPrefs::HasKey(prefsKeyID)) return loadedValue;
    return equation.ValueAt(type ? type->GetValue() : 0.0f);
}

void EquationScripatableFloat::Save() {
    if (engine::PlayerPrefs::HasKey(prefsKeyID)) return;
    // No key exists at this point, so GetValue yields the live result, and memory and store
    // receive the same number.
    loadedValue = GetValue(false);
    engine::PlayerPrefs::SetFloat(prefsKeyID, loadedValue);
}

void EquationScripatableFloat::Load() { loadedValue = engine::PlayerPrefs::GetFloat(prefsKeyID, 0.0f); }

// loadedValue keeps its old number, which GetValue ignores once the key is gone.
void EquationScripatableFloat::ClearSavedData() {
    if (engine::PlayerPrefs::HasKey(prefsKeyID)) engine::PlayerPrefs::DeleteKey(prefsKeyID);
}

ENGINE_REGISTER(Equation) {
    // These numbers must match the enum, since ValueAt multiplies by them.
    engine::Registry::DefineEnum<Equation::Directions>("Equation.Directions",
                                                        {{"None", 0}, {"Increasing", 1}, {"Decreasing", -1}});
    type.Name("Equation")
        .Field("startValue", &Equation::startValue, "value at x = 0")
        .Field("startValueSF", &Equation::startValueSF, "saved number whose value replaces startValue")
        .Field("direction", &Equation::direction, "sign of the growth")
        .Field("coefficient", &Equation::coefficient, "scale of the growth")
        .Field("power", &Equation::power, "exponent of x")
        .Field("isLimited", &Equation::isLimited, "apply the limit")
        .Field("limitValue", &Equation::limitValue, "the limit")
        .Field("limitValueSF", &Equation::limitValueSF, "saved number whose value replaces limitValue");
}
ENGINE_REGISTER(EquationScripatableFloat) {
    type.Name("EquationScripatableFloat")
        .Field("type", &EquationScripatableFloat::type, "saved number whose value is x")
        .Field("equation", &EquationScripatableFloat::equation, "the curve");
}

/*
 * Settles a price or reward from either the fixed field or the linked equation. Add and
 * IsAffordable both read it through GetChangeAmount(false), so a linked change is granted and
 * tested with the same frozen value. Both also use type directly, so it must be set first.
 */
#include "kit/core/FloatChange.h"

#include <cmath>

#include "engine/data/Registry.h"

void FloatChange::InitializeEquationSF(const std::string& controllerID) {
    if (linkToEquationSF) equationSF.Initialize(controllerID);
}
void FloatChange::SaveEquationSFValue() {
    if (linkToEquationSF) equationSF.Save();
}
void FloatChange::LoadEquationSFValue() {
    if (linkToEquationSF) equationSF.Load();
}
void FloatChange::ClearSavedEquationSFValue() {
    if (linkToEquationSF) equationSF.ClearSavedData();
}

float FloatChange::GetChangeAmount(bool ignoreSavedValue) const {
    return linkToEquationSF ? equationSF.GetValue(ignoreSavedValue) : amount;
}

void FloatChange::Add(bool hidden) { type->Add(GetChangeAmount(false), hidden); }

// The sign is ignored: amounts of 50 and -50 both need a saved number of at least 50, and exactly
// 50 passes.
bool FloatChange::IsAffordable() const { return type->GetValue() >= std::fabs(GetChangeAmount(false)); }

ENGINE_REGISTER(FloatChange) {
    type.Name("FloatChange")
        .Field("type", &FloatChange::type, "saved number the change applies to")
        .Field("amount", &FloatChange::amount, "the fixed amount")
        .Field("linkToEquationSF", &FloatChange::linkToEquationSF, "take the amount from equationSF")
        .Field("equationSF", &FloatChange::equationSF, "the computed amount");
}

/*
 * Keeps one float in memory and moves it to and from the preferences. Getting, setting, adding,
 * deducting and saving first make sure the stored value has been read, so nothing is computed from
 * or written over an unread number. Add and Deduct hand their result to Set, which clamps, stores
 * and raises OnChange, and they raise their own events after that. The loaded flag ties this
 * together: LoadData and OnDataReset set it, and nothing here clears it.
 */
#include "kit/core/ScriptableFloat.h"

#include <string_view>

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"

namespace NorvoKit {

void ScriptableFloat::OnEnable() { EnsureLoaded(); }

void ScriptableFloat::LoadData() {
    currentValue = engine::PlayerPrefs::GetFloat(PrefsKey(), defaultValue);
    loaded = true;
}

// Reads even when already loaded, so a change in memory that was not saved, as can happen with
// autoSave off, is dropped.
void ScriptableFloat::ReloadSavedData() {
    LoadData();
    OnChange.Invoke(false);
}

void ScriptableFloat::Save() {
    EnsureLoaded();
    engine::PlayerPrefs::SetFloat(CachedPrefsKey(), currentValue);
}

const std::string& ScriptableFloat::CachedPrefsKey() {
    static constexpr std::string_view kSuffix = "_VALUE";
    const std::string& storage = StorageId();
    // Compares length and both halves in place, so an unchanged id builds no string: "gold" (4)
    // plus the suffix (6) must match a key of 10 characters. A changed id or asset name fails the
    // test and rebuilds the key.
    const bool same = prefsKey_.size() == storage.size() + kSuffix.size() &&
                      prefsKey_.compare(0, storage.size(), storage) == 0 &&
                      prefsKey_.compare(storage.size(), kSuffix.size(), kSuffix) == 0;
    if (!same) {
        prefsKey_.assign(storage);
        prefsKey_.append(kSuffix);
    }
    return prefsKey_;
}

float ScriptableFloat::GetValue() {
    EnsureLoaded();
    return currentValue;
}

void ScriptableFloat::Set(float value, bool hidden) {
    EnsureLoaded();
    if (value < 0 && !allowNegativeValues) value = 0;
    currentValue = value;
    // Stored before OnChange, so a listener that reads the preferences finds the new value.
    if (autoSave) Save();
    OnChange.Invoke(hidden);
}

bool ScriptableFloat::Add(float value, bool hidden) {
    EnsureLoaded();
    Set(currentValue + value, hidden);
    OnAdd.Invoke(engine::Mathf::Truncate(value));
    OnAddFloat.Invoke(value);
    return true;
}

bool ScriptableFloat::Deduct(float value, bool hidden) {
    EnsureLoaded();
    const float result = currentValue - value;
    // Exactly 0 counts as affordable: 5 - 5 goes on as a normal spend, while 3 - 5 is refused with
    // nothing changed and no event raised.
    if (result < 0) {
        if (!allowNegativeValues) return false;
        // Going below zero is a debt, not a spend: shown at once and without deduct events.
        Set(result, false);
        return true;
    }
    Set(result, hidden);
    OnDeduct.Invoke(engine::Mathf::Truncate(value));
    OnDeductFloat.Invoke(value);
    return true;
}

void ScriptableFloat::OnDataReset() {
    currentValue = defaultValue;
    loaded = true;  // the default replaces whatever the store held
    // Needs loaded set first, or Save would read the old value back over the default. It writes
    // even with autoSave off, and no OnChange is raised.
    Save();
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ScriptableFloat) {
    using S = NorvoKit::ScriptableFloat;
    type.Name("NorvoKit.ScriptableFloat")
        .Base<NorvoKit::ResettableAsset>()
        .Field("defaultValue", &S::defaultValue, "value when nothing is stored, and after a reset")
        .Field("allowNegativeValues", &S::allowNegativeValues, "allow values below 0")
        .Field("capped", &S::capped, "the number has an upper bound (informational)")
        .Field("cap", &S::cap, "that bound")
        .Field("id", &S::id, "storage id; empty uses the asset's name")
        .Field("autoSave", &S::autoSave, "write to the preferences on every change")
        .Field("currentValue", &S::currentValue, "the value in memory")
        .Field("amount_TEST", &S::amount_TEST, "amount of the developer buttons")
        .Event("OnChange", &S::OnChange)
        .Event("OnAdd", &S::OnAdd)
        .Event("OnAddFloat", &S::OnAddFloat)
        .Event("OnDeduct", &S::OnDeduct)
        .Event("OnDeductFloat", &S::OnDeductFloat)
        .Method("Add_TEST", &S::Add_TEST)
        .Method("Deduct_TEST", &S::Deduct_TEST)
        .Method("Set_TEST", &S::Set_TEST)
        .Method("Save", &S::Save)
        .Method("LoadData", &S::LoadData);
}

#pragma once
// ScriptableFloat: a saved number, the data asset behind currencies, unlock flags, levels,
// experience, counters and multipliers. It reads its value from the preferences store once (when
// the asset loads, or lazily on first use) and, with autoSave, writes it back on every change,
// under "<id>_VALUE" (the asset's name when id is empty). Change events tell displays to refresh;
// a change made `hidden` asks them to wait because the caller animates it.

#include <string>

#include "engine/core/Event.h"
#include "kit/core/ResettableAsset.h"

namespace NorvoKit {

class ScriptableFloat : public ResettableAsset {
public:
    float defaultValue = 0;
    // When false, values below 0 are stored as 0 and deductions below 0 are refused.
    bool allowNegativeValues = false;
    // Upper bound for readers; not enforced here.
    bool capped = false;
    float cap = 0;
    // Storage id; empty means the asset's name.
    std::string id;
    bool autoSave = true;
    float currentValue = 0;
    // Whether currentValue has been read from the store (not saved with the asset).
    bool loaded = false;

    engine::Event<bool> OnChange;       // every set, with the hidden flag
    engine::Event<int> OnAdd;           // the added amount, truncated toward zero
    engine::Event<float> OnAddFloat;
    engine::Event<int> OnDeduct;        // the deducted amount, truncated toward zero
    engine::Event<float> OnDeductFloat;
    float amount_TEST = 0;

    // The id field as stored (may be empty).
    const std::string& ID() const { return id; }
    // The id the value is kept under: `id`, or the asset's name when it is empty.
    const std::string& StorageId() const { return id.empty() ? Name() : id; }
    // The preferences key of the value.
    std::string PrefsKey() const { return StorageId() + "_VALUE"; }

    void OnEnable() override;
    void OnDataReset() override;
    // Adds value; always true.
    virtual bool Add(float value, bool hidden = false);
    // Subtracts value when allowed; false when refused (not enough and negatives not allowed).
    virtual bool Deduct(float value, bool hidden = false);
    // Sets the value (0 instead of a negative one unless negatives are allowed) and raises OnChange.
    virtual void Set(float value, bool hidden = false);
    // The current value, loaded first when needed.
    virtual float GetValue();
    virtual bool IsCapped() const { return capped; }
    virtual float GetCap() const { return capped ? cap : 0.0f; }

    // Writes the current value to the store now.
    void Save();
    // Reads the stored value (or the default) into memory.
    void LoadData();
    // Reads the store again and raises OnChange (not hidden), so displays show the new value.
    void ReloadSavedData() override;

    // Developer buttons: Add, Deduct and Set with amount_TEST, not hidden.
    void Add_TEST() { Add(amount_TEST, false); }
    void Deduct_TEST() { Deduct(amount_TEST, false); }
    void Set_TEST() { Set(amount_TEST, false); }

private:
    void EnsureLoaded() {
        if (!loaded) LoadData();
    }
    // PrefsKey, kept while the storage id stays the same, so a save on every kill or pickup
    // builds no text.
    const std::string& CachedPrefsKey();
    std::string prefsKey_;
};

}  // namespace NorvoKit

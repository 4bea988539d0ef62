#pragma once
// Resettable saved data. ResettableAsset is the base of data assets whose saved data can be put
// back to its defaults (saved numbers, bridges, perk containers, awards); ResettableComponent is
// the same for scene components (health, directors, loot handlers). When resets happen is decided
// by the data resetter; these bases only run the reset and announce it.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"

namespace NorvoKit {

class ResettableAsset : public engine::Asset {
public:
    // Raised after every reset.
    engine::Event<> OnSavedDataReset;

    // Restores the asset's own saved data.
    virtual void OnDataReset() = 0;
    // Runs OnDataReset, then raises OnSavedDataReset.
    void ResetData();
    // Reads the asset's saved data from the preferences store again (the store was emptied by a
    // full game reset, so whatever is in memory is stale). Assets that keep nothing in memory
    // between reads need not override it.
    virtual void ReloadSavedData() {}
};

}  // namespace NorvoKit

class ResettableComponent : public engine::Component {
public:
    // Restores the component's own saved data.
    virtual void OnDataReset() = 0;
    // Runs OnDataReset; raises nothing.
    void ResetData() { OnDataReset(); }
};

#pragma once
// BoosterLootData: a loot kind that, picked up, changes one saved number for a while (sets it,
// adds to it or multiplies it) and undoes the change at its end. Kinds live beside the other loot
// kinds in "Loot Data". A Mul kind whose amount is 0 (or any kind whose amount is not finite) could
// never be undone, so it is refused when it loads: it logs an error and changes nothing.

#include <string>

#include "engine/math/Vector.h"
#include "kit/core/ScriptableFloat.h"
#include "rewards/loot/LootData.h"

class BoosterLootData : public LootData {
public:
    enum class Operation { Set = 0, Add = 1, Mul = 2 };

    std::string activationVFXID;  // pool id of the effect shown on the hero while active; empty = none
    bool activatedOnCollection = true;
    float duration = 15;
    engine::Handle<NorvoKit::ScriptableFloat> targetStat;
    Operation effectOperation = Operation::Set;
    float effectAmount = 0;
    bool isStackable = false;
    engine::Color color{0, 0, 0, 0};  // the name label's colour

    const std::string& ActivationVFXID() const { return activationVFXID; }
    bool ActivatedOnCollection() const { return activatedOnCollection; }
    float Duration() const { return duration; }
    NorvoKit::ScriptableFloat* TargetStat() const { return targetStat.Get(); }
    Operation EffectOperation() const { return effectOperation; }
    float EffectAmount() const { return effectAmount; }
    bool IsStackable() const { return isStackable; }
    engine::Color Color() const { return color; }
    // False for a kind refused at load: the handler ignores it.
    bool IsUsable() const { return usable_; }

    void OnEnable() override;
    // The value the target would hold after the change.
    float CalcEffect() const;
    // Changes the target through its own operations (shown, not hidden).
    void ApplyEffect() const;
    // Undoes one change: Set goes back to the default, Add deducts, Mul divides.
    void RevertEffect() const;

private:
    bool usable_ = true;
};

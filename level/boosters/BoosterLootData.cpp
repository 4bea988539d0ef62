#include "level/boosters/BoosterLootData.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"

void BoosterLootData::OnEnable() {
    LootData::OnEnable();
    usable_ = true;
    if (!std::isfinite(effectAmount) || (effectOperation == Operation::Mul && effectAmount == 0)) {
        usable_ = false;
        engine::Log::Error("Booster '" + Name() + "' is refused: its amount " + std::to_string(effectAmount) +
                               " could not be undone (a Mul booster needs a non-zero amount)",
                           this);
    }
    if (duration < 0) duration = 0;
}

float BoosterLootData::CalcEffect() const {
    NorvoKit::ScriptableFloat* sf = TargetStat();
    const float value = sf ? sf->GetValue() : 0;
    switch (effectOperation) {
        case Operation::Set: return effectAmount;
        case Operation::Add: return value + effectAmount;
        case Operation::Mul: return value * effectAmount;
    }
    return value;
}

void BoosterLootData::ApplyEffect() const {
    NorvoKit::ScriptableFloat* sf = TargetStat();
    if (!sf || !usable_) return;
    switch (effectOperation) {
        case Operation::Set: sf->Set(effectAmount); break;
        case Operation::Add: sf->Add(effectAmount); break;
        case Operation::Mul: sf->Set(sf->GetValue() * effectAmount); break;
    }
}

void BoosterLootData::RevertEffect() const {
    NorvoKit::ScriptableFloat* sf = TargetStat();
    if (!sf || !usable_) return;
    switch (effectOperation) {
        case Operation::Set:
            sf->Set(sf->defaultValue);
            sf->Add(0);
            break;
        case Operation::Add: sf->Deduct(effectAmount); break;
        case Operation::Mul: sf->Set(sf->GetValue() / effectAmount); break;
    }
}

ENGINE_REGISTER(BoosterLootData) {
    using B = BoosterLootData;
    engine::Registry::DefineEnum<B::Operation>("BoosterLootData.Operation", {{"Set", 0}, {"Add", 1}, {"Mul", 2}});
    type.Name("BoosterLootData")
        .Base<LootData>()
        .Field("activationVFXID", &B::activationVFXID, "pool id of the effect on the hero while active; empty = none")
        .Field("activatedOnCollection", &B::activatedOnCollection, "the boosters handler reacts to this kind's pick-up")
        .Field("duration", &B::duration, "seconds the booster lasts")
        .Field("targetStat", &B::targetStat, "the saved number the booster changes")
        .Field("effectOperation", &B::effectOperation, "Set, Add or Mul")
        .Field("effectAmount", &B::effectAmount, "the operand")
        .Field("isStackable", &B::isStackable, "a repeated pick-up applies the change again")
        .Field("color", &B::color, "colour of the name label");
}

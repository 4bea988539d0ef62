#pragma once
// The enemies' inline conditions, picked in a transition's links by ConditionType: distance to
// the hero, own and hero health, a saved number, time in the state, the attack state. They hold
// their authored fields; what they watch (the hero's motor and health, the enemy) comes with the
// health, motors and enemies, and until then they are never fulfilled.

#include "combat/ai/StateCondition.h"
#include "kit/core/ScriptableFloat.h"

class DistanceFromPlayerCondition : public ValueComparableCondition {
public:
    DistanceFromPlayerCondition() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float sqrTargetValue = 5;
};

class SelfHealthCondition : public ValueComparableCondition {
public:
    SelfHealthCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    float targetHealthNormalized = 0.5f;
    bool healthySubscribed = false;
};

class ScriptableFloatCondition : public ValueComparableCondition {
public:
    ScriptableFloatCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    engine::Handle<NorvoKit::ScriptableFloat> targetSF;
    float targetValue = 0;
    bool onChangeSubscribed = false;
};

class PlayerHealthCondition : public ValueComparableCondition {
public:
    PlayerHealthCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    float targetHealthNormalized = 0.5f;
    bool healthySubscribed = false;
};

class StateElapsedTimeCondition : public ValueComparableCondition {
public:
    StateElapsedTimeCondition() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float targetValue = 5;  // seconds
};

class AttackStateCondition : public BoolComparableCondition {
public:
    AttackStateCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
};

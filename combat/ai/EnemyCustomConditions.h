#pragma once
// The enemies' data-asset conditions, copied per enemy: distance to the hero, the hero in or out
// of range, own health. They hold their authored fields; the hero's motor and the enemy's health
// come with the motors and health, and until then they are never fulfilled.

#include "combat/ai/StateCondition.h"

class DistanceFromPlayerCustomCondition : public NorvoKit::AI::CustomStateCondition {
public:
    enum class NumberRelations { Equals = 0, GreaterThan = 1, LessThan = 2, GreaterThanOrEqual = 3, LessThanOrEqual = 4 };
    NumberRelations operation = NumberRelations::Equals;
    float sqrTargetValue = 5;
    float sqrDistanceToPlayer = 0;  // last measure
};

class PlayerInRangeCondition : public NorvoKit::AI::CustomStateCondition {
public:
    float detectionRange = 5;
};

class PlayerOutOfRangeCondition : public NorvoKit::AI::CustomStateCondition {
public:
    float detectionRange = 5;
};

class SelfHealthCustomCondition : public NorvoKit::AI::CustomStateCondition {
public:
    float targetHealthNormalized = 0.5f;
    bool healthySubscribed = false;
};

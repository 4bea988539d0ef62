#pragma once
// The enemies' data-asset conditions, copied per enemy: distance to the hero, the hero in or out
// of range (polled), and the enemy's own health (listening to its hits while armed).

#include "combat/ai/StateCondition.h"

class HealthyTarget;
namespace NorvoKit {
class PlayerMotor;
}

class DistanceFromPlayerCustomCondition : public NorvoKit::AI::CustomStateCondition {
public:
    enum class NumberRelations { Equals = 0, GreaterThan = 1, LessThan = 2, GreaterThanOrEqual = 3, LessThanOrEqual = 4 };
    NumberRelations operation = NumberRelations::Equals;
    float sqrTargetValue = 5;
    float sqrDistanceToPlayer = 0;  // last measure
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;

protected:
    void OnInitialize() override;
    void OnTick() override;
};

// Holds while the hero is closer than detectionRange.
class PlayerInRangeCondition : public NorvoKit::AI::CustomStateCondition {
public:
    float detectionRange = 5;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;

protected:
    void OnInitialize() override;
    void OnTick() override;
};

// Holds while the hero is at detectionRange or farther (never together with the in-range one).
class PlayerOutOfRangeCondition : public NorvoKit::AI::CustomStateCondition {
public:
    float detectionRange = 5;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;

protected:
    void OnInitialize() override;
    void OnTick() override;
};

// Holds while the enemy's health fraction is at least targetHealthNormalized.
class SelfHealthCustomCondition : public NorvoKit::AI::CustomStateCondition {
public:
    float targetHealthNormalized = 0.5f;
    engine::Handle<::HealthyTarget> healthy;
    bool healthySubscribed = false;

protected:
    void OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void Measure();
    void OnWatchedHit(float) { Measure(); }
    engine::ListenerId hitListener_ = 0;
};

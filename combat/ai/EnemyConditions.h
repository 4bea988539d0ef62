#pragma once
// The enemies' inline conditions, picked in a transition's links by ConditionType: distance to
// the hero, own and hero health, a saved number, time in the state, the attack state. Distance
// and time are polled each tick; the others (update method None) listen to what they watch while
// armed. A listening condition that holds at arming does not listen, so it stays fulfilled until
// disarmed; health conditions hear hits, not heals.

#include "combat/ai/StateCondition.h"
#include "kit/core/ScriptableFloat.h"

class HealthyTarget;
class SmartEnemy;
namespace NorvoKit {
class Healthy;
class PlayerMotor;
}  // namespace NorvoKit

class DistanceFromPlayerCondition : public ValueComparableCondition {
public:
    DistanceFromPlayerCondition() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float sqrTargetValue = 5;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;

protected:
    void OnInitialize() override;
    void OnTick() override;
};

// Shared by the two health conditions: measures a health's fraction at arming and at each of its
// hits while armed.
class HealthFractionCondition : public ValueComparableCondition {
public:
    float targetHealthNormalized = 0.5f;
    bool healthySubscribed = false;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    virtual NorvoKit::Healthy* Watched() const = 0;

private:
    void Measure();
    void OnWatchedHit(float) { Measure(); }
    engine::Handle<NorvoKit::Healthy> subscribedTo_;
    engine::ListenerId hitListener_ = 0;
};

class SelfHealthCondition : public HealthFractionCondition {
public:
    SelfHealthCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    engine::Handle<::HealthyTarget> healthy;  // the enemy's own health

protected:
    void OnInitialize() override;
    NorvoKit::Healthy* Watched() const override;
};

class PlayerHealthCondition : public HealthFractionCondition {
public:
    PlayerHealthCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    engine::Handle<NorvoKit::Healthy> healthy;  // the hero's health

protected:
    void OnInitialize() override;
    NorvoKit::Healthy* Watched() const override;
};

class ScriptableFloatCondition : public ValueComparableCondition {
public:
    ScriptableFloatCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    engine::Handle<NorvoKit::ScriptableFloat> targetSF;
    float targetValue = 0;
    bool onChangeSubscribed = false;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void Measure();
    void OnWatchedChange(bool) { Measure(); }
    engine::Handle<NorvoKit::ScriptableFloat> subscribedTo_;
    engine::ListenerId changeListener_ = 0;
};

// Time spent in the current state of the condition's layer (it restarts at every activation).
class StateElapsedTimeCondition : public ValueComparableCondition {
public:
    StateElapsedTimeCondition() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float targetValue = 5;  // seconds

protected:
    void OnActivate() override { Measure(); }
    void OnTick() override { Measure(); }

private:
    void Measure();
};

class AttackStateCondition : public BoolComparableCondition {
public:
    AttackStateCondition() { updateMethod = NorvoKit::AI::UpdateMethod::None; }
    engine::Handle<::SmartEnemy> smartEnemy;

protected:
    void OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void StopListening();
    engine::Handle<::SmartEnemy> listenedTo_;
    engine::ListenerId stateListener_ = 0;
};

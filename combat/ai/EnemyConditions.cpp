/*
 * Decides whether the conditions on an enemy's state transitions hold. Most of them read a number
 * into currentValue, compare it with the authored target and report the outcome through Fulfill or
 * UnFulfill. Distance is measured on ticks, while health and saved numbers are tested on
 * activation and followed through an event only if the test fails. The attack state is followed
 * through an event from activation on. Every activation that subscribes needs its deactivation,
 * which removes the listener from the object it was added to.
 */
#include "combat/ai/EnemyConditions.h"

#include "combat/ai/AIController.h"
#include "combat/ai/EnemyBehaviours.h"
#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/Enemy.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete

using NorvoKit::AI::AIController;

// ---- distance ------------------------------------------------------------------------------------

void DistanceFromPlayerCondition::OnInitialize() {
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
}

void DistanceFromPlayerCondition::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    // With no hero neither outcome is reported, so the previous result stands.
    if (!hero) return;
    currentValue = enemyai::SqrDistance(controller, hero);
    // The target is a squared distance: a limit of 3 units is authored as 9.
    if (CompareValue(sqrTargetValue)) Fulfill();
    else UnFulfill();
}

// ---- health --------------------------------------------------------------------------------------

void HealthFractionCondition::Measure() {
    NorvoKit::Healthy* h = Watched();
    // A missing health leaves the last result as it was, rather than counting as empty.
    if (!h) return;
    currentValue = enemyai::HealthFraction(h);
    if (CompareValue(targetHealthNormalized)) Fulfill();
    else UnFulfill();
}

// Tests the health at once and subscribes to its hits only if the condition does not hold yet.
void HealthFractionCondition::OnActivate() {
    NorvoKit::Healthy* h = Watched();
    if (!h) return;
    currentValue = enemyai::HealthFraction(h);
    if (CompareValue(targetHealthNormalized)) {
        Fulfill();
        // Already fulfilled, so no hit is listened to and later damage does not change the result
        // through this subscription.
        return;
    }
    UnFulfill();
    // The condition is a record inside the controller: the handle tells whether it still exists
    // when the watched health (maybe the hero's) outlives the enemy.
    subscribedTo_ = engine::Handle<NorvoKit::Healthy>(h);
    if (controller) hitListener_ = h->OnHit.AddListener<&HealthFractionCondition::OnWatchedHit>(controller, this);
    healthySubscribed = true;
}

void HealthFractionCondition::OnDeactivate() {
    // Nothing to undo when activation found the condition fulfilled or found no health.
    if (!healthySubscribed) return;
    // A health destroyed in the meantime yields null here, and its event went with it.
    if (NorvoKit::Healthy* h = subscribedTo_.Get()) h->OnHit.RemoveListener(hitListener_);
    subscribedTo_.Reset();
    hitListener_ = 0;
    healthySubscribed = false;
}

void SelfHealthCondition::OnInitialize() {
    // Without a controller the handle stays empty, and measuring and activating then do nothing.
    healthy = engine::Handle<::HealthyTarget>(controller ? controller->Healthy() : nullptr);
}
NorvoKit::Healthy* SelfHealthCondition::Watched() const { return healthy.Get(); }

// The hero's health is looked up once; if the level has none at this moment, the condition has
// nothing to watch.
void PlayerHealthCondition::OnInitialize() { healthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy()); }
NorvoKit::Healthy* PlayerHealthCondition::Watched() const { return healthy.Get(); }

// ---- saved number --------------------------------------------------------------------------------

void ScriptableFloatCondition::Measure() {
    NorvoKit::ScriptableFloat* sf = targetSF.Get();
    // With no saved number assigned, the last result stands.
    if (!sf) return;
    currentValue = sf->GetValue();
    if (CompareValue(targetValue)) Fulfill();
    else UnFulfill();
}

// Follows the same pattern as the health conditions: test first, then listen for changes only
// while the value does not satisfy the comparison.
void ScriptableFloatCondition::OnActivate() {
    NorvoKit::ScriptableFloat* sf = targetSF.Get();
    if (!sf) return;
    currentValue = sf->GetValue();
    if (CompareValue(targetValue)) {
        Fulfill();
        return;
    }
    UnFulfill();
    // Kept apart from targetSF, so the listener is removed from the right object even if that
    // field is set to another one while the condition is active.
    subscribedTo_ = engine::Handle<NorvoKit::ScriptableFloat>(sf);
    if (controller) changeListener_ = sf->OnChange.AddListener<&ScriptableFloatCondition::OnWatchedChange>(controller, this);
    onChangeSubscribed = true;
}

void ScriptableFloatCondition::OnDeactivate() {
    // The flag is set only after a failed test on activation, so a condition fulfilled at once
    // returns here.
    if (!onChangeSubscribed) return;
    if (NorvoKit::ScriptableFloat* sf = subscribedTo_.Get()) sf->OnChange.RemoveListener(changeListener_);
    subscribedTo_.Reset();
    changeListener_ = 0;
    onChangeSubscribed = false;
}

// ---- time in the state ---------------------------------------------------------------------------

void StateElapsedTimeCondition::Measure() {
    // Time is read from the layer at statesLayerIndex, so other layers of the same controller do
    // not affect it. An index that yields no layer leaves the result unchanged.
    NorvoKit::AI::StatesLayer* layer = controller ? controller->GetLayer(statesLayerIndex) : nullptr;
    if (!layer) return;
    currentValue = layer->GetElapsedTime();
    if (CompareValue(targetValue)) Fulfill();
    else UnFulfill();
}

// ---- attack state --------------------------------------------------------------------------------

void AttackStateCondition::OnInitialize() { smartEnemy = engine::Handle<::SmartEnemy>(controller ? controller->SmartEnemy() : nullptr); }

void AttackStateCondition::OnActivate() {
    // Drops any earlier subscription first, so activating twice in a row does not leave two
    // listeners.
    StopListening();
    SmartEnemy* enemy = smartEnemy.Get();
    if (!enemy) return;
    listenedTo_ = engine::Handle<::SmartEnemy>(enemy);
    // Subscribes whatever the current state is, unlike the health conditions, so the result can
    // change both ways while active.
    if (controller) stateListener_ = enemy->OnAttackStateChanged.AddListener<&AttackStateCondition::OnValueChanged>(controller, this);
    // The event reports changes only, so the state the enemy is already in has to be passed in by
    // hand.
    OnValueChanged(enemy->GetAttackState());
}

void AttackStateCondition::OnDeactivate() { StopListening(); }

// May be called repeatedly: the handle is emptied below, so a second call finds no enemy and
// removes nothing.
void AttackStateCondition::StopListening() {
    if (SmartEnemy* enemy = listenedTo_.Get()) enemy->OnAttackStateChanged.RemoveListener(stateListener_);
    listenedTo_.Reset();
    stateListener_ = 0;
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(DistanceFromPlayerCondition) {
    type.Name("DistanceFromPlayerCondition");
    AddValueComparableFields(type);
    type.Field("sqrTargetValue", &DistanceFromPlayerCondition::sqrTargetValue, "squared distance to the hero");
}

ENGINE_REGISTER(SelfHealthCondition) {
    type.Name("SelfHealthCondition");
    AddValueComparableFields(type);
    // The field is inherited, so its member pointer has the base's type; the cast makes it one of
    // the registered class. A value of 0.5 stands for half of the maximum.
    type.Field("targetHealthNormalized", static_cast<float SelfHealthCondition::*>(&SelfHealthCondition::targetHealthNormalized),
               "fraction of the maximum health");
}

ENGINE_REGISTER(ScriptableFloatCondition) {
    type.Name("ScriptableFloatCondition");
    AddValueComparableFields(type);
    type.Field("targetSF", &ScriptableFloatCondition::targetSF, "the saved number watched")
        .Field("targetValue", &ScriptableFloatCondition::targetValue, "the value it is compared with");
}

ENGINE_REGISTER(PlayerHealthCondition) {
    type.Name("PlayerHealthCondition");
    AddValueComparableFields(type);
    type.Field("targetHealthNormalized", static_cast<float PlayerHealthCondition::*>(&PlayerHealthCondition::targetHealthNormalized),
               "fraction of the hero's maximum health");
}

ENGINE_REGISTER(StateElapsedTimeCondition) {
    type.Name("StateElapsedTimeCondition");
    AddValueComparableFields(type);
    type.Field("targetValue", &StateElapsedTimeCondition::targetValue, "seconds in the current state");
}

ENGINE_REGISTER(AttackStateCondition) {
    type.Name("AttackStateCondition");
    // No target number is listed, because this condition is fed the enemy's attack state instead
    // of a measured value.
    AddBoolComparableFields(type);
}

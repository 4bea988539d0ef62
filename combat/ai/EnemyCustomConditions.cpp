/*
 * Judges the hero's distance or the enemy's own health for a transition, and reports the verdict
 * through Fulfill and UnFulfill. The distance conditions take the hero at initialization and
 * measure again on each tick. The health condition measures at activation and listens for hits
 * only if the threshold is not met then, so deactivation has a listener to remove in that case
 * alone. When the hero or the health is gone, the last verdict stands.
 */
#include "combat/ai/EnemyCustomConditions.h"

#include <cmath>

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

using NorvoKit::AI::CustomStateCondition;

namespace {
// Read at initialization and not looked up again, so the level hub must know the hero by then;
// with an empty handle the ticks give no verdict.
engine::Handle<NorvoKit::PlayerMotor> HeroMotor() { return engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor()); }

// The measured value is on the left, so GreaterThan means farther than the target. Equals has no
// tolerance: 9.001 against 9 fails.
bool Compare(DistanceFromPlayerCustomCondition::NumberRelations op, float value, float target) {
    using R = DistanceFromPlayerCustomCondition::NumberRelations;
    switch (op) {
        case R::Equals: return value == target;
        case R::GreaterThan: return value > target;
        case R::LessThan: return value < target;
        case R::GreaterThanOrEqual: return value >= target;
        case R::LessThanOrEqual: return value <= target;
    }
    // Reached only by a number outside the enum, which then counts as not fulfilled.
    return false;
}
}  // namespace

void DistanceFromPlayerCustomCondition::OnInitialize() { playerMotor = HeroMotor(); }

void DistanceFromPlayerCustomCondition::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!hero) return;
    sqrDistanceToPlayer = enemyai::SqrDistance(controller, hero);
    // The target is squared too: with LessThan and the default of 5, 2.2 units gives 4.84 and
    // holds, while 2.3 gives 5.29 and does not.
    if (Compare(operation, sqrDistanceToPlayer, sqrTargetValue)) Fulfill();
    else UnFulfill();
}

void PlayerInRangeCondition::OnInitialize() { playerMotor = HeroMotor(); }

void PlayerInRangeCondition::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!hero) return;
    // The root is taken because detectionRange is in plain units, unlike sqrTargetValue.
    if (std::sqrt(enemyai::SqrDistance(controller, hero)) < detectionRange) Fulfill();
    else UnFulfill();
}

void PlayerOutOfRangeCondition::OnInitialize() { playerMotor = HeroMotor(); }

void PlayerOutOfRangeCondition::OnTick() {
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!hero) return;
    // At exactly detectionRange this one holds and the in-range one does not. Ranges of 5 for in
    // and 8 for out leave a band where neither holds, which stops an enemy at the border from
    // switching back and forth.
    if (std::sqrt(enemyai::SqrDistance(controller, hero)) >= detectionRange) Fulfill();
    else UnFulfill();
}

void SelfHealthCustomCondition::OnInitialize() {
    healthy = engine::Handle<::HealthyTarget>(controller ? controller->Healthy() : nullptr);
}

// Runs only when a hit arrives, so health regained in between shows at the next hit.
void SelfHealthCustomCondition::Measure() {
    HealthyTarget* h = healthy.Get();
    if (!h) return;
    if (enemyai::HealthFraction(h) >= targetHealthNormalized) Fulfill();
    else UnFulfill();
}

void SelfHealthCustomCondition::OnActivate() {
    HealthyTarget* h = healthy.Get();
    if (!h) return;
    // Equality counts: at the default 0.5, 50 of 100 health holds and 49 does not. The early
    // return adds no listener, so later hits cannot withdraw the verdict.
    if (enemyai::HealthFraction(h) >= targetHealthNormalized) {
        Fulfill();
        return;
    }
    UnFulfill();
    if (controller) hitListener_ = h->OnHit.AddListener<&SelfHealthCustomCondition::OnWatchedHit>(controller, this);
    healthySubscribed = true;
}

void SelfHealthCustomCondition::OnDeactivate() {
    if (!healthySubscribed) return;
    // The health may already be gone; the id and flag are cleared regardless, so the next
    // activation starts afresh.
    if (HealthyTarget* h = healthy.Get()) h->OnHit.RemoveListener(hitListener_);
    hitListener_ = 0;
    healthySubscribed = false;
}

ENGINE_REGISTER(DistanceFromPlayerCustomCondition) {
    using C = DistanceFromPlayerCustomCondition;
    // These pairs repeat the enum's values by hand, so a new relation has to be added here and in
    // Compare as well.
    engine::Registry::DefineEnum<C::NumberRelations>("DistanceFromPlayerCustomCondition.NumberRelations",
                                                     {{"Equals", 0}, {"GreaterThan", 1}, {"LessThan", 2},
                                                      {"GreaterThanOrEqual", 3}, {"LessThanOrEqual", 4}});
    type.Name("DistanceFromPlayerCustomCondition")
        .Base<CustomStateCondition>()
        .Field("operation", &C::operation, "how the squared distance compares with the target")
        .Field("sqrTargetValue", &C::sqrTargetValue, "squared distance to the hero");
}

ENGINE_REGISTER(PlayerInRangeCondition) {
    type.Name("PlayerInRangeCondition")
        .Base<CustomStateCondition>()
        .Field("detectionRange", &PlayerInRangeCondition::detectionRange, "distance to the hero below which it holds");
}

ENGINE_REGISTER(PlayerOutOfRangeCondition) {
    type.Name("PlayerOutOfRangeCondition")
        .Base<CustomStateCondition>()
        .Field("detectionRange", &PlayerOutOfRangeCondition::detectionRange, "distance to the hero from which it holds");
}

ENGINE_REGISTER(SelfHealthCustomCondition) {
    type.Name("SelfHealthCustomCondition")
        .Base<CustomStateCondition>()
        .Field("targetHealthNormalized", &SelfHealthCustomCondition::targetHealthNormalized, "fraction of the maximum health");
}

/*
 * Listens to its own health's death event while enabled and answers it with a sphere query that
 * damages the enemies found. Each collider is narrowed to its object and then to an enemy the
 * tracker knows; the rest are passed over. Damage is dealt inside the loop, so a neighbour's
 * Explode can run to its end before this one moves on.
 */
#include "combat/health/ExplodeOnDeath.h"

#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"

void ExplodeOnDeath::OnEnable() {
    if (HealthyTarget* h = healthy.Get()) h->OnDeathSelf.AddListener(this, &ExplodeOnDeath::OnDeathSelf);
}

// Mirrors OnEnable, so that switching the component off and on again does not pile up listeners.
void ExplodeOnDeath::OnDisable() {
    if (HealthyTarget* h = healthy.Get()) h->OnDeathSelf.RemoveListener(this, &ExplodeOnDeath::OnDeathSelf);
}

void ExplodeOnDeath::OnDeathSelf(HealthyTarget* /*dead*/) { Explode(); }

void ExplodeOnDeath::Explode() {
    // This switch gates the push as well: with it off, pushSurroundingEnemies has no effect.
    if (!damageSurroundingEnemies) return;
    const engine::Vector3 center = GetTransform()->Position();
    // Only the first found entries belong to this query; those after them may be left over from an
    // earlier blast.
    const int found = engine::Physics::OverlapSphere(center, damageRadius, explosionAffectedColliders.data(),
                                                     kMaxAffectedColliders, enemiesLayerMask);
    const engine::GameObject* self = GetGameObject();
    for (int i = 0; i < found; ++i) {
        // Objects are destroyed at the end of the frame, so the pointers of this blast stay valid
        // through any chain it sets off; an enemy unregistered meanwhile drops out here.
        engine::Collider* collider = explosionAffectedColliders[static_cast<size_t>(i)];
        engine::GameObject* object = collider ? collider->GetGameObject() : nullptr;
        if (!object || object == self) continue;
        Enemy* enemy = EnemiesTracker::EnemyOf(object);
        if (!enemy) continue;
        // The push goes first, since the damage below may kill the enemy and set off its own
        // blast.
        if (pushSurroundingEnemies)
            if (NorvoKit::CharacterMotor* motor = enemy->GetMotor()) motor->PushBack(center, pushPower, pushDuration, false);
        if (HealthyTarget* health = enemy->GetHealthyTarget()) health->TakeDamage(surroundingEnemiesDamage, false, false);
    }
}

ENGINE_REGISTER(ExplodeOnDeath) {
    using T = ExplodeOnDeath;
    type.Name("ExplodeOnDeath")
        .Base<engine::Component>()
        .Field("healthy", &T::healthy, "the enemy's health")
        .Field("pushSurroundingEnemies", &T::pushSurroundingEnemies, "also knock the hit enemies back")
        .Field("pushDuration", &T::pushDuration, "knock-back seconds")
        .Field("pushPower", &T::pushPower, "knock-back distance")
        .Field("damageSurroundingEnemies", &T::damageSurroundingEnemies, "the blast happens at all")
        .Field("damageRadius", &T::damageRadius, "radius of the blast")
        .Field("surroundingEnemiesDamage", &T::surroundingEnemiesDamage, "damage to each enemy in the blast")
        .Field("enemiesLayerMask", &T::enemiesLayerMask, "physics layers searched");
}

/*
 * Scans a sphere around the enemy at intervals, puts what it finds on the controller's blackboard
 * and completes; a second behaviour takes the entry off again. Both address the entry by plate and
 * state, so a remover has to match the seeker in both.
 */
#include "combat/ai/SeekCustomBehaviour.h"

#include "combat/ai/AIController.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"

namespace NorvoKit::AI {

void SeekCustomBehaviour::Execute() {
    CharacterCustomBehaviour::Execute();
    // Despite its name this holds a game time, that of the next scan; setting it to now lets the
    // first fixed tick scan.
    remainingTimeToCheck = engine::Time::TimeSinceStart();
}

void SeekCustomBehaviour::FixedTick() {
    CharacterCustomBehaviour::FixedTick();
    if (!controller) return;
    const float now = engine::Time::TimeSinceStart();
    if (now < remainingTimeToCheck) return;
    // Moved on before the scan, so a miss waits too: scanning at 10 s with a rate of 0.5 allows
    // the next at 10.5 s.
    remainingTimeToCheck = now + checkRate;
    const engine::Vector3 centre = controller->GetTransform()->Position();
    // At most one collider is taken; when several overlap, the physics query decides which.
    const int found = engine::Physics::OverlapSphere(centre, detectionRange, colliders, 1, detectionLayers);
    if (found <= 0 || !colliders[0]) return;
    controller->AddObjectToBlackboard(plate, colliders[0]->GetGameObject(), state);
    // Cleared so that no later scan mistakes this collider for a new find.
    colliders[0] = nullptr;
    Complete();
}

void PlateRemoverCustomBehaviour::Execute() {
    CharacterCustomBehaviour::Execute();
    if (controller) controller->RemoveObjectFromBlackboard(plate, state);
    // Completes even without a controller, so the state is not held up.
    Complete();
}

}  // namespace NorvoKit::AI

ENGINE_REGISTER(NorvoKit::AI::SeekCustomBehaviour) {
    using S = NorvoKit::AI::SeekCustomBehaviour;
    type.Name("NorvoKit.AI.SeekCustomBehaviour")
        .Base<NorvoKit::AI::CharacterCustomBehaviour>()
        .Field("checkRate", &S::checkRate, "seconds between scans")
        .Field("detectionLayers", &S::detectionLayers, "physics layer mask of what it looks for")
        .Field("detectionRange", &S::detectionRange, "radius of the scan")
        .Field("plate", &S::plate, "the blackboard entry the found object is noted under");
}

ENGINE_REGISTER(NorvoKit::AI::PlateRemoverCustomBehaviour) {
    type.Name("NorvoKit.AI.PlateRemoverCustomBehaviour")
        .Base<NorvoKit::AI::CharacterCustomBehaviour>()
        .Field("plate", &NorvoKit::AI::PlateRemoverCustomBehaviour::plate, "the blackboard entry to remove");
}

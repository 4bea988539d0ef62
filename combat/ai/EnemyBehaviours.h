#pragma once
// The enemies' inline behaviours, picked in a state's slots by BehaviourType: chase the hero,
// walk to a random point, stand idle (the fourth built-in, the attack, is AttackBehaviour in
// level/enemies). They hold their authored fields; the moving and the hero's motor come with
// the character motors, and until then they run without completing.

#include "combat/ai/CharacterBehaviour.h"
#include "engine/math/Vector.h"

class ChasePlayerBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    ChasePlayerBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float sqrStoppingDistance = 2;  // squared distance at which the chase ends
    float movementSpeed = 2;        // motor speed while chasing
    bool running = false;           // blend the movement animation to running instead of walking
    float defaultMovementSpeed = 0; // the motor's speed before the chase
    float sqrDistanceToPlayer = 0;  // last measured squared distance

    const char* BehaviourName() const override { return "ChasePlayerBehaviour"; }
};

class GoToRandomPointBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    GoToRandomPointBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    static constexpr int navmeshLayerMask = 8;  // navigation area mask of the point search
    float stoppingDistance = 0.25f;  // remaining path length at which it arrives
    float searchRadius = 5;          // distance of the candidate points
    float movementSpeed = 2;         // motor speed while walking
    bool stayAwayFromPlayer = false; // pick points on the side away from the hero
    float defaultMovementSpeed = 0;
    engine::Vector3 midDir;     // away direction
    engine::Vector3 targetDir;  // rotated candidate direction

    const char* BehaviourName() const override { return "GoToRandomPointBehaviour"; }
};

class IdleBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    IdleBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float duration = 2;       // seconds
    float remainingTime = 0;

    const char* BehaviourName() const override { return "IdleBehaviour"; }
};

#pragma once
// The enemies' inline behaviours, picked in a state's slots by BehaviourType: chase the hero,
// walk to a random point, stand idle (the fourth built-in, the attack, is AttackBehaviour in
// level/enemies). They drive the enemy's navigation motor through the controller and read the
// hero's motor from the level hub; distances are squared and include height.

#include "combat/ai/CharacterBehaviour.h"
#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace NorvoKit {
class CharacterMotor;
class Healthy;
class NavCharacterMotor;
class PlayerMotor;
}  // namespace NorvoKit

// Runs toward the hero until within sqrStoppingDistance, then stops and turns to it. The motor
// runs at movementSpeed meanwhile, and the movement animation blends to running or walking.
class ChasePlayerBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    ChasePlayerBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float sqrStoppingDistance = 2;  // squared distance at which the chase ends
    float movementSpeed = 2;        // motor speed while chasing
    bool running = false;           // blend the movement animation to running (1) instead of walking (0)
    float defaultMovementSpeed = 0; // the motor's speed before the chase
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    float sqrDistanceToPlayer = 0;  // last measured squared distance
    static constexpr int MovementBlendSpeed = engine::Animator::StringToHash("MovementBlendSpeed");
    engine::RoutineHandle blendingMovementEnumerator;

    const char* BehaviourName() const override { return "ChasePlayerBehaviour"; }

protected:
    void OnInitialize() override;
    void OnExecute() override;
    void OnTick() override;
    void OnComplete() override { StopChase(); }
    void OnTerminate() override { StopChase(); }

private:
    void StopChase();
    // Moves the animator's movement blend to `target` over 0.25 s of game time.
    engine::Routine BlendMovement(float target);
};

// Walks to a random navigable point searchRadius away (with stayAwayFromPlayer, within a
// 90-degree cone pointing away from the hero) and completes on arrival. When no point is found
// the enemy stays where it is and the walk completes at once.
class GoToRandomPointBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    GoToRandomPointBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    static constexpr int navmeshLayerMask = 8;  // navigation area mask of the point search
    static constexpr int kTries = 30;
    float stoppingDistance = 0.25f;  // remaining path length at which it arrives
    float searchRadius = 5;          // distance of the candidate points
    float movementSpeed = 2;         // motor speed while walking
    bool stayAwayFromPlayer = false; // pick points on the side away from the hero
    float defaultMovementSpeed = 0;
    engine::Handle<NorvoKit::CharacterMotor> playerMotor;
    engine::Vector3 midDir;     // away direction
    engine::Vector3 targetDir;  // rotated candidate direction

    const char* BehaviourName() const override { return "GoToRandomPointBehaviour"; }
    // A navigable point for the walk; false when all tries miss the mesh.
    bool FindPoint(engine::Vector3& point);

protected:
    void OnInitialize() override;
    void OnExecute() override;
    void OnTick() override;
    void OnComplete() override { StopWalk(); }
    void OnTerminate() override { StopWalk(); }

private:
    void StopWalk();
};

// Stands still. It never completes by itself: its state is left through a transition (an elapsed
// time condition gives a timed idle) or by being stopped.
class IdleBehaviour : public NorvoKit::AI::CharacterBehaviour {
public:
    IdleBehaviour() { updateMethod = NorvoKit::AI::UpdateMethod::PerFrame; }
    float duration = 2;       // seconds; only sets remainingTime
    float remainingTime = 0;  // game time of the execution plus duration

    const char* BehaviourName() const override { return "IdleBehaviour"; }

protected:
    void OnExecute() override;
    void OnTick() override;
};

namespace enemyai {
// The enemy's and the hero's positions (the origin when missing), and the squared distance.
engine::Vector3 EnemyPosition(const NorvoKit::AI::AIController* controller);
float SqrDistance(const NorvoKit::AI::AIController* controller, const NorvoKit::CharacterMotor* hero);
// A health's current fraction of its maximum. An enemy's AI is armed as the enemy is created,
// before its health has set its starting value: a living health still at 0 is read as full.
float HealthFraction(const NorvoKit::Healthy* health);
// A random horizontal unit direction.
engine::Vector3 RandomFlatDirection();
// Looks along the movement. Set only when it changes: setting it again would cut the motor's
// ramp of turn speed short, one frame after a chase began.
void LookAlongMovement(NorvoKit::CharacterMotor& motor);
// The nearest navigable point to `candidate` within maxDistance on areaMask; false on a miss.
bool SampleNavPoint(engine::Vector3 candidate, float maxDistance, int areaMask, engine::Vector3& point);
}  // namespace enemyai

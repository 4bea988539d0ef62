#pragma once
// StateConditionHandler: the kit's earlier way of watching a condition, before transitions held
// chains of condition links. Nothing in the game uses it: Execute only picks which (empty) check
// would run, per frame for the own health or per physics step for the distance, and nothing
// ticks either. Kept so older enemy data that names it still loads.

#include "engine/core/Event.h"

namespace NorvoKit::AI {
class AIController;
}

class StateConditionHandler {
public:
    enum class ConditionType { SelfHealth = 0, DistanceFromPlayer = 1, ElapsedTime = 2 };
    enum class NumberRelations { Greater = 0, GreaterOrEqual = 1, Equal = 2, LessOrEqual = 3, Less = 4 };
    // Which check Execute picked.
    enum class Check { None, PerFrame, PerPhysicsStep };

    ConditionType conditionType = ConditionType::SelfHealth;
    NumberRelations numberRelation = NumberRelations::Greater;
    float targetValue = 0;
    float targetPercentage = 0;
    engine::Event<int> OnObserveCompleted;
    NorvoKit::AI::AIController* controller = nullptr;
    Check selectedCheck = Check::None;

    void Initialize(NorvoKit::AI::AIController* aiController) { controller = aiController; }
    // Picks the per-frame check for the own health, the physics-step one for the distance.
    void Execute();
};

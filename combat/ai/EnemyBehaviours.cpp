#include "combat/ai/EnemyBehaviours.h"

ENGINE_REGISTER(ChasePlayerBehaviour) {
    using B = ChasePlayerBehaviour;
    type.Name("ChasePlayerBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    type.Field("sqrStoppingDistance", &B::sqrStoppingDistance, "squared distance at which the chase ends")
        .Field("movementSpeed", &B::movementSpeed, "motor speed while chasing")
        .Field("running", &B::running, "blend the movement animation to running");
}

ENGINE_REGISTER(GoToRandomPointBehaviour) {
    using B = GoToRandomPointBehaviour;
    type.Name("GoToRandomPointBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    type.Field("stoppingDistance", &B::stoppingDistance, "remaining path length at which it arrives")
        .Field("searchRadius", &B::searchRadius, "distance of the candidate points")
        .Field("movementSpeed", &B::movementSpeed, "motor speed while walking")
        .Field("stayAwayFromPlayer", &B::stayAwayFromPlayer, "pick points on the side away from the hero");
}

ENGINE_REGISTER(IdleBehaviour) {
    type.Name("IdleBehaviour");
    NorvoKit::AI::AddCharacterBehaviourFields(type);
    type.Field("duration", &IdleBehaviour::duration, "seconds");
}

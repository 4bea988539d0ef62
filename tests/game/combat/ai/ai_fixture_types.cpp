/*
 * Registers the test behaviour and condition under the type names that the fixture's JSON assets
 * use, so that loading such an asset creates the matching class.
 */
#include "tests/game/combat/ai/AIFixture.h"

ENGINE_REGISTER(aitest::StepBehaviour) {
    type.Name("Tests.AI.Step")
        .Base<NorvoKit::AI::CharacterCustomBehaviour>()
        .Field("label", &aitest::StepBehaviour::label)
        .Field("completeOnExecute", &aitest::StepBehaviour::completeOnExecute)
        .Field("executions", &aitest::StepBehaviour::executions);
}

ENGINE_REGISTER(aitest::FlagCondition) {
    type.Name("Tests.AI.Flag").Base<NorvoKit::AI::CustomStateCondition>().Field("flag", &aitest::FlagCondition::flag);
}

/*
 * Adds a debug line to the start of inline behaviours and registers the settings and events of
 * data-asset behaviours.
 */
#include "combat/ai/CharacterBehaviour.h"

#include "combat/ai/AIController.h"
#include "engine/core/Log.h"

namespace NorvoKit::AI {

void CharacterBehaviour::Execute() {
    if (controller && controller->DebugEnabled())
        engine::Log::Info(std::string("<Color=Yellow>AI Controller : </color> Behaviour [") + BehaviourName() + "] is started",
                          controller->GetGameObject());
    // Runs after the debug line, so a behaviour that completes inside OnExecute still logs its
    // start first.
    BehaviourParts::Execute();
}

}  // namespace NorvoKit::AI

ENGINE_REGISTER(NorvoKit::AI::CharacterCustomBehaviour) {
    using B = NorvoKit::AI::CharacterCustomBehaviour;
    // The members belong to the BehaviourParts base; the casts turn them into members of the
    // registered class.
    type.Name("NorvoKit.AI.CharacterCustomBehaviour")
        .Base<engine::Asset>()
        .Field("updateMethod", static_cast<NorvoKit::AI::UpdateMethod B::*>(&B::updateMethod), "when the state ticks it")
        .Event("onExecuted", static_cast<engine::Event<> B::*>(&B::onExecuted))
        .Event("onCompleted", static_cast<engine::Event<> B::*>(&B::onCompleted))
        .Event("onTerminated", static_cast<engine::Event<> B::*>(&B::onTerminated));
}

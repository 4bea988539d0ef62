#include "combat/ai/CharacterBehaviour.h"

#include "combat/ai/AIController.h"
#include "engine/core/Log.h"

namespace NorvoKit::AI {

void CharacterBehaviour::Initialize(AIController* owner, CharacterState* ownerState) {
    controller = owner;
    state = ownerState;
    OnInitialize();
}

void CharacterBehaviour::Execute() {
    if (controller && controller->DebugEnabled())
        engine::Log::Info(std::string("<Color=Yellow>AI Controller : </color> Behaviour [") + BehaviourName() + "] is started",
                          controller->GetGameObject());
    OnExecute();
    onExecuted.Invoke();
}

void CharacterBehaviour::Terminate() {
    OnTerminate();
    onTerminated.Invoke();
}

void CharacterBehaviour::Complete() {
    OnComplete();
    onCompleted.Invoke();
}

void CharacterCustomBehaviour::Initialize(AIController* owner, CharacterState* ownerState) {
    controller = owner;
    state = ownerState;
    OnInitialize();
}

void CharacterCustomBehaviour::Execute() {
    OnExecute();
    onExecuted.Invoke();
}

void CharacterCustomBehaviour::Terminate() {
    OnTerminate();
    onTerminated.Invoke();
}

void CharacterCustomBehaviour::Complete() {
    OnComplete();
    onCompleted.Invoke();
}

}  // namespace NorvoKit::AI

ENGINE_REGISTER(NorvoKit::AI::CharacterCustomBehaviour) {
    using B = NorvoKit::AI::CharacterCustomBehaviour;
    type.Name("NorvoKit.AI.CharacterCustomBehaviour")
        .Base<engine::Asset>()
        .Field("updateMethod", &B::updateMethod, "when the state ticks it")
        .Event("onExecuted", &B::onExecuted)
        .Event("onCompleted", &B::onCompleted)
        .Event("onTerminated", &B::onTerminated);
}

/*
 * Settles which behaviour a state's slot runs: a private copy of the authored asset when there is
 * one and it can be copied, otherwise one of the four built-in behaviours held in the slot itself.
 * The registration at the end exposes the authored fields, while the choice and the owned copy
 * stay run-time only.
 */
#include "combat/ai/BehaviourContainer.h"

#include "engine/core/Log.h"

namespace NorvoKit::AI {

void BehaviourContainer::Initialize(AIController* controller, CharacterState* state) {
    selectedBehaviour = nullptr;
    if (CharacterCustomBehaviour* original = customBehaviour.Get()) {
        // Each enemy runs its own copy, so run-time state never leaks between enemies and the
        // asset stays as authored.
        customCopy_ = original->CloneAs<CharacterCustomBehaviour>();
        if (customCopy_) {
            // The handle now names the copy, so later reads of this field no longer reach the
            // shared asset.
            customBehaviour = engine::Handle<CharacterCustomBehaviour>(customCopy_.get());
            selectedBehaviour = customCopy_.get();
        } else {
            engine::Log::Error("The AI behaviour \"" + original->Name() + "\" cannot be copied; the slot uses its built-in behaviour.");
        }
    }
    if (!selectedBehaviour) {
        // The chosen pointer aims inside this container, so the slot must not move or be copied
        // afterwards.
        switch (behaviourType) {
            case BehaviourType::ChasePlayer: selectedBehaviour = &chasePlayerBehaviour; break;
            case BehaviourType::GoToRandomPoint: selectedBehaviour = &goToRandomPointBehaviour; break;
            case BehaviourType::Attack: selectedBehaviour = &attackBehaviour; break;
            case BehaviourType::Idle: selectedBehaviour = &idleBehaviour; break;
            // An out-of-range value, say 7, idles, so the pointer is never null below.
            default: selectedBehaviour = &idleBehaviour; break;
        }
    }
    selectedBehaviour->Initialize(controller, state);
}

}  // namespace NorvoKit::AI

ENGINE_REGISTER(NorvoKit::AI::BehaviourContainer) {
    using C = NorvoKit::AI::BehaviourContainer;
    // These numbers are written by hand and must follow any change to the enum.
    engine::Registry::DefineEnum<NorvoKit::AI::BehaviourType>(
        "NorvoKit.AI.BehaviourType", {{"ChasePlayer", 0}, {"GoToRandomPoint", 1}, {"Attack", 2}, {"Idle", 3}});
    type.Name("NorvoKit.AI.BehaviourContainer")
        .Field("customBehaviour", &C::customBehaviour, "a behaviour asset; each enemy runs a copy")
        .Field("behaviourType", &C::behaviourType, "the built-in behaviour used when no asset is set")
        .Field("chasePlayerBehaviour", &C::chasePlayerBehaviour)
        .Field("goToRandomPointBehaviour", &C::goToRandomPointBehaviour)
        .Field("attackBehaviour", &C::attackBehaviour)
        .Field("idleBehaviour", &C::idleBehaviour);
}

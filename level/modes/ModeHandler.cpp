/*
 * Chooses between two wave directors by one saved number. Awake finds the directors, then either
 * disables both or leaves just the matching one's object active, while GetModeHandler answers
 * later callers from the same number.
 */
#include "level/modes/ModeHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"

engine::Handle<ModeHandler> ModeHandler::Instance;

// Without a modeSF the answer is false, so the authored waves are played.
bool ModeHandler::IsEndless() const {
    NorvoKit::ScriptableFloat* mode = modeSF.Get();
    return mode && mode->GetValue() != 0;
}

void ModeHandler::Awake() {
    Instance = engine::Handle<ModeHandler>(this);
    // The active directors of the scene take the place of the references; a director whose
    // object is placed inactive is still reached through its reference.
    if (engine::World* world = engine::World::Current()) {
        if (WavesHandler* waves = world->FindObjectOfType<WavesHandler>()) wavesHandler = engine::Handle<WavesHandler>(waves);
        if (EndlessHandler* endless = world->FindObjectOfType<EndlessHandler>())
            endlessHandler = engine::Handle<EndlessHandler>(endless);
    }
    WavesHandler* waves = wavesHandler.Get();
    EndlessHandler* endless = endlessHandler.Get();
    // This disables the components but leaves their objects' active state alone, and the mode is
    // not consulted.
    if (disableWavesGeneration) {
        if (waves) waves->SetEnabled(false);
        if (endless) endless->SetEnabled(false);
        return;
    }
    const bool isEndless = IsEndless();
    if (waves) waves->GetGameObject()->SetActive(!isEndless);
    if (endless) endless->GetGameObject()->SetActive(isEndless);
}

// The mode is read afresh on each call, and the result is null when the chosen director was
// neither found nor referenced.
EnemiesHandler* ModeHandler::GetModeHandler() const {
    if (IsEndless()) return endlessHandler.Get();
    return wavesHandler.Get();
}

ENGINE_REGISTER(ModeHandler) {
    using T = ModeHandler;
    type.Name("ModeHandler")
        .Base<engine::Component>()
        .ExecutionOrder(-800)
        .Field("modeSF", &T::modeSF, "the game mode: 0 authored waves, any other value endless")
        .Field("wavesHandler", &T::wavesHandler, "the authored-wave director")
        .Field("endlessHandler", &T::endlessHandler, "the endless director")
        .Field("disableWavesGeneration", &T::disableWavesGeneration, "switch both directors off");
}

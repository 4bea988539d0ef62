/*
 * Builds an audio source unit in the current world, yielding null when there is none, so callers
 * must check.
 */
#include "kit/audio/NorvoAudioSourcePool.h"

#include "engine/core/World.h"

namespace NorvoKit {

NorvoAudioSource* MakeAudioSourceUnit(engine::Transform* holder) {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::GameObject* object = world->CreateObject("AudioSource", holder);
    return object->AddComponent<NorvoAudioSource>();
}

}  // namespace NorvoKit

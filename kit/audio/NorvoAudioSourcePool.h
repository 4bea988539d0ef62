#pragma once
// NorvoAudioSourcePool: the audio sources of one player (music or sound effects), a dynamic
// pool of NorvoAudioSource units under the player's holder object. The players set it up with
// one unit, growing by one whenever a request finds it empty, without a size limit and with free
// units left active, so its size is the most sounds that played at once since launch.

#include "engine/core/GameObject.h"
#include "kit/audio/NorvoAudioSource.h"
#include "kit/pools/DynamicPool.h"

namespace NorvoKit {

class NorvoAudioSourcePool : public DynamicPool<NorvoAudioSource> {};

// Makes an object "AudioSource" under `holder` carrying a source: a player's first pool unit.
NorvoAudioSource* MakeAudioSourceUnit(engine::Transform* holder);

}  // namespace NorvoKit

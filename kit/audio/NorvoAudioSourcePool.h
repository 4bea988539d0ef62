#pragma once
// NorvoAudioSourcePool: the free and taken audio sources of one player (music or sound
// effects). Sources live under the player's holder object for the whole process; a request takes
// the first free one and an empty pool grows by one new source (named "AudioSource"), with no size
// limit, so the pool's size is the most sounds that played at once. A released source goes to
// the end of the free list, back under the holder. Free sources stay active. Each source the pool
// makes is first handed to the owner's set-up callback (mute state and listeners).

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "kit/audio/NorvoAudioSource.h"

namespace NorvoKit {

class NorvoAudioSourcePool {
public:
    using SetUp = std::function<void(NorvoAudioSource*)>;

    // Starts the pool with its first unit (already set up by the owner) under `holder`.
    void Initialize(NorvoAudioSource* first, engine::Transform* holder, SetUp setUpNewUnit);
    // A free source (the pool grows by one when none is free); null when the holder is gone.
    NorvoAudioSource* Get();
    // Returns a taken source to the end of the free list.
    void Release(NorvoAudioSource* unit);

    // Every source of the pool, free and taken.
    std::vector<NorvoAudioSource*> All() const;
    size_t Size() const { return all_.size(); }
    size_t FreeCount() const { return free_.size(); }

    // Makes an object "AudioSource" under `holder` with a source on it.
    static NorvoAudioSource* MakeUnit(engine::Transform* holder);

private:
    engine::Handle<engine::Transform> holder_;
    std::vector<engine::Handle<NorvoAudioSource>> all_;
    std::vector<engine::Handle<NorvoAudioSource>> free_;
    SetUp setUp_;
};

}  // namespace NorvoKit

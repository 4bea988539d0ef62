#pragma once
// KitAudio: the run's audio device as a runtime service. Headless runs get the null device
// (silent, with the same voice timing); windowed runs open the SDL_mixer device and fall back to
// the null one, with a warning, when no sound card opens. After every frame's Update it advances
// the device by the frame's real seconds, so sound keeps time while the game is paused.
// The kit's audio sources, music and sound effects reach the device through here.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioDevice.h"
#include "engine/runtime/Runtime.h"
#include "kit/audio/AudioClip.h"

namespace NorvoKit {

class KitAudio : public engine::RuntimeService {
public:
    explicit KitAudio(engine::Runtime& runtime);

    // The current run's service (made on first use), or null outside a run.
    static KitAudio* Current();
    // The current run's service when it has been made; never makes one (for teardown paths).
    static KitAudio* Existing();
    engine::AudioDevice& Device() { return *device_; }
    // The device clip of a designer clip reference; an invalid id for an empty or bad path.
    // Clips already loaded are found by their path without building the file path again, so
    // playing a sound allocates nothing after its first play.
    engine::AudioClipId Load(const AudioClip& clip);
    // Length of the clip in seconds; 0 for no clip.
    double Length(const AudioClip& clip) { return device_->ClipLength(Load(clip)); }

private:
    std::unique_ptr<engine::AudioDevice> device_;
    std::string dataDir_;
    double lastRealTime_ = 0;
    std::unordered_map<std::string, engine::AudioClipId> loaded_;  // by designer path
};

}  // namespace NorvoKit

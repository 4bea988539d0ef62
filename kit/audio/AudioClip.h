#pragma once
// AudioClip: a designer's reference to a sound file, by its path under the data folder
// ("audio/click.wav"). It holds no device state: the run's KitAudio service loads the file on the
// device on first use (the device keeps one clip per path). An empty path is "no clip": playing
// it plays nothing, and a non-looping play of it completes after its delay.

#include <string>

#include "engine/data/FieldType.h"

namespace NorvoKit {

struct AudioClip {
    std::string path;

    AudioClip() = default;
    explicit AudioClip(std::string p) : path(std::move(p)) {}
    bool IsSet() const { return !path.empty(); }
    bool operator==(const AudioClip&) const = default;
};

}  // namespace NorvoKit

// A clip field reads as the sound file's path (kit/audio/AudioClipField.cpp).
ENGINE_FIELD_TYPE(NorvoKit::AudioClip)

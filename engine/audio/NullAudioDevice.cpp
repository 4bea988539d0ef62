#include "engine/audio/AudioDevice.h"

namespace engine {

namespace {

// Plays nothing; the shared state in AudioDevice does all the timing. Honours pitch, so a voice
// at pitch 2 ends after half its clip's length, as it would on a device that resamples.
class NullAudioDevice final : public AudioDevice {
public:
    const char* Name() const override { return "null"; }
    bool SupportsOgg() const override { return true; }

protected:
    bool BackendLoadClip(uint32_t, const std::string&, std::string&) override { return true; }
    void BackendUnloadClip(uint32_t) override {}
    bool BackendPlay(Voice&) override { return true; }
    void BackendStop(Voice&) override {}
    void BackendVolume(Voice&) override {}
    void BackendPause(bool) override {}
    bool BackendIsPlaying(const Voice&) const override { return true; }
    bool BackendHonoursPitch() const override { return true; }
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::CreateNull() {
    return std::unique_ptr<AudioDevice>(new NullAudioDevice());
}

}  // namespace engine

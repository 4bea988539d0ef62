/*
 * Plays the voices kept by AudioDevice through SDL_mixer, which mixes decoded chunks on numbered
 * channels. CreateSdl brings up the SDL audio subsystem, the Ogg decoder and the output in that
 * order, and the destructor takes them down in reverse. Chunks are stored by clip index. Each play
 * stamps its channel with a fresh tag, and stop, volume and the playing check act only while that
 * tag still matches the voice's.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Plays clips as SDL_mixer chunks on mixer channels, one channel per playing voice. Chunks are
// decoded fully at load (the clips are short effects and loops of a few seconds).
class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(bool ogg) : ogg_(ogg) {}
    ~SdlAudioDevice() override {
        // Halting every channel first means none is still reading a chunk as it is freed, and the
        // chunks go before the mixer closes.
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks_) {
            if (chunk) Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* Name() const override { return "sdl"; }
    bool SupportsOgg() const override { return ogg_; }

protected:
    bool BackendLoadClip(uint32_t index, const std::string& path, std::string& error) override {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            error = Mix_GetError();
            return false;
        }
        // Slots skipped by the resize hold null, which the unload and the destructor test for.
        if (chunks_.size() <= index) chunks_.resize(index + 1, nullptr);
        chunks_[index] = chunk;
        return true;
    }
    void BackendUnloadClip(uint32_t index) override {
        if (index < chunks_.size() && chunks_[index]) {
            Mix_FreeChunk(chunks_[index]);
            chunks_[index] = nullptr;
        }
    }
    bool BackendPlay(Voice& voice) override {
        Mix_Chunk* chunk = chunks_[voice.clip.index];
        int channel = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
        // Passing -1 to Mix_AllocateChannels only reads the count, so 32 busy channels become 64.
        if (channel < 0) {
            // Every channel is busy: grow the mixer once and try again.
            Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
            channel = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
        }
        if (channel < 0) {
            Log::Warning(std::string("Audio: no free channel to play a clip: ") + Mix_GetError());
            return false;
        }
        voice.channel = channel;
        // Tags start at 1, so the 0 of a channel not yet started matches no play. If voice A had
        // channel 3 with tag 7 and voice B later gets it with tag 8, stopping A compares 7 with 8
        // and leaves B sounding.
        voice.playTag = ++playCount_;
        if (channelTags_.size() <= static_cast<size_t>(channel)) channelTags_.resize(channel + 1, 0);
        channelTags_[channel] = voice.playTag;
        return true;
    }
    void BackendStop(Voice& voice) override {
        if (OwnsChannel(voice)) Mix_HaltChannel(voice.channel);
    }
    void BackendVolume(Voice& voice) override {
        if (!OwnsChannel(voice)) return;
        float v = voice.mute ? 0.0f : voice.volume;
        // Adding 0.5 rounds to the nearest step: 0.7 of 128 is 89.6, which becomes 90. Muting
        // leaves the stored volume alone, so unmuting can restore it.
        Mix_Volume(voice.channel, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f));
    }
    void BackendPause(bool paused) override {
        if (paused) {
            Mix_Pause(-1);
        } else {
            Mix_Resume(-1);
        }
    }
    bool BackendIsPlaying(const Voice& voice) const override {
        // Mix_Playing also counts paused channels, so pausing does not make a voice look finished.
        return OwnsChannel(voice) && Mix_Playing(voice.channel) != 0;
    }
    bool BackendHonoursPitch() const override { return false; }

private:
    // The channel was last started for this play of the voice (not reused by another voice).
    bool OwnsChannel(const Voice& voice) const {
        return voice.channel >= 0 && static_cast<size_t>(voice.channel) < channelTags_.size() &&
               channelTags_[voice.channel] == voice.playTag;
    }

    bool ogg_ = false;
    std::vector<Mix_Chunk*> chunks_;
    std::vector<uint64_t> channelTags_;  // per mixer channel, the play that started it
    uint64_t playCount_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::CreateSdl(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = std::string("no audio subsystem: ") + SDL_GetError();
        return nullptr;
    }
    // A missing Ogg decoder is not a failure; the device still opens and SupportsOgg reports
    // false.
    bool ogg = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
        reason = std::string("cannot open the audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(32);
    return std::unique_ptr<AudioDevice>(new SdlAudioDevice(ogg));
}

}  // namespace engine

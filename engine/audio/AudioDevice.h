#pragma once
// AudioDevice: the game's sound output. It owns the loaded clips and the voices (what a sound
// source component plays through) and keeps their state: clip, volume, pitch, loop, mute,
// playing and play position. Audio runs on real time: the frame loop calls Update with the
// unscaled real delta, so sound goes on while the game's time scale is 0.
//
// Two devices share this state and timing: the SDL_mixer device plays through the sound card,
// and the null device (headless runs and tests) plays nothing but ends a voice exactly when its
// clip's length has passed, so code waiting for a sound to finish behaves the same.
// Pitch: the null device advances a voice at `pitch` times real time. SDL_mixer cannot resample
// a playing chunk, so the SDL device keeps the pitch value but plays and times at pitch 1.
//
// Ids are values with an is-valid check; a destroyed voice or unloaded clip id stops resolving.
// Calls with an invalid id do nothing (getters return neutral values).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClipInfo.h"

namespace engine {

struct AudioClipId {
    uint32_t index = 0;  // 0 is never a clip
    uint32_t generation = 0;
    constexpr bool IsValid() const { return index != 0; }
    constexpr bool operator==(const AudioClipId&) const = default;
};

struct VoiceId {
    uint32_t index = 0;  // 0 is never a voice
    uint32_t generation = 0;
    constexpr bool IsValid() const { return index != 0; }
    constexpr bool operator==(const VoiceId&) const = default;
};

class AudioDevice {
public:
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // A device that plays nothing with the same state and timing.
    static std::unique_ptr<AudioDevice> CreateNull();
    // The SDL_mixer device; null with the reason in `reason` when no audio device opens.
    static std::unique_ptr<AudioDevice> CreateSdl(std::string& reason);

    // "null" or "sdl".
    virtual const char* Name() const = 0;
    // True when the device decodes Ogg Vorbis (WAV always works).
    virtual bool SupportsOgg() const = 0;

    // Loads a WAV or OGG clip. A missing or bad file logs a warning naming it and returns an
    // invalid id (playing it plays nothing). Loading the same path again returns the same clip.
    AudioClipId LoadClip(const std::string& path);
    // Stops every voice using the clip and frees it.
    void UnloadClip(AudioClipId clip);
    bool IsValid(AudioClipId clip) const { return FindClip(clip) != nullptr; }
    // The clip's format and length; null for an invalid id.
    const AudioClipInfo* ClipInfo(AudioClipId clip) const;
    // Length in seconds; 0 for an invalid id.
    double ClipLength(AudioClipId clip) const;

    // Creates a stopped voice at volume 1, pitch 1, no loop, not muted, with no clip.
    VoiceId CreateVoice();
    // Stops and frees the voice.
    void DestroyVoice(VoiceId voice);
    bool IsValid(VoiceId voice) const { return FindVoice(voice) != nullptr; }

    // Sets the voice's clip; a playing voice stops first.
    void SetClip(VoiceId voice, AudioClipId clip);
    AudioClipId Clip(VoiceId voice) const;
    // Volume 0..1 (clamped).
    void SetVolume(VoiceId voice, float volume);
    float Volume(VoiceId voice) const;
    // Playback rate, clamped to 0.01..3 (see the class comment for the SDL device).
    void SetPitch(VoiceId voice, float pitch);
    float Pitch(VoiceId voice) const;
    void SetLoop(VoiceId voice, bool loop);
    bool Loop(VoiceId voice) const;
    // A muted voice keeps playing and timing, silently.
    void SetMute(VoiceId voice, bool mute);
    bool Mute(VoiceId voice) const;

    // Starts the clip from the beginning (restarts a playing voice). No clip: nothing happens.
    void Play(VoiceId voice);
    // Stops and rewinds to 0.
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    // Seconds into the clip; 0 when stopped.
    double PlayPosition(VoiceId voice) const;

    // Plays a clip once on a voice of its own that frees itself when it ends.
    void PlayOneShot(AudioClipId clip, float volume = 1.0f);
    // Voices currently playing, one-shots included.
    int PlayingVoiceCount() const;

    // Pauses or resumes everything (the application is minimised or restored).
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // Advances every playing voice by real (unscaled) seconds; ends voices whose clip ran out.
    void Update(double realDeltaSeconds);

protected:
    AudioDevice() = default;

    struct LoadedClip {
        uint32_t generation = 0;
        bool live = false;
        std::string path;
        AudioClipInfo info;
    };
    struct Voice {
        uint32_t generation = 0;
        bool live = false;
        AudioClipId clip;
        float volume = 1, pitch = 1;
        bool loop = false, mute = false, playing = false, oneShot = false;
        double position = 0;
        int channel = -1;      // the backend's channel while playing
        uint64_t playTag = 0;  // the backend's mark of this play, to tell reused channels apart
    };

    // Backend hooks. Clip and voice slots are identified by index.
    virtual bool BackendLoadClip(uint32_t index, const std::string& path, std::string& error) = 0;
    virtual void BackendUnloadClip(uint32_t index) = 0;
    // Starts the voice's clip from the start; false when the backend cannot (no channel).
    virtual bool BackendPlay(Voice& voice) = 0;
    virtual void BackendStop(Voice& voice) = 0;
    virtual void BackendVolume(Voice& voice) = 0;
    virtual void BackendPause(bool paused) = 0;
    // False once the backend stopped the voice by itself.
    virtual bool BackendIsPlaying(const Voice& voice) const = 0;
    // Whether timing follows the pitch.
    virtual bool BackendHonoursPitch() const = 0;

    const LoadedClip* ClipSlot(uint32_t index) const { return &clips_[index]; }

private:
    LoadedClip* FindClip(AudioClipId id);
    const LoadedClip* FindClip(AudioClipId id) const;
    Voice* FindVoice(VoiceId id);
    const Voice* FindVoice(VoiceId id) const;
    void StopVoice(Voice& v);
    void FreeVoice(uint32_t index);

    std::vector<LoadedClip> clips_ = std::vector<LoadedClip>(1);    // slot 0 unused
    std::vector<Voice> voices_ = std::vector<Voice>(1);  // slot 0 unused
    std::vector<uint32_t> freeVoices_;
    bool paused_ = false;
};

}  // namespace engine

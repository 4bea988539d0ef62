#pragma once
// SFXPlayer: every one-shot or looping sound of the game. It plays a sound on a pooled audio
// source and hands back an id (0, 1, 2... never reused in a process) with which the caller can
// stop it or ask whether it still plays; an id lives until its source reports completion or
// stop. The player keeps one saved mute flag; muted sounds still play silently, with ids, delays
// and completions as usual. Configured by its SFXPlayerSettings module; when the module is
// missing or off, every call logs an error and returns -1 or false.

#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "kit/audio/NorvoAudioSourcePool.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class SFXPlayerSettings : public SettingsModule {
public:
    bool Enabled = true;
    float VolumeScale = 1;
    bool MutedByDefault = false;

    int Order() const override { return 4; }
    std::string GetName() const override { return "SFX Player"; }
    std::string GetDescription() const override {
        return "Play sound effects and control their volume and mute state.";
    }
};

class SFXPlayer {
public:
    static engine::Handle<SFXPlayerSettings> settings;
    static bool initialized;
    static NorvoAudioSourcePool audioSourcePool;
    // Sounds whose source has not reported completion or stop, by id (ids ascend).
    static std::vector<std::pair<int, engine::Handle<NorvoAudioSource>>> playingClips;
    static int lastID;
    static bool isMuted;

    // Launch hook (before the first scene loads): takes the module, makes "SFXSources", reads the mute key.
    static void Initialize();
    // The runtime has ended: the player is off until the next launch, and the game reset no longer
    // reaches it (its settings and sources went with the runtime).
    static void Shutdown();

    // Plays a sound description (drawn now); returns its id, or -1 when the player is off.
    static int Play(const ISFX& soundEffect, bool loop = false);
    static int Play(const AudioClip& clip, float volume, float pitch, float fadeInDuration, float delay, bool loop);
    static int Play(const AudioClip& clip, FloatRange volumeRange, FloatRange pitchRange,
                    FloatRange fadeInDurationRange, FloatRange delayRange, bool loop);
    // Stops a playing sound at once or after a real-time fade; true when the id was playing.
    static bool Stop(int soundEffectId, float fadeOutDuration = 0);
    // Makes `sources` sound sources ready (cloned now, not at a play that finds none free) and
    // room for that many sounds playing at once, so that playing up to that many allocates nothing.
    static void Reserve(int sources);
    // Stops every playing sound.
    static void StopAll(float fadeOutDuration = 0);
    static bool IsPlaying(int soundEffectId);
    static bool IsMuted();
    static void SetIsMuted(bool muted);
    // After a full game reset the mute flag reads the emptied store again.
    static void OnGameReset();

    // Listener of every pooled source's completion and stop.
    static void OnAudioSourceFinished(int soundEffectId);

private:
    static int PlayResolved(const AudioClip& clip, float volume, float pitch, float fadeInDuration, float delay,
                            bool loop);
    // The saved mute flag, or the settings' default when none is saved.
    static void ReadMuteFlag();
    static void ReportOff(const char* action);
    static void SetUpUnit(NorvoAudioSource* unit);
};

}  // namespace NorvoKit

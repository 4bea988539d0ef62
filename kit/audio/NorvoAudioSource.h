#pragma once
// NorvoAudioSource: one sound voice of the run's audio device with what the music and
// sound-effect players need on top: a play that carries the player's id, a loop flag, volume,
// pitch, a fade-in and a start delay; a stop at once or after a fade-out; volume fades; and three
// events reporting, with the play's id, that a sound completed by itself, was stopped, or began
// a fading stop. Every wait and fade runs on real time, so sounds keep their timing while the
// game is paused or slowed. The voice is made when the component wakes and freed with it.

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"
#include "kit/audio/AudioClip.h"
#include "kit/core/KitEvents.h"

namespace NorvoKit {

class NorvoAudioSource : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // Plays `clip` under `id`; drops every wait and fade of an earlier play without any event.
    void Play(const AudioClip& clip, int id, bool loop, float volume, float pitch, float fadeInDuration, float delay);
    // Stops at once (below 0.001 s) or after a real-time fade-out.
    void Stop(float fadeOutDuration);
    // Volume fades after `delay` real seconds; a fade never stops the sound.
    void FadeOutVolume(float duration, float delay);
    void FadeInVolume(float duration, float delay);
    void FadeVolume(float volume, float duration, float delay);
    int GetAudioID() const { return curAudioId; }

    bool IsMuted();
    void SetMuted(bool muted);
    // The voice's volume now (0..1).
    float Volume() const;
    bool IsSourcePlaying() const;

    engine::VoiceId myAS;
    int curAudioId = 0;
    float curTargetVolume = 1;
    engine::RoutineHandle waitingUntilFinishedEnum;
    engine::RoutineHandle fadingOutStopEnum;
    engine::RoutineHandle volumeFadingEnum;
    engine::RoutineHandle playingDelayedEnum;

    IntEvent OnCompleted;            // a non-looping play ended by itself
    IntEvent OnStopped;              // stopped, at once or at the end of a fade-out
    IntFloatEvent OnStartedStopping; // a fading stop began (id, fade-out seconds)

private:
    engine::AudioDevice* Device() const;
    void TakeVoice();
    void StartVolumeFade(float to, float duration, float delay);
    engine::Routine DelayedStart(float delay);
    engine::Routine VolumeFade(float to, float duration, float delay, bool fromZero);
    engine::Routine WaitUntilFinished(double seconds);
    engine::Routine FadeOutStop(float duration);
};

}  // namespace NorvoKit

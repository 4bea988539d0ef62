/*
 * Turns play, stop and fade requests into direct calls on one device voice plus coroutines whose
 * handles are kept in members. Play and Stop first cancel every routine and clear those handles,
 * so a wait or fade left from an earlier sound cannot touch the next one. A non-looping play that
 * runs out ends in WaitUntilFinished, while a stop, immediate or faded, ends in the short branch
 * of Stop. Both report curAudioId, which stays set until the next Play.
 */
#include "kit/audio/NorvoAudioSource.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/audio/KitAudio.h"
#include "kit/tween/MotionEquations.h"

namespace NorvoKit {

namespace {
// The fades' shape: a gentle S on real time.
float FadeCurve(double elapsed, double duration) {
    // A zero duration counts as finished, which avoids dividing by zero; 0.75 s into a 3 s fade
    // gives t = 0.25 before easing.
    const float t = duration > 0 ? static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0)) : 1.0f;
    return MotionEquations::EaseInOut(t, 2);
}
}  // namespace

engine::AudioDevice* NorvoAudioSource::Device() const {
    KitAudio* audio = KitAudio::Current();
    return audio ? &audio->Device() : nullptr;
}

// Creates a voice only when the device does not recognise myAS, so repeated calls keep the current
// one, and a source that woke without a device gets its voice later.
void NorvoAudioSource::TakeVoice() {
    if (engine::AudioDevice* device = Device(); device && !device->IsValid(myAS)) myAS = device->CreateVoice();
}

void NorvoAudioSource::Awake() { TakeVoice(); }

void NorvoAudioSource::OnDestroy() {
    if (KitAudio* audio = KitAudio::Existing()) audio->Device().DestroyVoice(myAS);
    myAS = {};
}

bool NorvoAudioSource::IsMuted() {
    TakeVoice();
    engine::AudioDevice* device = Device();
    return device && device->Mute(myAS);
}

void NorvoAudioSource::SetMuted(bool muted) {
    TakeVoice();
    if (engine::AudioDevice* device = Device()) device->SetMute(myAS, muted);
}

float NorvoAudioSource::Volume() const {
    engine::AudioDevice* device = Device();
    return device ? device->Volume(myAS) : 0.0f;
}

bool NorvoAudioSource::IsSourcePlaying() const {
    engine::AudioDevice* device = Device();
    return device && device->IsPlaying(myAS);
}

void NorvoAudioSource::Play(const AudioClip& clip, int id, bool loop, float volume, float pitch, float fadeInDuration,
                            float delay) {
    StopAllRoutines();
    waitingUntilFinishedEnum = fadingOutStopEnum = volumeFadingEnum = playingDelayedEnum = {};
    KitAudio* audio = KitAudio::Current();
    // Stays 0 without audio, so a non-looping play still reports completion once its delay is
    // over.
    double length = 0;
    if (audio) {
        TakeVoice();
        engine::AudioDevice& device = audio->Device();
        const engine::AudioClipId clipId = audio->Load(clip);
        device.Stop(myAS);  // a new play starts over, even on the same clip
        device.SetClip(myAS, clipId);
        device.SetVolume(myAS, volume);
        device.SetPitch(myAS, pitch);
        device.SetLoop(myAS, loop);
        length = device.ClipLength(clipId);
    }
    // FadeInVolume returns to this level: after a play at 0.8 and a fade to 0, it climbs back to
    // 0.8.
    curTargetVolume = volume;
    curAudioId = id;

    if (delay < 0.001f) {
        if (audio) audio->Device().Play(myAS);
    } else {
        playingDelayedEnum = StartRoutine(DelayedStart(delay));
    }
    // The voice already holds the target volume, so the fade is told to start from zero instead of
    // reading it.
    if (fadeInDuration > 0.001f) volumeFadingEnum = StartRoutine(VolumeFade(volume, fadeInDuration, delay, true));
    // A 2 s clip delayed by 0.5 s waits at least 2.5 s; a looping play gets no wait and so never
    // raises OnCompleted.
    if (!loop) waitingUntilFinishedEnum = StartRoutine(WaitUntilFinished(delay + length));
}

void NorvoAudioSource::Stop(float fadeOutDuration) {
    StopAllRoutines();
    waitingUntilFinishedEnum = fadingOutStopEnum = volumeFadingEnum = playingDelayedEnum = {};
    if (fadeOutDuration < 0.001f) {
        if (engine::AudioDevice* device = Device()) {
            device->Stop(myAS);
            device->SetClip(myAS, {});
        }
        // Raised last, with the voice already stopped, so a listener may start a new play on this
        // source without it being undone.
        OnStopped.Invoke(curAudioId);
        return;
    }
    fadingOutStopEnum = StartRoutine(FadeOutStop(fadeOutDuration));
    OnStartedStopping.Invoke(curAudioId, fadeOutDuration);
}

void NorvoAudioSource::FadeOutVolume(float duration, float delay) { StartVolumeFade(0, duration, delay); }
void NorvoAudioSource::FadeInVolume(float duration, float delay) { StartVolumeFade(curTargetVolume, duration, delay); }
void NorvoAudioSource::FadeVolume(float volume, float duration, float delay) { StartVolumeFade(volume, duration, delay); }

// Replaces only the running or still delayed volume fade; the completion wait and a delayed start
// carry on.
void NorvoAudioSource::StartVolumeFade(float to, float duration, float delay) {
    if (volumeFadingEnum.IsValid()) StopRoutine(volumeFadingEnum);
    volumeFadingEnum = StartRoutine(VolumeFade(to, duration, delay, false));
}

engine::Routine NorvoAudioSource::DelayedStart(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    if (engine::AudioDevice* device = Device()) device->Play(myAS);
}

engine::Routine NorvoAudioSource::VolumeFade(float to, float duration, float delay, bool fromZero) {
    if (delay > 0.001f) co_await engine::WaitForSecondsRealtime(delay);
    engine::AudioDevice* device = Device();
    if (!device) co_return;
    // Read after the delay, so the fade starts from the volume at that moment; from 0.2 to 1, a
    // curve value of 0.5 gives 0.6.
    const float from = fromZero ? 0.0f : device->Volume(myAS);
    const double start = engine::Time::RealtimeAsDouble();
    for (;;) {
        const double elapsed = engine::Time::RealtimeAsDouble() - start;
        if (elapsed >= duration) break;
        device->SetVolume(myAS, from + (to - from) * FadeCurve(elapsed, duration));
        co_await engine::NextFrame{};
    }
    // The loop ends before writing the last step, so this lands exactly on the target, at once
    // when the duration is zero.
    device->SetVolume(myAS, to);
}

engine::Routine NorvoAudioSource::WaitUntilFinished(double seconds) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(seconds));
    while (IsSourcePlaying()) co_await engine::NextFrame{};  // a slowed pitch outlasts the clip's length
    if (engine::AudioDevice* device = Device()) device->SetClip(myAS, {});
    // Cleared before the event because a listener may call Play, which stores a new handle here
    // that must survive.
    waitingUntilFinishedEnum = {};
    OnCompleted.Invoke(curAudioId);
}

// Without a device the loop still runs its full time, so OnStopped arrives when the fade was due
// to end.
engine::Routine NorvoAudioSource::FadeOutStop(float duration) {
    engine::AudioDevice* device = Device();
    const float from = device ? device->Volume(myAS) : 0.0f;
    const double start = engine::Time::RealtimeAsDouble();
    for (;;) {
        const double elapsed = engine::Time::RealtimeAsDouble() - start;
        if (elapsed >= duration) break;
        if (device) device->SetVolume(myAS, from + (0.0f - from) * FadeCurve(elapsed, duration));
        co_await engine::NextFrame{};
    }
    if (device) device->SetVolume(myAS, 0);
    Stop(0);  // stops this routine too: nothing may follow
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::NorvoAudioSource) {
    type.Name("NorvoKit.NorvoAudioSource")
        .Base<engine::Component>()
        .Event("OnCompleted", &NorvoKit::NorvoAudioSource::OnCompleted)
        .Event("OnStopped", &NorvoKit::NorvoAudioSource::OnStopped)
        .Event("OnStartedStopping", &NorvoKit::NorvoAudioSource::OnStartedStopping);
}

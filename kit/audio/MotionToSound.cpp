/*
 * Drives one looping voice from the rise of a value between calls. Activate opens the gate,
 * RecordMotion compares each value with the last and starts, tunes or stops the voice, and End
 * silences it and closes the gate. A steady or falling value counts as no motion.
 */
#include "kit/audio/MotionToSound.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "kit/audio/KitAudio.h"
#include "kit/audio/SFXPlayer.h"

namespace NorvoKit {

engine::AudioDevice* MotionToSound::Device() {
    KitAudio* audio = KitAudio::Current();
    return audio ? &audio->Device() : nullptr;
}

void MotionToSound::TakeVoice() {
    KitAudio* audio = KitAudio::Current();
    // A valid voice is kept, so the clip is bound once: changing the field later does not reach a
    // voice already made.
    if (!audio || audio->Device().IsValid(myAS)) return;
    myAS = audio->Device().CreateVoice();
    audio->Device().SetClip(myAS, audio->Load(clip));
    audio->Device().SetLoop(myAS, true);
}

void MotionToSound::Start() { TakeVoice(); }

void MotionToSound::OnDestroy() {
    // Uses Existing, so that teardown does not create the audio service just to destroy a voice.
    if (KitAudio* audio = KitAudio::Existing()) audio->Device().DestroyVoice(myAS);
    myAS = {};
}

void MotionToSound::RecordMotion(float motion, bool suddenChange) {
    if (!active) return;
    TakeVoice();
    engine::AudioDevice* device = Device();
    if (!device) return;
    const double now = engine::Time::TimeAsDouble();
    const float rise = motion - lastMotionValue;
    if (rise > minimumMotionThreshold) {
        if (suddenChange) device->Play(myAS);
        else if (!device->IsPlaying(myAS)) device->Play(myAS);
        // A value going from 0.50 to 0.53 rises by 0.03, which is 0.6 of the default maximum of
        // 0.05; larger rises stop at 1.
        const float percent = std::clamp(rise / maximumChangeInMotion, 0.0f, 1.0f);
        // A rise above the peak raises pitch and volume at once. A smaller one may lower them only
        // when the hold time has passed, and then clears the peak so that the next rise sets a new
        // one.
        if (rise > lastHighestMotionDelta) {
            device->SetPitch(myAS, pitchRange.Evaluate(percent));
            device->SetVolume(myAS, volumeRange.Evaluate(percent));
            sfxLastIncreaseTime = now;
            lastHighestMotionDelta = rise;
        } else if (now > sfxLastIncreaseTime + minimumTimeToLowerPitchVolume) {
            device->SetPitch(myAS, pitchRange.Evaluate(percent));
            device->SetVolume(myAS, volumeRange.Evaluate(percent));
            lastHighestMotionDelta = 0;
        }
        sfxLastPlayTime = now;
    } else if (now > sfxLastPlayTime + minimumTimeToStop && device->IsPlaying(myAS)) {
        device->Stop(myAS);
    }
    lastMotionValue = motion;
    lastMotionDelta = rise;
}

void MotionToSound::End(bool silent) {
    if (engine::AudioDevice* device = Device(); device && device->IsPlaying(myAS)) device->Stop(myAS);
    if (!silent && endClip.IsSet())
        SFXPlayer::Play(endClip, endClipVolume.GetRandomValue(), endClipPitch.GetRandomValue(), 0, 0, false);
    // With the last value at 0, the first value recorded after the next Activate is measured from
    // 0.
    lastMotionValue = lastMotionDelta = lastHighestMotionDelta = 0;
    active = false;
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::MotionToSound) {
    using M = NorvoKit::MotionToSound;
    type.Name("NorvoKit.MotionToSound")
        .Base<engine::Component>()
        .Field("minimumMotionThreshold", &M::minimumMotionThreshold, "smallest rise that counts as motion")
        .Field("minimumTimeToStop", &M::minimumTimeToStop, "seconds without motion before silence")
        .Field("pitchRange", &M::pitchRange, "pitch from slow to fast motion")
        .Field("volumeRange", &M::volumeRange, "volume from slow to fast motion")
        .Field("maximumChangeInMotion", &M::maximumChangeInMotion, "rise that maps to the top of both ranges")
        .Field("minimumTimeToLowerPitchVolume", &M::minimumTimeToLowerPitchVolume, "seconds a peak is held")
        .Field("endClip", &M::endClip, "sound played at the end")
        .Field("endClipVolume", &M::endClipVolume)
        .Field("endClipPitch", &M::endClipPitch)
        .Field("clip", &M::clip, "the continuous sound on the object's own voice")
        .Method("Activate", &M::Activate);
}

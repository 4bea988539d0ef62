#pragma once
// MotionToSound: turns a rising motion value (a wheel's spin, a slider's drag) into a continuous
// sound on the object's own voice: it starts when the value rises by more than a threshold, its
// pitch and volume follow the size of the rise (a peak is held a moment before they may fall), it
// falls silent after a short time without motion, and an end clip can close it. Times are on the
// game clock.

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"
#include "kit/audio/AudioClip.h"
#include "kit/core/Ranges.h"

namespace NorvoKit {

class MotionToSound : public engine::Component {
public:
    float minimumMotionThreshold = 0.01f;
    float minimumTimeToStop = 0.1f;  // seconds
    FloatRange pitchRange{1, 1.5f};
    FloatRange volumeRange{0.3f, 1};
    float maximumChangeInMotion = 0.05f;
    float minimumTimeToLowerPitchVolume = 0.1f;  // seconds
    AudioClip endClip;
    FloatRange endClipVolume{1, 1};
    FloatRange endClipPitch{1, 1};
    // The continuous sound on the object's own voice.
    AudioClip clip;

    void Start() override;
    void OnDestroy() override;

    void Activate() { active = true; }
    // Records the motion value of this frame; `suddenChange` restarts the sound from its beginning.
    void RecordMotion(float motion, bool suddenChange);
    // Silences the sound, plays the end clip unless `silent`, and deactivates.
    void End(bool silent);

    engine::VoiceId myAS;
    bool active = false;
    float lastMotionValue = 0;
    float lastMotionDelta = 0;
    float lastHighestMotionDelta = 0;
    double sfxLastPlayTime = 0;
    double sfxLastIncreaseTime = 0;

private:
    engine::AudioDevice* Device();
    void TakeVoice();
};

}  // namespace NorvoKit

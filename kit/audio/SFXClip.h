#pragma once
// Sound descriptions. ISFX is what every sound field of the game holds: a clip with volume,
// pitch, fade-in and delay drawn anew on each play. SFXClip carries one clip (given directly, or
// through a shared SFXClipContainerSO asset); SFXClips picks one of several clips at random.
// Draws come from the game's seeded random source.

#include <vector>

#include "engine/core/Object.h"
#include "engine/data/Asset.h"
#include "kit/audio/AudioClip.h"
#include "kit/core/Ranges.h"

namespace NorvoKit {

class ISFX {
public:
    virtual ~ISFX() = default;
    // The clip to play (an unset clip when there is none).
    virtual const AudioClip& GetClip() const = 0;
    virtual float GetVolume() const = 0;
    virtual float GetPitch() const = 0;
    // Seconds.
    virtual float GetFadeInDuration() const = 0;
    virtual float GetDelay() const = 0;
};

// A data asset holding one clip, so several sound descriptions can share it.
class SFXClipContainerSO : public engine::Asset {
public:
    AudioClip clip;
    const AudioClip& GetClip() const { return clip; }
};

struct SFXClip : ISFX {
    AudioClip clip;
    engine::Handle<SFXClipContainerSO> clipSO;
    FloatRange VolumeRange{1, 1};
    FloatRange PitchRange{1, 1};
    FloatRange FadeInDurationRange{0, 0};
    FloatRange DelayRange{0, 0};

    SFXClip() = default;
    SFXClip(AudioClip c, FloatRange volumeRange, FloatRange pitchRange)
        : clip(std::move(c)), VolumeRange(volumeRange), PitchRange(pitchRange) {}
    SFXClip(const SFXClip&) = default;
    SFXClip& operator=(const SFXClip&) = default;

    // `clip` when set, else the container's clip, else none.
    const AudioClip& Clip() const;
    void SetClip(AudioClip c) { clip = std::move(c); }

    const AudioClip& GetClip() const override { return Clip(); }
    float GetVolume() const override { return VolumeRange.GetRandomValue(); }
    float GetPitch() const override { return PitchRange.GetRandomValue(); }
    float GetFadeInDuration() const override { return FadeInDurationRange.GetRandomValue(); }
    float GetDelay() const override { return DelayRange.GetRandomValue(); }
};

struct SFXClips : ISFX {
    std::vector<AudioClip> Clips;
    FloatRange VolumeRange{1, 1};
    FloatRange PitchRange{1, 1};
    FloatRange FadeInDurationRange{0, 0};
    FloatRange DelayRange{0, 0};

    SFXClips() = default;
    SFXClips(std::vector<AudioClip> clips, FloatRange volumeRange, FloatRange pitchRange)
        : Clips(std::move(clips)), VolumeRange(volumeRange), PitchRange(pitchRange) {}
    SFXClips(const SFXClips&) = default;
    SFXClips& operator=(const SFXClips&) = default;

    // One of Clips, uniformly; no clip when the list is empty.
    const AudioClip& GetClip() const override;
    float GetVolume() const override { return VolumeRange.GetRandomValue(); }
    float GetPitch() const override { return PitchRange.GetRandomValue(); }
    float GetFadeInDuration() const override { return FadeInDurationRange.GetRandomValue(); }
    float GetDelay() const override { return DelayRange.GetRandomValue(); }
};

}  // namespace NorvoKit

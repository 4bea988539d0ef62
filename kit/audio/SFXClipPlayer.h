#pragma once
// SFXClipPlayer: plays one sound description through the sound-effect player, when enabled (if
// asked to) or when wired from data (a button's click, a screen's appearance).

#include "engine/core/Component.h"
#include "kit/audio/SFXClip.h"

class SFXClipPlayer : public engine::Component {
public:
    NorvoKit::SFXClip sfxClip;
    bool playOnEnable = false;

    void OnEnable() override;
    // Plays the sound once (not looping).
    void Play();
};

/*
 * Hands its configured sound to the shared player without looping; enabling plays it only when a
 * clip is set and playOnEnable asks for it.
 */
#include "kit/audio/SFXClipPlayer.h"

#include "kit/audio/SFXPlayer.h"

void SFXClipPlayer::OnEnable() {
    if (sfxClip.Clip().IsSet() && playOnEnable) Play();
}

void SFXClipPlayer::Play() { NorvoKit::SFXPlayer::Play(sfxClip, false); }

ENGINE_REGISTER(SFXClipPlayer) {
    type.Name("SFXClipPlayer")
        .Base<engine::Component>()
        .Field("sfxClip", &SFXClipPlayer::sfxClip)
        .Field("playOnEnable", &SFXClipPlayer::playOnEnable)
        .Method("Play", &SFXClipPlayer::Play);
}

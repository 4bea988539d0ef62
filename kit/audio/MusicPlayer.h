#pragma once
// MusicPlayer: the game's music. At most two tracks matter at a time: the main track, and an
// overlay that plays over it while the main track is faded to silence (a boss theme over the
// level music). Starting a main track fades the previous one out, optionally waiting for that fade
// before the new one starts; when the overlay stops the main track comes back over half a second.
// A default track can start by itself when the first scene of a configured range loads. The
// player keeps one saved mute flag. Configured by MusicPlayerSettings; when the module is missing
// or off, the play, stop and fade calls log an error and return -1 or false.

#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/scene/SceneManager.h"
#include "kit/audio/AudioClip.h"
#include "kit/audio/NorvoAudioSourcePool.h"
#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class MusicPlayerSettings : public SettingsModule {
public:
    // Which scenes, relative to the centre scene, start the default track.
    enum class PlayPoint { Before = 0, BeforeOrAt = 1, At = 2, AtOrAfter = 3, After = 4 };

    bool Enabled = true;
    AudioClip DefaultTrack;
    int DefaultTrackCenterScene = -1;  // -1: the first scene that loads; below -1: never
    PlayPoint DefaultTackPlayPointAroundScene = PlayPoint::At;
    float DefaultTrackStartVolume = 1;
    float DefaultTrackFadeInDuration = 0;  // seconds
    float VolumeScale = 1;
    bool MutedByDefault = false;

    int Order() const override { return 5; }
    std::string GetName() const override { return "Music Player"; }
    std::string GetDescription() const override {
        return "Play music tracks, fade between them and control volume and mute state.";
    }
};

class MusicPlayer {
public:
    static engine::Handle<MusicPlayerSettings> settings;
    static bool initialized;
    static NorvoAudioSourcePool audioSourcePool;
    static engine::Handle<NorvoAudioSource> mainTrackAudioSource;
    static engine::Handle<NorvoAudioSource> overlayTrackAudioSource;
    // Tracks whose source has not reported completion or stop (a fading-out track stays here).
    static std::vector<std::pair<int, engine::Handle<NorvoAudioSource>>> playingClips;
    static int lastID;
    static bool isMuted;
    static bool autoPlayDefaultTrack;

    // Launch hook (before the first scene loads).
    static void Initialize();
    // The runtime has ended: the player is off until the next launch, and the game reset no longer
    // reaches it (its settings and sources went with the runtime).
    static void Shutdown();

    // Plays a main track; returns its id, or -1 when the player is off.
    static int Play(const AudioClip& track, float volume = 1, float fadeInDuration = 0,
                    float previousTrackFadeOutDuration = 0, bool waitPreviousTrackFade = false, bool loop = true);
    // Plays an overlay track over the silenced main track.
    static int PlayOverlay(const AudioClip& track, float volume = 1, float fadeInDuration = 0,
                           float previousTrackFadeOutDuration = 0, bool waitPreviousTrackFade = false, bool loop = true);
    // Plays the settings' default track; a negative override takes the setting.
    static int PlayDefault(float previousTrackFadeOutDuration = 0, bool waitPreviousTrackFade = true,
                           float defaultVolumeOverride = -1, float defaultFadeInDurationOverride = -1, bool loop = true);
    static void Stop(float fadeOutDuration = 0);
    static void StopOverlay(float fadeOutDuration = 0);
    static bool StopTrack(int trackId, float fadeOutDuration = 0);
    // Stops every playing track, main, overlay and fading ones.
    static void StopAll(float fadeOutDuration = 0);
    static void FadeInVolume(float duration, float delay = 0);
    static void FadeOutVolume(float duration, float delay = 0);
    static void FadeInVolumeOverlay(float duration, float delay = 0);
    static void FadeOutVolumeOverlay(float duration, float delay = 0);
    // Fades the main track to `volume` (not scaled by VolumeScale).
    static void FadeToVolume(float volume, float duration, float delay = 0);
    static bool IsPlaying(int trackId) { return IsPlayingMain(trackId) || IsPlayingOverlay(trackId); }
    static bool IsPlayingMain(int trackId);
    static bool IsPlayingOverlay(int trackId);
    static bool IsMuted();
    static void SetIsMuted(bool muted);
    // After a full game reset the mute flag reads the emptied store again.
    static void OnGameReset();

    static void OnAudioSourceStartedStopping(int trackId, float fadeOutDuration);
    static void OnAudioSourceFinished(int trackId);

private:
    // The saved mute flag, or the settings' default when none is saved.
    static void ReadMuteFlag();
    static void ReportOff(const char* action);
    static void SetUpUnit(NorvoAudioSource* unit);
    static void OnSceneLoaded(engine::Scene scene);
    static engine::ListenerId sceneListener;
};

// Plays one track when its component first runs (or when wired), as the main track or the overlay.
class TrackPlayer : public engine::Component {
public:
    AudioClip track;
    float fadeInDuration = 3;   // also the fade-out of the track it replaces
    float fadeOutDuration = 3;  // on Stop
    float volume = 1;
    bool playOnStart = true;
    bool isOverlay = false;

    void Start() override;
    void Play();
    void Stop();
    // The id of the track this player started last (-1 before any, or when the player is off).
    int LastTrackId() const { return lastTrackId_; }

private:
    int lastTrackId_ = -1;
};

}  // namespace NorvoKit

/*
 * Plays a main track and an overlay over it on audio sources borrowed from a pool. Play and
 * PlayOverlay take a unit, give it the next id and list both in playingClips. The sources report
 * back by id: OnAudioSourceStartedStopping empties the main or overlay slot as soon as a stop
 * begins, and OnAudioSourceFinished returns the unit to the pool. Until Initialize has run with
 * the module enabled, the calls that start, stop or fade a track report an error and do nothing.
 * The player's state is static, so Initialize and Shutdown clear it between launches.
 */
#include "kit/audio/MusicPlayer.h"

#include <algorithm>

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/GameReset.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit {

engine::Handle<MusicPlayerSettings> MusicPlayer::settings;
bool MusicPlayer::initialized = false;
NorvoAudioSourcePool MusicPlayer::audioSourcePool;
engine::Handle<NorvoAudioSource> MusicPlayer::mainTrackAudioSource;
engine::Handle<NorvoAudioSource> MusicPlayer::overlayTrackAudioSource;
// Also holds tracks that are fading out, which are no longer in the main or overlay slot.
std::vector<std::pair<int, engine::Handle<NorvoAudioSource>>> MusicPlayer::playingClips;
// The first track gets id 0, so -1 is free to mean that a play failed.
int MusicPlayer::lastID = -1;
bool MusicPlayer::isMuted = false;
bool MusicPlayer::autoPlayDefaultTrack = false;
engine::ListenerId MusicPlayer::sceneListener = 0;

namespace {
constexpr const char* kLogger = "Music Player";
constexpr const char* kMuteKey = "NORVOKIT_MUSICPLAYER_ISMUTED";
// The game-reset listener of the current launch (a second launch replaces it).
engine::ListenerId resetListener = 0;

// Gives end() for an unknown id, which the event handlers take as "already dealt with".
auto FindPlaying(int id) {
    return std::find_if(MusicPlayer::playingClips.begin(), MusicPlayer::playingClips.end(),
                        [id](const auto& entry) { return entry.first == id; });
}
void Verbose(const char* message) { NorvoDebugger::Log(kLogger, message, NorvoDebugger::LogType::Verbose); }
// Without settings the volume is left unscaled.
float Scale() {
    const MusicPlayerSettings* s = MusicPlayer::settings.Get();
    return s ? s->VolumeScale : 1.0f;
}
}  // namespace

void MusicPlayer::ReportOff(const char* action) {
    NorvoDebugger::Log(kLogger,
                       std::string("Music Player is not enabled, please enable it from Norvo Kit > Settings > Music "
                                   "Player to be able to ") + action + ".",
                       NorvoDebugger::LogType::Error);
}

// Prepares a unit the pool makes later. It needs the mute state here because SetIsMuted reaches
// only the units that exist when it is called. Completing and being stopped share one handler,
// since both end with the unit going back to the pool.
void MusicPlayer::SetUpUnit(NorvoAudioSource* unit) {
    unit->SetMuted(isMuted);
    unit->OnCompleted.AddListener(&MusicPlayer::OnAudioSourceFinished);
    unit->OnStopped.AddListener(&MusicPlayer::OnAudioSourceFinished);
    unit->OnStartedStopping.AddListener(&MusicPlayer::OnAudioSourceStartedStopping);
}

void MusicPlayer::Initialize() {
    // A fresh launch (tests launch more than once per process).
    initialized = false;
    playingClips.clear();
    mainTrackAudioSource.Reset();
    overlayTrackAudioSource.Reset();
    lastID = -1;
    autoPlayDefaultTrack = false;
    if (sceneListener) engine::SceneManager::sceneLoaded.RemoveListener(sceneListener);
    sceneListener = 0;

    settings = NorvoSettings::GetSettings<MusicPlayerSettings>();
    // The old state is already cleared by now, so a launch with the player disabled keeps no
    // tracks or scene listener from the one before.
    if (!settings || !settings->Enabled) return;
    initialized = true;

    engine::World* world = engine::World::Current();
    engine::GameObject* holder = world->CreateObject("MusicSources");
    // The sources live under this object, so music carries on across scene loads.
    world->SurviveLoads(holder);
    NorvoAudioSource* first = MakeAudioSourceUnit(holder->GetTransform());
    // The first unit is made before the pool has a listener for new units, so it is wired by hand.
    // Its mute state comes from ReadMuteFlag below.
    first->OnCompleted.AddListener(&MusicPlayer::OnAudioSourceFinished);
    first->OnStopped.AddListener(&MusicPlayer::OnAudioSourceFinished);
    first->OnStartedStopping.AddListener(&MusicPlayer::OnAudioSourceStartedStopping);
    audioSourcePool = NorvoAudioSourcePool();
    audioSourcePool.Construct({engine::Handle<NorvoAudioSource>(first)}, holder->GetTransform(), true, 0, false);
    // Added before the pool is initialized, so that units it makes from then on pass through
    // SetUpUnit.
    audioSourcePool.OnNewUnitCreated.AddListener(&MusicPlayer::SetUpUnit);
    audioSourcePool.Initialize();

    // Must come after initialized is set and the pool is built: SetIsMuted refuses to work before
    // the first and walks the units of the second.
    ReadMuteFlag();
    GameReset::OnGameReset.RemoveListener(resetListener);
    resetListener = GameReset::OnGameReset.AddListener(&MusicPlayer::OnGameReset);

    sceneListener = engine::SceneManager::sceneLoaded.AddListener(&MusicPlayer::OnSceneLoaded);
    // Arms the automatic start; a centre scene below -1 turns it off.
    autoPlayDefaultTrack = settings->DefaultTrack.IsSet() && settings->DefaultTrackCenterScene >= -1;
}

// Starts the default track on the first loaded scene that fits, then disarms itself. With a centre
// of 2, BeforeOrAt fits build indices 0 to 2 and After fits 3 and up; a centre of -1 fits whatever
// scene loads first. A scene that does not fit leaves it armed for the next.
void MusicPlayer::OnSceneLoaded(engine::Scene scene) {
    const MusicPlayerSettings* s = settings.Get();
    if (!autoPlayDefaultTrack || !s || !s->DefaultTrack.IsSet() || s->DefaultTrackCenterScene < -1) return;
    const int c = s->DefaultTrackCenterScene;
    const int i = scene.buildIndex;
    bool start = c == -1;
    if (!start) {
        switch (s->DefaultTackPlayPointAroundScene) {
            case MusicPlayerSettings::PlayPoint::Before: start = i < c; break;
            case MusicPlayerSettings::PlayPoint::BeforeOrAt: start = i <= c; break;
            case MusicPlayerSettings::PlayPoint::At: start = i == c; break;
            case MusicPlayerSettings::PlayPoint::AtOrAfter: start = i >= c; break;
            case MusicPlayerSettings::PlayPoint::After: start = i > c; break;
        }
    }
    if (!start) return;
    Play(s->DefaultTrack, s->DefaultTrackStartVolume, s->DefaultTrackFadeInDuration, 0, true, true);
    autoPlayDefaultTrack = false;
}

int MusicPlayer::Play(const AudioClip& track, float volume, float fadeInDuration, float previousTrackFadeOutDuration,
                      bool waitPreviousTrackFade, bool loop) {
    if (!initialized) {
        ReportOff("play sound effects");
        return -1;
    }
    // Read before Stop, whose events can empty the slot.
    NorvoAudioSource* previous = mainTrackAudioSource.Get();
    // With a 2 s fade-out and waiting on, the new track starts after 2 s; with waiting off the two
    // overlap. With no previous track there is nothing to wait for.
    const float startDelay = waitPreviousTrackFade && previous ? previousTrackFadeOutDuration : 0.0f;
    // Has to come before the slot is given to the new source, because Stop acts on whatever the
    // slot holds.
    if (previous) Stop(previousTrackFadeOutDuration);
    NorvoAudioSource* source = audioSourcePool.RequestUnit(nullptr, true, false).Get();
    if (!source) return -1;
    // Raised only once a unit is in hand, so a failed request uses up no id.
    ++lastID;
    source->Play(track, lastID, loop, Scale() * volume, 1, fadeInDuration, startDelay);
    // Under an overlay the new main track plays silently until the overlay ends.
    if (overlayTrackAudioSource.Get()) source->FadeVolume(0, 0, 0);
    playingClips.emplace_back(lastID, source);
    mainTrackAudioSource = source;
    return lastID;
}

int MusicPlayer::PlayOverlay(const AudioClip& track, float volume, float fadeInDuration,
                             float previousTrackFadeOutDuration, bool waitPreviousTrackFade, bool loop) {
    if (!initialized) {
        ReportOff("play sound effects");
        return -1;
    }
    // Worked out before StopOverlay, which can empty the overlay slot.
    const bool anyTrack = overlayTrackAudioSource.Get() || mainTrackAudioSource.Get();
    const float startDelay = waitPreviousTrackFade && anyTrack ? previousTrackFadeOutDuration : 0.0f;
    if (overlayTrackAudioSource.Get()) StopOverlay(previousTrackFadeOutDuration);
    // The main track is faded out but not stopped: it keeps its slot and returns when the overlay
    // ends. This follows StopOverlay because stopping the old overlay makes the handlers fade the
    // main track in, and the fade-out has to be the later request.
    if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->FadeOutVolume(previousTrackFadeOutDuration, 0);
    NorvoAudioSource* source = audioSourcePool.RequestUnit(nullptr, true, false).Get();
    if (!source) return -1;
    ++lastID;
    source->Play(track, lastID, loop, Scale() * volume, 1, fadeInDuration, startDelay);
    playingClips.emplace_back(lastID, source);
    overlayTrackAudioSource = source;
    return lastID;
}

int MusicPlayer::PlayDefault(float previousTrackFadeOutDuration, bool waitPreviousTrackFade,
                             float defaultVolumeOverride, float defaultFadeInDurationOverride, bool loop) {
    if (!initialized) {
        ReportOff("play sound effects");
        return -1;
    }
    const MusicPlayerSettings* s = settings.Get();
    if (!s || !s->DefaultTrack.IsSet()) {
        NorvoDebugger::Log(kLogger,
                           "There's no default music track, you can assign one by going to Norvo Kit > Settings > "
                           "Music Player.",
                           NorvoDebugger::LogType::Info);
        return -1;
    }
    // A negative override means "use the settings", so 0 remains a usable volume or fade time.
    const float volume = defaultVolumeOverride >= 0 ? defaultVolumeOverride : s->DefaultTrackStartVolume;
    const float fadeIn = defaultFadeInDurationOverride >= 0 ? defaultFadeInDurationOverride : s->DefaultTrackFadeInDuration;
    return Play(s->DefaultTrack, volume, fadeIn, previousTrackFadeOutDuration, waitPreviousTrackFade, loop);
}

// Empties the slot when the fade-out begins, so a track started during the fade does not treat the
// fading one as its predecessor. The playingClips entry stays until the source finishes. An
// overlay with a 2 s fade-out brings the main track back after 2 s, over half a second.
void MusicPlayer::OnAudioSourceStartedStopping(int trackId, float fadeOutDuration) {
    auto it = FindPlaying(trackId);
    if (it == playingClips.end()) return;
    const engine::Handle<NorvoAudioSource> source = it->second;
    if (source == mainTrackAudioSource) {
        mainTrackAudioSource.Reset();
    } else if (source == overlayTrackAudioSource) {
        overlayTrackAudioSource.Reset();
        // The main track comes back once the overlay has faded out.
        if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->FadeInVolume(0.5f, fadeOutDuration);
    }
}

void MusicPlayer::OnAudioSourceFinished(int trackId) {
    auto it = FindPlaying(trackId);
    if (it == playingClips.end()) return;
    // Copied first, because erasing the entry invalidates the iterator.
    const engine::Handle<NorvoAudioSource> source = it->second;
    playingClips.erase(it);
    audioSourcePool.ReleaseUnit(source, true);
    // Matches when a track ended without a stop being announced. After an announced stop the slot
    // is already empty or holds a newer track, which must be left alone.
    if (source == mainTrackAudioSource) {
        mainTrackAudioSource.Reset();
    } else if (source == overlayTrackAudioSource) {
        overlayTrackAudioSource.Reset();
        // No delay here: the overlay has already ended.
        if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->FadeInVolume(0.5f, 0);
    }
}

// Reaches only the track in the main slot. One that is already fading out has left it and is
// reached by StopAll alone.
void MusicPlayer::Stop(float fadeOutDuration) {
    if (!initialized) return ReportOff("play sound effects");
    if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->Stop(fadeOutDuration);
    else Verbose("There's no playing main track to stop.");
}

void MusicPlayer::StopOverlay(float fadeOutDuration) {
    if (!initialized) return ReportOff("play sound effects");
    if (NorvoAudioSource* overlay = overlayTrackAudioSource.Get()) overlay->Stop(fadeOutDuration);
    else Verbose("There's no overlay playing track to stop.");
}

// Returns true when the stop was requested, which may be well before the track is silent. A track
// already fading out is in neither slot and gives false.
bool MusicPlayer::StopTrack(int trackId, float fadeOutDuration) {
    if (!initialized) {
        ReportOff("play sound effects");
        return false;
    }
    if (IsPlayingMain(trackId)) {
        Stop(fadeOutDuration);
        return true;
    }
    if (IsPlayingOverlay(trackId)) {
        StopOverlay(fadeOutDuration);
        return true;
    }
    Verbose("The track you're trying to stop isn't playing.");
    return false;
}

void MusicPlayer::StopAll(float fadeOutDuration) {
    if (!initialized) return ReportOff("play sound effects");
    // Every playing track, whatever its id; a copy, as stopping at once removes entries.
    const auto playing = playingClips;
    // Handles whose source is gone are skipped.
    for (const auto& [id, handle] : playing)
        if (NorvoAudioSource* source = handle.Get()) source->Stop(fadeOutDuration);
}

// This and the fades below change volume without touching the slots: a main track faded to silence
// still counts as playing, and the next Play stops it.
void MusicPlayer::FadeInVolume(float duration, float delay) {
    if (!initialized) return ReportOff("play sound effects");
    if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->FadeInVolume(duration, delay);
    else Verbose("There's no main track playing to fade in its volume.");
}

void MusicPlayer::FadeOutVolume(float duration, float delay) {
    if (!initialized) return ReportOff("play sound effects");
    if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->FadeOutVolume(duration, delay);
    else Verbose("There's no main track playing to fade out its volume.");
}

void MusicPlayer::FadeInVolumeOverlay(float duration, float delay) {
    if (!initialized) return ReportOff("play music");
    if (NorvoAudioSource* overlay = overlayTrackAudioSource.Get()) overlay->FadeInVolume(duration, delay);
    else Verbose("There's no overlay track playing to fade in its volume.");
}

void MusicPlayer::FadeOutVolumeOverlay(float duration, float delay) {
    if (!initialized) return ReportOff("play sound effects");
    if (NorvoAudioSource* overlay = overlayTrackAudioSource.Get()) overlay->FadeOutVolume(duration, delay);
    else Verbose("There's no overlay track playing to fade out its volume.");
}

void MusicPlayer::FadeToVolume(float volume, float duration, float delay) {
    if (!initialized) return ReportOff("play music");
    if (NorvoAudioSource* main = mainTrackAudioSource.Get()) main->FadeVolume(volume, duration, delay);
    else Verbose("There's no main track playing to fade its volume.");
}

// An empty slot gives false for any id, including the -1 of a failed play.
bool MusicPlayer::IsPlayingMain(int trackId) {
    const NorvoAudioSource* main = mainTrackAudioSource.Get();
    return main && main->curAudioId == trackId;
}

bool MusicPlayer::IsPlayingOverlay(int trackId) {
    const NorvoAudioSource* overlay = overlayTrackAudioSource.Get();
    return overlay && overlay->curAudioId == trackId;
}

// When the player is off the error is reported, but the last known state is still returned.
bool MusicPlayer::IsMuted() {
    if (!initialized) ReportOff("check its mute state");
    return isMuted;
}

// A saved flag wins over MutedByDefault, and any saved value other than 1 reads as not muted.
// SetIsMuted saves what it is given, so the default is stored on first use and later changes to it
// have no effect while the key exists. The settings must be present, which callers ensure by
// running only when initialized.
void MusicPlayer::ReadMuteFlag() {
    if (engine::PlayerPrefs::HasKey(kMuteKey)) SetIsMuted(engine::PlayerPrefs::GetInt(kMuteKey) == 1);
    else SetIsMuted(settings->MutedByDefault);
}

// Reads the flag again, so the default applies if the reset removed the saved key.
void MusicPlayer::OnGameReset() {
    if (initialized) ReadMuteFlag();
}

void MusicPlayer::SetIsMuted(bool muted) {
    if (!initialized) return ReportOff("adjust its mute state");
    isMuted = muted;
    engine::PlayerPrefs::SetInt(kMuteKey, muted ? 1 : 0);
    // Covers every unit of the pool and not just the playing ones, so an idle unit is in the right
    // state when it is next requested.
    for (const auto& unit : audioSourcePool.GetAllPoolUnits())
        if (NorvoAudioSource* source = unit.Get()) source->SetMuted(muted);
}

void TrackPlayer::Start() {
    if (playOnStart) Play();
}

// The fade-in time is also passed as the fade-out of the track being replaced, with no waiting, so
// the two cross-fade over the same seconds. lastTrackId_ becomes -1 when the play fails.
void TrackPlayer::Play() {
    lastTrackId_ = isOverlay ? MusicPlayer::PlayOverlay(track, volume, fadeInDuration, fadeInDuration, false, true)
                             : MusicPlayer::Play(track, volume, fadeInDuration, fadeInDuration, false, true);
}

// Works on the slot and not on lastTrackId_, so it stops whichever track is there, even one
// started elsewhere.
void TrackPlayer::Stop() {
    if (isOverlay) MusicPlayer::StopOverlay(fadeOutDuration);
    else MusicPlayer::Stop(fadeOutDuration);
}

// Undoes Initialize when the run ends. The listeners are removed because the events they sit on
// are static and would otherwise call into a player with no settings. lastID and isMuted are left
// for the next Initialize to set.
void MusicPlayer::Shutdown() {
    initialized = false;
    playingClips.clear();
    mainTrackAudioSource.Reset();
    overlayTrackAudioSource.Reset();
    audioSourcePool = NorvoAudioSourcePool();
    autoPlayDefaultTrack = false;
    settings = nullptr;
    GameReset::OnGameReset.RemoveListener(resetListener);
    resetListener = 0;
    if (sceneListener) engine::SceneManager::sceneLoaded.RemoveListener(sceneListener);
    sceneListener = 0;
}

namespace {

// Registration happens as these constants are initialized, ahead of any launch. Running before the
// scene load puts the scene listener in place in time for the first scene, which a centre scene of
// -1 depends on.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &MusicPlayer::Initialize, "MusicPlayer.Initialize");
[[maybe_unused]] const bool registeredEnd =
    engine::LaunchHooks::Register(engine::LaunchStage::RuntimeEnded, &MusicPlayer::Shutdown, "MusicPlayer.Shutdown");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::MusicPlayerSettings) {
    using S = NorvoKit::MusicPlayerSettings;
    // The numbers must match the PlayPoint values that OnSceneLoaded switches on.
    engine::Registry::DefineEnum<S::PlayPoint>(
        "NorvoKit.MusicPlayerSettings.PlayPoint",
        {{"Before", 0}, {"BeforeOrAt", 1}, {"At", 2}, {"AtOrAfter", 3}, {"After", 4}});
    type.Name("NorvoKit.MusicPlayerSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &S::Enabled, "the player works only when on")
        .Field("DefaultTrack", &S::DefaultTrack, "track of PlayDefault and of the automatic start")
        .Field("DefaultTrackCenterScene", &S::DefaultTrackCenterScene,
               "build index around which the default track starts; -1 the first scene; below -1 never")
        .Field("DefaultTackPlayPointAroundScene", &S::DefaultTackPlayPointAroundScene,
               "which scenes around the centre start it")
        .Field("DefaultTrackStartVolume", &S::DefaultTrackStartVolume)
        .Field("DefaultTrackFadeInDuration", &S::DefaultTrackFadeInDuration, "seconds")
        .Field("VolumeScale", &S::VolumeScale, "multiplies the volume of every play")
        .Field("MutedByDefault", &S::MutedByDefault, "mute state on a first launch");
}
// Registered without the namespace prefix that the settings type carries, so data has to name it
// exactly this way.
ENGINE_REGISTER(NorvoKit::TrackPlayer) {
    using T = NorvoKit::TrackPlayer;
    type.Name("TrackPlayer")
        .Base<engine::Component>()
        .Field("track", &T::track)
        .Field("fadeInDuration", &T::fadeInDuration, "seconds; also the fade-out of the replaced track")
        .Field("fadeOutDuration", &T::fadeOutDuration, "seconds, on Stop")
        .Field("volume", &T::volume)
        .Field("playOnStart", &T::playOnStart)
        .Field("isOverlay", &T::isOverlay)
        .Method("Play", &T::Play)
        .Method("Stop", &T::Stop);
}

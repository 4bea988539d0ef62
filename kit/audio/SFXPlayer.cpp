/*
 * Turns a sound request into a pooled source, an id and an entry in playingClips, and turns the
 * source's completion or stop back into a free source. The Play overloads settle clip, volume,
 * pitch, fade-in and delay and meet in PlayResolved; OnAudioSourceFinished is the way back. The
 * state is static: launch hooks run Initialize before the first scene and Shutdown at the end, and
 * the initialized flag decides whether a call does its work or is refused. The mute flag is saved
 * in the preferences and pushed to the pooled sources.
 */
#include "kit/audio/SFXPlayer.h"

#include <algorithm>

#include "engine/core/Launch.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/GameReset.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit {

engine::Handle<SFXPlayerSettings> SFXPlayer::settings;
bool SFXPlayer::initialized = false;
NorvoAudioSourcePool SFXPlayer::audioSourcePool;
std::vector<std::pair<int, engine::Handle<NorvoAudioSource>>> SFXPlayer::playingClips;
// PlayResolved increments before use, so the first id is 0 and -1 stays free to mean that no sound
// was started.
int SFXPlayer::lastID = -1;
bool SFXPlayer::isMuted = false;

namespace {
constexpr const char* kLogger = "SFX Player";
constexpr const char* kMuteKey = "NORVOKIT_SFXPLAYER_ISMUTED";
// The game-reset listener of the current launch (a second launch replaces it).
engine::ListenerId resetListener = 0;

auto FindPlaying(int id) {
    return std::find_if(SFXPlayer::playingClips.begin(), SFXPlayer::playingClips.end(),
                        [id](const auto& entry) { return entry.first == id; });
}
}  // namespace

// A clip set directly wins over the container asset. With neither, the result is a static empty
// clip, so the returned reference stays valid after the call.
const AudioClip& SFXClip::Clip() const {
    static const AudioClip none;
    if (clip.IsSet()) return clip;
    if (const SFXClipContainerSO* container = clipSO.Get()) return container->GetClip();
    return none;
}

const AudioClip& SFXClips::GetClip() const {
    static const AudioClip none;
    if (Clips.empty()) return none;
    // The index relies on Range leaving out its upper bound: three clips must give 0, 1 or 2.
    return Clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Clips.size())))];
}

void SFXPlayer::ReportOff(const char* action) {
    NorvoDebugger::Log(kLogger,
                       std::string("SFX Player is not enabled, please enable it from Norvo Kit > Settings > SFX Player "
                                   "to be able to ") + action + ".",
                       NorvoDebugger::LogType::Error);
}

// A source made after SetIsMuted has walked the pool would miss the flag, so it takes it here.
// Both events lead to the same listener, so a source goes back to the pool whether it ran out or
// was stopped.
void SFXPlayer::SetUpUnit(NorvoAudioSource* unit) {
    unit->SetMuted(isMuted);
    unit->OnCompleted.AddListener(&SFXPlayer::OnAudioSourceFinished);
    unit->OnStopped.AddListener(&SFXPlayer::OnAudioSourceFinished);
}

void SFXPlayer::Initialize() {
    // A fresh launch (tests launch more than once per process).
    initialized = false;
    playingClips.clear();
    lastID = -1;
    settings = NorvoSettings::GetSettings<SFXPlayerSettings>();
    if (!settings || !settings->Enabled) return;
    // Must be set before ReadMuteFlag below, since SetIsMuted refuses to work while it is false.
    initialized = true;

    engine::World* world = engine::World::Current();
    engine::GameObject* holder = world->CreateObject("SFXSources");
    world->SurviveLoads(holder);
    NorvoAudioSource* first = MakeAudioSourceUnit(holder->GetTransform());
    // The first source is made by hand, before SetUpUnit is connected to the pool, so its
    // listeners are added here.
    first->OnCompleted.AddListener(&SFXPlayer::OnAudioSourceFinished);
    first->OnStopped.AddListener(&SFXPlayer::OnAudioSourceFinished);
    audioSourcePool = NorvoAudioSourcePool();
    audioSourcePool.Construct({engine::Handle<NorvoAudioSource>(first)}, holder->GetTransform(), true, 0, false);
    // Connected before the pool's Initialize, so that sources made from then on pass through
    // SetUpUnit; without its listeners a source would never be released when its sound ends.
    audioSourcePool.OnNewUnitCreated.AddListener(&SFXPlayer::SetUpUnit);
    audioSourcePool.Initialize();

    ReadMuteFlag();
    GameReset::OnGameReset.RemoveListener(resetListener);
    resetListener = GameReset::OnGameReset.AddListener(&SFXPlayer::OnGameReset);
}

int SFXPlayer::Play(const ISFX& soundEffect, bool loop) {
    if (!initialized) {
        ReportOff("play sound effects");
        return -1;
    }
    const AudioClip& clip = soundEffect.GetClip();
    // Separate statements fix the order in which values are drawn; C++ leaves the order open for
    // function arguments.
    const float volume = soundEffect.GetVolume();
    const float pitch = soundEffect.GetPitch();
    const float fadeIn = soundEffect.GetFadeInDuration();
    const float delay = soundEffect.GetDelay();
    return PlayResolved(clip, volume, pitch, fadeIn, delay, loop);
}

int SFXPlayer::Play(const AudioClip& clip, float volume, float pitch, float fadeInDuration, float delay, bool loop) {
    if (!initialized) {
        ReportOff("play sound effects");
        return -1;
    }
    return PlayResolved(clip, volume, pitch, fadeInDuration, delay, loop);
}

int SFXPlayer::Play(const AudioClip& clip, FloatRange volumeRange, FloatRange pitchRange,
                    FloatRange fadeInDurationRange, FloatRange delayRange, bool loop) {
    if (!initialized) {
        ReportOff("play sound effects");
        return -1;
    }
    const float volume = volumeRange.GetRandomValue();
    const float pitch = pitchRange.GetRandomValue();
    const float fadeIn = fadeInDurationRange.GetRandomValue();
    const float delay = delayRange.GetRandomValue();
    return PlayResolved(clip, volume, pitch, fadeIn, delay, loop);
}

int SFXPlayer::PlayResolved(const AudioClip& clip, float volume, float pitch, float fadeInDuration, float delay,
                            bool loop) {
    NorvoAudioSource* source = audioSourcePool.RequestUnit(nullptr, true, false).Get();
    // When the pool gives no source, no id is used up: lastID moves only after this check.
    if (!source) return -1;
    ++lastID;
    // Each playing sound holds a source: room for every source the pool has made, so the list
    // grows only when the pool does.
    const size_t sources = static_cast<size_t>(audioSourcePool.curPoolMaxSize);
    // Doubling keeps growth rare: with room for 4 entries and a fifth source made, max(5, 8)
    // reserves 8.
    if (playingClips.capacity() < sources) playingClips.reserve(std::max(sources, playingClips.capacity() * 2));
    // The entry goes in before the source starts, so a report raised from within its Play would
    // already find the id.
    playingClips.emplace_back(lastID, source);
    const SFXPlayerSettings* s = settings.Get();
    // The module's scale is applied here, where the overloads meet: volume 0.8 with scale 0.5 is
    // passed on as 0.4. If the settings object is gone the scale counts as 1.
    source->Play(clip, lastID, loop, volume * (s ? s->VolumeScale : 1.0f), pitch, fadeInDuration, delay);
    return lastID;
}

// Releases the source of a finished sound. An id that is no longer listed is ignored, so a second
// report for one sound cannot release a source that another sound may already be using.
void SFXPlayer::OnAudioSourceFinished(int soundEffectId) {
    auto it = FindPlaying(soundEffectId);
    if (it == playingClips.end()) return;
    NorvoAudioSource* source = it->second.Get();
    playingClips.erase(it);
    audioSourcePool.ReleaseUnit(engine::Handle<NorvoAudioSource>(source), true);
}

void SFXPlayer::Reserve(int sources) {
    if (!initialized) return;
    audioSourcePool.Warm(sources);
    // Sized from the pool's own count after warming, not from the argument, as the pool may
    // already hold more sources than were asked for.
    const size_t made = static_cast<size_t>(audioSourcePool.curPoolMaxSize);
    if (playingClips.capacity() < made) playingClips.reserve(made);
}

bool SFXPlayer::Stop(int soundEffectId, float fadeOutDuration) {
    if (!initialized) {
        ReportOff("stop sound effects");
        return false;
    }
    auto it = FindPlaying(soundEffectId);
    NorvoAudioSource* source = it != playingClips.end() ? it->second.Get() : nullptr;
    if (!source) {
        NorvoDebugger::Log(kLogger, "The sound effect you're trying to stop isn't playing.",
                           NorvoDebugger::LogType::Verbose);
        return false;
    }
    // The iterator must not be used after this call: a stop without a fade can report back at once
    // and erase the entry.
    source->Stop(fadeOutDuration);
    return true;
}

void SFXPlayer::StopAll(float fadeOutDuration) {
    if (!initialized) {
        ReportOff("stop sound effects");
        return;
    }
    // Every playing sound, whatever its id; a copy, as stopping at once removes entries.
    const auto playing = playingClips;
    for (const auto& [id, handle] : playing)
        if (NorvoAudioSource* source = handle.Get()) source->Stop(fadeOutDuration);
}

bool SFXPlayer::IsPlaying(int soundEffectId) {
    if (!initialized) {
        ReportOff("check if sound effect is playing");
        return false;
    }
    // An id is listed from the Play call until its source reports, so a start delay or a fade-out
    // still counts as playing.
    return FindPlaying(soundEffectId) != playingClips.end();
}

bool SFXPlayer::IsMuted() {
    if (!initialized) ReportOff("check its mute state");
    return isMuted;
}

void SFXPlayer::ReadMuteFlag() {
    // Only a stored 1 means muted. Both paths go through SetIsMuted, which also writes the value,
    // so the settings' default becomes a stored flag once it has been read.
    if (engine::PlayerPrefs::HasKey(kMuteKey)) SetIsMuted(engine::PlayerPrefs::GetInt(kMuteKey) == 1);
    else SetIsMuted(settings->MutedByDefault);
}

void SFXPlayer::OnGameReset() {
    if (initialized) ReadMuteFlag();
}

void SFXPlayer::SetIsMuted(bool muted) {
    if (!initialized) {
        ReportOff("adjust its mute state");
        return;
    }
    isMuted = muted;
    engine::PlayerPrefs::SetInt(kMuteKey, muted ? 1 : 0);
    for (const auto& unit : audioSourcePool.GetAllPoolUnits())
        if (NorvoAudioSource* source = unit.Get()) source->SetMuted(muted);
}

void SFXPlayer::Shutdown() {
    // Lowered first, so that a call arriving after the teardown is refused before it reaches the
    // emptied pool or the cleared settings.
    initialized = false;
    playingClips.clear();
    audioSourcePool = NorvoAudioSourcePool();
    settings = nullptr;
    GameReset::OnGameReset.RemoveListener(resetListener);
    resetListener = 0;
}

namespace {

// The hooks are registered as a side effect of initializing these constants; their values are not
// read.
[[maybe_unused]] const bool registered =
    engine::LaunchHooks::Register(engine::LaunchStage::BeforeSceneLoad, &SFXPlayer::Initialize, "SFXPlayer.Initialize");
[[maybe_unused]] const bool registeredEnd =
    engine::LaunchHooks::Register(engine::LaunchStage::RuntimeEnded, &SFXPlayer::Shutdown, "SFXPlayer.Shutdown");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::SFXPlayerSettings) {
    using S = NorvoKit::SFXPlayerSettings;
    type.Name("NorvoKit.SFXPlayerSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &S::Enabled, "the player works only when on")
        .Field("VolumeScale", &S::VolumeScale, "multiplies every sound's volume")
        .Field("MutedByDefault", &S::MutedByDefault, "mute state on a first launch");
}
ENGINE_REGISTER(NorvoKit::SFXClipContainerSO) {
    type.Name("NorvoKit.SFXClipContainerSO").Base<engine::Asset>().Field("clip", &NorvoKit::SFXClipContainerSO::clip);
}
ENGINE_REGISTER(NorvoKit::SFXClip) {
    using C = NorvoKit::SFXClip;
    type.Name("NorvoKit.SFXClip")
        .Field("clip", &C::clip, "the clip, when given directly")
        .Field("clipSO", &C::clipSO, "a clip container asset, used when clip is not set")
        .Field("VolumeRange", &C::VolumeRange, "volume before the player's scale")
        .Field("PitchRange", &C::PitchRange)
        .Field("FadeInDurationRange", &C::FadeInDurationRange, "seconds")
        .Field("DelayRange", &C::DelayRange, "seconds before the sound starts");
}
ENGINE_REGISTER(NorvoKit::SFXClips) {
    using C = NorvoKit::SFXClips;
    type.Name("NorvoKit.SFXClips")
        .Field("Clips", &C::Clips, "one is picked at random on each play")
        .Field("VolumeRange", &C::VolumeRange)
        .Field("PitchRange", &C::PitchRange)
        .Field("FadeInDurationRange", &C::FadeInDurationRange, "seconds")
        .Field("DelayRange", &C::DelayRange, "seconds");
}

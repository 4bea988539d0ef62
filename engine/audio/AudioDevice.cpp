/*
 * Keeps the tables of clips and voices and the playback clock, and leaves the sound itself to the
 * Backend calls. Callers hold ids made of a slot index and a generation; the Find functions turn
 * them into slots and reject stale ones, so most calls on a dead id do nothing. Play starts a
 * voice, Update advances its position and notices its end, and stopping goes through StopVoice,
 * which keeps the backend and the stored state in step.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

AudioDevice::~AudioDevice() = default;

AudioDevice::LoadedClip* AudioDevice::FindClip(AudioClipId id) {
    // Index 0 means "no clip", which is why the loops over the tables start at 1.
    if (id.index == 0 || id.index >= clips_.size()) return nullptr;
    LoadedClip& c = clips_[id.index];
    // Slots are reused, so the generation tells an old id from the slot's current owner.
    return c.live && c.generation == id.generation ? &c : nullptr;
}
const AudioDevice::LoadedClip* AudioDevice::FindClip(AudioClipId id) const {
    return const_cast<AudioDevice*>(this)->FindClip(id);
}
AudioDevice::Voice* AudioDevice::FindVoice(VoiceId id) {
    if (id.index == 0 || id.index >= voices_.size()) return nullptr;
    Voice& v = voices_[id.index];
    return v.live && v.generation == id.generation ? &v : nullptr;
}
const AudioDevice::Voice* AudioDevice::FindVoice(VoiceId id) const {
    return const_cast<AudioDevice*>(this)->FindVoice(id);
}

AudioClipId AudioDevice::LoadClip(const std::string& path) {
    // Loading the same path twice returns the same id without counting uses, so a single
    // UnloadClip ends it for every holder.
    for (uint32_t i = 1; i < clips_.size(); ++i) {
        if (clips_[i].live && clips_[i].path == path) return {i, clips_[i].generation};
    }
    AudioClipInfo info;
    std::string error;
    if (!AudioClipInfo::ReadFile(path, info, error)) {
        Log::Warning("Audio: cannot load clip " + path + ": " + error);
        return {};
    }
    if (info.format == AudioClipInfo::Format::OggVorbis && !SupportsOgg()) {
        Log::Warning("Audio: cannot load clip " + path + ": this device has no Ogg Vorbis decoder");
        return {};
    }
    // Here 0 means that no free slot has been found yet, in which case the table grows.
    uint32_t index = 0;
    for (uint32_t i = 1; i < clips_.size() && index == 0; ++i) {
        if (!clips_[i].live) index = i;
    }
    if (index == 0) {
        index = static_cast<uint32_t>(clips_.size());
        clips_.emplace_back();
    }
    // The slot becomes live only after the backend succeeds. After a failure it stays free, and
    // the next load picks it up.
    if (!BackendLoadClip(index, path, error)) {
        Log::Warning("Audio: cannot load clip " + path + ": " + error);
        return {};
    }
    LoadedClip& c = clips_[index];
    c.live = true;
    // Makes ids from the slot's earlier clip stop matching.
    ++c.generation;
    c.path = path;
    c.info = info;
    return {index, c.generation};
}

void AudioDevice::UnloadClip(AudioClipId clip) {
    LoadedClip* c = FindClip(clip);
    if (!c) return;
    // Voices must let go of the clip before the backend unloads it. Ordinary voices survive with
    // an empty clip, and Play does nothing on them until SetClip gives a new one; one-shots have
    // no owner, so they are freed.
    for (uint32_t i = 1; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.live || v.clip != clip) continue;
        StopVoice(v);
        v.clip = {};
        if (v.oneShot) FreeVoice(i);
    }
    BackendUnloadClip(clip.index);
    c->live = false;
    c->path.clear();
}

const AudioClipInfo* AudioDevice::ClipInfo(AudioClipId clip) const {
    const LoadedClip* c = FindClip(clip);
    // Points into the clip table, so do not keep it across LoadClip or UnloadClip.
    return c ? &c->info : nullptr;
}

double AudioDevice::ClipLength(AudioClipId clip) const {
    const LoadedClip* c = FindClip(clip);
    return c ? c->info.lengthSeconds : 0.0;
}

VoiceId AudioDevice::CreateVoice() {
    uint32_t index;
    if (!freeVoices_.empty()) {
        index = freeVoices_.back();
        freeVoices_.pop_back();
    } else {
        index = static_cast<uint32_t>(voices_.size());
        voices_.emplace_back();
    }
    Voice& v = voices_[index];
    // The generation is carried over the reset below; starting it afresh could make an old id
    // valid again.
    uint32_t generation = v.generation + 1;
    v = Voice{};
    v.generation = generation;
    v.live = true;
    return {index, generation};
}

void AudioDevice::FreeVoice(uint32_t index) {
    Voice& v = voices_[index];
    // Stops before the slot goes on the free list, so a reused slot does not inherit a sounding
    // channel.
    StopVoice(v);
    v.live = false;
    freeVoices_.push_back(index);
}

void AudioDevice::DestroyVoice(VoiceId voice) {
    if (FindVoice(voice)) FreeVoice(voice.index);
}

void AudioDevice::StopVoice(Voice& v) {
    // The backend is told first, while the voice still holds its channel; the lines below then
    // clear it. Calling this on a silent voice just rewinds it.
    if (v.playing) BackendStop(v);
    v.playing = false;
    v.position = 0;
    v.channel = -1;
}

void AudioDevice::SetClip(VoiceId voice, AudioClipId clip) {
    Voice* v = FindVoice(voice);
    // Setting the clip a voice already has does not interrupt it; a different clip stops playback,
    // and the caller must call Play again.
    if (!v || v->clip == clip) return;
    StopVoice(*v);
    v->clip = FindClip(clip) ? clip : AudioClipId{};
}

AudioClipId AudioDevice::Clip(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v ? v->clip : AudioClipId{};
}

void AudioDevice::SetVolume(VoiceId voice, float volume) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->volume = std::clamp(volume, 0.0f, 1.0f);
    if (v->playing) BackendVolume(*v);
}
float AudioDevice::Volume(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v ? v->volume : 0.0f;
}

void AudioDevice::SetPitch(VoiceId voice, float pitch) {
    // Not passed to the backend here; Update reads the pitch for its clock. The lower limit keeps
    // the position moving forward.
    if (Voice* v = FindVoice(voice)) v->pitch = std::clamp(pitch, 0.01f, 3.0f);
}
float AudioDevice::Pitch(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v ? v->pitch : 1.0f;
}

void AudioDevice::SetLoop(VoiceId voice, bool loop) {
    Voice* v = FindVoice(voice);
    if (!v || v->loop == loop) return;
    // The timing follows at once. SDL_mixer fixes looping when a chunk starts, so on the SDL
    // device turning looping on for a playing voice takes effect from its next Play.
    v->loop = loop;
}
bool AudioDevice::Loop(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v && v->loop;
}

void AudioDevice::SetMute(VoiceId voice, bool mute) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    // The stored volume is left alone, so unmuting needs nothing restored.
    v->mute = mute;
    if (v->playing) BackendVolume(*v);
}
bool AudioDevice::Mute(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v && v->mute;
}

void AudioDevice::Play(VoiceId voice) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    // Playing again restarts from the beginning, even when the clip then turns out to be gone.
    StopVoice(*v);
    if (!FindClip(v->clip)) return;
    v->playing = BackendPlay(*v);
    // Volume and mute changes made while the voice was silent were only stored, so they are
    // applied now.
    if (v->playing) BackendVolume(*v);
}

void AudioDevice::Stop(VoiceId voice) {
    if (Voice* v = FindVoice(voice)) StopVoice(*v);
}

bool AudioDevice::IsPlaying(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v && v->playing;
}

double AudioDevice::PlayPosition(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v ? v->position : 0.0;
}

void AudioDevice::PlayOneShot(AudioClipId clip, float volume) {
    if (!FindClip(clip)) return;
    VoiceId id = CreateVoice();
    Voice& v = voices_[id.index];
    v.oneShot = true;
    v.clip = clip;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    Play(id);
    // Update frees one-shots when they end, but it skips voices that are not playing, so one that
    // failed to start must be freed here or its slot would leak.
    if (!voices_[id.index].playing) FreeVoice(id.index);
}

int AudioDevice::PlayingVoiceCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.live && v.playing; }));
}

void AudioDevice::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    BackendPause(paused);
}

void AudioDevice::Update(double realDeltaSeconds) {
    // While paused the clock stands still too, so positions and one-shots hold until playback
    // resumes.
    if (paused_ || realDeltaSeconds <= 0) return;
    const bool honourPitch = BackendHonoursPitch();
    for (uint32_t i = 1; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.live || !v.playing) continue;
        // The index needs no generation check: Play requires a live clip, and both UnloadClip and
        // SetClip stop the voice before its clip goes away.
        double length = clips_[v.clip.index].info.lengthSeconds;
        // At pitch 2, half a second of real time moves the position by one second, but only when
        // the backend really changes the speed; otherwise the clock runs at normal rate to match
        // what is heard.
        v.position += realDeltaSeconds * (honourPitch ? v.pitch : 1.0);
        // A voice ends when the backend reports it finished or when the clock passes the clip's
        // length, whichever comes first.
        bool ended = !BackendIsPlaying(v);
        if (!ended && v.position >= length) {
            if (v.loop && length > 0) {
                // Carries the overshoot into the next pass: 2.5 in a 2-second clip becomes 0.5.
                v.position = std::fmod(v.position, length);
            } else {
                ended = true;
            }
        }
        if (ended) {
            if (v.oneShot) {
                // Freeing only changes the slot and the free list, not the table's size, so the
                // loop can go on.
                FreeVoice(i);
            } else {
                StopVoice(v);
            }
        }
    }
}

}  // namespace engine

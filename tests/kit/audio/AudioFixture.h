#pragma once
// A headless run with silent WAV clips of known lengths under data/audio and the kit's sound
// modules authored as the test needs them. The null device times voices exactly like a sound card.

#include <cstdint>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/data/Resources.h"
#include "kit/audio/KitAudio.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/audio/NorvoAudioSource.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/NorvoSettings.h"
#include "tests/kit/core/KitFixture.h"

namespace kittest {

// A mono 8-bit 8 kHz WAV of silence, `seconds` long.
inline std::string SilentWav(double seconds) {
    const uint32_t frames = static_cast<uint32_t>(seconds * 8000);
    std::string out;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { out.push_back(static_cast<char>(v & 0xff)); out.push_back(static_cast<char>(v >> 8)); };
    out += "RIFF";
    u32(36 + frames);
    out += "WAVEfmt ";
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // frames per second
    u32(8000);  // bytes per second
    u16(1);     // block align
    u16(8);     // bits
    out += "data";
    u32(frames);
    out.append(frames, static_cast<char>(0x80));
    return out;
}

class AudioTest : public KitTest {
protected:
    AudioTest() {
        rt.WriteData("audio/two.wav", SilentWav(2));
        rt.WriteData("audio/one.wav", SilentWav(1));
        rt.WriteData("audio/short.wav", SilentWav(0.1));
    }
    // Authors a settings module under "Norvo Settings" and reloads the registry.
    void Module(const std::string& name, const std::string& json) {
        rt.WriteResource("Norvo Settings/" + name + ".asset.json", json);
        engine::Resources::UnloadAll();  // the store keeps an asset once loaded: read the new text
        NorvoKit::NorvoSettings::Initialize();
    }
    void LaunchSfx(const std::string& fields = "") {
        Module("SFX Player", R"({"type": "NorvoKit.SFXPlayerSettings")" + fields + "}");
        NorvoKit::SFXPlayer::Initialize();
    }
    void LaunchMusic(const std::string& fields = "") {
        Module("Music Player", R"({"type": "NorvoKit.MusicPlayerSettings")" + fields + "}");
        NorvoKit::MusicPlayer::Initialize();
    }
    engine::AudioDevice& Device() { return NorvoKit::KitAudio::Current()->Device(); }
    float Volume(const NorvoKit::NorvoAudioSource* s) { return Device().Volume(s->myAS); }
    bool Sounding(const NorvoKit::NorvoAudioSource* s) { return Device().IsPlaying(s->myAS); }
    // Frames of 1/60 s until `seconds` of real time have passed.
    void Seconds(double seconds) { rt.Frames(static_cast<int>(seconds * 60 + 0.5)); }

    const NorvoKit::AudioClip two{"audio/two.wav"};
    const NorvoKit::AudioClip one{"audio/one.wav"};
    const NorvoKit::AudioClip shortClip{"audio/short.wav"};
};

}  // namespace kittest

#pragma once
// What the game knows about a sound file without decoding it: format and length. Read from the
// file's own headers (RIFF/WAVE "fmt " and "data" chunks; for Ogg Vorbis the identification
// header and the last page's granule position), so the null device knows clip lengths without
// any audio library.

#include <cstdint>
#include <span>
#include <string>

namespace engine {

struct AudioClipInfo {
    enum class Format : uint8_t { Wav, OggVorbis };
    Format format = Format::Wav;
    int sampleRate = 0;      // frames per second
    int channels = 0;
    int bitsPerSample = 0;   // 0 for compressed formats
    int64_t frames = 0;      // sample frames in the clip
    double lengthSeconds = 0;

    // Parses a WAV file's bytes. On failure returns false and says why in `error`.
    static bool ParseWav(std::span<const uint8_t> bytes, AudioClipInfo& out, std::string& error);
    // Parses an Ogg Vorbis file's bytes (the whole file: the length is on the last page).
    static bool ParseOgg(std::span<const uint8_t> bytes, AudioClipInfo& out, std::string& error);
    // Reads the file and parses it by its contents (RIFF or OggS). False with a reason on error.
    static bool ReadFile(const std::string& path, AudioClipInfo& out, std::string& error);
};

}  // namespace engine

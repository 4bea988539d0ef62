/*
 * Works out a clip's format and length from its raw bytes. ReadFile loads the whole file and picks
 * a parser by the leading bytes; each parser checks sizes before reading at fixed offsets. Fields
 * of out are filled as they are found, so after a failure out may be partly written and should not
 * be used.
 */
#include "engine/audio/AudioClipInfo.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {

namespace {
// Builds the value byte by byte, so the result does not depend on the host's byte order or on
// alignment: 44 AC 00 00 gives 44100.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }
}  // namespace

bool AudioClipInfo::ParseWav(std::span<const uint8_t> bytes, AudioClipInfo& out,
                             std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    int blockAlign = 0;
    size_t pos = 12;
    // Each chunk starts with a 4-byte name and a 4-byte body size. Chunks other than the two
    // handled here are stepped over.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = Le32(chunk + 4);
        size_t bodyEnd = pos + 8 + size;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end 24 bytes into the chunk, which is the 8-byte header plus
            // these 16 bytes.
            if (size < 16 || bodyEnd > bytes.size()) {
                error = "truncated fmt chunk";
                return false;
            }
            uint16_t tag = Le16(chunk + 8);
            out.channels = Le16(chunk + 10);
            out.sampleRate = static_cast<int>(Le32(chunk + 12));
            blockAlign = Le16(chunk + 20);
            out.bitsPerSample = Le16(chunk + 22);
            // 1 = integer PCM, 3 = float PCM, 0xFFFE = extensible (PCM inside).
            if (tag != 1 && tag != 3 && tag != 0xFFFE) {
                error = "unsupported WAV encoding " + std::to_string(tag);
                return false;
            }
            // The block size and sample rate are divisors further down, so zero must be refused
            // here.
            if (out.channels <= 0 || out.sampleRate <= 0 || blockAlign <= 0) {
                error = "bad fmt chunk (channels, rate or block size is zero)";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame count needs the block size, so the format has to come first.
            if (!haveFormat) {
                error = "data chunk before fmt chunk";
                return false;
            }
            // A writer that could not seek back leaves the size too large: take what is there.
            uint64_t available = bytes.size() - (pos + 8);
            uint64_t dataBytes = size <= available ? size : available;
            out.format = Format::Wav;
            // A block is one sample for every channel. With 176400 bytes, 4-byte blocks and a rate
            // of 44100, this gives 44100 frames, or one second.
            out.frames = static_cast<int64_t>(dataBytes / static_cast<uint64_t>(blockAlign));
            out.lengthSeconds = static_cast<double>(out.frames) / out.sampleRate;
            return true;
        }
        // A body of 5 bytes is followed by one pad byte that its size does not count, so the next
        // chunk starts 14 bytes after this one.
        pos = bodyEnd + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no fmt chunk";
    return false;
}

bool AudioClipInfo::ParseOgg(std::span<const uint8_t> bytes, AudioClipInfo& out,
                             std::string& error) {
    // First page: 27-byte header, segment table, then the Vorbis identification packet.
    if (bytes.size() < 28 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg file";
        return false;
    }
    size_t segments = bytes[26];
    // Byte 26 gives the number of segment table entries, one byte each; with one entry the packet
    // starts at 28.
    size_t packet = 27 + segments;
    if (bytes.size() < packet + 30 || bytes[packet] != 1 ||
        std::memcmp(bytes.data() + packet + 1, "vorbis", 6) != 0) {
        error = "Ogg file without a Vorbis identification header";
        return false;
    }
    // The packet opens with a type byte, the 6-byte "vorbis" mark and a 4-byte version, which puts
    // the channel count at offset 11 and the rate at 12.
    out.channels = bytes[packet + 11];
    out.sampleRate = static_cast<int>(Le32(bytes.data() + packet + 12));
    out.bitsPerSample = 0;
    if (out.channels == 0 || out.sampleRate <= 0) {
        error = "bad Vorbis identification header";
        return false;
    }
    // The granule position of the last page is the total count of sample frames.
    int64_t granule = -1;
    // Scans backwards from the last position where a 27-byte page header still fits. A page on
    // which no packet ends has granule position -1, so the search goes on to an earlier page.
    for (size_t i = bytes.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(bytes.data() + i, "OggS", 4) == 0) {
            granule = static_cast<int64_t>(Le64(bytes.data() + i + 6));
            if (granule >= 0) break;
        }
    }
    if (granule < 0) {
        error = "no Ogg page with a granule position";
        return false;
    }
    out.format = Format::OggVorbis;
    out.frames = granule;
    out.lengthSeconds = static_cast<double>(granule) / out.sampleRate;
    return true;
}

bool AudioClipInfo::ReadFile(const std::string& path, AudioClipInfo& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "file not found";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Anything that does not start with OggS goes to the WAV parser, so an unknown format is
    // reported as not being RIFF/WAVE.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return ParseOgg(bytes, out, error);
    }
    return ParseWav(bytes, out, error);
}

}  // namespace engine

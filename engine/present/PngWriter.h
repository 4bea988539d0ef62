#pragma once
// PngWriter: saves an Image as a PNG file (8-bit RGBA, no interlace), for screenshots. SDL can
// only save BMP, so the encoder is our own: every row gets the filter that suits it (none, sub
// or up, picked by the smallest sum of bytes), the filtered rows are compressed with a small
// deflate (fixed Huffman codes, matches found by a hash of 3 bytes), and the chunks carry their
// CRC-32 and the zlib stream its Adler-32.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/present/Image.h"

namespace engine {

class PngWriter {
public:
    // The PNG file's bytes for the image.
    static std::vector<uint8_t> Encode(const Image& image);
    // Writes the PNG file; false with the reason in `error` when the image is empty or the
    // file cannot be written.
    static bool Write(const std::string& path, const Image& image, std::string& error);

    // CRC-32 as PNG chunks use it (ISO 3309, reflected 0xEDB88320).
    static uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
    // Adler-32 as the zlib stream ends with it.
    static uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler = 1);
    // A zlib stream (header, deflate blocks, Adler-32) of the bytes.
    static std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes);
};

}  // namespace engine

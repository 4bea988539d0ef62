/*
 * Turns PNG bytes into an Image with four bytes per pixel. DecodePng walks the chunks and gathers
 * the IDAT data, Inflate checks the zlib wrapper around it, and Inflater expands the blocks
 * inside. Failed checksum and format checks are reported through EXPECT and decoding carries on,
 * while an unsupported block type, bits running out or a distance reaching before the output
 * throws. Inflater has a single read position that only moves forward, so an instance serves for
 * one Run, and BytesUsed gives the stream's length after it.
 */
#pragma once
// Reads back the PNG files the game writes (screenshots), independently of the writer: a small
// inflater for stored and fixed-Huffman blocks, chunk CRC checks and unfiltering.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/present/Image.h"
#include "engine/present/PngWriter.h"

namespace engine::testpng {

// A small inflater for what the writer produces (stored and fixed-Huffman blocks), written
// from the deflate format description so it checks the encoder independently.
class Inflater {
public:
    // Only a view is kept, so the caller's bytes must outlive the Inflater.
    explicit Inflater(std::span<const uint8_t> in) : in_(in) {}

    std::vector<uint8_t> Run() {
        std::vector<uint8_t> out;
        bool last = false;
        while (!last) {
            last = Bits(1);
            int type = static_cast<int>(Bits(2));
            if (type == 0) {
                bit_ = 0;
                ++pos_;
                // The length is stored low byte first. The step of 4 passes over it and the
                // two-byte complement that follows.
                uint16_t len = uint16_t(in_[pos_] | in_[pos_ + 1] << 8);
                pos_ += 4;
                out.insert(out.end(), in_.begin() + pos_, in_.begin() + pos_ + len);
                pos_ += len;
            } else if (type == 1) {
                Fixed(out);
            } else {
                throw std::runtime_error("unexpected block type");
            }
        }
        return out;
    }
    // A partly read byte counts as used, because the checksum after the stream starts on a whole
    // byte: position 10 with bit 3 gives 11.
    size_t BytesUsed() const { return pos_ + (bit_ ? 1 : 0); }

private:
    // Takes bits from the low end of each byte, the first one read becoming the lowest of the
    // result. Asking for 0 bits returns 0 and moves nothing, which length and distance codes
    // without extra bits rely on.
    uint32_t Bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= in_.size()) throw std::runtime_error("ran out of input");
            v |= uint32_t((in_[pos_] >> bit_) & 1) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++pos_;
            }
        }
        return v;
    }
    // Reads a Huffman code most significant bit first.
    uint32_t Code(int n, uint32_t prefix = 0) {
        // Starting from `prefix` lets FixedSymbol lengthen a code by a bit without rereading it.
        for (int i = 0; i < n; ++i) prefix = prefix << 1 | Bits(1);
        return prefix;
    }
    // Codes are 7, 8 or 9 bits long and their ranges do not overlap, so a longer read is tried
    // only when the shorter one matches nothing. Seven bits 0x18 are above 0x17; a further 1 makes
    // 0x31, which is literal 1.
    int FixedSymbol() {
        uint32_t c = Code(7);
        if (c <= 0x17) return 256 + static_cast<int>(c);
        c = Code(1, c);
        if (c >= 0x30 && c <= 0xBF) return static_cast<int>(c - 0x30);
        if (c >= 0xC0 && c <= 0xC7) return 280 + static_cast<int>(c - 0xC0);
        c = Code(1, c);
        return 144 + static_cast<int>(c - 0x190);
    }
    void Fixed(std::vector<uint8_t>& out) {
        static const int lbase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lextra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int dextra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int sym = FixedSymbol();
            if (sym < 256) {
                out.push_back(static_cast<uint8_t>(sym));
            } else if (sym == 256) {
                return;
            } else {
                int li = sym - 257;
                // Base plus extra bits: symbol 266 has index 9, base 13 and one extra bit, so the
                // length is 13 or 14.
                int length = lbase[li] + static_cast<int>(Bits(lextra[li]));
                int di = static_cast<int>(Code(5));
                int distance = dbase[di] + static_cast<int>(Bits(dextra[di]));
                if (distance > static_cast<int>(out.size())) throw std::runtime_error("distance too far");
                size_t from = out.size() - static_cast<size_t>(distance);
                // Copies one byte at a time because the source may overlap what is being written:
                // distance 1 and length 4 repeat the last byte four times. Indexing also stays
                // valid when push_back moves the buffer.
                for (int i = 0; i < length; ++i) out.push_back(out[from + static_cast<size_t>(i)]);
            }
        }
    }
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    // Next bit within in_[pos_], from 0 to 7.
    int bit_ = 0;
};

inline uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

inline std::vector<uint8_t> Inflate(std::span<const uint8_t> zlib) {
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);  // header check bits
    Inflater inflater(zlib.subspan(2));
    std::vector<uint8_t> out = inflater.Run();
    // BytesUsed counts from behind the two header bytes, hence the 2 added to reach the checksum.
    EXPECT_EQ(Be32(zlib.data() + 2 + inflater.BytesUsed()), PngWriter::Adler32(out));
    return out;
}

// Decodes a PNG the writer made: checks signature and every chunk's CRC, then unfilters.
inline Image DecodePng(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    size_t pos = 8;
    int w = 0, h = 0;
    std::vector<uint8_t> idat;
    std::vector<std::string> order;
    // 12 is the size of an empty chunk: length, type and CRC, four bytes each.
    while (pos + 12 <= png.size()) {
        uint32_t len = Be32(&png[pos]);
        std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
        order.push_back(type);
        // The CRC covers the type and the data but not the length field.
        std::span<const uint8_t> typeAndData(&png[pos + 4], len + 4);
        EXPECT_EQ(Be32(&png[pos + 8 + len]), PngWriter::Crc32(typeAndData)) << type;
        const uint8_t* data = &png[pos + 8];
        if (type == "IHDR") {
            w = static_cast<int>(Be32(data));
            h = static_cast<int>(Be32(data + 4));
            // Eight bits per channel and colour type 6, RGBA, are what the stride of four bytes
            // per pixel depends on.
            EXPECT_EQ(data[8], 8);
            EXPECT_EQ(data[9], 6);
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data, data + len);
        }
        pos += 12 + len;
    }
    EXPECT_EQ(pos, png.size());
    EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    std::vector<uint8_t> raw = Inflate(idat);
    size_t stride = static_cast<size_t>(w) * 4;
    // A filter byte precedes each row, so a 2x2 image takes (8 + 1) * 2 = 18 bytes.
    EXPECT_EQ(raw.size(), (stride + 1) * h);
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        int filter = raw[y * (stride + 1)];
        const uint8_t* src = &raw[y * (stride + 1) + 1];
        uint8_t* row = image.Data() + stride * y;
        for (size_t x = 0; x < stride; ++x) {
            // Four bytes back is the same channel of the previous pixel. It and `up` are read from
            // decoded output, so rows must go top down and bytes left to right.
            uint8_t left = x >= 4 ? row[x - 4] : 0;
            uint8_t up = y > 0 ? row[x - stride] : 0;
            EXPECT_LE(filter, 2);
            // The sum wraps at 256 as the filters require: 5 + 254 gives 3.
            row[x] = static_cast<uint8_t>(src[x] + (filter == 1 ? left : filter == 2 ? up : 0));
        }
    }
    return image;
}

}  // namespace engine::testpng

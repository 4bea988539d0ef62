/*
 * Encodes an image as a PNG file with its own deflate compressor. Write calls Encode, which
 * filters each row, compresses all rows into one zlib stream and wraps it in checksummed chunks.
 * ZlibCompress finds repeats through hash chains and sends literals and matches through BitWriter
 * with deflate's fixed codes. The byte order differs by layer: the bit stream fills bytes from the
 * low end, while PNG fields and the closing Adler-32 are big-endian.
 */
#include "engine/present/PngWriter.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Writes deflate's bit stream: values go in least significant bit first; Huffman codes are
// sent most significant bit first, so they are reversed before going in.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Bits(uint32_t value, int count) {
        // Fewer than 8 bits are left over between calls, so the 64-bit buffer has room for any
        // 32-bit value. The value must have no bits set above count, or they would mix with the
        // next ones.
        buffer_ |= static_cast<uint64_t>(value) << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<uint8_t>(buffer_));
            buffer_ >>= 8;
            used_ -= 8;
        }
    }
    void Code(uint32_t code, int length) {
        uint32_t reversed = 0;
        // Mirrors the low bits: the 7-bit code 0000001 becomes 1000000.
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    void Flush() {
        // Pads the last partial byte with zero bits, so that whole bytes can follow the stream.
        if (used_ > 0) out_.push_back(static_cast<uint8_t>(buffer_));
        buffer_ = 0;
        used_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t buffer_ = 0;
    int used_ = 0;
};

// Each entry is the shortest length its symbol covers; the table below it says how many extra bits
// select a length within the range.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                                                  15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The fixed literal/length code of deflate for symbol 0..287.
void FixedSymbol(BitWriter& w, int symbol) {
    // The ranges have code lengths of 8, 9, 7 and 8 bits. Literal 65 is sent as 0x30 + 65 = 0x71
    // in 8 bits.
    if (symbol < 144) {
        w.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        w.Code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        w.Code(symbol - 256, 7);
    } else {
        w.Code(0xC0 + symbol - 280, 8);
    }
}

// Expects a length of 3..258 and a distance of 1..32768, so both downward scans stop within their
// tables. Length 20 picks base 19 at index 12: symbol 269, then the remainder 1 in 2 bits.
// Distance 10 picks base 9 at index 6: code 6, then the remainder 1 in 2 bits.
void EmitMatch(BitWriter& w, int length, int distance) {
    int li = 28;
    while (kLengthBase[li] > length) --li;
    FixedSymbol(w, 257 + li);
    if (kLengthExtra[li]) w.Bits(length - kLengthBase[li], kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance) --di;
    w.Code(di, 5);
    if (kDistExtra[di]) w.Bits(distance - kDistBase[di], kDistExtra[di]);
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], std::span<const uint8_t> data) {
    // The length field counts the data alone, while the CRC below covers the type and the data.
    PutBe32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, PngWriter::Crc32(std::span<const uint8_t>(out.data() + start, out.size() - start)));
}

}  // namespace

uint32_t PngWriter::Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry undoes the inversion on return, so passing an earlier result as crc
    // continues that checksum over more bytes.
    crc = ~crc;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t PngWriter::Adler32(std::span<const uint8_t> bytes, uint32_t adler) {
    // The two 16-bit sums are unpacked from the argument, so an earlier result can be continued.
    // From 1, the byte 97 makes both sums 98 and the result 0x00620062.
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<uint8_t> PngWriter::ZlibCompress(std::span<const uint8_t> bytes) {
    constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 48;
    constexpr int kHashBits = 15;
    // The two bytes read as one big-endian number must be a multiple of 31 in zlib: 0x7801 is
    // 30721 = 31 * 991.
    std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    BitWriter w(out);
    w.Bits(1, 1);  // the one and last block
    w.Bits(1, 2);  // fixed Huffman codes

    const int n = static_cast<int>(bytes.size());
    // head holds the newest position for each hash, and prev links a position to the one before it
    // with the same hash. prev is a ring indexed by position modulo the window, and -1 ends a
    // chain.
    std::vector<int> head(1 << kHashBits, -1), prev(kWindow, -1);
    auto hash = [&](int i) {
        uint32_t h = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        // The product wraps at 32 bits and its top 15 bits are kept, so the result indexes head.
        // Collisions cost only time, since candidates are compared byte by byte.
        return static_cast<int>((h * 2654435761u) >> (32 - kHashBits));
    };
    auto insert = [&](int i) {
        // The last two positions have no three bytes left to hash.
        if (i + kMinMatch > n) return;
        int h = hash(i);
        // The old head must be saved in the chain before it is replaced.
        prev[i & (kWindow - 1)] = head[h];
        head[h] = i;
    };
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= n) {
            int candidate = head[hash(i)];
            int maxLength = std::min(kMaxMatch, n - i);
            // Stops at distance 32767 or after 48 candidates, trading some compression for bounded
            // work.
            for (int chain = 0; candidate >= 0 && i - candidate <= kWindow - 1 && chain < kMaxChain;
                 ++chain) {
                int length = 0;
                // The candidate may run on into the bytes being matched, which deflate allows:
                // "aaaaa" becomes one literal and a match of length 4 at distance 1.
                while (length < maxLength && bytes[candidate + length] == bytes[i + length]) {
                    ++length;
                }
                // Chains run from newest to oldest, so keeping only strictly longer matches
                // prefers the shorter distance on a tie.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                    if (length == maxLength) break;
                }
                int next = prev[candidate & (kWindow - 1)];
                if (next >= candidate) break;  // the slot was reused by a newer position
                candidate = next;
            }
        }
        if (bestLength >= kMinMatch) {
            EmitMatch(w, bestLength, bestDistance);
            // Positions inside the match are entered too, so later matches can start in the middle
            // of it.
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            FixedSymbol(w, bytes[i]);
            insert(i);
            ++i;
        }
    }
    FixedSymbol(w, 256);  // end of block
    w.Flush();
    // The checksum covers the uncompressed input and must start on a byte boundary, hence the
    // flush before it.
    PutBe32(out, Adler32(bytes));
    return out;
}

std::vector<uint8_t> PngWriter::Encode(const Image& image) {
    const int width = image.Width(), height = image.Height();
    const size_t stride = static_cast<size_t>(width) * 4;
    // Each row: a filter byte, then the row filtered with none, sub or up, whichever gives the
    // smallest sum of absolute signed bytes (the usual cheap guess at what compresses best).
    std::vector<uint8_t> filtered;
    filtered.reserve((stride + 1) * height);
    std::vector<uint8_t> candidate[3];
    for (auto& c : candidate) c.resize(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image.Data() + stride * y;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        long best = -1;
        int bestFilter = 0;
        for (int f = 0; f < 3; ++f) {
            long sum = 0;
            for (size_t x = 0; x < stride; ++x) {
                // Four bytes back is the same channel of the pixel to the left; outside the image
                // the neighbour counts as 0.
                uint8_t left = x >= 4 ? row[x - 4] : 0;
                uint8_t above = up ? up[x] : 0;
                // Differences wrap modulo 256, which a decoder undoes by adding. 5 after 10 gives
                // 251, which counts as 5 in the sum because it reads as -5 when signed.
                uint8_t v = f == 0 ? row[x] : f == 1 ? uint8_t(row[x] - left) : uint8_t(row[x] - above);
                candidate[f][x] = v;
                sum += std::abs(static_cast<int8_t>(v));
            }
            // The first filter is taken because best is still -1; on a tie the lower filter number
            // stays.
            if (best < 0 || sum < best) {
                best = sum;
                bestFilter = f;
            }
        }
        filtered.push_back(static_cast<uint8_t>(bestFilter));
        filtered.insert(filtered.end(), candidate[bestFilter].begin(), candidate[bestFilter].end());
    }

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    // With the two 4-byte sizes this completes the 13 bytes that IHDR must have.
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", ZlibCompress(filtered));
    PutChunk(png, "IEND", {});
    return png;
}

bool PngWriter::Write(const std::string& path, const Image& image, std::string& error) {
    if (image.IsEmpty()) {
        error = "the image is empty";
        return false;
    }
    std::vector<uint8_t> png = Encode(image);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose is called first so the file is closed even after a short write; it also flushes, so
    // its failure counts as a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace engine

/*
 * Tests the PNG writer in layers: the two checksums against known values, then the zlib stream,
 * then a whole image. Compressed data is judged by decoding it again with Inflate and DecodePng
 * from the test support, so the exact bytes may change as long as they still give back the input.
 * The last test also covers two failures that Write reports through its error string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "engine/present/PngWriter.h"
#include "support/PngDecode.h"

namespace engine {
namespace {

using namespace testpng;

TEST(PngWriterTest, ChecksumsMatchTheirReferenceValues) {
    const char* digits = "123456789";
    EXPECT_EQ(PngWriter::Crc32({reinterpret_cast<const uint8_t*>(digits), 9}), 0xCBF43926u);
    const char* word = "Wikipedia";
    EXPECT_EQ(PngWriter::Adler32({reinterpret_cast<const uint8_t*>(word), 9}), 0x11E60398u);
}

TEST(PngWriterTest, CompressionRoundTrips) {
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({42});
    inputs.push_back(std::vector<uint8_t>(100000, 7));  // long runs: maximal matches
    std::vector<uint8_t> mixed;
    uint32_t s = 1;
    for (int i = 0; i < 70000; ++i) {
        s = s * 1103515245u + 12345u;
        // Noise with repeats far back, to use long distances.
        mixed.push_back(i > 40000 && (i / 100) % 3 == 0 ? mixed[static_cast<size_t>(i - 33000)] : uint8_t(s >> 24));
    }
    inputs.push_back(mixed);
    for (const auto& input : inputs) {
        EXPECT_EQ(Inflate(PngWriter::ZlibCompress(input)), input) << input.size();
    }
    // A DEFLATE match covers at most 258 bytes, so 100000 equal bytes need about 388 matches. The
    // round trip alone would also pass if nothing were compressed.
    EXPECT_LT(PngWriter::ZlibCompress(inputs[2]).size(), 2000u);
}

TEST(PngWriterTest, ImageRoundTripsThroughAPngFile) {
    Image image(37, 21);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 37; ++x) {
            // The largest values, 36 * 7 = 252 and 20 * 12 = 240, fit a byte, so columns and rows
            // stay distinct.
            image.Set(x, y, {uint8_t(x * 7), uint8_t(y * 12), uint8_t(x < 18 ? 255 : 0), uint8_t(200 + y)});
        }
    }
    Image decoded = DecodePng(PngWriter::Encode(image));
    // Both sizes must match before memcmp reads image.SizeBytes() bytes from the decoded picture.
    ASSERT_EQ(decoded.Width(), 37);
    ASSERT_EQ(decoded.Height(), 21);
    EXPECT_EQ(std::memcmp(decoded.Data(), image.Data(), image.SizeBytes()), 0);

    std::string error;
    std::string path = std::string(ARENA_TEST_BINARY_DIR) + "/png_round_trip.png";
    ASSERT_TRUE(PngWriter::Write(path, image, error)) << error;
    EXPECT_FALSE(PngWriter::Write(path, Image(), error));
    EXPECT_EQ(error, "the image is empty");
    EXPECT_FALSE(PngWriter::Write("/no/such/folder/x.png", image, error));
    EXPECT_EQ(error, "cannot open /no/such/folder/x.png for writing");
}

}  // namespace
}  // namespace engine

#pragma once
// Image: a block of RGBA pixels in memory, 8 bits a channel, straight (not premultiplied)
// alpha, rows stored top row first as image files store them. Sprites are registered from
// images, screenshots are read into one, and the PNG writer saves one.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
    // Rounds a 0..1 colour to bytes (clamped).
    static Rgba8 FromColor(Color c);
};

class Image {
public:
    Image() = default;
    // A width x height image filled with one colour.
    Image(int width, int height, Rgba8 fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // Pixel at column x, row y counted from the top; no bounds check beyond an assert.
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 pixel);
    // Raw bytes, RGBA, Width() * 4 per row, top row first.
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }
    size_t SizeBytes() const { return pixels_.size(); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine

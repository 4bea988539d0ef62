/*
 * Stores pixels as one tightly packed byte array and converts float colours to bytes. At and Set
 * share the same offset formula, (y * width + x) * 4.
 */
#include "engine/present/Image.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

Rgba8 Rgba8::FromColor(Color c) {
    auto byte = [](float v) {
        // Clamping comes first, so the rounded value fits a byte: 0.5 becomes 128 and 1.7 becomes
        // 255.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Image::Image(int width, int height, Rgba8 fill)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Rgba8 Image::At(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 pixel) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = pixel.r;
    p[1] = pixel.g;
    p[2] = pixel.b;
    p[3] = pixel.a;
}

}  // namespace engine

/*
 * Turns a DrawList into SDL triangles, either on an offscreen surface or in a window. Draw visits
 * the commands in order; shapes, sprites and text all end up as vertices in one shared batch,
 * which goes to SDL when the texture or clip changes, before a clear or a readback, and at the end
 * of the frame. Anything that talks to SDL directly must therefore flush first, or the drawing
 * order breaks. Sprite, text line and backdrop textures are cached between frames and belong to
 * Impl.
 */
#include "engine/present/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/present/PngWriter.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Text textures not drawn for this many frames are freed.
constexpr uint64_t kTextCacheFrames = 180;
const Color kPlaceholder{1.0f, 0.0f, 1.0f, 1.0f};

// Clamps each channel to 0..1 before scaling, so values beyond that range saturate instead of
// wrapping in a byte. 0.5 becomes 127.5 and rounds to 128.
SDL_Color ToSdl(Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Turns counterclockwise in y-up coordinates: (1, 0) by 90 degrees gives (0, 1). The zero shortcut
// returns the exact input, so unrotated shapes pick up no rounding error.
Vector2 Rotate(Vector2 v, float degrees) {
    if (degrees == 0) return v;
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A quarter turn counterclockwise that keeps the length: (1, 0) becomes (0, 1).
Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }

// The number of straight pieces for an arc. A full circle gets 12 to 96 pieces, growing with the
// radius, and a partial sweep gets its share rounded up. Radius 50 gives 30 + 12 = 42 for the
// circle, so a 90 degree sweep takes 10.5, rounded up to 11.
int Segments(float radius, float sweep) {
    int full = std::clamp(static_cast<int>(radius * 0.6f) + 12, 12, 96);
    return std::max(2, static_cast<int>(std::ceil(full * std::abs(sweep) / 360.0f)));
}

// Makes a static texture that the caller must destroy; null for an empty image or when SDL cannot
// create one. RGBA32 means the bytes lie in the order R, G, B, A on any machine, which matches the
// row pitch of width * 4.
SDL_Texture* UploadImage(SDL_Renderer* renderer, const Image& image, bool linear) {
    if (image.IsEmpty()) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.Width(), image.Height());
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, image.Data(), image.Width() * 4);
    // Textured geometry takes its blend mode from the texture, not from the renderer, so it has to
    // be set here for alpha to work.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
}

// Box blur of an RGBA image, horizontal then vertical, `radius` pixels each way.
void BoxBlur(std::vector<uint8_t>& pixels, int w, int h, int radius) {
    if (radius <= 0 || w <= 0 || h <= 0) return;
    // Each pass needs a separate destination: writing in place would feed already blurred pixels
    // into the next averages. The second pass writes back into `pixels`, so the result ends where
    // the input was.
    std::vector<uint8_t> temp(pixels.size());
    auto pass = [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, bool horizontal) {
        int lines = horizontal ? h : w, length = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
            for (int i = 0; i < length; ++i) {
                int sum[4] = {0, 0, 0, 0}, count = 0;
                // The window is cut off at the image's edges and the divisor counts just the
                // pixels inside it, so borders do not darken. In a line of 5 with radius 2, pixel
                // 0 averages pixels 0 to 2 (3 of them) and pixel 2 averages all 5.
                for (int k = std::max(0, i - radius); k <= std::min(length - 1, i + radius); ++k) {
                    int x = horizontal ? k : line, y = horizontal ? line : k;
                    const uint8_t* p = &src[(static_cast<size_t>(y) * w + x) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++count;
                }
                int x = horizontal ? i : line, y = horizontal ? line : i;
                uint8_t* q = &dst[(static_cast<size_t>(y) * w + x) * 4];
                for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(sum[c] / count);
            }
        }
    };
    pass(pixels, temp, true);
    pass(temp, pixels, false);
}

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // the offscreen target, owned; null for a window
    // Held by reference, so both libraries must outlive the renderer.
    SpriteLibrary& sprites;
    FontLibrary& fonts;

    // Target size in pixels, refreshed by UpdateSize. ToTarget flips y with the height, so a stale
    // value would shift everything vertically.
    int width = 0, height = 0;
    // Counts Draw calls; the text cache measures age with it.
    uint64_t frame = 0;

    // Triangle list without indices, three vertices for each triangle. All of its vertices share
    // batchTexture, where null means plain colour.
    std::vector<SDL_Vertex> batch;
    SDL_Texture* batchTexture = nullptr;

    // Each entry is already intersected with the one below it, so the last one alone is the clip
    // in force.
    std::vector<Rect> clips;
    // Set when the current clip covers nothing; Flush then throws the batch away instead of
    // drawing it.
    bool clipEmpty = false;

    // The generation and version the texture was uploaded from; a difference in either one makes
    // it outdated.
    struct SpriteTexture {
        uint32_t generation = 0, version = 0;
        SDL_Texture* texture = nullptr;
    };
    // Indexed by SpriteId::index and grown on demand, so slots without a texture can exist.
    std::vector<SpriteTexture> spriteTextures;

    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    // Keyed by the line's text, size, bold and italic. Colour is left out because it is applied
    // through the vertices, so one texture serves every colour.
    std::unordered_map<std::string, TextTexture> textTextures;

    struct BackdropTexture {
        uint32_t generation = 0;
        SDL_Texture* texture = nullptr;
        int targetWidth = 0, targetHeight = 0;
    };
    // One blurred capture for each backdrop source, kept along with the target size it was made
    // for.
    std::map<uint32_t, BackdropTexture> backdrops;

    Impl(SpriteLibrary& s, FontLibrary& f) : sprites(s), fonts(f) {}
    // The order matters: textures belong to the renderer and must go before it, and the software
    // renderer draws into the surface, so the surface goes last. Text entries need no null check
    // because they are inserted only after a successful upload.
    ~Impl() {
        for (auto& t : spriteTextures) {
            if (t.texture) SDL_DestroyTexture(t.texture);
        }
        for (auto& [key, t] : textTextures) SDL_DestroyTexture(t.texture);
        for (auto& [key, b] : backdrops) {
            if (b.texture) SDL_DestroyTexture(b.texture);
        }
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        width = w;
        height = h;
    }

    // Game coordinates (bottom-left origin, y up) to the target's (top-left, y down).
    SDL_FPoint ToTarget(Vector2 p) const { return {p.x, static_cast<float>(height) - p.y}; }

    // Sends the batch with the texture and clip that were current while it was filled, so it has
    // to run before either changes.
    void Flush() {
        if (!batch.empty()) {
            if (!clipEmpty) {
                SDL_RenderGeometry(renderer, batchTexture, batch.data(), static_cast<int>(batch.size()),
                                   nullptr, 0);
            }
            batch.clear();
        }
    }

    // Must be called before adding vertices: it closes the running batch if that has another
    // texture. Consecutive shapes with the same texture stay in one SDL call.
    void Use(SDL_Texture* texture) {
        if (texture != batchTexture) {
            Flush();
            batchTexture = texture;
        }
    }

    void Vertex(Vector2 p, SDL_Color c, Vector2 uv = {}) {
        // Texture coordinates arrive with v up; SDL's run from the top row.
        batch.push_back({ToTarget(p), c, {uv.x, 1.0f - uv.y}});
    }

    void Tri(Vector2 a, Vector2 b, Vector2 c, SDL_Color color) {
        Use(nullptr);
        Vertex(a, color);
        Vertex(b, color);
        Vertex(c, color);
    }

    // Splits along the diagonal from a to c, so the corners must run around the outline, not cross
    // over.
    void Quad(Vector2 a, Vector2 b, Vector2 c, Vector2 d, SDL_Color color) {
        Tri(a, b, c, color);
        Tri(a, c, d, color);
    }

    // Corners and uvs are paired by index and run around the quad; the six indices form the same
    // a-c split as Quad.
    void TexturedQuad(SDL_Texture* texture, const Vector2 corners[4], const Vector2 uvs[4], SDL_Color color) {
        Use(texture);
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) Vertex(corners[i], color, uvs[i]);
    }

    // A line as a rectangle with square ends that stop exactly at the end points. From (0, 0) to
    // (10, 0) with width 4, n is (0, 2) and the corners lie at y = 2 and y = -2. A line without
    // length has no direction and draws nothing.
    void Segment(Vector2 from, Vector2 to, float width, SDL_Color color) {
        Vector2 dir = (to - from).Normalized();
        if (dir == Vector2{}) return;
        Vector2 n = Perpendicular(dir) * (width * 0.5f);
        Quad(from + n, to + n, to - n, from - n, color);
    }

    // A fan of triangles around the center. Angles are in degrees, counterclockwise from the x
    // axis, and a negative sweep runs clockwise.
    void Sector(Vector2 center, float radius, float start, float sweep, SDL_Color color) {
        if (radius <= 0 || sweep == 0) return;
        // More than a full turn would cover the same area twice, which shows with translucent
        // colours.
        sweep = std::clamp(sweep, -360.0f, 360.0f);
        int n = Segments(radius, sweep);
        Vector2 prev = center + Vector2{std::cos(start * kDegToRad), std::sin(start * kDegToRad)} * radius;
        for (int i = 1; i <= n; ++i) {
            float a = (start + sweep * static_cast<float>(i) / static_cast<float>(n)) * kDegToRad;
            Vector2 next = center + Vector2{std::cos(a), std::sin(a)} * radius;
            Tri(center, prev, next, color);
            prev = next;
        }
    }

    // A ring piece measured inward from `radius`: radius 20 with thickness 5 fills from 15 to 20.
    // When the thickness reaches the center there is no hole left, and a Sector does the same with
    // fewer triangles.
    void Band(Vector2 center, float radius, float thickness, float start, float sweep, SDL_Color color) {
        float inner = std::max(0.0f, radius - thickness);
        if (inner <= 0) {
            Sector(center, radius, start, sweep, color);
            return;
        }
        sweep = std::clamp(sweep, -360.0f, 360.0f);
        int n = Segments(radius, sweep);
        for (int i = 0; i < n; ++i) {
            float a0 = (start + sweep * static_cast<float>(i) / static_cast<float>(n)) * kDegToRad;
            float a1 = (start + sweep * static_cast<float>(i + 1) / static_cast<float>(n)) * kDegToRad;
            Vector2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            Quad(center + d0 * inner, center + d0 * radius, center + d1 * radius, center + d1 * inner, color);
        }
    }

    void Box(const draw::Box& b) {
        SDL_Color color = ToSdl(b.color);
        Vector2 h = b.size * 0.5f;
        // Gives a rotated corner from its signs, pulled inward by `inset` along both axes before
        // rotation, so the border keeps its width at any angle.
        auto corner = [&](float sx, float sy, float inset) {
            return b.center + Rotate({(h.x - inset) * sx, (h.y - inset) * sy}, b.rotation);
        };
        // An outline that would meet itself in the middle is drawn as a filled box. A 10 by 6 box
        // is filled from width 3 on, since 3 * 2 reaches the shorter side.
        if (b.outlineWidth <= 0 || b.outlineWidth * 2 >= std::min(b.size.x, b.size.y)) {
            Quad(corner(-1, -1, 0), corner(1, -1, 0), corner(1, 1, 0), corner(-1, 1, 0), color);
            return;
        }
        const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        // Four trapezoids, each from an outer edge to the matching inner edge. They meet at the
        // corners' diagonals without overlapping, so a translucent outline is not blended twice
        // there.
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            Quad(corner(sx[i], sy[i], 0), corner(sx[j], sy[j], 0), corner(sx[j], sy[j], b.outlineWidth),
                 corner(sx[i], sy[i], b.outlineWidth), color);
        }
    }

    void Capsule(const draw::Capsule& c) {
        SDL_Color color = ToSdl(c.color);
        Vector2 axis = c.b - c.a;
        // In degrees, as Sector and Band expect. Equal end points have no direction; angle 0 then
        // serves, because the two half circles make a whole one anyway.
        float angle = axis == Vector2{} ? 0.0f : std::atan2(axis.y, axis.x) / kDegToRad;
        Vector2 n = Perpendicular(axis.Normalized()) * c.radius;
        if (c.outlineWidth <= 0) {
            if (axis != Vector2{}) Quad(c.a + n, c.a - n, c.b - n, c.b + n, color);
            // The cap at b starts a quarter turn before the axis direction and sweeps 180 degrees
            // through it; the cap at a covers the opposite half. The flat sides of both lie on the
            // quad's ends.
            Sector(c.b, c.radius, angle - 90, 180, color);
            Sector(c.a, c.radius, angle + 90, 180, color);
            return;
        }
        Band(c.b, c.radius, c.outlineWidth, angle - 90, 180, color);
        Band(c.a, c.radius, c.outlineWidth, angle + 90, 180, color);
        if (axis != Vector2{}) {
            // Band grows inward from the radius while Segment is centered on its line, so the
            // sides move in by half the width. With radius 10 and width 2 the line runs at 9 and
            // covers 8 to 10, the same as the caps.
            Vector2 inset = n.Normalized() * (c.outlineWidth * 0.5f);
            Segment(c.a + n - inset, c.b + n - inset, c.outlineWidth, color);
            Segment(c.a - n + inset, c.b - n + inset, c.outlineWidth, color);
        }
    }

    // Returns the cached texture, uploading it again when the id's generation or the image's
    // version has changed. The texture stays owned by the cache; null means there is no image or
    // the upload failed, and a failed upload is tried again on the next call.
    SDL_Texture* SpriteTextureFor(SpriteId id) {
        const Image* image = sprites.GetImage(id);
        if (!image || image->IsEmpty()) return nullptr;
        // Growing the vector can move its elements, so the reference to the slot is taken only
        // afterwards.
        if (spriteTextures.size() <= id.index) spriteTextures.resize(id.index + 1);
        SpriteTexture& t = spriteTextures[id.index];
        uint32_t version = sprites.Version(id);
        if (!t.texture || t.generation != id.generation || t.version != version) {
            if (t.texture) SDL_DestroyTexture(t.texture);
            t.texture = UploadImage(renderer, *image, true);
            t.generation = id.generation;
            t.version = version;
        }
        return t.texture;
    }

    // A magenta box with a cross: something that should be drawn is missing.
    void Placeholder(Vector2 center, Vector2 size, float rotation) {
        Box(draw::Box{center, size, rotation, kPlaceholder, 0});
        // The border is 8 percent of the shorter side but at least 1 pixel: 4 for a 100 by 50 box,
        // 1 for a 10 by 10 one.
        Box(draw::Box{center, size, rotation, Color::Black(), std::max(1.0f, std::min(size.x, size.y) * 0.08f)});
        Vector2 h = size * 0.5f;
        SDL_Color black = ToSdl(Color::Black());
        Segment(center + Rotate({-h.x, -h.y}, rotation), center + Rotate({h.x, h.y}, rotation), 1.5f, black);
        Segment(center + Rotate({-h.x, h.y}, rotation), center + Rotate({h.x, -h.y}, rotation), 1.5f, black);
    }

    void Sprite(const draw::Sprite& s) {
        SDL_Texture* texture = SpriteTextureFor(s.sprite);
        if (!texture) {
            Placeholder(s.center, s.size, s.rotation);
            return;
        }
        Vector2 h = s.size * 0.5f;
        // Both arrays run bottom-left, bottom-right, top-right, top-left, so that `uv` can select
        // a part of the image and still turn with the sprite.
        const Vector2 corners[4] = {s.center + Rotate({-h.x, -h.y}, s.rotation), s.center + Rotate({h.x, -h.y}, s.rotation),
                                    s.center + Rotate({h.x, h.y}, s.rotation), s.center + Rotate({-h.x, h.y}, s.rotation)};
        const Vector2 uvs[4] = {s.uv.Min(), {s.uv.x + s.uv.width, s.uv.y}, s.uv.Max(), {s.uv.x, s.uv.y + s.uv.height}};
        TexturedQuad(texture, corners, uvs, ToSdl(s.tint));
    }

    // Finds or rasterizes one line of text; null when rasterizing or uploading fails, and nothing
    // is cached then. The pointer stays valid while other entries are added, because unordered_map
    // does not move its elements.
    TextTexture* TextLineTexture(const std::string& line, const TextStyle& style) {
        std::string key = line;
        // The separator keeps the text apart from the size: without it "A1" at size 2 and "A" at
        // size 12 would share the key start "A12".
        key += '\x1f';
        key += std::to_string(static_cast<int>(std::lround(style.size)));
        key += style.bold ? 'b' : '-';
        key += style.italic ? 'i' : '-';
        auto it = textTextures.find(key);
        if (it == textTextures.end()) {
            Image image;
            if (!fonts.RasterizeLine(line, style.size, style.bold, style.italic, image)) return nullptr;
            SDL_Texture* texture = UploadImage(renderer, image, false);
            if (!texture) return nullptr;
            it = textTextures.emplace(std::move(key), TextTexture{texture, image.Width(), image.Height(), 0}).first;
        }
        // Marks the entry as used in this frame, which keeps the cleanup at the end of Draw from
        // freeing it.
        it->second.lastUsed = frame;
        return &it->second;
    }

    void Text(const draw::Text& t) {
        const TextStyle& style = t.style;
        TextLayout layout = fonts.Layout(t.text, style, t.rect.width);
        bool hasFace = fonts.HasFace(style.bold, style.italic);
        float top;
        // `top` is the upper edge of the first line, with y up. For Middle, a rect at y 100 with
        // height 50 and a text 20 high gives 100 + 35 = 135, so the text covers 115 to 135 with 15
        // free on both sides.
        switch (style.alignV) {
        case TextAlignV::Top: top = t.rect.y + t.rect.height; break;
        case TextAlignV::Middle: top = t.rect.y + (t.rect.height + layout.size.y) * 0.5f; break;
        default: top = t.rect.y + layout.size.y; break;
        }
        SDL_Color color = ToSdl(style.color);
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            // Lines go down from `top`. Both coordinates are rounded to whole pixels because text
            // textures are sampled with nearest filtering at their own size; a fractional position
            // could drop or double pixel columns and rows.
            float lineTop = std::round(top - layout.lineHeight * static_cast<float>(i));
            float x;
            switch (style.alignH) {
            case TextAlignH::Left: x = t.rect.x; break;
            case TextAlignH::Center: x = t.rect.x + (t.rect.width - line.width) * 0.5f; break;
            default: x = t.rect.x + t.rect.width - line.width; break;
            }
            x = std::round(x);
            if (line.text.empty()) continue;
            // Without a font face each line still shows as a thin outlined box of its layout size,
            // so the place of the text remains visible.
            if (!hasFace) {
                Vector2 size{line.width, layout.lineHeight};
                Box(draw::Box{{x + size.x * 0.5f, lineTop - size.y * 0.5f}, size, 0, style.color, 1});
                continue;
            }
            TextTexture* texture = TextLineTexture(line.text, style);
            if (!texture) continue;
            float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
            // Uses the texture's own size, not the layout's line height, so the glyphs are not
            // stretched; the quad hangs down from lineTop.
            const Vector2 corners[4] = {{x, lineTop - h}, {x + w, lineTop - h}, {x + w, lineTop}, {x, lineTop}};
            const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            TexturedQuad(texture->texture, corners, uvs, color);
        }
    }

    // Pushes the top of the clip stack to SDL. It flushes first, because the waiting triangles
    // belong to the old clip and the old clipEmpty.
    void ApplyClip() {
        Flush();
        if (clips.empty()) {
            clipEmpty = false;
            SDL_RenderSetClipRect(renderer, nullptr);
            return;
        }
        const Rect& r = clips.back();
        // Rounds outward so that partly covered pixels stay visible, and turns y over. With height
        // 100, a rect from y 10.5 to 30.5 gives rows from floor(69.5) = 69 up to ceil(89.5) = 90.
        int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.x + r.width));
        int y0 = static_cast<int>(std::floor(static_cast<float>(height) - (r.y + r.height)));
        int y1 = static_cast<int>(std::ceil(static_cast<float>(height) - r.y));
        clipEmpty = x1 <= x0 || y1 <= y0 || r.width <= 0 || r.height <= 0;
        SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        SDL_RenderSetClipRect(renderer, clipEmpty ? nullptr : &rect);
    }

    // Copies the target as RGBA rows from the top, including everything queued so far. The size
    // must be current, so UpdateSize has to have run. The clip of the stack is put back after the
    // read.
    bool ReadTarget(std::vector<uint8_t>& pixels) {
        Flush();
        pixels.resize(static_cast<size_t>(width) * height * 4);
        if (width <= 0 || height <= 0) return false;
        // Reading ignores the clip in SDL2, but reset it to be safe with every backend.
        SDL_RenderSetClipRect(renderer, nullptr);
        int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4);
        ApplyClip();
        return rc == 0;
    }

    // Shows a blurred, dimmed copy of what was drawn before this command. The copy is made once
    // and reused until the generation or the target size changes; other downscale, blur or dim
    // values alone do not renew it.
    void Backdrop(const draw::Backdrop& b) {
        BackdropTexture& cache = backdrops[b.source];
        bool fresh = !cache.texture || cache.generation != b.generation || cache.targetWidth != width ||
                     cache.targetHeight != height;
        if (fresh) {
            std::vector<uint8_t> full;
            // A failed read leaves the cache as it was and draws nothing.
            if (!ReadTarget(full)) return;
            int scale = std::max(1, b.downscale);
            int w = std::max(1, width / scale), h = std::max(1, height / scale);
            std::vector<uint8_t> small(static_cast<size_t>(w) * h * 4);
            float keep = 1.0f - std::clamp(b.dim, 0.0f, 1.0f);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int sum[3] = {0, 0, 0}, count = 0;
                    // Each small pixel averages its block of the screen: with scale 4, x = 2
                    // covers columns 8 to 11. The upper limits keep the block inside a target
                    // smaller than one block.
                    for (int sy = y * scale; sy < std::min(height, (y + 1) * scale); ++sy) {
                        for (int sx = x * scale; sx < std::min(width, (x + 1) * scale); ++sx) {
                            const uint8_t* p = &full[(static_cast<size_t>(sy) * width + sx) * 4];
                            for (int c = 0; c < 3; ++c) sum[c] += p[c];
                            ++count;
                        }
                    }
                    uint8_t* q = &small[(static_cast<size_t>(y) * w + x) * 4];
                    for (int c = 0; c < 3; ++c) {
                        // Averages and dims in one step: an average of 200 with dim 0.25 keeps
                        // 0.75 of it, giving 150.
                        q[c] = static_cast<uint8_t>(std::lround(static_cast<float>(sum[c]) / std::max(1, count) * keep));
                    }
                    // Opaque whatever alpha the target held, so only the tint can make the
                    // backdrop see-through.
                    q[3] = 255;
                }
            }
            BoxBlur(small, w, h, b.blurRadius);
            BoxBlur(small, w, h, b.blurRadius);  // twice: closer to a gaussian
            Image image(w, h);
            std::memcpy(image.Data(), small.data(), small.size());
            if (cache.texture) SDL_DestroyTexture(cache.texture);
            cache.texture = UploadImage(renderer, image, true);
            cache.generation = b.generation;
            cache.targetWidth = width;
            cache.targetHeight = height;
        }
        if (!cache.texture) return;
        // Show the part of the blurred screen that lies under the rect.
        float fw = static_cast<float>(width), fh = static_cast<float>(height);
        const Rect& r = b.rect;
        const Vector2 corners[4] = {r.Min(), {r.x + r.width, r.y}, r.Max(), {r.x, r.y + r.height}};
        // The texture stands for the whole screen, so the rect's position divided by the target
        // size picks the matching part: x 200 with width 400 on an 800 wide target spans u 0.25 to
        // 0.75.
        const Vector2 uvs[4] = {{r.x / fw, r.y / fh}, {(r.x + r.width) / fw, r.y / fh},
                                {(r.x + r.width) / fw, (r.y + r.height) / fh}, {r.x / fw, (r.y + r.height) / fh}};
        TexturedQuad(cache.texture, corners, uvs, ToSdl(b.tint));
    }

    // Draws one frame from a clean state: nothing of the batch or clip stack carries over from the
    // last call, only the texture caches do. It does not present the result.
    void Draw(const DrawList& list) {
        UpdateSize();
        ++frame;
        batch.clear();
        batchTexture = nullptr;
        clips.clear();
        ApplyClip();
        // Plain coloured geometry takes its blend mode from the renderer, as it has no texture to
        // carry one.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        const auto& polygonPoints = list.PolygonPoints();
        const auto& vertices = list.Vertices();
        const auto& points = list.PointPool();
        for (const DrawCommand& command : list.Commands()) {
            // A `return` inside the visitor leaves just the current command; the loop goes on with
            // the next one.
            std::visit(
                [&](const auto& c) {
                    using T = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<T, draw::Clear>) {
                        // The clear goes straight to SDL, so older queued shapes must be drawn
                        // first; otherwise they would appear on top of it.
                        Flush();
                        SDL_Color k = ToSdl(c.color);
                        SDL_SetRenderDrawColor(renderer, k.r, k.g, k.b, k.a);
                        SDL_RenderClear(renderer);
                    } else if constexpr (std::is_same_v<T, draw::Box>) {
                        Box(c);
                    } else if constexpr (std::is_same_v<T, draw::Disc>) {
                        Sector(c.center, c.radius, c.startAngle, c.sweep, ToSdl(c.color));
                    } else if constexpr (std::is_same_v<T, draw::Ring>) {
                        Band(c.center, c.radius, c.thickness, c.startAngle, c.sweep, ToSdl(c.color));
                    } else if constexpr (std::is_same_v<T, draw::Line>) {
                        Segment(c.from, c.to, c.width, ToSdl(c.color));
                    } else if constexpr (std::is_same_v<T, draw::Polygon>) {
                        if (c.count < 2 || c.first + c.count > polygonPoints.size()) return;
                        const Vector2* p = &polygonPoints[c.first];
                        SDL_Color color = ToSdl(c.color);
                        if (c.outlineWidth > 0) {
                            for (uint32_t i = 0; i < c.count; ++i) {
                                // The modulo joins the last point back to the first, closing the
                                // outline.
                                Segment(p[i], p[(i + 1) % c.count], c.outlineWidth, color);
                            }
                        } else {
                            // A fan from the first point, which fits convex polygons: 5 points
                            // give 3 triangles, and 2 points give none.
                            for (uint32_t i = 1; i + 1 < c.count; ++i) Tri(p[0], p[i], p[i + 1], color);
                        }
                    } else if constexpr (std::is_same_v<T, draw::Triangles>) {
                        if (c.first + c.count > vertices.size()) return;
                        SDL_Texture* texture = nullptr;
                        if (c.sprite.IsValid()) {
                            texture = SpriteTextureFor(c.sprite);
                            if (!texture) return;  // a missing sprite: nothing sensible to shape
                        }
                        // A null texture draws the triangles in their vertex colours alone.
                        Use(texture);
                        for (uint32_t i = c.first; i < c.first + c.count; ++i) {
                            Vertex(vertices[i].position, ToSdl(vertices[i].color), vertices[i].uv);
                        }
                    } else if constexpr (std::is_same_v<T, draw::Capsule>) {
                        Capsule(c);
                    } else if constexpr (std::is_same_v<T, draw::Points>) {
                        if (c.first + c.count > points.size()) return;
                        for (uint32_t i = c.first; i < c.first + c.count; ++i) {
                            const DrawPoint& p = points[i];
                            // Small points become squares of 2 triangles, where a disc would look
                            // nearly the same; at size 4 the disc already takes 13.
                            if (p.size < 4) {
                                Box(draw::Box{p.position, {p.size, p.size}, 0, p.color, 0});
                            } else {
                                Sector(p.position, p.size * 0.5f, 0, 360, ToSdl(p.color));
                            }
                        }
                    } else if constexpr (std::is_same_v<T, draw::Sprite>) {
                        Sprite(c);
                    } else if constexpr (std::is_same_v<T, draw::Text>) {
                        Text(c);
                    } else if constexpr (std::is_same_v<T, draw::PushClip>) {
                        // Intersecting with the enclosing clip means a nested clip can shrink the
                        // visible area but not widen it.
                        clips.push_back(clips.empty() ? c.rect : Rect::Intersect(clips.back(), c.rect));
                        ApplyClip();
                    } else if constexpr (std::is_same_v<T, draw::PopClip>) {
                        // A pop without a matching push is ignored.
                        if (!clips.empty()) clips.pop_back();
                        ApplyClip();
                    } else if constexpr (std::is_same_v<T, draw::Backdrop>) {
                        Backdrop(c);
                    }
                },
                command);
        }
        // Has to come before the cleanup below, since the last batch may still use a cached text
        // texture.
        Flush();
        clips.clear();
        ApplyClip();
        for (auto it = textTextures.begin(); it != textTextures.end();) {
            // A line last drawn in frame 100 is kept through frame 280 and freed at the end of
            // frame 281.
            if (frame - it->second.lastUsed > kTextCacheFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = textTextures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, after Impl, because unique_ptr needs the complete type to delete it.
Renderer::~Renderer() = default;

// Renders in software into a surface of its own. On failure it returns null with the reason in
// `error`, and Impl's destructor frees whatever was already created.
std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, SpriteLibrary& sprites,
                                                    FontLibrary& fonts, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "offscreen size must be positive";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(sprites, fonts);
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!impl->surface) {
        error = std::string("cannot create the offscreen image: ") + SDL_GetError();
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    impl->UpdateSize();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// Tries an accelerated renderer first and falls back to software; `error` is set only if both
// fail. The window stays the caller's: Impl destroys the renderer but not the window.
std::unique_ptr<Renderer> Renderer::CreateForWindow(void* sdlWindow, SpriteLibrary& sprites,
                                                    FontLibrary& fonts, std::string& error) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    auto impl = std::make_unique<Impl>(sprites, fonts);
    impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    impl->UpdateSize();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// Asks SDL for the size each time, so a resized window is reported correctly even between frames.
int Renderer::Width() const {
    impl_->UpdateSize();
    return impl_->width;
}

int Renderer::Height() const {
    impl_->UpdateSize();
    return impl_->height;
}

void Renderer::Draw(const DrawList& list) { impl_->Draw(list); }

// Replaces `out` only when the read succeeds. The new image has the size just queried, so its four
// bytes per pixel match the copied buffer.
bool Renderer::ReadPixels(Image& out) {
    impl_->UpdateSize();
    std::vector<uint8_t> pixels;
    if (!impl_->ReadTarget(pixels)) return false;
    out = Image(impl_->width, impl_->height);
    std::memcpy(out.Data(), pixels.data(), pixels.size());
    return true;
}

// Saves what the target holds at the moment of the call, so it belongs after Draw. `error` gets
// either the read failure or the reason from PngWriter.
bool Renderer::SaveScreenshot(const std::string& path, std::string& error) {
    Image image;
    if (!ReadPixels(image)) {
        error = std::string("cannot read the frame's pixels: ") + SDL_GetError();
        return false;
    }
    return PngWriter::Write(path, image, error);
}

}  // namespace engine

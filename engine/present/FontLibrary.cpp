/*
 * Opens typeface files through SDL_ttf and uses them to measure, break and rasterise text. Each
 * text call goes through Impl::Get, which caches one font per face and pixel size, and falls back
 * to a plainer face with a synthetic style when a file cannot be used. When nothing opens,
 * measuring switches to estimates and rasterising returns false, so layout still gives usable
 * numbers. Layout is built on LineHeight and MeasureText, so its widths come from the same fonts
 * as the drawn lines.
 */
#include "engine/present/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "engine/core/Log.h"

namespace engine {

struct FontLibrary::Impl {
    FontFiles files;
    bool ttfReady = false;
    // Kept per face and not per size, so a file that failed once is not tried or warned about
    // again at other sizes.
    bool failed[4] = {false, false, false, false};  // the face's own file would not open (warned)
    // Owns the open fonts until the destructor closes them. Null entries are kept too, so a failed
    // lookup is not repeated.
    std::map<std::pair<int, int>, TTF_Font*> fonts;  // (face, pixel size); null when unavailable

    // Bit 0 is bold and bit 1 is italic, giving 0 to 3; Path, Resolve and failed all use this
    // numbering.
    static int Face(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }
    const std::string& Path(int face) const {
        switch (face) {
        case 1: return files.bold;
        case 2: return files.italic;
        case 3: return files.boldItalic;
        default: return files.regular;
        }
    }
    // Rounds to whole pixels and clamps to 1..512, so sizes 15.6 and 16.2 share the cached font
    // for 16.
    static int PixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 1, 512); }

    // The file that draws a face and the synthetic style it needs: the face's own file, else
    // the next plainer face slanted or emboldened by SDL_ttf. Face -1: nothing left.
    std::pair<int, int> Resolve(int face) const {
        if (face < 0) return {-1, 0};
        if (!Path(face).empty() && !failed[face]) return {face, 0};
        switch (face) {
        // Adds italic to whatever the bold lookup needed. With a usable bold file the result is
        // face 1 slanted; without one it is face 0 with both bold and italic set.
        case 3: { auto r = Resolve(1); return {r.first, r.second | TTF_STYLE_ITALIC}; }
        case 2: return {Resolve(0).first, TTF_STYLE_ITALIC};
        case 1: return {Resolve(0).first, TTF_STYLE_BOLD};
        default: return {-1, 0};
        }
    }

    TTF_Font* Get(bool bold, bool italic, float size) {
        if (!ttfReady) return nullptr;
        int face = Face(bold, italic);
        int px = PixelSize(size);
        auto key = std::make_pair(face, px);
        // Found entries return even when null, which is the remembered answer that no file could
        // draw this face.
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        TTF_Font* font = nullptr;
        // Each failed open marks its file, so the next Resolve must pick another one or return -1.
        // With four faces the loop ends after at most four attempts.
        for (auto [file, style] = Resolve(face); file >= 0; std::tie(file, style) = Resolve(face)) {
            font = TTF_OpenFont(Path(file).c_str(), px);
            if (font) {
                TTF_SetFontStyle(font, style);
                break;
            }
            failed[file] = true;
            Log::Warning("Font: cannot open " + Path(file) + ": " + TTF_GetError() +
                         (file == 0 ? "; its text draws as placeholder boxes"
                                    : "; using a plainer face styled instead"));
        }
        // Stored under the requested face, not the file used, because the same file may be open
        // several times with different styles.
        fonts[key] = font;
        return font;
    }
};

FontLibrary::FontLibrary(FontFiles files) : impl_(std::make_unique<Impl>()) {
    impl_->files = std::move(files);
    // TTF keeps a count of its users, so each library may init and quit it.
    if (TTF_Init() != 0) {
        Log::Warning(std::string("Font: cannot start the font renderer: ") + TTF_GetError());
    } else {
        impl_->ttfReady = true;
    }
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit, which may shut the font library down. The quit is
    // skipped when init failed, to keep SDL_ttf's count balanced.
    for (auto& [key, font] : impl_->fonts) {
        if (font) TTF_CloseFont(font);
    }
    if (impl_->ttfReady) TTF_Quit();
}

bool FontLibrary::HasFace(bool bold, bool italic) {
    // Opens, or reuses, the face at 16 pixels; a face drawn by a styled substitute counts as
    // present.
    return impl_->Get(bold, italic, 16) != nullptr;
}

Vector2 FontLibrary::MeasureText(std::string_view text, float size, bool bold, bool italic) {
    TTF_Font* font = impl_->Get(bold, italic, size);
    std::string s(text);
    if (!font) {
        // Estimate: DejaVu Sans averages a little over half an em per character.
        float px = static_cast<float>(Impl::PixelSize(size));
        // For the four letters "abcd" at 16 pixels this gives a width of 0.6 * 16 * 4 = 38.4 and a
        // height of ceil(18.72) = 19.
        return {0.6f * px * static_cast<float>(s.size()), std::ceil(px * 1.17f)};
    }
    int w = 0, h = 0;
    // Empty text keeps width 0 but still reports the font's full height.
    if (!s.empty()) TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(TTF_FontHeight(font))};
}

float FontLibrary::LineHeight(float size, bool bold, bool italic) {
    TTF_Font* font = impl_->Get(bold, italic, size);
    if (!font) return std::ceil(static_cast<float>(Impl::PixelSize(size)) * 1.17f);
    return static_cast<float>(TTF_FontLineSkip(font));
}

TextLayout FontLibrary::Layout(std::string_view text, const TextStyle& style, float maxWidth) {
    TextLayout layout;
    layout.lineHeight = LineHeight(style.size, style.bold, style.italic);
    auto width = [&](std::string_view s) { return MeasureText(s, style.size, style.bold, style.italic).x; };
    auto push = [&](std::string_view s) { layout.lines.push_back({std::string(s), width(s)}); };

    size_t start = 0;
    // The <= lets empty text, or text ending in '\n', produce a final empty line: "a\n" gives "a"
    // and "".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!style.wrap || width(paragraph) <= maxWidth) {
            push(paragraph);
        } else {
            // Greedy: add words while the line fits.
            std::string line;
            size_t pos = 0;
            while (pos < paragraph.size()) {
                size_t space = paragraph.find(' ', pos);
                std::string_view word = paragraph.substr(pos, space == std::string_view::npos ? space : space - pos);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                // The test for a non-empty line lets an overlong word in as the first of its line;
                // the next word then no longer fits and pushes it out alone.
                if (!line.empty() && width(candidate) > maxWidth) {
                    push(line);
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                if (space == std::string_view::npos) break;
                pos = space + 1;
            }
            push(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    for (const TextLine& l : layout.lines) layout.size.x = std::max(layout.size.x, l.width);
    layout.size.y = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

bool FontLibrary::RasterizeLine(std::string_view text, float size, bool bold, bool italic, Image& out) {
    TTF_Font* font = impl_->Get(bold, italic, size);
    if (!font || text.empty()) return false;
    std::string s(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    // RGBA32 means the bytes lie in R, G, B, A order on every platform, which is the order Image
    // stores.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return false;
    out = Image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because a surface's pitch may be larger than width * 4, while Image
        // rows have no padding.
        std::memcpy(out.Data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace engine

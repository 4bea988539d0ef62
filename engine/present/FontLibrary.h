#pragma once
// FontLibrary: the game's typeface (DejaVu Sans from the Debian fonts-dejavu-core package) in
// its four faces, opened on demand per pixel size through SDL_ttf. It measures and lays out
// text (line breaks, widths) for UI layout, and rasterises lines for the renderer; neither
// needs a window, so headless runs lay text out exactly as the window does.
// A face whose file is missing logs one warning naming the file; its text is then measured
// with a fixed estimate and drawn as a placeholder box.
//
// Cost: a face at a size is opened once and kept; measuring a line walks its glyphs.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/present/DrawList.h"
#include "engine/present/Image.h"

namespace engine {

// The files of the typeface's faces. An empty italic path draws the upright face slanted by
// SDL_ttf (fonts-dejavu-core ships no oblique faces).
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string italic;
    std::string boldItalic;
};

// One line of laid-out text.
struct TextLine {
    std::string text;
    float width = 0;  // pixels
};

// Text broken into lines for a style and width.
struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;  // pixels from one baseline to the next
    Vector2 size;          // widest line by lines * lineHeight
};

class FontLibrary {
public:
    explicit FontLibrary(FontFiles files = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Width and height in pixels of one line of text (newlines are not broken here).
    Vector2 MeasureText(std::string_view text, float size, bool bold = false, bool italic = false);
    // Pixels from one baseline to the next for the size and face.
    float LineHeight(float size, bool bold = false, bool italic = false);
    // Breaks text into lines at '\n' and, when style.wrap, at spaces to fit maxWidth pixels
    // (a word longer than the width gets a line of its own).
    TextLayout Layout(std::string_view text, const TextStyle& style, float maxWidth);
    // Rasterises one line in white with anti-aliased alpha (the renderer tints it). False when
    // the face is missing or the line is empty.
    bool RasterizeLine(std::string_view text, float size, bool bold, bool italic, Image& out);
    // False when the face's file could not be opened (text in it draws as a placeholder).
    bool HasFace(bool bold, bool italic);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

#pragma once
// Text: a label of the interface. Its string may carry rich-text tags (see RichText.h) unless
// richText is off; the styled runs are laid out left to right in lines (broken at '\n' and,
// with wrap, at spaces to fit the rect's width), aligned inside the rect, and drawn as one
// text command per stretch of one style on a line, with inline sprites as squares one line
// high. Sizes are canvas units; fonts come from UiResources. Text follows its rect's position
// and scale but is drawn upright (a turned label keeps its letters level).
// Cost: laying out measures every word through the font library, at each draw and layout pass.

#include <string>
#include <vector>

#include "engine/present/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

// A laid-out piece of text: a stretch of one run on one line, or an inline sprite.
struct TextPiece {
    size_t run = 0;
    std::string text;     // empty for a sprite
    Rect rect;            // in the text's rect space (pivot origin), canvas units
};

struct TextBlock {
    std::vector<TextRun> runs;
    std::vector<TextPiece> pieces;
    Vector2 size;  // widest line by the sum of line heights
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24;
    bool bold = false;
    bool italic = false;
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool richText = true;
    bool wrap = false;

    // The text's runs (the parsed tags, or the whole string in one style).
    std::vector<TextRun> Runs() const;
    // Lays the runs out in a rect; maxWidth <= 0 never wraps.
    TextBlock Layout(const Rect& rect, float maxWidth) const;
    // The unwrapped width, or the height at the current width (wrapping when wrap is on).
    float PreferredSize(int axis) override;
    void AppendDraw(DrawList& list, float groupAlpha) override;
    // Sets the string (also callable by name from data).
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine

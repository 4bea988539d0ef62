/*
 * Turns a label's string into positioned pieces and draws them. Runs splits the string into styled
 * runs, Layout breaks those into lines and aligns them in a rect, and AppendDraw sends each
 * visible piece to the draw list. PreferredSize uses the same Layout, so measured and drawn text
 * break alike at the same width. Pieces refer to their run by index into the block's own runs, so
 * the two lists must stay together and in order.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/present/FontLibrary.h"
#include "engine/present/SpriteLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiResources.h"

namespace engine {

ENGINE_REGISTER(Text) {
    Registry::DefineEnum<TextAlignH>("UI.TextAlignH", {{"Left", 0}, {"Center", 1}, {"Right", 2}});
    Registry::DefineEnum<TextAlignV>("UI.TextAlignV", {{"Top", 0}, {"Middle", 1}, {"Bottom", 2}});
    type.Name("UI.Text")
        .Base<Graphic>()
        .Field("text", &Text::text, "the string, with rich-text tags when richText is on")
        .Field("fontSize", &Text::fontSize, "canvas units")
        .Field("bold", &Text::bold)
        .Field("italic", &Text::italic)
        .Field("alignH", &Text::alignH, "Left, Center or Right")
        .Field("alignV", &Text::alignV, "Top, Middle or Bottom")
        .Field("richText", &Text::richText, "read <b>, <i>, <color>, <size> and <sprite> tags")
        .Field("wrap", &Text::wrap, "break lines at spaces to fit the width")
        .Method("SetText", &Text::SetText);
}

std::vector<TextRun> Text::Runs() const {
    // White is the neutral base: AppendDraw multiplies run colours by the label's tint, so
    // untagged text comes out in exactly the tint.
    RichTextStyle base{fontSize, Color::White(), bold, italic};
    if (richText) return ParseRichText(text, base);
    if (text.empty()) return {};
    return {TextRun{text, fontSize, Color::White(), bold, italic, ""}};
}

// Works in two passes: the first fills lines with x offsets counted from each line's start, the
// second knows all widths and heights and shifts the pieces to their aligned places.
TextBlock Text::Layout(const Rect& rect, float maxWidth) const {
    FontLibrary& fonts = UiResources::Fonts();
    TextBlock block;
    block.runs = Runs();

    struct Line {
        std::vector<TextPiece> pieces;
        float width = 0;
        float height = 0;
    };
    std::vector<Line> lines(1);
    float baseHeight = fonts.LineHeight(fontSize, bold, italic);
    auto newLine = [&] { lines.emplace_back(); };
    auto place = [&](size_t run, std::string_view word, float w, float h) {
        Line& line = lines.back();
        line.height = std::max(line.height, h);
        // Words of one run on one line join into a single piece and so a single draw command.
        // Sprites stay separate, since each is its own square.
        if (!word.empty() && !line.pieces.empty() && line.pieces.back().run == run && !block.runs[run].IsSprite()) {
            line.pieces.back().text += word;
            line.pieces.back().rect.width += w;
        } else {
            line.pieces.push_back(TextPiece{run, std::string(word), Rect{line.width, 0, w, h}});
        }
        line.width += w;
    };
    for (size_t r = 0; r < block.runs.size(); ++r) {
        const TextRun& run = block.runs[r];
        float h = fonts.LineHeight(run.size, run.bold, run.italic);
        if (run.IsSprite()) {
            // A sprite is as wide as the line is high. It moves to a new line only if something is
            // already on this one, so one wider than the limit still gets placed.
            if (maxWidth > 0 && lines.back().width + h > maxWidth && lines.back().width > 0) newLine();
            place(r, {}, h, h);
            continue;
        }
        // This view and the words cut from it point into block.runs, which must not change while
        // the lines are built.
        std::string_view rest = run.text;
        while (!rest.empty()) {
            size_t nl = rest.find('\n');
            std::string_view segment = rest.substr(0, nl);
            // Words with their leading spaces, so widths include the gaps.
            size_t i = 0;
            while (i < segment.size()) {
                size_t wordStart = segment.find_first_not_of(' ', i);
                // "ab  cd" gives "ab" and then "  cd". A stretch of spaces alone runs to the end
                // of the segment.
                size_t wordEnd = wordStart == std::string_view::npos ? segment.size() : segment.find(' ', wordStart);
                if (wordEnd == std::string_view::npos) wordEnd = segment.size();
                std::string_view word = segment.substr(i, wordEnd - i);
                float w = fonts.MeasureText(word, run.size, run.bold, run.italic).x;
                bool onlySpaces = wordStart == std::string_view::npos;
                // With a limit of 100 and 80 used, a word of 25 wraps. Trailing spaces never wrap,
                // and a word too long for any line stays whole on its own line, because an empty
                // line is never broken.
                if (wrap && maxWidth > 0 && !onlySpaces && lines.back().width > 0 && lines.back().width + w > maxWidth) {
                    newLine();  // the spaces before a wrapped word are dropped
                    word = segment.substr(wordStart, wordEnd - wordStart);
                    // Measured again, since the width above included the dropped spaces.
                    w = fonts.MeasureText(word, run.size, run.bold, run.italic).x;
                }
                place(r, word, w, h);
                i = wordEnd;
            }
            if (nl == std::string_view::npos) break;
            // A blank line takes the height of the run that holds its line break, not that of the
            // label's base style.
            if (lines.back().height <= 0) lines.back().height = h;
            newLine();
            rest.remove_prefix(nl + 1);
        }
    }
    float total = 0, widest = 0;
    for (Line& line : lines) {
        // Still empty here is a line after a final line break, or the only line when there are no
        // runs; it counts with the base height, so the block is never without a line.
        if (line.height <= 0) line.height = baseHeight;
        total += line.height;
        widest = std::max(widest, line.width);
    }
    block.size = {widest, total};
    // Align: lines stack downwards from the block's top; each piece sits on its line's bottom.
    float top = rect.y + rect.height;
    // y grows upwards. In a rect from 0 to 100, a block 40 high starts at 50 + 20 = 70 and ends at
    // 30.
    if (alignV == TextAlignV::Middle) top = rect.y + rect.height * 0.5f + total * 0.5f;
    if (alignV == TextAlignV::Bottom) top = rect.y + total;
    for (Line& line : lines) {
        float x0 = rect.x;
        if (alignH == TextAlignH::Center) x0 = rect.x + (rect.width - line.width) * 0.5f;
        if (alignH == TextAlignH::Right) x0 = rect.x + rect.width - line.width;
        float bottom = top - line.height;
        for (TextPiece& p : line.pieces) {
            p.rect.x += x0;
            p.rect.y = bottom;
            block.pieces.push_back(std::move(p));
        }
        top = bottom;
    }
    return block;
}

// The height depends on the rect's present width when wrapping, so the width has to be settled
// before the height is asked for.
float Text::PreferredSize(int axis) {
    RectTransform* rt = GetRectTransform();
    Rect r = rt ? rt->GetRect() : engine::Rect{};
    if (axis == 0) return Layout(r, 0).size.x;
    return Layout(r, wrap ? r.width : 0).size.y;
}

void Text::AppendDraw(DrawList& list, float groupAlpha) {
    RectTransform* rt = GetRectTransform();
    if (!rt || text.empty()) return;
    Color tint = DrawColor(groupAlpha);
    if (tint.a <= 0) return;
    Rect r = rt->GetRect();
    TextBlock block = Layout(r, wrap ? r.width : 0);
    Vector3 scale = rt->LossyScale();
    float sx = std::abs(scale.x), sy = std::abs(scale.y);
    SpriteLibrary& sprites = UiResources::Sprites();
    for (const TextPiece& p : block.pieces) {
        const TextRun& run = block.runs[p.run];
        // Only the bottom-left corner goes through the full transform; the size is merely scaled,
        // which keeps the letters level on a turned label.
        Vector3 corner = rt->TransformPoint({p.rect.x, p.rect.y, 0});
        Rect screen{corner.x, corner.y, p.rect.width * sx, p.rect.height * sy};
        Color c = MultiplyColors(run.color, tint);
        // Sprites must be handled before the blank test below, because their pieces carry empty
        // text and would be skipped.
        if (run.IsSprite()) {
            // Inline sprites keep their own colours; only the alpha follows the text.
            list.Sprite(sprites.Find(run.sprite), screen.Center(), screen.Size(), {1, 1, 1, c.a});
            continue;
        }
        if (p.text.find_first_not_of(' ') == std::string::npos) continue;
        TextStyle style;
        style.size = run.size * sy;
        style.color = c;
        style.bold = run.bold;
        style.italic = run.italic;
        // Layout has already aligned the piece, so its text is set from the box's bottom-left
        // corner and not aligned a second time.
        style.alignH = TextAlignH::Left;
        style.alignV = TextAlignV::Bottom;
        list.Text(p.text, screen, style);
    }
}

}  // namespace engine

#pragma once
// Rich text: the tags a designer writes inside a UI text to style parts of it, parsed into runs
// of one style each. Tags: <b>...</b>, <i>...</i>, <color=NAME or #RRGGBB(AA)>...</color>,
// <size=NN%>...</size> (a percentage of the text's size) and <sprite name=NAME> or
// <sprite="NAME" index=N> (an inline sprite, no closing tag; the first form's name may be
// quoted; a quoted name may hold spaces, as "hero medal" does). Tags nest; a closing tag must close the
// innermost open tag. A closing tag while no tag at all is open, of a kind closed earlier in the
// text, is a surplus close and is left out (a price label's spare "</size>"). Anything else that is not a well-formed, matched tag (an
// unknown tag, a bad value, a closing tag of another kind than the innermost open one, an opening
// tag never closed) is kept as plain text, so a mistake shows on screen rather than silently
// swallowing text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// The style a text starts from.
struct RichTextStyle {
    float size = 24;
    Color color = Color::White();
    bool bold = false;
    bool italic = false;
};

// One stretch of text in one style, or one inline sprite (then `text` is empty).
struct TextRun {
    std::string text;
    float size = 24;
    Color color = Color::White();
    bool bold = false;
    bool italic = false;
    std::string sprite;

    bool IsSprite() const { return !sprite.empty(); }
    bool operator==(const TextRun&) const = default;
};

// Parses tagged text into runs; neighbouring runs of the same style are merged. Cost: one pass
// over the text plus one over its tags.
std::vector<TextRun> ParseRichText(std::string_view text, const RichTextStyle& base);

}  // namespace engine

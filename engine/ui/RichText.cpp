/*
 * Turns tagged text into styled runs in three steps: the text is cut into tokens, closing tags are
 * paired with open ones through a stack, and a last walk emits runs while saving and restoring
 * styles. Pairing has to finish before anything is emitted, because an opening tag counts as a
 * style only once its close has been found. Tokens hold views into the caller's text, which must
 * outlive the parse, while the finished runs own their strings.
 */
#include "engine/ui/RichText.h"

#include <charconv>

namespace engine {

namespace {

// The values index closedKinds in ParseRichText, so a further kind needs a larger array there.
enum class TagKind { Bold, Italic, Color, Size, Sprite };

struct Token {
    enum class Type { Literal, Open, Close, Sprite } type = Type::Literal;
    std::string_view source;  // the original characters
    TagKind kind = TagKind::Bold;
    Color color;
    float scale = 1;
    std::string sprite;
    // Set by the pairing step in ParseRichText. A tag still unmatched after it is printed as its
    // source characters.
    bool matched = false;
    bool dropped = false;  // a surplus closing tag (see ParseRichText): it closes nothing and shows nothing
};

std::string_view Unquote(std::string_view v) {
    // The length check stops a lone quote from counting as both ends of a pair. Quotes that do not
    // match are left in place for the caller to judge.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// substr cuts the count to what is there, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Reads the inside of a tag (between '<' and '>'); false when it is not a tag we know.
bool ReadTag(std::string_view inner, Token& t) {
    // Names are compared exactly, so <B> or <b > is not a tag and stays in the text.
    if (inner == "b" || inner == "i") {
        t.type = Token::Type::Open;
        t.kind = inner == "b" ? TagKind::Bold : TagKind::Italic;
        return true;
    }
    if (inner == "/b" || inner == "/i" || inner == "/color" || inner == "/size") {
        t.type = Token::Type::Close;
        t.kind = inner == "/b" ? TagKind::Bold : inner == "/i" ? TagKind::Italic : inner == "/color" ? TagKind::Color : TagKind::Size;
        return true;
    }
    if (StartsWith(inner, "color=")) {
        std::string_view v = Unquote(inner.substr(6));
        if (!Color::TryParseHtml(v, t.color)) return false;
        t.type = Token::Type::Open;
        t.kind = TagKind::Color;
        return true;
    }
    if (StartsWith(inner, "size=")) {
        std::string_view v = Unquote(inner.substr(5));
        // At least one character must stand before the percent sign, so "%" alone is refused, as
        // is a plain number such as "50".
        if (v.size() < 2 || v.back() != '%') return false;
        v.remove_suffix(1);
        float percent = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), percent);
        // The number must use up the whole value, so "12x%" fails. Writing the test as !(percent >
        // 0) also turns away NaN, which from_chars can read. A value of 150 becomes a scale of
        // 1.5.
        if (ec != std::errc() || end != v.data() + v.size() || !(percent > 0)) return false;
        t.type = Token::Type::Open;
        t.kind = TagKind::Size;
        t.scale = percent / 100.0f;
        return true;
    }
    // Two forms name an inline sprite: <sprite name=NAME> and <sprite="NAME" index=N>, the form
    // price labels use (the index picks a frame of a sprite sheet; our sprites have one, 0).
    if (StartsWith(inner, "sprite=\"")) {
        // The cut falls just after the opening quote: sprite="coin" index=0 leaves the name coin
        // and the tail " index=0".
        std::string_view rest = inner.substr(8);
        const size_t close = rest.find('"');
        // An empty name is refused because TextRun::IsSprite recognises a sprite run by its name
        // being non-empty.
        if (close == std::string_view::npos || close == 0) return false;
        std::string_view name = rest.substr(0, close);
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            // The tail may be absent, but otherwise must be exactly one space, index= and a whole
            // number from 0 up. The number is checked and then not kept, as the token carries just
            // the name.
            if (!StartsWith(after, " index=")) return false;
            std::string_view digits = after.substr(7);
            int index = -1;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (ec != std::errc() || end != digits.data() + digits.size() || index < 0) return false;
        }
        // A double quote cannot occur here, since the name ends at the first one; a single quote
        // has to be looked for.
        for (char ch : name)
            if (ch == '\'') return false;
        t.type = Token::Type::Sprite;
        t.kind = TagKind::Sprite;
        t.sprite = std::string(name);
        return true;
    }
    if (StartsWith(inner, "sprite name=")) {
        std::string_view v = Unquote(inner.substr(12));
        if (v.empty()) return false;
        // Unquote has already removed a matching pair, so a quote found here is unpaired or inside
        // the name.
        for (char ch : v)
            if (ch == ' ' || ch == '"' || ch == '\'') return false;
        t.type = Token::Type::Sprite;
        t.kind = TagKind::Sprite;
        t.sprite = std::string(v);
        return true;
    }
    return false;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t literalStart = 0;
    // Adds the text gathered since the last recognised tag as one literal token. Tags standing
    // side by side leave an empty stretch, which adds nothing.
    auto flushLiteral = [&](size_t end) {
        if (end > literalStart) {
            Token t;
            t.source = text.substr(literalStart, end - literalStart);
            tokens.push_back(std::move(t));
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        size_t nextOpen = text.find('<', i + 1);
        // In "a < b <i>c</i>" the first '<' meets another '<' before any '>', so the scan moves on
        // by one character and still finds <i>.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;  // a lone '<' is text
            continue;
        }
        Token t;
        if (!ReadTag(text.substr(i + 1, close - i - 1), t)) {
            // literalStart is not moved, so the rejected tag joins the text before and after it in
            // a single literal.
            i = close + 1;  // an unknown or malformed tag stays in the literal
            continue;
        }
        // The text before the tag goes in first, which keeps the tokens in source order.
        flushLiteral(i);
        t.source = text.substr(i, close - i + 1);
        tokens.push_back(std::move(t));
        i = close + 1;
        literalStart = i;
    }
    flushLiteral(text.size());
    return tokens;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const RichTextStyle& base) {
    std::vector<Token> tokens = Tokenize(text);
    // Pair each closing tag with the innermost open one of the same kind.
    // A closing tag with nothing open, of a kind already closed before it, is a surplus close
    // (a price label's spare "</size>") and is left out; any other unpaired tag shows as text.
    std::vector<size_t> open;
    bool closedKinds[5] = {};
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.type == Token::Type::Sprite) t.matched = true;
        if (t.type == Token::Type::Open) open.push_back(i);
        // In "<size=50%>1</size></size>" the first close empties the stack and marks its kind, so
        // the second is dropped. With no earlier pair of that kind, a stray close is left
        // unmatched and shows as text.
        if (t.type == Token::Type::Close && open.empty() && closedKinds[static_cast<int>(t.kind)]) t.dropped = true;
        // Just the top of the stack is compared. In "<b><i>x</b>" the close meets the open <i>,
        // which is never popped, so <b> cannot be paired either and all three tags show as text.
        if (t.type == Token::Type::Close && !open.empty() && tokens[open.back()].kind == t.kind) {
            tokens[open.back()].matched = true;
            t.matched = true;
            open.pop_back();
            closedKinds[static_cast<int>(t.kind)] = true;
        }
    }

    std::vector<TextRun> runs;
    std::vector<TextRun> styles;
    TextRun current{"", base.size, base.color, base.bold, base.italic, ""};
    auto emit = [&](std::string_view s) {
        if (s.empty()) return;
        // Extending the last run keeps "a<b></b>b" as the single run "ab". A sprite run is never
        // extended, so text after it starts a new one.
        if (!runs.empty() && !runs.back().IsSprite()) {
            TextRun& last = runs.back();
            if (last.size == current.size && last.color == current.color && last.bold == current.bold &&
                last.italic == current.italic) {
                last.text += s;
                return;
            }
        }
        TextRun r = current;
        r.text = std::string(s);
        runs.push_back(std::move(r));
    };
    for (const Token& t : tokens) {
        if (t.dropped) continue;
        if (t.type == Token::Type::Literal || !t.matched) {
            emit(t.source);
            continue;
        }
        switch (t.type) {
            case Token::Type::Open:
                // The whole style is saved before the change, so a close can restore it without
                // knowing which kind of tag it ends.
                styles.push_back(current);
                if (t.kind == TagKind::Bold) current.bold = true;
                if (t.kind == TagKind::Italic) current.italic = true;
                if (t.kind == TagKind::Color) current.color = t.color;
                // Nested sizes multiply: a base of 24 inside 150% and then 50% gives 24 * 1.5 *
                // 0.5 = 18.
                if (t.kind == TagKind::Size) current.size *= t.scale;
                break;
            case Token::Type::Close:
                // The stack cannot be empty here: a close is matched only together with an earlier
                // open, and that open pushed its style.
                current = styles.back();
                styles.pop_back();
                break;
            case Token::Type::Sprite: {
                // The sprite takes the size and colour in force at its place in the text.
                TextRun r = current;
                r.text.clear();
                r.sprite = t.sprite;
                runs.push_back(std::move(r));
                break;
            }
            case Token::Type::Literal:
                break;
        }
    }
    return runs;
}

}  // namespace engine

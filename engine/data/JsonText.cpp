/*
 * Turns JSON text into a value tree while keeping its depth bounded, and turns failures into
 * readable messages. ReadJsonFile checks the path, loads the bytes and passes them to
 * ParseJsonText, which drives the library's event parser with a BoundedBuilder. The builder places
 * each value into the tree as its event arrives and stops the parse by returning false, with its
 * error text already set. The caller's output receives the tree just when the whole parse has
 * succeeded; on the reported failures it is null.
 */
#include "engine/data/JsonText.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// "line 3, column 7" of the byte offset `position` (the parser's count of characters read).
std::string LineAndColumn(std::string_view text, size_t position) {
    // Keeps the scan inside the text if the reported position lies past its end.
    if (position > text.size()) position = text.size();
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < position; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    const size_t column = position > lineStart ? position - lineStart : 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the value from the parser's events with an explicit stack (the parser itself is
// iterative too), refusing to open a level past the limit.
class BoundedBuilder {
public:
    // Keeps a reference to root and a view of the text, so both must outlive the builder.
    BoundedBuilder(Json& root, std::string_view text, int maxDepth) : root_(root), text_(text), maxDepth_(maxDepth) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(Json(v)); }
    bool string(Json::string_t& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool key(Json::string_t& k) {
        // operator[] creates the member or finds the existing one, so a repeated key is
        // overwritten: {"a": 1, "a": 2} ends with 2. The pointer is used by the very next value
        // event, before the object can change again.
        element_ = &(*stack_.back())[k];
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
        const std::string where = LineAndColumn(text_, position);
        // 406 is the library's id for a number out of range. In "[1e999]" the position is 6 and
        // the token has 5 characters, so the start is 6 - 5 + 1 = 2, the column of the 1.
        if (ex.id == 406) {
            // Where the number starts: the parser's position is just past it.
            const size_t start = position >= token.size() ? position - token.size() + 1 : 1;
            error_ = "holds a number too large to be read ('" + token + "') at " + LineAndColumn(text_, start);
        } else {
            std::string what = ex.what();
            // The library's text repeats its own position; keep only the description.
            for (const char* marker : {"syntax error", "invalid"}) {
                if (size_t at = what.find(marker); at != std::string::npos) {
                    what = what.substr(at);
                    break;
                }
            }
            error_ = "is not valid JSON at " + where + ": " + what;
        }
        return false;
    }

    const std::string& Error() const { return error_; }

private:
    bool Put(Json&& value) { return Place(std::move(value)) != nullptr; }

    // Returns the value's address inside the tree, which Open needs for its stack. Without an open
    // container the value becomes the root; in an array it is appended, and in an object it fills
    // the slot that key() prepared.
    Json* Place(Json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *element_ = std::move(value);
        return element_;
    }

    bool Open(Json&& container) {
        // Checked before the container is placed. With a limit of 2, "[[1]]" opens at sizes 0 and
        // 1 and passes, while a third '[' finds size 2 and is refused. Plain values don't count as
        // levels.
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            error_ = "nests arrays and objects deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        stack_.push_back(Place(std::move(container)));
        return true;
    }

    bool Close() {
        stack_.pop_back();
        return true;
    }

    Json& root_;
    std::string_view text_;
    int maxDepth_;
    // Open containers, outermost first. The pointers stay valid because values are added just to
    // the innermost container, so an array can reallocate its elements only when none of them is
    // still open.
    std::vector<Json*> stack_;
    Json* element_ = nullptr;
    std::string error_;
};

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, std::string& error, int maxDepth) {
    // Built in a local so that a half-read tree never reaches the caller.
    Json value;
    BoundedBuilder builder(value, text, maxDepth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // The parser reports through the builder; this is only a last guard (out of memory).
        error = std::string("could not be read: ") + e.what();
        out = nullptr;
        return false;
    }
    if (!ok) {
        error = builder.Error().empty() ? "is not valid JSON" : builder.Error();
        out = nullptr;
        return false;
    }
    out = std::move(value);
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& error, int maxDepth) {
    namespace fs = std::filesystem;
    // Cleared up front because the early returns below don't reach ParseJsonText.
    out = nullptr;
    std::error_code ec;
    // The error_code overload reports problems without throwing. Statuses other than the two
    // tested here go on to the open, which decides.
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        error = "does not exist";
        return false;
    }
    if (status.type() == fs::file_type::directory) {
        error = "is a folder, not a file";
        return false;
    }
    // Binary mode prevents newline translation, so error positions count the bytes actually in the
    // file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    // The temporary string lives until the call returns, which is long enough for the view. An
    // empty file arrives as empty text and fails as invalid JSON.
    return ParseJsonText(ss.str(), out, error, maxDepth);
}

}  // namespace engine

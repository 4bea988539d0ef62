#pragma once
// Reading JSON text that comes from outside the code: content files, saved texts, remote values.
// The text is parsed in one pass that never recurses, so no input can overflow the stack while
// it is read, and nesting is limited to `kMaxJsonDepth` levels, so nothing that later walks the
// value recursively (copies, comparisons, writing it back out) can overflow the stack either.
// A number too large for a double ("1e999"), a syntax error or a nesting too deep is a failure
// with a message that says what and where ("line 3, column 7"); nothing throws.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Levels of arrays and objects one JSON text may nest. Generous: the deepest shipped file nests
// under 30; a scene's object hierarchy takes two levels per generation ("children" and the object).
inline constexpr int kMaxJsonDepth = 512;

// Parses `text` into `out`. On failure returns false, leaves `out` null and sets `error` to a
// message such as "is not valid JSON at line 2, column 5: syntax error ..." (the caller puts the
// file or key in front of it).
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = kMaxJsonDepth);

// Reads and parses a file. A missing file, a folder or an unreadable file each have their own
// message ("does not exist", "is a folder, not a file", "cannot be read"); see ParseJsonText.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error,
                  int maxDepth = kMaxJsonDepth);

}  // namespace engine

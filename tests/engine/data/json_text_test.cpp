// Reading JSON from outside the code: each way a text can be broken gives its own message with
// the place, nesting is bounded, and nothing throws or recurses on the input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/JsonText.h"
#include "support/TestRuntime.h"

using engine::ParseJsonText;
using engine::ReadJsonFile;

// Compares whole messages, not parts of them, so any change in the wording or in the position
// shows up here.
TEST(JsonText, BrokenTextsSayWhatAndWhere) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Lines and columns count from 1: in the first text the number starts at column 7, and in the
    // third the second comma is at column 9. The 513 brackets are one past the limit and are never
    // closed, yet the report is about depth, not about the missing ends.
    const std::vector<Case> cases = {
        {"{\"a\": 1e999}", "holds a number too large to be read ('1e999') at line 1, column 7"},
        {"{\n  \"a\": -1e400\n}", "holds a number too large to be read ('-1e400') at line 2, column 8"},
        {"{\"a\": 1,,}", "is not valid JSON at line 1, column 9: syntax error while parsing object key - unexpected ','; "
                         "expected string literal"},
        {"", "is not valid JSON at line 1, column 1: syntax error while parsing value - unexpected end of input; "
             "expected '[', '{', or a literal"},
        {std::string(513, '['), "nests arrays and objects deeper than 512 levels"},
        {"{\"a\": {\"b\":" + std::string(600, '['), "nests arrays and objects deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        // Starts as a number, so the null check below proves that a failed parse resets the
        // output.
        nlohmann::json out = 5;
        std::string error;
        EXPECT_FALSE(ParseJsonText(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
        EXPECT_TRUE(out.is_null());
    }
}

TEST(JsonText, ValuesUpToTheLimitAreRead) {
    nlohmann::json out;
    std::string error;
    const std::string deepest = std::string(512, '[') + "7" + std::string(512, ']');
    ASSERT_TRUE(ParseJsonText(deepest, out, error)) << error;
    const nlohmann::json* v = &out;
    // Steps into the first element 512 times, which ends at the 7 in the innermost array.
    for (int i = 0; i < 512; ++i) v = &(*v)[0];
    EXPECT_EQ(*v, 7);
    // The key "a" appears twice and the later value wins, dropping the nested array read first.
    // The value of "g" is the largest 64-bit unsigned number and must come through exactly.
    ASSERT_TRUE(ParseJsonText(R"({"a": [1, {"b": null}], "c": "d", "a": 2, "e": 1.5, "f": -3, "g": 18446744073709551615})",
                              out, error));
    EXPECT_EQ(out, nlohmann::json::parse(R"({"a": 2, "c": "d", "e": 1.5, "f": -3, "g": 18446744073709551615})"));
}

TEST(JsonText, FilesThatCannotBeReadSayWhy) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Level.scene.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(dir.Path() / "ok.json") << R"({"scenes": []})";
    nlohmann::json out;
    std::string error;
    EXPECT_FALSE(ReadJsonFile(dir.Path() / "Level.scene.json", out, error));
    EXPECT_EQ(error, "is a folder, not a file");
    EXPECT_FALSE(ReadJsonFile(dir.Path() / "missing.json", out, error));
    EXPECT_EQ(error, "does not exist");
    EXPECT_TRUE(ReadJsonFile(dir.Path() / "ok.json", out, error));
    EXPECT_TRUE(out["scenes"].is_array());
}

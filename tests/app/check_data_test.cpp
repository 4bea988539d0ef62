/*
 * Runs the built executable through the shell with --check-data and compares its exit status and
 * standard output with what a given data folder should produce. One test points it at the shipped
 * data and expects silence. The other copies that data into a temporary folder, damages the copy
 * file by file and looks for a line about each problem, so the shipped files stay untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/TestRuntime.h"

// `arena-heroes --check-data`: silent with status 0 on the shipped data; on a copy with broken
// files, one line per problem naming the file, the object path and the field, and status 1.

namespace {

// status is the program's exit code, or -1 when it did not exit normally, for example when a
// signal ended it.
struct Check {
    int status;
    std::string out;
};

// Standard error is dropped, so out holds just what the check prints to standard output. The
// single quotes keep a path with spaces in one argument.
Check RunCheck(const test::TempDir& dir, const std::string& data) {
    const std::string out = (dir.Path() / "check.txt").string();
    const std::string cmd = std::string("'") + ARENA_APP_PATH + "' --check-data --data-dir '" + data + "' > '" + out +
                            "' 2>/dev/null";
    // std::system gives back a wait status, not the exit code; the macros below take the code out
    // of it.
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

// Replaces a file that exists and creates missing folders. The stream is a temporary, so the text
// is flushed and closed before the next statement runs the program.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(CheckData, TheShippedDataIsClean) {
    test::TempDir dir;
    const Check check = RunCheck(dir, ARENA_SOURCE_DATA_DIR);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.status, 0);
}

TEST(CheckData, ABrokenCopyPrintsEveryProblem) {
    test::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    std::filesystem::copy(ARENA_SOURCE_DATA_DIR, data, std::filesystem::copy_options::recursive);
    const std::string d = data.generic_string();
    // Three faults in one object: each must be reported, so the check has to go on after the
    // first.
    Write(data / "scenes/Broken.scene.json", R"({"objects": [{"name": "Hud", "layer": 99,
        "components": [{"type": "UI.Nope"}], "children": [{"template": "Missing/Thing"}]}]})");
    // 1e999 is beyond the range of a double, so the scene cannot be parsed and the message gives a
    // text position instead of an object path. Column 37 is where the number starts.
    Write(data / "scenes/Huge.scene.json", R"({"objects": [{"name": "A", "layer": 1e999}]})");
    // A template that includes itself: the check has to notice the loop and still finish.
    Write(data / "resources/Loop.template.json", R"({"root": {"name": "Loop", "children": [{"template": "Loop"}]}})");
    Write(data / "resources/Bad.asset.json", R"({"type": "Engine.Asset"})");
    Write(data / "resources/Stray.json", "{}");
    Write(data / "remoteconfig/defaults.json", R"({"interstitialTimer": [60], "bannersEnabled": true})");
    Write(data / "loc/de.json", R"({"Hud": {"Wave": 3}})");
    // The second entry names a scene that does not exist; it is reported as scenes[1] because the
    // index counts from 0.
    Write(data / "build.json", R"({"scenes": ["scenes/Splash.scene.json", "scenes/Gone.scene.json"]})");

    const Check check = RunCheck(dir, d);
    EXPECT_EQ(check.status, 1);
    const std::string expected[] = {
        "error: " + d + "/build.json: scenes[1]: " + d + "/scenes/Gone.scene.json does not exist\n",
        "error: " + d + "/scenes/Broken.scene.json: Hud/layer: a layer is between 0 and 31\n",
        "error: " + d + "/scenes/Broken.scene.json: Hud/components[UI.Nope]: \"UI.Nope\" is not a known component type; "
                        "the component is left out\n",
        "error: " + d + "/scenes/Broken.scene.json: Hud/children/(Missing/Thing): no template at \"Missing/Thing\"\n",
        "error: The scene file " + d + "/scenes/Huge.scene.json holds a number too large to be read ('1e999') at line 1, "
                                       "column 37.\n",
        "error: " + d + "/resources/Loop.template.json: Loop/children/(Loop): the template \"Loop\" includes itself "
                        "(Loop -> Loop); it is left out\n",
        "error: " + d + "/resources/Bad.asset.json: \"Engine.Asset\" is not a known asset type\n",
        "error: " + d + "/resources/Stray.json is neither an asset nor a template (<name>.asset.json or "
                        "<name>.template.json); the game never reads it\n",
        "warning: Localization: " + d + "/loc/de.json: Hud/Wave is not a string; skipped\n",
        "warning: Remote config: the value of \"interstitialTimer\" in " + d +
            "/remoteconfig/defaults.json is a list; a remote value is a number, text or true/false, so it is left out\n",
    };
    // Each line is searched for anywhere in the output, so the order of the problems is free and
    // further lines do not fail the test.
    for (const std::string& line : expected) EXPECT_NE(check.out.find(line), std::string::npos) << line << check.out;
    EXPECT_NE(check.out.find("warning: Localization: " + d + "/loc/de.json: "), std::string::npos);
}

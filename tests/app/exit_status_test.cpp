/*
 * Starts the executable headless for two frames with different arguments and checks the exit
 * status together with the printed text. Runs that cannot start must print exactly one line and
 * leave no save folder behind. A scene that fails to load must end with a pointer to the log, and
 * a good run into the same save folder must then exit with 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "support/TestRuntime.h"

// The executable's exit status: a run that cannot start (no data, no such scene, nowhere to save)
// fails with one line naming what was missing; a good run exits 0.

namespace {

// status is the exit code, or -1 when the process did not exit normally; output is standard output
// and standard error together.
struct GameRun {
    int status;
    std::string output;
};

// Standard error is joined to standard output, so a message is caught whichever of the two it goes
// to. The output file is overwritten by each run, which is why it is read back before returning.
GameRun RunGame(const test::TempDir& dir, const std::string& arguments) {
    const std::string out = (dir.Path() / "out.txt").string();
    const std::string cmd = std::string("'") + ARENA_APP_PATH + "' --headless --frames 2 --seed 1 --consent accept " +
                            arguments + " > '" + out + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

}  // namespace

TEST(ExitStatus, ARunThatCannotStartSaysWhatIsMissingInOneLine) {
    test::TempDir dir;
    const std::string data = ARENA_SOURCE_DATA_DIR;
    const std::string save = (dir.Path() / "save").string();
    const std::filesystem::path aFile = dir.Path() / "a-file";
    // A regular file where a folder is expected: used as the save folder or as its parent, it
    // makes the creation fail with "Not a directory".
    std::ofstream(aFile) << "not a folder";
    // This path is only named, not created, so the data folder is really absent.
    const std::string missingData = (dir.Path() / "no-such-data").string();
    struct Case {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"--scene Nope --data-dir '" + data + "' --save-dir '" + save + "'",
         "arena-heroes: there is no scene named Nope (no scenes/Nope.scene.json in " + data + ")\n"},
        {"--scene ../build --data-dir '" + data + "' --save-dir '" + save + "'",
         "arena-heroes: there is no scene named ../build (no scenes/../build.scene.json in " + data + ")\n"},
        {"--data-dir '" + missingData + "' --save-dir '" + save + "'",
         "arena-heroes: the data folder " + missingData + " does not exist\n"},
        {"--data-dir '" + dir.Path().string() + "' --save-dir '" + save + "'",
         "arena-heroes: the data folder " + dir.Path().string() + " has no build list (build.json)\n"},
        {"--data-dir '" + data + "' --save-dir '" + (aFile / "save").string() + "'",
         "arena-heroes: cannot create the save folder " + (aFile / "save").string() + ": Not a directory\n"},
        {"--data-dir '" + data + "' --save-dir '" + aFile.string() + "'",
         "arena-heroes: cannot create the save folder " + aFile.string() + ": Not a directory\n"},
        // A folder that refuses files even to root.
        {"--data-dir '" + data + "' --save-dir /proc/self", "arena-heroes: the save folder /proc/self is not writable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const GameRun run = RunGame(dir, c.arguments);
        EXPECT_EQ(run.status, 1);
        // The whole output is compared, so an extra log line before or after the message fails the
        // case too.
        EXPECT_EQ(run.output, c.line);
    }
    // Several cases above passed this path as their save folder. The check has to come before the
    // runs below, which use the same folder for real.
    EXPECT_FALSE(std::filesystem::exists(save)) << "nothing is made for a run that does not start";


    // A scene file that is there but does not load: the engine log has the reason, the last line points at it.
    const std::filesystem::path broken = dir.Path() / "broken";
    std::filesystem::create_directories(broken / "scenes");
    std::ofstream(broken / "build.json") << R"({"scenes": ["scenes/Bad.scene.json"]})";
    // A lone opening brace is not complete JSON, so the scene is found in the build list and on
    // disk but cannot be parsed.
    std::ofstream(broken / "scenes" / "Bad.scene.json") << "{";
    const GameRun bad = RunGame(dir, "--scene Bad --data-dir '" + broken.string() + "' --save-dir '" + save + "'");
    EXPECT_EQ(bad.status, 1);
    const std::string last = "arena-heroes: the first scene could not be loaded; the reason is in " +
                             (std::filesystem::path(save) / "arena-heroes.log").string() + "\n";
    // Only the end is compared, because other output may come before the last line.
    EXPECT_TRUE(bad.output.ends_with(last)) << bad.output;

    // Uses the save folder of the failed run again: what that run left there must not stop a good
    // one.
    const GameRun good = RunGame(dir, "--scene Level2 --data-dir '" + data + "' --save-dir '" + save + "'");
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("scene Level2"), std::string::npos) << good.output;
    // The file that tests whether the folder is writable must be gone after the run.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(save) / ".arena-heroes-write-test"));
}

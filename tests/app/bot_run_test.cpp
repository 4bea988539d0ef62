#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "support/TestRuntime.h"

// The executable's bot: its flags, and a session that plays the same with the same seed.

namespace {

struct GameRun {
    int status;
    std::string output;
};

GameRun RunGame(const test::TempDir& dir, const std::string& arguments, const char* outFile = "out.txt") {
    const std::string out = (dir.Path() / outFile).string();
    const std::string cmd = std::string("'") + ARENA_APP_PATH + "' --headless --data-dir '" + ARENA_SOURCE_DATA_DIR +
                            "' " + arguments + " > '" + out + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

// The bot's own lines of a session's log: what it saw and did, frame by frame.
std::string BotLines(const std::string& saveDir) {
    std::ifstream in(saveDir + "/arena-heroes.log");
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("Bot: ") != std::string::npos) out += line + "\n";
    return out;
}

}  // namespace

TEST(BotRun, FlagsThatDoNotMakeASessionAreRefused) {
    test::TempDir dir;
    const std::string save = " --save-dir '" + (dir.Path() / "save").string() + "'";
    struct Case {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--bot --runs 0", "--runs takes a whole number of 1 or more"},
        {"--bot --arena x", "--arena takes a whole number of 1 or more"},
        {"--bot --mode fast", "--mode takes waves, endless or timed"},
        {"--arena 2", "--runs, --arena and --mode go with --bot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const GameRun run = RunGame(dir, c.arguments + save);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output.rfind("arena-heroes: " + c.message + "\n", 0), 0u) << run.output;
    }
}

// A fresh install goes from the splash into the first arena; the bot plays it. Cut short by
// --frames, the session says how far it got and fails; two sessions with one seed see and do the
// same things frame for frame.
TEST(BotRun, OneSeedPlaysTheSameSessionTwice) {
    test::TempDir dir;
    const std::string a = (dir.Path() / "a").string(), b = (dir.Path() / "b").string();
    // The two sessions run side by side.
    GameRun second;
    std::thread other([&] { second = RunGame(dir, "--bot --seed 7 --frames 2400 --save-dir '" + b + "'", "out-b.txt"); });
    const GameRun first = RunGame(dir, "--bot --seed 7 --frames 2400 --save-dir '" + a + "'");
    other.join();
    EXPECT_EQ(first.status, 1) << first.output;
    EXPECT_NE(first.output.find("the bot recorded 0 of 1 runs before the frames ran out"), std::string::npos) << first.output;
    const std::string lines = BotLines(a);
    EXPECT_NE(lines.find("Bot: frame 1800"), std::string::npos) << "the bot played the level:\n" << lines;
    EXPECT_NE(lines.find("wave 3"), std::string::npos) << "the bot fought through the first waves:\n" << lines;
    EXPECT_EQ(lines, BotLines(b));
}

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/PrefsStore.h"
#include "support/TestRuntime.h"

extern char** environ;

// The game killed outright while the bot plays, again and again on one save folder: every
// relaunch finds the progress (currencies, arenas opened, hero levels) exactly as a committed
// frame left it, never lost and never counted twice (a daily reward is never granted again by a
// relaunch), and the game still starts normally.
//
// The save starts as a player's who has won the first arena, levelled the first hero to 3 and
// gathered the keys of every other arena; the bot is asked for the last arena, so it pays keys on
// the home's Unlock arena after arena (each payment and its arena in one frame) before it plays,
// and the kills fall among those payments as well as among a run's pickups.
//
// Each session writes a progress journal: a line with the watched values before every commit
// that changes them. A kill therefore leaves a store equal to the journal's last line or the one
// before it (killed between the line and its commit); anything else is progress lost, doubled or
// torn. A relaunch's first line (its first frame, before its first commit) must equal that store.

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;

// One journal line "frame=N key=value ..." without its frame number.
Values ParseLine(const std::string& line) {
    Values values;
    std::istringstream in(line);
    std::string item;
    while (in >> item) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos || item.compare(0, eq, "frame") == 0) continue;
        values[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return values;
}

std::vector<Values> ReadJournal(const fs::path& path) {
    std::vector<Values> lines;
    std::ifstream in(path);
    std::string line;
    // A line is complete only with its newline: the kill may cut the last one short.
    while (std::getline(in, line))
        if (!in.eof()) lines.push_back(ParseLine(line));
    return lines;
}

// The same keys as `like`, read from the store a session left (a copy of it, opened as the next
// launch opens it).
Values ReadStore(const fs::path& saveDir, const fs::path& scratch, const Values& like) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch);
    for (const auto& entry : fs::directory_iterator(saveDir))
        if (entry.path().filename().string().rfind("prefs.sqlite", 0) == 0) fs::copy_file(entry.path(), scratch / entry.path().filename());
    engine::PrefsStore store;
    EXPECT_TRUE(store.Open(scratch.string()));
    Values values;
    for (const auto& [key, ignored] : like) {
        if (!store.HasKey(key)) {
            values[key] = "-";
            continue;
        }
        constexpr float kNotFloat = -3.0e38f;
        const float f = store.GetFloat(key, kNotFloat);
        char number[64];
        if (f != kNotFloat) std::snprintf(number, sizeof number, "%.9g", static_cast<double>(f));
        else std::snprintf(number, sizeof number, "%d", store.GetInt(key, 0));
        values[key] = number;
    }
    for (const auto& entry : fs::directory_iterator(scratch))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << "the store was found corrupt";
    return values;
}

std::string Text(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) out += key + "=" + value + " ";
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game as a child process, its output in `out`.
pid_t Launch(const std::vector<std::string>& arguments, const fs::path& out) {
    std::vector<std::string> args = {ARENA_APP_PATH, "--headless", "--data-dir", ARENA_SOURCE_DATA_DIR};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
}

// The keys the home asks for each arena (index 0 is arena 1), as the shipped home scene sets them.
std::vector<float> ArenaPrices() {
    std::vector<float> prices;
    std::ifstream in(fs::path(ARENA_SOURCE_DATA_DIR) / "scenes" / "Home.scene.json");
    const nlohmann::json home = nlohmann::json::parse(in, nullptr, false);
    std::vector<const nlohmann::json*> nodes = {&home};
    while (!nodes.empty()) {
        const nlohmann::json* node = nodes.back();
        nodes.pop_back();
        if (node->is_object() && node->value("type", "") == "HomeScreen" && node->contains("levelsData"))
            for (const nlohmann::json& level : (*node)["levelsData"]) prices.push_back(level["requirement"].value("amount", 0.0f));
        if (node->is_structured())
            for (const nlohmann::json& child : *node) nodes.push_back(&child);
    }
    return prices;
}

// What the arenas from 2 to `latest` cost together.
float PaidFor(const std::vector<float>& prices, int latest) {
    float paid = 0;
    for (int arena = 2; arena <= latest && arena <= static_cast<int>(prices.size()); ++arena) paid += prices[static_cast<size_t>(arena - 1)];
    return paid;
}

// The progress a save starts with: arena 1 won and none held open (the game opens the home), the
// first hero at level 3, and the keys the home asks for every other arena.
Values StartingSave(const std::vector<float>& prices) {
    char keys[32];
    std::snprintf(keys, sizeof keys, "%.9g", static_cast<double>(PaidFor(prices, static_cast<int>(prices.size()))));
    return {{"NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER", "1"},
            {"NORVOKIT_PROGRESSION_LAST_OPENED_LEVEL_NUMBER", "1"},
            {"NORVOKIT_PROGRESSION_OPENED_LEVEL_NUMBER", "-1"},
            {"ArenaKeys_VALUE", keys},
            {"Coins_VALUE", "150"},
            {"Ranger_Level_VALUE", "3"}};
}

void WriteStartingSave(const fs::path& saveDir, const Values& values) {
    fs::create_directories(saveDir);
    engine::PrefsStore store;
    ASSERT_TRUE(store.Open(saveDir.string()));
    for (const auto& [key, value] : values) {
        if (key.find("_VALUE") != std::string::npos) store.SetFloat(key, std::stof(value));
        else store.SetInt(key, std::stoi(value));
    }
    ASSERT_TRUE(store.Save());
    store.Close();
}

float Number(const Values& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() || it->second == "-" ? 0.0f : std::stof(it->second);
}

// What must hold from a committed frame to any later one, whatever the kills did: an arena opened
// stays open, the first hero keeps its level, no key is lost (the keys left and what the arenas
// opened cost make the starting keys at least; more once runs have dropped keys); and from one
// frame to the next (`next`), keys are only ever spent in the frame that opens the arena they
// pay for, by its price (never paid for nothing, never an arena paid twice).
void ExpectProgressKept(const Values& before, const Values& after, const std::string& where, bool next,
                        const std::vector<float>& prices) {
    const int levelBefore = static_cast<int>(Number(before, "NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER"));
    const int levelAfter = static_cast<int>(Number(after, "NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER"));
    EXPECT_GE(levelAfter, levelBefore) << where << ": an arena opened was lost";
    EXPECT_EQ(Number(after, "Ranger_Level_VALUE"), 3.0f) << where << ": the first hero's level";
    const float keysBefore = Number(before, "ArenaKeys_VALUE"), keysAfter = Number(after, "ArenaKeys_VALUE");
    if (next && keysAfter < keysBefore) {
        EXPECT_EQ(levelAfter, levelBefore + 1) << where << ": keys spent without their arena";
        EXPECT_EQ(keysBefore - keysAfter, PaidFor(prices, levelAfter) - PaidFor(prices, levelAfter - 1))
            << where << ": the price of arena " << levelAfter;
    }
    EXPECT_GE(keysAfter + PaidFor(prices, levelAfter), PaidFor(prices, static_cast<int>(prices.size()))) << where << ": keys lost";
}

// Lines in the journal so far (complete ones).
size_t JournalLines(const fs::path& path) {
    std::ifstream in(path);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

}  // namespace

TEST(BotCrash, KilledTenTimesTheSaveKeepsACommittedFrameAndTheGameStartsAgain) {
    test::TempDir dir;
    const fs::path save = dir.Path() / "save";
    std::mt19937 moments(20261226);
    const std::vector<float> prices = ArenaPrices();
    ASSERT_EQ(prices.size(), 6u) << "the home's arenas";
    const Values starting = StartingSave(prices);
    ASSERT_NO_FATAL_FAILURE(WriteStartingSave(save, starting));
    Values committed = ReadStore(save, dir.Path() / "check", starting);  // what the last kill left
    ASSERT_EQ(Text(committed), Text(starting));
    int sessionsPaying = 0;  // sessions whose committed frames include an arena's payment
    for (int session = 0; session < 10; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        const fs::path journal = dir.Path() / ("journal-" + std::to_string(session) + ".txt");
        const fs::path out = dir.Path() / ("out-" + std::to_string(session) + ".txt");
        const pid_t pid = Launch({"--bot", "--arena", "6", "--mode", "timed", "--runs", "100", "--seed",
                                  std::to_string(11 + session), "--save-dir", save.string(), "--progress-journal", journal.string()},
                                 out);
        ASSERT_GT(pid, 0);
        // The moment, every other session: once the session has committed a seeded number of
        // changes to the progress (its launch's line and one to three more) and a seeded while
        // after, so kills land among the commits that change it; in between, a seeded while after
        // the launch, wherever the session is then (the splash, the home, a level loading). A
        // session that gets nowhere for a minute is killed then.
        const bool byChanges = session % 2 == 0;
        const size_t changes = byChanges ? std::uniform_int_distribution<size_t>(2, 4)(moments) : 0;
        const int extraMs = byChanges ? std::uniform_int_distribution<int>(0, 500)(moments)
                                      : std::uniform_int_distribution<int>(800, 6000)(moments);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        bool exited = false;
        while (JournalLines(journal) < changes && std::chrono::steady_clock::now() < giveUp) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!exited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_FALSE(exited) << "the session ended by itself:\n" << ReadFile(out);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::vector<Values> lines = ReadJournal(journal);
        if (lines.empty()) continue;  // killed before its first frame: the store is as it was
        // The relaunch starts from exactly what the kill before it left (a watched value the
        // store never held reads "-").
        Values found;
        for (const auto& [key, value] : lines.front())
            found[key] = committed.count(key) ? committed.at(key) : "-";
        EXPECT_EQ(Text(lines.front()), Text(found)) << "the launch changed the progress it found";
        for (size_t i = 1; i < lines.size(); ++i)
            ExpectProgressKept(lines[i - 1], lines[i], "journal line " + std::to_string(i + 1), true, prices);
        const Values now = ReadStore(save, dir.Path() / "check", lines.back());
        const bool lastCommitted = now == lines.back();
        const bool lastLost = lines.size() >= 2 && now == lines[lines.size() - 2];
        std::printf("session %d: killed after %zu progress changes (%s); the store holds %s\n", session, lines.size(),
                    lastCommitted ? "the last committed" : "the last one not yet committed", Text(now).c_str());
        EXPECT_TRUE(lastCommitted || lastLost) << "the store after the kill:\n  " << Text(now) << "\nthe journal's last line:\n  "
                                               << Text(lines.back());
        ExpectProgressKept(committed, now, "the store after the kill", false, prices);
        if (Number(now, "NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER") > Number(lines.front(), "NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER"))
            ++sessionsPaying;
        committed = now;
    }
    // The kills fell among the arenas' payments: more than one session paid for an arena.
    EXPECT_GE(sessionsPaying, 2);

    // The game starts normally on the save the kills left, with the progress they left.
    const fs::path journal = dir.Path() / "journal-last.txt";
    const fs::path out = dir.Path() / "out-last.txt";
    const pid_t pid = Launch({"--frames", "120", "--seed", "1", "--save-dir", save.string(), "--progress-journal", journal.string()}, out);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string output = ReadFile(out);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("arena-heroes: frames 120"), std::string::npos) << output;
    const std::vector<Values> lines = ReadJournal(journal);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Text(lines.front()), Text(committed));
    // Every session ran within one day: the daily reward was granted once at most, however often
    // a kill cut its claim short.
    const Values daily = ReadStore(save, dir.Path() / "check", {{"DailyRewardsCollected_VALUE", ""}});
    EXPECT_TRUE(daily.at("DailyRewardsCollected_VALUE") == "-" || daily.at("DailyRewardsCollected_VALUE") == "0" ||
                daily.at("DailyRewardsCollected_VALUE") == "1")
        << "daily rewards granted: " << daily.at("DailyRewardsCollected_VALUE");
}

// The preferences store: values survive a reopen with their type, writes reach the file only at
// the frame's commit, deletes persist, a damaged file is moved aside, and a killed game leaves a
// readable store holding exactly the frames it committed.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::PrefsStore;

namespace {

// A fresh save folder per test, removed afterwards.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/arena-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string StorePath() const { return dir + "/prefs.sqlite"; }
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n.rfind("prefs.sqlite.corrupt-", 0) == 0) names.push_back(n);
        }
        return names;
    }
    static void WriteFile(const std::string& path, const std::string& bytes, std::streamoff at = -1) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        if (!f.is_open() || at < 0) {
            f.close();
            f.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
        } else {
            f.seekp(at);
        }
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::string dir;
};

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST_F(PrefsStoreTest, EveryTypeSurvivesReopenBitForBit) {
    const std::vector<int32_t> ints = {0, -1, 42, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()};
    const std::vector<float> floats = {0.1f, -0.0f, 1.5f, 3.4028235e38f, 1e-45f,
                                       std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    const std::vector<std::string> strings = {"", "plain", "h\xC3\xA9ros \xE2\x9C\x93", std::string("nul\0inside", 10),
                                              std::string(5000, 'x'), "'; DROP TABLE prefs; --"};
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        for (size_t i = 0; i < ints.size(); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) store.SetFloat("float" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i) store.SetString(strings[i] + "#key", strings[i]);
        ASSERT_TRUE(store.CommitFrame());
        store.SetInt("written at quit", 7);  // no commit: Close commits it
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.Count(), ints.size() + floats.size() + strings.size() + 1);
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store.GetInt("int" + std::to_string(i), 99), ints[i]) << i;
    for (size_t i = 0; i < floats.size(); ++i) {
        float got = store.GetFloat("float" + std::to_string(i), 99.0f);
        if (std::isnan(floats[i])) EXPECT_TRUE(std::isnan(got)) << i;
        else EXPECT_EQ(Bits(got), Bits(floats[i])) << i;
    }
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(store.GetString(strings[i] + "#key", "?"), strings[i]) << i;
    EXPECT_EQ(store.GetInt("written at quit"), 7);
}

TEST_F(PrefsStoreTest, ReadingAnotherTypeGivesTheDefault) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt("coins", 5);
        store.SetFloat("volume", 0.5f);
        store.SetString("name", "hero");
        store.SetInt("retyped", 1);
        store.SetString("retyped", "now text");
        // Before the commit (memory) and after the reopen (file) alike.
        EXPECT_EQ(store.GetFloat("coins", -1.0f), -1.0f);
        EXPECT_EQ(store.GetString("coins", "d"), "d");
        EXPECT_EQ(store.GetInt("retyped", -1), -1);
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetFloat("coins", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("coins", "d"), "d");
    EXPECT_EQ(store.GetInt("volume", -1), -1);
    EXPECT_EQ(store.GetString("volume", "d"), "d");
    EXPECT_EQ(store.GetInt("name", -1), -1);
    EXPECT_EQ(store.GetFloat("name", -1.0f), -1.0f);
    EXPECT_EQ(store.GetInt("retyped", -1), -1);
    EXPECT_EQ(store.GetString("retyped"), "now text");
    EXPECT_TRUE(store.HasKey("coins"));
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_FALSE(store.HasKey("missing"));
}

// A text written over a text is copied into the old one's room: each overwrite must still reach
// the file, whether the old text was committed, still pending, deleted or of another length.
TEST_F(PrefsStoreTest, TextWrittenOverTextReachesTheFile) {
    const std::string longText(64, 'x');
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetString("committed", longText);
        store.SetString("pending", "first");
        store.SetString("deleted", "gone");
        ASSERT_TRUE(store.CommitFrame());
        store.SetString("committed", "short");  // over a committed, longer text
        store.SetString("pending", longText);   // twice in one frame, growing
        store.SetString("pending", "second");
        store.DeleteKey("deleted");
        store.SetString("deleted", "back");  // over its tombstone
        EXPECT_EQ(store.GetString("committed"), "short");
        EXPECT_EQ(store.GetString("pending"), "second");
        EXPECT_EQ(store.GetString("deleted"), "back");
        ASSERT_TRUE(store.CommitFrame());
        store.SetString("committed", longText);  // written at quit
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetString("committed"), longText);
    EXPECT_EQ(store.GetString("pending"), "second");
    EXPECT_EQ(store.GetString("deleted"), "back");
    EXPECT_EQ(store.Count(), 3u);
}

TEST_F(PrefsStoreTest, DeletesArePersisted) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.CommitFrame();
        store.DeleteKey("b");
        store.DeleteKey("never set");
        EXPECT_FALSE(store.HasKey("b"));
        store.CommitFrame();
    }
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        // Within one frame the last write wins: deleted then set again, set then deleted.
        store.DeleteKey("c");
        store.SetFloat("c", 3.5f);
        store.SetInt("a", 10);
        store.DeleteKey("a");
        EXPECT_EQ(store.Count(), 1u);
        store.CommitFrame();
    }
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_EQ(store.Count(), 1u);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetFloat("c"), 3.5f);
        // Delete everything and write one key in the same frame: only that key remains.
        store.SetInt("set before", 1);
        store.DeleteAll();
        EXPECT_EQ(store.Count(), 0u);
        store.SetInt("d", 4);
        store.CommitFrame();
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.GetInt("d"), 4);
}

TEST_F(PrefsStoreTest, WritesAreVisibleAtOnceAndReachTheFileAtTheCommit) {
    PrefsStore game;
    ASSERT_TRUE(game.Open(dir));
    game.SetInt("kills", 3);
    game.SetString("hero", "knight");
    EXPECT_EQ(game.GetInt("kills"), 3);
    EXPECT_EQ(game.GetString("hero"), "knight");
    EXPECT_EQ(game.PendingCount(), 2u);

    // Another reader of the same file sees nothing until the frame commits.
    {
        PrefsStore reader;
        ASSERT_TRUE(reader.Open(dir));
        EXPECT_FALSE(reader.HasKey("kills"));
        reader.Close();
    }
    ASSERT_TRUE(game.CommitFrame());
    EXPECT_EQ(game.PendingCount(), 0u);
    {
        PrefsStore reader;
        ASSERT_TRUE(reader.Open(dir));
        EXPECT_EQ(reader.GetInt("kills"), 3);
        EXPECT_EQ(reader.GetString("hero"), "knight");
    }
    game.SetInt("kills", 4);
    ASSERT_TRUE(game.Save());
    PrefsStore reader;
    ASSERT_TRUE(reader.Open(dir));
    EXPECT_EQ(reader.GetInt("kills"), 4);
}

TEST_F(PrefsStoreTest, DamagedFilesAreMovedAsideAndAFreshStoreIsUsed) {
    // Garbage bytes, twice: the second move must not overwrite the first.
    const std::string garbage1 = "this is not a database, just some bytes that happen to be here";
    const std::string garbage2(9000, '\x5A');
    for (const std::string& garbage : {garbage1, garbage2}) {
        WriteFile(StorePath(), garbage);
        LogCapture log;
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not a readable store")) << garbage.size();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "moved it to '" + StorePath() + ".corrupt-"));
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(store.Count(), 0u);
        store.SetInt("fresh", 1);
    }
    std::vector<std::string> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {ReadFile(dir + "/" + aside[0]), ReadFile(dir + "/" + aside[1])};
    EXPECT_TRUE((contents[0] == garbage1 && contents[1] == garbage2) ||
                (contents[0] == garbage2 && contents[1] == garbage1));

    // A real store whose table pages were overwritten.
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_EQ(store.GetInt("fresh"), 1);
        for (int i = 0; i < 500; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
        store.CommitFrame();
    }
    WriteFile(StorePath(), std::string(4096, '\xAB'), 4096);
    {
        LogCapture log;
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not a readable store"));
        EXPECT_EQ(store.Count(), 0u);
        store.SetInt("after damage", 2);
    }
    EXPECT_EQ(AsideFiles().size(), 3u);
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetInt("after damage"), 2);
}

TEST_F(PrefsStoreTest, FacadeUsesMemoryUntilAFileIsOpen) {
    PlayerPrefs::Close();
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetInt("memory only", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("memory only"), 1);
    EXPECT_TRUE(PlayerPrefs::CommitFrame());

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_TRUE(PlayerPrefs::IsOpen());
    EXPECT_FALSE(PlayerPrefs::HasKey("memory only"));
    PlayerPrefs::SetFloat("music", 0.25f);
    PlayerPrefs::SetString("lang", "fr");
    PlayerPrefs::CommitFrame();
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetFloat("music", -1.0f), -1.0f);

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_EQ(PlayerPrefs::GetFloat("music"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("lang"), "fr");
    PlayerPrefs::Close();
    PlayerPrefs::DeleteAll();
}

// The child plays frames forever: each frame writes a batch of keys and commits. Around every
// commit it reports through the pipe: 2f when it starts committing frame f, 2f+1 once frame f is
// committed. The parent kills it right after a "starting" report, so the kill lands inside or just
// after a commit, several times, each run resuming from what the store holds.
constexpr int kKeysPerFrame = 200;

// "f<frame>k<key>": one key of one frame.
std::string FrameKey(int frame, int key) {
    std::string s = "f";
    s += std::to_string(frame);
    s += 'k';
    s += std::to_string(key);
    return s;
}

[[noreturn]] void PlayFramesUntilKilled(const std::string& dir, int writeFd) {
    PrefsStore store;
    if (!store.Open(dir)) _exit(2);
    auto report = [writeFd](int message) {
        if (write(writeFd, &message, sizeof message) != static_cast<ssize_t>(sizeof message)) _exit(4);
    };
    for (int frame = store.GetInt("last frame", -1) + 1;; ++frame) {
        store.SetInt("last frame", frame);
        for (int k = 0; k < kKeysPerFrame; ++k)
            store.SetString(FrameKey(frame, k), std::to_string(frame * 1000 + k));
        // Each frame also rewrites a shared key and deletes the previous frame's first key.
        store.SetInt("shared", frame);
        store.DeleteKey(FrameKey(frame - 1, 0));
        report(2 * frame);
        if (!store.CommitFrame()) _exit(3);
        report(2 * frame + 1);
        if (frame > 100000) _exit(5);  // the parent went away
    }
}

TEST_F(PrefsStoreTest, KilledMidRunLeavesEveryCommittedFrameAndNoHalfFrame) {
    int reportedLast = -1;
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PlayFramesUntilKilled(dir, fds[1]);
        }
        close(fds[1]);
        // Let it commit a number of frames that differs per round, then kill it without warning
        // as soon as it starts the next commit.
        const int framesBeforeKill = 3 + round * 4;
        int committed = 0, message = -1;
        while (read(fds[0], &message, sizeof message) == static_cast<ssize_t>(sizeof message)) {
            if (message % 2 == 1) {
                reportedLast = message / 2;
                ++committed;
            } else if (committed >= framesBeforeKill) {
                kill(child, SIGKILL);
                break;
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child may have gone on for a few frames before the signal landed: read what it
        // reported meanwhile (the pipe keeps it), so every reported frame is checked.
        while (read(fds[0], &message, sizeof message) == static_cast<ssize_t>(sizeof message))
            if (message % 2 == 1) reportedLast = message / 2;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        ASSERT_EQ(committed, framesBeforeKill);

        LogCapture log;
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
        EXPECT_TRUE(AsideFiles().empty());
        // The store may hold one frame more than reported (committed, killed before the report).
        const int last = store.GetInt("last frame", -1);
        ASSERT_GE(last, reportedLast);
        ASSERT_LE(last, reportedLast + 1);
        EXPECT_EQ(store.GetInt("shared", -1), last);
        for (int f = 0; f <= last + 1; ++f) {
            int present = 0;
            for (int k = 0; k < kKeysPerFrame; ++k) {
                std::string value = store.GetString(FrameKey(f, k), "");
                if (value.empty()) continue;
                ++present;
                EXPECT_EQ(value, std::to_string(f * 1000 + k));
            }
            // Whole frames only: every key, every key but the first (deleted by the next frame),
            // or none at all for the frame that never committed.
            const int expected = f > last ? 0 : f == last ? kKeysPerFrame : kKeysPerFrame - 1;
            EXPECT_EQ(present, expected) << "round " << round << " frame " << f;
        }
        reportedLast = last;
        store.Close();
    }
}

}  // namespace

TEST_F(PrefsStoreTest, AStoreThatCannotBeWrittenIsReadNotMovedAside) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt("coins", 120);
        store.SetString("hero", "Ninja");
        ASSERT_TRUE(store.Save());
    }
    // The folder and the file stop taking writes. Root ignores permission bits, so the check runs
    // in a child that gives up root first.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        LogCapture log;
        PrefsStore store;
        const bool opened = store.Open(dir);
        int status = 0;
        if (opened) status |= 1;
        if (store.GetInt("coins") != 120 || store.GetString("hero") != "Ninja") status |= 2;
        if (!log.Contains(LogLevel::Error, "' cannot be written (") ||
            !log.Contains(LogLevel::Error, "); its values are read and changes are kept in memory only"))
            status |= 4;
        if (log.Contains(LogLevel::Warning, "is not a readable store")) status |= 8;
        _exit(status);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened for writing, 2: values lost, 4: no clear message, 8: moved aside";
    EXPECT_TRUE(AsideFiles().empty());
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetInt("coins"), 120);
}

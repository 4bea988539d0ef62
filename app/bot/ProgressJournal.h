#pragma once
// ProgressJournal: a file that follows the player's progress as the preferences store commits it.
// Each frame whose writes change a watched value (a currency, the latest arena opened, a hero's
// level) appends one line with every watched value, just before the frame's commit. The store
// commits a frame's writes as one, so a process killed at any moment leaves a store equal to the
// journal's last line or the one before it (killed between the line and the commit): that is how
// the crash test tells a store that lost or doubled progress from one a committed frame left.
//
// A line: "frame=N key=value key=value ...", keys as the store names them, in a fixed order.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace bot {

class ProgressJournal {
public:
    // Appends to `path` from the next frame on; false (with the reason) when it cannot be opened.
    ProgressJournal(engine::Runtime& runtime, const std::string& path);
    ~ProgressJournal();
    ProgressJournal(const ProgressJournal&) = delete;
    ProgressJournal& operator=(const ProgressJournal&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The store keys watched: the currencies, the latest arena opened, every hero's level.
    static std::vector<std::string> WatchedKeys();
    // The watched values as the store holds them now, as one line's "key=value ..." part.
    static std::string Values(const std::vector<std::string>& keys);

private:
    void OnBeforeCommit();

    engine::Runtime& runtime_;
    int fd_ = -1;
    std::vector<std::string> keys_;
    std::string last_;
};

}  // namespace bot

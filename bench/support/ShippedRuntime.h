#pragma once
// A runtime over the game's shipped data on a save folder of its own, as the benchmarks that play
// the shipped game start one: each starts from what a fresh process has (no screen state, no
// time-scale request left by an earlier benchmark in the same executable).

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Screen.h"
#include "engine/runtime/Runtime.h"
#include "kit/core/TimeMachine.h"

namespace bench {

// An empty folder under the temporary folder, named after the benchmark and the process, removed
// again when it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / ("arena-" + name + "-bench-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Clears what outlives a runtime in the process and is not saved: the screen and the time-scale
// requests. Saved values stay, so a later runtime on the same save goes on from them.
inline void ResetProcessState() {
    engine::Screen::Reset();
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
}

// A fresh install: the process state reset and the saved values emptied (they live in memory for
// the whole process while no store file is open).
inline void StartFreshInstall() {
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::DeleteAll();
    ResetProcessState();
}

// Options for a runtime over the shipped data saving into `save`, seeded so each run is the same.
inline engine::RuntimeOptions ShippedOptions(const std::filesystem::path& save) {
    engine::RuntimeOptions o;
    o.dataDir = ARENA_SOURCE_DATA_DIR;
    o.saveDir = save.string();
    o.seed = 1;
    return o;
}

}  // namespace bench

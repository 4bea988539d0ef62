#pragma once
// The executable's command line.

#include <cstdint>
#include <string>

namespace app {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool checkData = false; // --check-data: check every file of the data folder, print the problems
    bool schema = false;     // --schema [TYPE]: print the registered types (or one) and exit
    std::string schemaType;
    int frames = -1;        // stop after this many frames; -1 runs until quit
    uint64_t seed = 0;      // 0 on the command line is a seed too; unset takes the clock
    bool seedGiven = false;
    std::string saveDir;    // default: the user's data folder for the game
    std::string dataDir;    // default: data/ next to the binary, else the source tree's
    std::string screenshot; // write a PNG of the last frame (--frames N) and exit
    std::string scene;      // start in data/scenes/<scene>.scene.json instead of build index 0
    // --bot: a bot plays runs through the player's input ([--runs N] [--arena K] [--mode M]).
    bool bot = false;
    int runs = 1;
    int arena = 0;          // numbered from 1; 0 plays the arena the home has selected
    std::string mode = "waves";  // waves | endless | timed
    // --progress-journal FILE: one line per frame that changes the progress (currencies, arenas
    // opened, hero levels), written before the frame's commit (the crash test reads it).
    std::string progressJournal;
    // The outside services' stand-ins, for headless runs (checked by engine::ApplyPlatformSwitches).
    std::string consent;       // --consent accept|decline|open
    std::string adFill;        // --ad-fill on|off
    std::string remoteConfig;  // --remote-config ok|fail|timeout
    std::string analytics;     // --analytics available|missing|disabled|...
};

// Fills `out`; false with a message for a bad or unknown argument.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
std::string Usage();
std::string DefaultSaveDir();
std::string DefaultDataDir(const char* argv0);

}  // namespace app

/*
 * Turns the argument list into a filled CommandLine in one left-to-right pass, then checks the
 * options that depend on each other and fills in what was not given. Nothing is created or opened
 * here; the only outside reads are two environment variables, the place of the running binary and
 * the clock. The defaults come last, so a failed parse leaves the folders and the seed as far as
 * the arguments had set them.
 */
#include "app/CommandLine.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace app {

std::string Usage() {
    return "usage: arena-heroes [--headless] [--frames N] [--seed S] [--save-dir DIR] [--data-dir DIR] [--screenshot FILE] [--scene NAME]\n"
           "       arena-heroes --headless --bot [--runs N] [--arena K] [--mode waves|endless|timed] --seed S\n"
           "                    (a bot plays N runs; one summary line each, also appended to bot-runs.jsonl in the save folder)\n"
           "                    [--progress-journal FILE]   (a line per frame that changes the progress, before its commit)\n"
           "       arena-heroes --check-data [--data-dir DIR]   (checks every data file, prints each problem)\n"
           "       [--schema [TYPE]] [--consent accept|decline|open] [--ad-fill on|off] [--remote-config ok|fail|timeout]\n"
           "       [--analytics available|disabled|invalid|missing|permission|update-required|updating|other]\n";
}

std::string DefaultSaveDir() {
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the result is
    // /d/arena-heroes; with neither variable usable, the last return is relative to the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "arena-heroes").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "arena-heroes").string();
    return "arena-heroes-save";
}

std::string DefaultDataDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    // Reached when /proc cannot be read. A successful call clears ec, which lets the check below
    // go on; a null argv0 leaves ec set and goes straight to the fallback.
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!ec) {
        fs::path nextTo = exe.parent_path() / "data";
        // The folder counts only if build.json is in it, so an unrelated data folder beside the
        // binary is passed over.
        if (fs::is_regular_file(nextTo / "build.json", ec)) return nextTo.string();
    }
#ifdef ARENA_SOURCE_DATA_DIR
    return ARENA_SOURCE_DATA_DIR;
#else
    return "data";
#endif
}

// Bounds are inclusive, and out is written only on success.
static bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        // stoll stops at the first character it cannot use: "12x" gives 12 with used at 2 of 3,
        // and is refused here. Empty or overflowing text throws and ends in the catch.
        if (used != text.size() || v < min || v > max) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

// The caller passes error empty: the number options add their range message only when value() has
// not already left one. A repeated option overwrites the earlier one.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not read again as an option.
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--check-data") {
            out.checkData = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--schema") {
            out.schema = true;
            // The type is optional: the next argument is taken unless it begins with "--", which
            // leaves "--schema --headless" as two switches.
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) out.schemaType = argv[++i];
        } else if (a == "--frames") {
            long long n;
            if (!value(v) || !ParseNumber(v, 0, 1LL << 40, n)) {
                if (error.empty()) error = "--frames takes a whole number of 0 or more";
                return false;
            }
            // Larger counts are accepted but capped to fit an int: 2000000000 becomes 1073741824.
            out.frames = static_cast<int>(std::min<long long>(n, 1 << 30));
        } else if (a == "--seed") {
            long long n;
            if (!value(v) || !ParseNumber(v, 0, (1LL << 62), n)) {
                if (error.empty()) error = "--seed takes a whole number of 0 or more";
                return false;
            }
            out.seed = static_cast<uint64_t>(n);
            out.seedGiven = true;
        } else if (a == "--bot") {
            out.bot = true;
        } else if (a == "--runs" || a == "--arena") {
            long long n;
            // The lower bound of 1 means arena 0, the home's selected arena, is had only by
            // leaving --arena out.
            if (!value(v) || !ParseNumber(v, 1, 1 << 20, n)) {
                if (error.empty()) error = a + " takes a whole number of 1 or more";
                return false;
            }
            (a == "--runs" ? out.runs : out.arena) = static_cast<int>(n);
        } else if (a == "--mode") {
            if (!value(out.mode)) return false;
            if (out.mode != "waves" && out.mode != "endless" && out.mode != "timed") {
                error = "--mode takes waves, endless or timed";
                return false;
            }
        } else if (a == "--progress-journal") {
            if (!value(out.progressJournal)) return false;
        } else if (a == "--save-dir") {
            if (!value(out.saveDir)) return false;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--consent") {
            if (!value(out.consent)) return false;
        } else if (a == "--ad-fill") {
            if (!value(out.adFill)) return false;
        } else if (a == "--remote-config") {
            if (!value(out.remoteConfig)) return false;
        } else if (a == "--analytics") {
            if (!value(out.analytics)) return false;
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    // Refuses both 0 and the unset -1, since neither names a last frame to capture.
    if (!out.screenshot.empty() && out.frames < 1) {
        error = "--screenshot needs --frames N (N of 1 or more): the frame to capture";
        return false;
    }
    // Compares with the struct's defaults, so these must change together with those in the header.
    if (!out.bot && (out.runs != 1 || out.arena != 0 || out.mode != "waves")) {
        error = "--runs, --arena and --mode go with --bot";
        return false;
    }
    if (out.saveDir.empty()) out.saveDir = DefaultSaveDir();
    if (out.dataDir.empty()) out.dataDir = DefaultDataDir(argc > 0 ? argv[0] : nullptr);
    // Tests the flag rather than the value, which keeps an explicit --seed 0; seedGiven stays
    // false for a clock seed.
    if (!out.seedGiven)
        out.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return true;
}

}  // namespace app

// Arena Heroes: the executable. Parses the command line, sets up the save folder and the data
// folder, runs the launch stages and the frame loop in a window (or headless), and prints a
// summary line when headless.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/bot/Bot.h"
#include "app/bot/ProgressJournal.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/present/FramePacer.h"
#include "engine/render/Presenter.h"
#include "engine/runtime/ContentCheck.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace {

// Writes the screenshot of the frame just drawn; false (with the reason printed) on failure.
bool Capture(engine::Presenter& presenter, const engine::World& world, const std::string& path) {
    presenter.Draw(world);
    std::string error;
    if (!presenter.SaveScreenshot(path, error)) {
        std::fprintf(stderr, "arena-heroes: the screenshot %s could not be written: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::fprintf(stderr, "arena-heroes: screenshot written to %s\n", path.c_str());
    return true;
}

// The scene file `--scene NAME` opens, relative to the data folder.
std::string SceneFile(const std::string& name) { return "scenes/" + name + ".scene.json"; }

// The data folder with its build list, the scene asked for and a writable save folder (made when
// absent); false with the first thing missing described in `missing`.
bool CheckFolders(const app::CommandLine& cl, std::string& missing) {
    std::error_code ec;
    const fs::path data = cl.dataDir;
    if (!fs::is_directory(data, ec)) {
        missing = "the data folder " + cl.dataDir + " does not exist";
        return false;
    }
    if (!fs::is_regular_file(data / "build.json", ec)) {
        missing = "the data folder " + cl.dataDir + " has no build list (build.json)";
        return false;
    }
    if (!cl.scene.empty()) {
        const bool plainName = cl.scene.find_first_of("/\\") == std::string::npos && cl.scene != "." && cl.scene != "..";
        if (!plainName || !fs::is_regular_file(data / SceneFile(cl.scene), ec)) {
            missing = "there is no scene named " + cl.scene + " (no " + SceneFile(cl.scene) + " in " + cl.dataDir + ")";
            return false;
        }
    }
    fs::create_directories(cl.saveDir, ec);
    if (ec || !fs::is_directory(cl.saveDir)) {
        missing = "cannot create the save folder " + cl.saveDir + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    // Writing is tried, not guessed from permission bits: a read-only mount refuses even root.
    const fs::path probe = fs::path(cl.saveDir) / ".arena-heroes-write-test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "ok";
        out.flush();
        if (!out) {
            missing = "the save folder " + cl.saveDir + " is not writable";
            return false;
        }
    }
    fs::remove(probe, ec);
    return true;
}

// `--check-data`: every problem of the data folder on standard output, one a line; the exit
// status is 1 when there is any.
int CheckData(const std::string& dataDir) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "arena-heroes: the data folder %s does not exist\n", dataDir.c_str());
        return 1;
    }
    // The problems are printed once, below, not also as they are logged.
    engine::Log::SetConsoleLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
    const std::vector<engine::LogEntry> problems = engine::CheckContent(dataDir);
    for (const engine::LogEntry& p : problems)
        std::printf("%s: %s\n", p.level == engine::LogLevel::Error ? "error" : "warning", p.message.c_str());
    if (problems.empty()) return 0;
    std::fprintf(stderr, "arena-heroes: %zu problem%s in the data folder %s\n", problems.size(),
                 problems.size() == 1 ? "" : "s", dataDir.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, cl, error)) {
        std::fprintf(stderr, "arena-heroes: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    // Every registered type is checked before anything loads; a fault stops the game here.
    if (!engine::Registry::Validate()) {
        std::fprintf(stderr, "arena-heroes: the type registry failed its start-up check:\n");
        for (auto& f : engine::Registry::Faults()) std::fprintf(stderr, "  %s\n", f.c_str());
        return 1;
    }
    if (cl.checkData) return CheckData(cl.dataDir);
    if (cl.schema) {
        std::string text;
        if (!engine::Registry::Schema(cl.schemaType, text)) {
            std::fprintf(stderr, "arena-heroes: %s\n", text.c_str());
            return 2;
        }
        std::printf("%s", text.c_str());
        return 0;
    }
    if (!engine::ApplyPlatformSwitches({cl.consent, cl.adFill, cl.remoteConfig, cl.analytics}, error)) {
        std::fprintf(stderr, "arena-heroes: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    // A run without its content, its first scene or a place to keep progress does not start:
    // one line names what is missing and the exit status says it failed.
    std::string missing;
    if (!CheckFolders(cl, missing)) {
        std::fprintf(stderr, "arena-heroes: %s\n", missing.c_str());
        return 1;
    }
    engine::Log::SetFile((fs::path(cl.saveDir) / "arena-heroes.log").string());

    std::unique_ptr<engine::Presenter> presenter;
    if (!cl.headless) {
        std::string reason;
        presenter = engine::Presenter::CreateWindowed(reason);
        if (!presenter) {
            std::fprintf(stderr, "arena-heroes: no window (%s); running headless.\n", reason.c_str());
            cl.headless = true;
        }
    }
    if (!presenter && !cl.screenshot.empty()) {
        std::string reason;
        presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        if (!presenter) {
            std::fprintf(stderr, "arena-heroes: no offscreen target for the screenshot: %s\n", reason.c_str());
            return 1;
        }
    }

    if (!engine::PlayerPrefs::Open(cl.saveDir))
        std::fprintf(stderr, "arena-heroes: the preferences store could not be opened; progress will not be kept.\n");

    engine::RuntimeOptions options;
    options.headless = cl.headless;
    options.dataDir = cl.dataDir;
    options.saveDir = cl.saveDir;
    options.seed = cl.seed;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadBuildList(cl.dataDir);
    if (!runtime.Launch(cl.scene.empty() ? std::string() : SceneFile(cl.scene))) {
        std::fprintf(stderr, "arena-heroes: the first scene could not be loaded; the reason is in %s\n",
                     (fs::path(cl.saveDir) / "arena-heroes.log").string().c_str());
        engine::PlayerPrefs::Close();
        return 1;
    }

    int status = 0;
    std::unique_ptr<bot::ProgressJournal> journal;
    if (!cl.progressJournal.empty()) {
        journal = std::make_unique<bot::ProgressJournal>(runtime, cl.progressJournal);
        if (!journal->IsOpen()) {
            std::fprintf(stderr, "arena-heroes: the progress journal %s could not be opened\n", cl.progressJournal.c_str());
            engine::PlayerPrefs::Close();
            return 1;
        }
    }
    std::unique_ptr<bot::Bot> player;
    if (cl.bot) {
        bot::BotOptions options;
        options.runs = cl.runs;
        options.arena = cl.arena;
        bot::ParseMode(cl.mode, options.mode);
        player = std::make_unique<bot::Bot>(runtime, options);
        const std::string records = (fs::path(cl.saveDir) / "bot-runs.jsonl").string();
        player->onRunRecorded = [records](const bot::RunRecord& run) {
            std::printf("bot: %s\n", run.SummaryLine().c_str());
            std::fflush(stdout);
            std::ofstream out(records, std::ios::app);
            out << run.JsonLine() << '\n';
            if (!out) std::fprintf(stderr, "arena-heroes: the run record could not be appended to %s\n", records.c_str());
        };
    }
    auto botDone = [&] { return player && player->Finished(); };
    if (cl.headless && player) {
        // The bot plays until its runs are recorded (or --frames, when given, runs out).
        while (!botDone() && !engine::Application::QuitRequested() && (cl.frames < 0 || runtime.FramesRun() < cl.frames))
            runtime.RunFrames(1);
        if (!cl.screenshot.empty() && !Capture(*presenter, runtime.GetWorld(), cl.screenshot)) status = 1;
    } else if (cl.headless) {
        int frames = cl.frames < 0 ? 600 : cl.frames;  // without --frames: ten seconds of game
        runtime.RunFrames(frames);
        if (!cl.screenshot.empty() && !Capture(*presenter, runtime.GetWorld(), cl.screenshot)) status = 1;
    } else {
        engine::FramePacer pacer(engine::Time::TargetFrameRate() > 0 ? engine::Time::TargetFrameRate() : 60);
        runtime.AddFrameHook(engine::FramePhase::Input, [&] { presenter->PumpEvents(runtime.GetInput()); });
        pacer.WaitForNextFrame();
        while (!engine::Application::QuitRequested() && !botDone() && (cl.frames < 0 || runtime.FramesRun() < cl.frames)) {
            if (engine::Time::TargetFrameRate() > 0) pacer.SetTargetFrameRate(engine::Time::TargetFrameRate());
            double real = pacer.WaitForNextFrame();
            runtime.Frame(real);
            bool last = cl.frames >= 0 && runtime.FramesRun() >= cl.frames;
            if (last && !cl.screenshot.empty()) {
                if (!Capture(*presenter, runtime.GetWorld(), cl.screenshot)) status = 1;
            } else {
                presenter->Draw(runtime.GetWorld());
            }
        }
    }

    if (player) {
        if (!player->Problem().empty()) {
            std::fprintf(stderr, "arena-heroes: the bot stopped: %s\n", player->Problem().c_str());
            status = 1;
        } else if (!player->Finished()) {
            std::fprintf(stderr, "arena-heroes: the bot recorded %zu of %d runs before the frames ran out\n",
                         player->Records().size(), cl.runs);
            status = 1;
        }
    }
    engine::Application::NotifyQuitting();
    engine::PlayerPrefs::Close();
    if (cl.headless)
        std::printf("arena-heroes: frames %lld, game time %.2f s, scenes loaded %d, scene %s, seed %llu\n",
                    static_cast<long long>(runtime.FramesRun()), engine::Time::TimeAsDouble(),
                    engine::SceneManager::ScenesLoaded(), engine::SceneManager::GetActiveScene().name.c_str(),
                    static_cast<unsigned long long>(cl.seed));
    return status;
}

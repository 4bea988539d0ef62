// Arena Heroes: the executable. Parses the command line, sets up the save folder and the data
// folder, runs the launch stages and the frame loop, and prints a summary line when headless.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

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
    std::error_code ec;
    fs::create_directories(cl.saveDir, ec);
    if (ec) {
        std::fprintf(stderr, "arena-heroes: cannot create the save folder %s: %s\n", cl.saveDir.c_str(), ec.message().c_str());
        return 1;
    }
    engine::Log::SetFile((fs::path(cl.saveDir) / "arena-heroes.log").string());
    if (!cl.headless) {
        std::fprintf(stderr, "arena-heroes: no window is available in this build; running headless.\n");
        cl.headless = true;
    }

    engine::RuntimeOptions options;
    options.headless = cl.headless;
    options.dataDir = cl.dataDir;
    options.saveDir = cl.saveDir;
    options.seed = cl.seed;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadBuildList(cl.dataDir);
    runtime.Launch();

    int frames = cl.frames;
    if (frames < 0) frames = 600;  // headless without --frames: ten seconds of game
    runtime.RunFrames(frames);

    engine::Application::NotifyQuitting();
    std::printf("arena-heroes: frames %lld, game time %.2f s, scenes loaded %d, seed %llu\n",
                static_cast<long long>(runtime.FramesRun()), engine::Time::TimeAsDouble(),
                engine::SceneManager::ScenesLoaded(), static_cast<unsigned long long>(cl.seed));
    return 0;
}
